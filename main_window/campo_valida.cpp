// The check every value goes through before the editor moves on.

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "main_window/lista_ferolin.h"
#include "main_window/txt_edit.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

using namespace lista;

// Checks the editor's text by the field it edits: a Codigo must exist in MA_CUENTAS, and its
// description then fills column 1; a CodigoNvo goes to column 2 unchecked. Only a code that is not
// found leaves codigoInvalido_ true, which stops ConfirmarEdicion and EntrarLista from moving on.
void Frm_Ferolin::CampoValida() {
  codigoInvalido_ = false;
  const std::string campo = texto::Recortar(txtedit_->DataField);
  const std::string texto = texto::Recortar(txtedit_->Texto());
  const int fila = grilla_->Row();
  if (texto::IgualSinCaso(campo, "Codigo")) {
    // An empty code clears the row and is accepted.
    if (texto.empty()) {
      LimpiarFila(*grilla_, fila, 0);
      return;
    }
    // Codes read ahead by a long load skip the statement; a miss falls back to the single check,
    // which also matches codes differing only in case.
    if (const std::string* leida = cuentasLeidas_.Descripcion(texto)) {
      grilla_->SetTextMatrix(fila, 0, texto);
      grilla_->SetTextMatrix(fila, 1, *leida);
      return;
    }
    DB_Dll& gdb = ctx_.gDB();
    if (gdb.ExisteEnTabla("MA_CUENTAS", texto, "CODIGO", &rsValida_, tipo_clave::kTexto, "",
                          true)) {
      const std::string descripcion =
          texto::Recortar(ctx_.tarvex.utilidades().ValorCampo(rsValida_.Fields("Descripcion")));
      grilla_->SetTextMatrix(fila, 0, texto);
      grilla_->SetTextMatrix(fila, 1, descripcion);
    } else {
      codigoInvalido_ = true;
      ctx_.prompt.Message("El Codigo Informado no existe", ui::buttons::kOk + ui::icon::kCritical,
                          "Aviso al operador");
    }
  } else if (texto::IgualSinCaso(campo, "CodigoNvo")) {
    grilla_->SetTextMatrix(fila, 2, texto);
  }
}

}  // namespace ferolin
