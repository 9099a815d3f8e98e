// Import from a text file of code and comment lines, through the editor path.

#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "main_window/importacion.h"
#include "main_window/manejo_errores.h"
#include "platform/os/codepage.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

void Frm_Ferolin::CmdBuscar_Click() {
  const int respuesta = ctx_.prompt.Message(
      "El archivo debe tener el Codigo actual coma comentarios(2 campos separado por coma (,) o "
      "punto y coma ( ; ) o tab)\r\n¿Realmente desea cargar un archivo?",
      ui::buttons::kYesNo + ui::icon::kQuestion, "Aviso al Operador");
  if (respuesta != ui::answer::kYes) return;

  auto& utilidades = ctx_.tarvex.utilidades();
  auto paso = [&](const std::function<void()>& f) {
    return EjecutarPaso(utilidades, "CmdBuscar_Click", f);
  };
  if (!paso([this] { InicializaGrid2(); })) return;
  if (descargado_) return;  // closed during the reload
  if (!paso([this] { grilla_->SetRow(1); })) return;
  if (!paso([this] {
        dialogo_.Opcion = true;
        dialogo_.Titulo = "Importación de Archivos";
        dialogo_.Filtro = "";
        dialogo_.MostrarAbrir();
      })) {
    return;
  }
  if (dialogo_.Cancelado()) return;

  // The file is read whole and closed before the grid is touched, so it is
  // closed on every path.
  std::optional<std::vector<std::string>> leidas;
  if (!paso([&] { leidas = LineasImportacion(os::ReadFileBytes(dialogo_.NombreArchivo())); })) {
    return;
  }
  // A file that is not text is refused whole, with one message.
  if (!leidas) {
    ctx_.prompt.Message(AvisoArchivoNoEsTexto(dialogo_.NombreArchivo()),
                        ui::buttons::kOk + ui::icon::kWarning, "Aviso al Operador");
    return;
  }
  std::vector<std::string>& lineas = *leidas;

  // Each line is released as soon as it is split: a file of a million lines
  // is held once, not twice.
  std::vector<lista::Entrada> entradas;
  for (std::string& linea : lineas) {
    if (auto partes = SepararLinea(linea)) {
      entradas.push_back({std::move(partes->codigo), std::move(partes->comentario)});
    }
    std::string().swap(linea);
  }
  std::vector<std::string>().swap(lineas);
  EntrarLista(entradas, "CmdBuscar_Click");
}

}  // namespace ferolin
