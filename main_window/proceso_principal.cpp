// GRABAR's save as the window runs it: the grid's rows, the label and the
// progress bar, and the operator's answers.

#include <QElapsedTimer>
#include <QProgressBar>

#include "main_window/frm_ferolin.h"
#include "main_window/grabar_lista.h"
#include "main_window/grilla.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

void Frm_Ferolin::ProcesoPrincipal() {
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
    int ManejarError(const outside::ErrorInfo& error) override {
      return w_.ctx_.tarvex.utilidades().ManejarError(error, "ProcesoPrincipal");
    }
    void Rechazo(const std::string& descripcion) override {
      w_.ctx_.prompt.Message(descripcion, ui::buttons::kOk, w_.TituloPrograma());
    }

   private:
    Frm_Ferolin& w_;
    std::size_t total_ = 0;
    QElapsedTimer reloj_;
    bool mostrada_ = false;
  };

  Filas filas(*grilla_);
  Avisos avisos(*this);
  lista::GrabarLista(ctx_.gDB(), filas, avisos);
}

}  // namespace ferolin
