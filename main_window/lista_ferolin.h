#pragma once
// The stored form of the zero-rate list: one TA_CONFIGURACION row per account,
// group "FEROLIN", key "FEROLIN_" + code + " ", value = comment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin::lista {

inline constexpr const char* kSentenciaLista =
    "SELECT * FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN' ORDER BY CLAVE";
inline constexpr const char* kSentenciaBorrarLista =
    "delete ta_configuracion where grupo = 'FEROLIN'";

// The stored entries only, to tell whether the list changed.
inline constexpr const char* kSentenciaEntradas =
    "SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'";

// The name of the lock a save holds: one workstation at a time replaces the
// list.
inline constexpr const char* kBloqueoLista = "TA_CONFIGURACION FEROLIN";

// A fingerprint of the stored entries (key and comment, a null comment as
// ""), whatever order they are read in.
class Huella {
 public:
  void Agregar(std::string_view clave, std::string_view valor);
  std::uint64_t Valor() const { return suma_ ^ (cantidad_ * 0x9E3779B97F4A7C15ull); }

 private:
  std::uint64_t suma_ = 0;
  std::uint64_t cantidad_ = 0;
};

// The account code held by a stored key: from its 9th character on, trimmed.
// The prefix itself is not looked at.
std::string CodigoDeClave(std::string_view clave);

// The insert of one entry; code and comment are stored as given (callers
// trim), less control characters, which never reach SQL text.
std::string SentenciaInsertarCuenta(std::string_view codigo, std::string_view comentario);

struct Entrada {
  std::string codigo;
  std::string comentario;
};

// The entry a grid row is stored as: code and comment trimmed, without their
// control characters (tabs stay). An empty code is not stored.
Entrada EntradaDeFila(std::string_view codigo, std::string_view comentario);

// Entries a save sends in one statement. SQL Server takes at most 1,000 rows
// in a VALUES list; a refused block is sent again row by row, so smaller
// blocks also keep that replay short.
inline constexpr std::size_t kEntradasPorBloque = 200;

// One insert of several entries, each stored as SentenciaInsertarCuenta
// stores it.
std::string SentenciaInsertarCuentas(const std::vector<Entrada>& entradas);

// Whether an entry may share a block: text holding both DROP and CREATE makes
// the statement go through the synonym translation, which must then see
// only this entry's text, as when it is saved alone.
bool PuedeIrEnBloque(const Entrada& entrada);

}  // namespace ferolin::lista
