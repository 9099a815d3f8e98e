#include "main_window/grabar_lista.h"

#include <optional>
#include <vector>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "main_window/lista_ferolin.h"
#include "main_window/manejo_errores.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

namespace ferolin::lista {

namespace {

// Engines known to take several rows in one VALUES list.
bool AdmiteBloques(DB_Dll& gdb) {
  if (texto::Contiene(gdb.gCnn().ConnectionString(), "ORACLE")) return false;
  switch (gdb.gCnn().engine().dialect()) {
    case db::Dialect::SqlServer:
    case db::Dialect::Sqlite:
    case db::Dialect::PostgreSql:
      return true;
    default:
      return false;
  }
}

outside::ErrorInfo InfoDe(const db::ProviderError& e) {
  return {e.number, e.description, e.source};
}

// Read under the save's lock; the rows are hashed as the engine reads them,
// none is kept.
std::uint64_t HuellaAlmacenada(db::Connection& cn) {
  Huella huella;
  cn.ForEachRow(kSentenciaEntradas, [&huella](db::RowText fila) {
    huella.Agregar(fila[0].value_or(""), fila[1].value_or(""));
  });
  return huella.Valor();
}

// Nothing is asked or shown while the transaction is open: a message would
// hold the list's lock, and every other workstation's save with it.
class Grabador {
 public:
  Grabador(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos)
      : gdb_(gdb), cn_(gdb.gCnn()), filas_(filas), avisos_(avisos) {}

  ResultadoGrabado Grabar(std::optional<std::uint64_t> esperada) {
    try {
      // A link lost in an earlier save is made again first.
      if (!cn_.IsOpen() || cn_.engine().IsDead()) gdb_.ReintentaConectar();
      enBloques_ = AdmiteBloques(gdb_);
      tx_.emplace(cn_);
    } catch (...) {
      return NoGrabado(ErrorActual());
    }
    try {
      cn_.LockExclusive(kBloqueoLista);
    } catch (...) {
      const bool ocupada =
          !cn_.Errors().Empty() && cn_.Errors().Item(0).nativeError == db::native::kLockTimeout;
      ResultadoGrabado r = NoGrabado(ErrorActual());
      r.ocupada = ocupada;
      return r;
    }
    try {
      if (esperada) {
        const std::uint64_t hallada = HuellaAlmacenada(cn_);
        if (hallada != *esperada) {
          Deshacer();
          ResultadoGrabado r;
          r.estado = Grabado::Modificada;
          r.huella = hallada;
          return r;
        }
      }
      // A refused delete would leave the old entries beside the new ones.
      if (const auto rechazo = Ejecutar(kSentenciaBorrarLista)) return NoGrabado(InfoDe(*rechazo));
      enBloques_ ? EnBloques() : FilaPorFila();
      if (perdida_) return NoGrabado(InfoDe(*perdida_));
      tx_->Commit();
    } catch (...) {
      return NoGrabado(ErrorActual());
    }
    avisos_.CartelMostrar("");
    ResultadoGrabado r;
    r.estado = Grabado::Confirmado;
    r.rechazadas = std::move(rechazadas_);
    return r;
  }

 private:
  // A statement of the save; its refusal, if any. EjecutaConsultaSQL
  // reports nothing: the refusal is read from the provider errors.
  std::optional<db::ProviderError> Ejecutar(const std::string& sentencia) {
    db::ProviderErrors& errores = cn_.Errors();
    errores.Clear();
    std::string sql = sentencia;
    gdb_.EjecutaConsultaSQL(sql);
    if (errores.Empty()) return std::nullopt;
    db::ProviderError e = errores.Item(0);
    errores.Clear();
    return e;
  }

  // The server ended the transaction (a lost connection, an engine that
  // rolled it back): no row can be written into it any more.
  bool Terminada() const { return !tx_->Active(); }

  void Deshacer() {
    try {
      if (tx_) tx_->Rollback();
    } catch (const std::exception&) {
      // A server that cannot be told has undone the work itself.
    }
    cn_.Errors().Clear();
  }

  ResultadoGrabado NoGrabado(outside::ErrorInfo error) {
    Deshacer();
    avisos_.CartelMostrar("");
    ResultadoGrabado r;
    r.error = std::move(error);
    return r;
  }

  Entrada EntradaDe(std::size_t i) const {
    return EntradaDeFila(filas_.Codigo(i), filas_.Comentario(i));
  }

  void Cartel(std::size_t i) {
    avisos_.CartelMostrar(texto::Recortar(filas_.Codigo(i)) + " " +
                          texto::Recortar(filas_.Descripcion(i)));
  }

  // A refused row is noted and left out; one that ended the transaction
  // ends the save.
  void Rechazada(std::size_t i, const std::string& codigo,
                 const std::optional<db::ProviderError>& rechazo) {
    if (!rechazo) return;
    if (Terminada()) {
      perdida_ = rechazo;
    } else {
      rechazadas_.push_back({i, codigo, rechazo->description});
    }
  }

  void GrabarFila(std::size_t i) {
    Cartel(i);
    const Entrada entrada = EntradaDe(i);
    if (entrada.codigo.empty()) return;
    Rechazada(i, entrada.codigo,
              Ejecutar(SentenciaInsertarCuenta(entrada.codigo, entrada.comentario)));
  }

  void FilaPorFila() {
    const std::size_t total = filas_.Cantidad();
    for (std::size_t i = 0; i < total && !perdida_; ++i) {
      GrabarFila(i);
      avisos_.AvanzarProgreso(i + 1);
    }
  }

  // Several entries in one statement spare a round trip per row. A refused
  // statement is undone whole, and its rows are sent again one by one, so
  // exactly the refused rows are left out.
  void EnviarBloque() {
    bool entero = false;
    if (bloque_.size() > 1) {
      Cartel(filasBloque_.front());
      const auto rechazo = Ejecutar(SentenciaInsertarCuentas(bloque_));
      entero = !rechazo;
      if (rechazo && Terminada()) perdida_ = rechazo;
    }
    for (std::size_t k = 0; !entero && !perdida_ && k < filasBloque_.size(); ++k) {
      GrabarFila(filasBloque_[k]);
    }
    bloque_.clear();
    filasBloque_.clear();
  }

  void EnBloques() {
    const std::size_t total = filas_.Cantidad();
    for (std::size_t i = 0; i < total && !perdida_; ++i) {
      Entrada entrada = EntradaDe(i);
      if (entrada.codigo.empty()) continue;
      avisos_.AvanzarProgreso(i + 1);
      if (!PuedeIrEnBloque(entrada)) {
        EnviarBloque();
        if (!perdida_) GrabarFila(i);
        continue;
      }
      bloque_.push_back(std::move(entrada));
      filasBloque_.push_back(i);
      if (bloque_.size() == kEntradasPorBloque) EnviarBloque();
    }
    if (!perdida_) EnviarBloque();
  }

  DB_Dll& gdb_;
  db::Connection& cn_;
  const FilasAGrabar& filas_;
  AvisosGrabado& avisos_;
  bool enBloques_ = false;
  std::optional<db::Transaction> tx_;
  std::optional<db::ProviderError> perdida_;
  std::vector<FilaRechazada> rechazadas_;
  std::vector<Entrada> bloque_;
  std::vector<std::size_t> filasBloque_;
};

// The progress bar goes away however the save ends.
class Progreso {
 public:
  Progreso(AvisosGrabado& avisos, std::size_t total) : avisos_(avisos) {
    avisos_.ComenzarProgreso(total);
  }
  ~Progreso() { avisos_.TerminarProgreso(); }
  Progreso(const Progreso&) = delete;
  Progreso& operator=(const Progreso&) = delete;

 private:
  AvisosGrabado& avisos_;
};

}  // namespace

ResultadoGrabado GrabarLista(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos,
                             std::optional<std::uint64_t> esperada) {
  Progreso progreso(avisos, filas.Cantidad());
  return Grabador(gdb, filas, avisos).Grabar(esperada);
}

}  // namespace ferolin::lista
