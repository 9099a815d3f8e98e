#include "main_window/grabar_lista.h"

#include <functional>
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

class Grabador {
 public:
  Grabador(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos)
      : gdb_(gdb), filas_(filas), avisos_(avisos) {}

  Grabado Grabar() {
    bool enBloques = false;
    if (!Paso([&] {
          enBloques = AdmiteBloques(gdb_);
          tx_.emplace(gdb_.gCnn());
        })) {
      return Grabado::NoGrabado;
    }
    // A refused delete would leave the old entries beside the new ones.
    if (const auto rechazo = Ejecutar(kSentenciaBorrarLista)) {
      if (Terminada()) return Perdida(*rechazo);
      tx_->Rollback();
      avisos_.Rechazo(rechazo->description);
      avisos_.CartelMostrar("");
      return Grabado::NoGrabado;
    }
    if (!(enBloques ? EnBloques() : FilaPorFila())) return Abandonar();
    if (perdida_) return Perdida(*perdida_);
    return Confirmar();
  }

 private:
  bool Paso(const std::function<void()>& f) {
    return EjecutarPaso([this](const outside::ErrorInfo& e) { return avisos_.ManejarError(e); }, f);
  }

  // A statement of the save; its refusal, if any. EjecutaConsultaSQL
  // reports nothing: the refusal is read from the provider errors.
  std::optional<db::ProviderError> Ejecutar(const std::string& sentencia) {
    db::ProviderErrors& errores = gdb_.gCnn().Errors();
    errores.Clear();
    std::string sql = sentencia;
    gdb_.EjecutaConsultaSQL(sql);
    if (errores.Empty()) return std::nullopt;
    db::ProviderError e = errores.Item(0);
    errores.Clear();
    return e;
  }

  // The server ended the transaction (a lost connection, an engine that
  // rolled it back): no row can be retried or skipped into it.
  bool Terminada() const { return !tx_->Active(); }

  Entrada EntradaDe(std::size_t i) const {
    return EntradaDeFila(filas_.Codigo(i), filas_.Comentario(i));
  }

  void Cartel(std::size_t i) {
    avisos_.CartelMostrar(texto::Recortar(filas_.Codigo(i)) + " " +
                          texto::Recortar(filas_.Descripcion(i)));
  }

  // A refused row is reported and left out; one that ended the transaction
  // ends the save.
  void Rechazada(const std::optional<db::ProviderError>& rechazo) {
    if (!rechazo) return;
    if (Terminada()) {
      perdida_ = rechazo;
    } else {
      avisos_.Rechazo(rechazo->description);
    }
  }

  // One entry alone. The row functions return false when the operator left
  // the save; a transaction the server ended stops them with perdida_ set.
  bool GrabarFila(std::size_t i) {
    return Paso([&] {
      Cartel(i);
      const Entrada entrada = EntradaDe(i);
      if (entrada.codigo.empty()) return;
      Rechazada(Ejecutar(SentenciaInsertarCuenta(entrada.codigo, entrada.comentario)));
    });
  }

  bool FilaPorFila() {
    const std::size_t total = filas_.Cantidad();
    for (std::size_t i = 0; i < total && !perdida_; ++i) {
      if (!GrabarFila(i)) return false;
      avisos_.AvanzarProgreso(i + 1);
    }
    return true;
  }

  // Several entries in one statement spare a round trip per row. A refused
  // statement is undone whole, and its rows are sent again one by one, so
  // the operator hears of exactly the rows refused, in grid order.
  bool EnviarBloque() {
    bool entero = false;
    if (bloque_.size() > 1) {
      Cartel(filasBloque_.front());
      if (!Paso([&] {
            const auto rechazo = Ejecutar(SentenciaInsertarCuentas(bloque_));
            entero = !rechazo;
            if (rechazo && Terminada()) perdida_ = rechazo;
          })) {
        return false;
      }
    }
    for (std::size_t k = 0; !entero && !perdida_ && k < filasBloque_.size(); ++k) {
      if (!GrabarFila(filasBloque_[k])) return false;
    }
    bloque_.clear();
    filasBloque_.clear();
    return true;
  }

  bool EnBloques() {
    const std::size_t total = filas_.Cantidad();
    for (std::size_t i = 0; i < total && !perdida_; ++i) {
      Entrada entrada = EntradaDe(i);
      if (entrada.codigo.empty()) continue;
      avisos_.AvanzarProgreso(i + 1);
      if (!PuedeIrEnBloque(entrada)) {
        if (!EnviarBloque()) return false;
        if (!perdida_ && !GrabarFila(i)) return false;
        continue;
      }
      bloque_.push_back(std::move(entrada));
      filasBloque_.push_back(i);
      if (bloque_.size() == kEntradasPorBloque && !EnviarBloque()) return false;
    }
    return perdida_.has_value() || EnviarBloque();
  }

  // Reported once; whatever the answer, retrying or skipping cannot succeed
  // in a transaction that is gone.
  Grabado Perdida(const db::ProviderError& error) {
    avisos_.ManejarError(InfoDe(error));
    tx_->Rollback();  // ends the client's side, if it still has one
    gdb_.gCnn().Errors().Clear();
    avisos_.CartelMostrar("");
    return Grabado::NoGrabado;
  }

  // The operator left the save: what it wrote is undone.
  Grabado Abandonar() {
    Paso([&] { tx_->Rollback(); });
    return Grabado::NoGrabado;
  }

  Grabado Confirmar() {
    std::optional<outside::ErrorInfo> terminada;
    const bool seguir = Paso([&] {
      try {
        tx_->Commit();
      } catch (const db::DbError&) {
        // A refusal the server kept the transaction through is the
        // operator's to retry; one that ended it is reported once.
        if (tx_->Active()) throw;
        terminada = ErrorActual();
      }
    });
    if (terminada) {
      avisos_.ManejarError(*terminada);
      gdb_.gCnn().Errors().Clear();
      avisos_.CartelMostrar("");
      return Grabado::NoGrabado;
    }
    if (!seguir || tx_->Active()) return Abandonar();
    avisos_.CartelMostrar("");
    return Grabado::Confirmado;
  }

  DB_Dll& gdb_;
  const FilasAGrabar& filas_;
  AvisosGrabado& avisos_;
  std::optional<db::Transaction> tx_;
  std::optional<db::ProviderError> perdida_;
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

Grabado GrabarLista(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos) {
  Progreso progreso(avisos, filas.Cantidad());
  return Grabador(gdb, filas, avisos).Grabar();
}

}  // namespace ferolin::lista
