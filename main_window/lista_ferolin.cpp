#include "main_window/lista_ferolin.h"

#include "data_access/texto.h"

namespace ferolin::lista {

std::string CodigoDeClave(std::string_view clave) {
  // The prefix "FEROLIN_" is 8 bytes of ASCII, so cutting bytes is safe for
  // any UTF-8 key that carries it.
  if (clave.size() <= 8) return "";
  return texto::Recortar(clave.substr(8));
}

void Huella::Agregar(std::string_view clave, std::string_view valor) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over key, a separator, comment
  const auto mezclar = [&h](std::string_view s) {
    for (const unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  };
  mezclar(clave);
  h = (h ^ 0x1Fu) * 1099511628211ull;
  mezclar(valor);
  suma_ += h;  // a sum does not depend on the order rows come in
  ++cantidad_;
}

namespace {

std::string Limpio(std::string_view s) {
  return texto::TieneControles(s) ? texto::Recortar(texto::SinControles(s)) : texto::Recortar(s);
}

}  // namespace

Entrada EntradaDeFila(std::string_view codigo, std::string_view comentario) {
  return {Limpio(codigo), Limpio(comentario)};
}

namespace {

constexpr const char* kInsertar = "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES";

void AgregarValores(std::string& s, std::string_view codigo, std::string_view comentario) {
  s += "('FEROLIN','FEROLIN_";
  s += texto::LiteralSql(codigo);
  s += " ','";
  s += texto::LiteralSql(comentario);
  s += "')";
}

}  // namespace

std::string SentenciaInsertarCuenta(std::string_view codigo, std::string_view comentario) {
  std::string s = kInsertar;
  AgregarValores(s, codigo, comentario);
  return s;
}

std::string SentenciaInsertarCuentas(const std::vector<Entrada>& entradas) {
  std::string s = kInsertar;
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    if (i > 0) s += ',';
    AgregarValores(s, entradas[i].codigo, entradas[i].comentario);
  }
  return s;
}

bool PuedeIrEnBloque(const Entrada& entrada) {
  for (const std::string* t : {&entrada.codigo, &entrada.comentario}) {
    if (texto::Contiene(*t, "DROP") || texto::Contiene(*t, "CREATE")) return false;
  }
  return true;
}

}  // namespace ferolin::lista
