/*
 * Builds the program context on top of ContextoDatos and creates the lookup service lazily. The
 * service's configuration reads are routed to Cfg and its program launches to MenuExes, both
 * through callbacks that point back at this context.
 */
#include "startup/contexto_programa.h"

#include "lookup/lib_cls_cons3.h"
#include "startup/servicios.h"

namespace ferolin {

ContextoPrograma::ContextoPrograma(ui::OperatorPrompt& operador, std::string carpeta,
                                   std::string nombre)
    : ContextoDatos(operador, std::move(carpeta), std::move(nombre)) {}

// The lookup service goes first: it reads through this context.
ContextoPrograma::~ContextoPrograma() {
  servicioConsultas_.reset();
}

Lib_ClsCons3& ContextoPrograma::servicioConsultas() {
  if (!servicioConsultas_) {
    servicioConsultas_ = std::make_unique<Lib_ClsCons3>(*this, [this](const std::string& clave) {
      // The companion value is discarded; the service receives only the main value.
      std::string valorAux;
      return Cfg(*this, clave, valorAux);
    });
    servicioConsultas_->LanzadorProgramas = [this](const std::string& programa,
                                                   std::string& parametro, long& resultado) {
      MenuExes(*this, programa, parametro, resultado);
    };
  }
  return *servicioConsultas_;
}

}  // namespace ferolin
