#pragma once
// A program context on the database of each engine (EnCadaMotor), with its
// prompts scripted and the program-wide error log kept in a folder of its own.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "data_access/db_dll.h"
#include "platform/os/codepage.h"
#include "startup/contexto_programa.h"
#include "startup/iniciar_programa.h"
#include "tests/support/motor.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"

namespace ferolin::testing {

// An environment variable set for the life of the object.
class VariableDePrueba {
 public:
  VariableDePrueba(const char* nombre, const std::string& valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) previo_ = v;
    setenv(nombre, valor.c_str(), 1);
  }
  ~VariableDePrueba() {
    if (previo_) {
      setenv(nombre_, previo_->c_str(), 1);
    } else {
      unsetenv(nombre_);
    }
  }
  VariableDePrueba(const VariableDePrueba&) = delete;
  VariableDePrueba& operator=(const VariableDePrueba&) = delete;

 private:
  const char* nombre_;
  std::optional<std::string> previo_;
};

class ProgramaEnCadaMotor : public EnCadaMotor {
 protected:
  explicit ProgramaEnCadaMotor(BaseDePrueba::Datos datos = BaseDePrueba::Datos::Vacia)
      : EnCadaMotor(datos),
        temp_("TEMP", temporal.path().string()),
        tmp_("TMP", temporal.path().string()) {
    NuevoContexto();
  }
  ~ProgramaEnCadaMotor() override { ctx.reset(); }

  // A fresh program run on the same database.
  ContextoPrograma& NuevoContexto() {
    ctx.reset();
    ctx = std::make_unique<ContextoPrograma>(prompt, base->folderWithSlash(), "ferolin");
    ctx->lineaComandoProceso = [] { return std::string(); };
    return *ctx;
  }

  // The suite's launch string for the engine's database and log-in.
  std::string Linea() const {
    return "@server=" + base->servidor() + "; @dbname= " + base->baseDeDatos() +
           "; @usuario= " + base->usuario() + "; @Password= " + base->clave() +
           "; @ParametroAdicional=; @Caja=1;mirk@";
  }
  bool Iniciar() {
    std::string conn;
    return IniciarPrograma(*ctx, false, Linea(), conn, 3);
  }

  // gDB opened as the start-up opens it, without the rest of the start-up.
  void Conectar() {
    DB_Dll& g = ctx->gDB();
    g.gServidor = base->servidor();
    g.gDBName = base->baseDeDatos();
    g.gUsuario = base->usuario();
    g.gUserPassWord = base->clave();
    g.OpenServerADODB(false, 3, "", true, true);
    ASSERT_TRUE(g.gOpenFlag);
  }

  // The program-wide error log (the temporary folder's KVERR.LOG) and the
  // data-access log (the program folder's); "" when there is none.
  std::string LogPrograma() const { return Texto(temporal.withSlash() + "KVERR.LOG"); }
  std::string LogDatos() const { return Texto(base->folderWithSlash() + "KVERR.LOG"); }

  ScriptedPrompt prompt;
  TempFolder temporal;
  std::unique_ptr<ContextoPrograma> ctx;

 private:
  static std::string Texto(const std::string& ruta) {
    std::error_code ec;
    if (!std::filesystem::exists(ruta, ec)) return {};
    return os::ReadTextFile(ruta);
  }
  VariableDePrueba temp_;
  VariableDePrueba tmp_;
};

}  // namespace ferolin::testing
