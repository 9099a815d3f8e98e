// GRABAR's save as the window runs it: the grid's rows, the label and the
// progress bar, and what the operator is told and asked once the save's
// transaction is over.

#include <QElapsedTimer>
#include <QProgressBar>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "main_window/frm_ferolin.h"
#include "main_window/grabar_lista.h"
#include "main_window/grilla.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

namespace {

// Refused rows told at most, so the message fits on a screen.
constexpr std::size_t kRechazosPorMensaje = 20;

std::string MensajeRechazos(const std::vector<lista::FilaRechazada>& rechazadas) {
  std::string m = rechazadas.size() == 1 ? "No se grabó esta fila:" : "No se grabaron estas filas:";
  const std::size_t mostradas = std::min(rechazadas.size(), kRechazosPorMensaje);
  for (std::size_t i = 0; i < mostradas; ++i) {
    const lista::FilaRechazada& r = rechazadas[i];
    m += "\rFila " + std::to_string(r.fila + 1) + ", " + r.codigo + ": " + r.descripcion;
  }
  if (rechazadas.size() > mostradas) {
    m += "\ry " + std::to_string(rechazadas.size() - mostradas) + " más";
  }
  return m;
}

std::string MensajeNoGrabada(const lista::ResultadoGrabado& r) {
  const std::string motivo =
      r.ocupada ? "La lista está siendo grabada en otro puesto." : r.error.description;
  return motivo + "\rLa lista NO fue grabada: la grilla queda como estaba.";
}

}  // namespace

bool Frm_Ferolin::ProcesoPrincipal() {
  // The grid's data rows, taken once.
  class Filas : public lista::FilasAGrabar {
   public:
    explicit Filas(const Grilla& grilla) : grilla_(grilla), cantidad_(grilla.Rows() - 1) {}
    std::size_t Cantidad() const override { return cantidad_; }
    std::string Codigo(std::size_t i) const override { return Celda(i, 0); }
    std::string Descripcion(std::size_t i) const override { return Celda(i, 1); }
    std::string Comentario(std::size_t i) const override { return Celda(i, 2); }

   private:
    std::string Celda(std::size_t i, int col) const {
      return grilla_.TextMatrix(static_cast<int>(i) + 1, col);
    }
    const Grilla& grilla_;
    std::size_t cantidad_;
  };

  class Avisos : public lista::AvisosGrabado {
   public:
    explicit Avisos(Frm_Ferolin& w) : w_(w) {}
    void CartelMostrar(const std::string& mensaje) override { w_.CartelMostrar(mensaje); }
    // The bar shows only when the save lasts: it lies over the label and
    // repaints with it.
    void ComenzarProgreso(std::size_t total) override {
      total_ = total;
      reloj_.start();
    }
    void AvanzarProgreso(std::size_t hechas) override {
      if (reloj_.elapsed() < 500) return;
      if (!mostrada_) w_.ComenzarProgreso(total_);
      mostrada_ = true;
      w_.AvanzarProgreso(hechas);
    }
    void TerminarProgreso() override { w_.progreso_->hide(); }

   private:
    Frm_Ferolin& w_;
    std::size_t total_ = 0;
    QElapsedTimer reloj_;
    bool mostrada_ = false;
  };

  Filas filas(*grilla_);
  Avisos avisos(*this);
  std::optional<std::uint64_t> esperada = huellaLista_;
  for (;;) {
    const lista::ResultadoGrabado r = lista::GrabarLista(ctx_.gDB(), filas, avisos, esperada);
    switch (r.estado) {
      case lista::Grabado::Confirmado:
        huellaLista_.reset();  // what is stored now is known by reloading it
        if (!r.rechazadas.empty()) {
          ctx_.prompt.Message(MensajeRechazos(r.rechazadas), ui::buttons::kOk, TituloPrograma());
        }
        return true;
      case lista::Grabado::NoGrabado:
        ctx_.prompt.Message(MensajeNoGrabada(r), ui::buttons::kOk + ui::icon::kWarning,
                            "Aviso al Operador");
        return false;
      case lista::Grabado::Modificada:
        if (ctx_.prompt.Message(
                "La lista fue modificada en otro puesto desde que la cargó. "
                "¿Desea reemplazarla con la suya?",
                ui::buttons::kYesNo + ui::icon::kQuestion + ui::default_button::kSecond,
                "Aviso al Operador") != ui::answer::kYes) {
          return false;
        }
        esperada = r.huella;  // replaced only if no one changed it again meanwhile
        break;
    }
  }
}

}  // namespace ferolin
