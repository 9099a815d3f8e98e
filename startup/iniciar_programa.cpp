/*
 * Reads the suite's launch parameters at start-up, opens the database connection from them, then
 * runs the services that need that connection. IniciarPrograma takes the parameter string from its
 * argument or from the process command line. When both are blank and it is allowed, it builds the
 * string from the settings file instead. LeerParametrosLanzamiento splits that string with
 * ValorParametro, and the values fill ctx and gDB before OpenServerADODB runs. If gOpenFlag is
 * already set, no parameters are read and only ServiciosDelPrograma runs. Steps wrapped in
 * pasos::Omitible only leave a note on standard error when they fail.
 */
#include "startup/iniciar_programa.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "lookup/lib_cls_cons3.h"
#include "lookup/mascaras.h"
#include "outside/sistema.h"
#include "platform/db/connection.h"
#include "startup/archivo_ini.h"
#include "startup/pasos.h"
#include "startup/servicios.h"

namespace ferolin {

namespace {

// Longest machine|user section name kept; a longer trimmed name is cut to this many by
// texto::Primeros.
constexpr std::size_t kLargoSeccionPuesto = 50;

// Removes every '=' anywhere in the text, not only the leading one: "= a=b " gives " ab ".
std::string SinIgual(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != '=') r += c;
  }
  return r;
}

// The string the suite builds from the settings file when it is launched
// without parameters.
std::string ParametrosDesdeIni(ContextoPrograma& ctx, const std::string& ini) {
  auto& util = ctx.tarvex.utilidades();
  // The section is rebuilt for each read: upper-cased machine name, "|", upper-cased system user,
  // then "BaseDeDatos".
  auto seccion = [&ctx] {
    auto& sistema = ctx.tarvex.sistema();
    return texto::MayusculasUnicode(sistema.NombreEquipo()) + "|" +
           texto::MayusculasUnicode(sistema.UsuarioSistema()) + "BaseDeDatos";
  };
  std::string servidor, base, usuario, clave;
  // Each field is read in its own step, so a failing read leaves only that field empty.
  pasos::Omitible("IniciarPrograma",
                  [&] { servidor = outside::LeerIni(ini, seccion(), "Servidor", ""); });
  pasos::Omitible("IniciarPrograma",
                  [&] { base = outside::LeerIni(ini, seccion(), "DbName", ""); });
  pasos::Omitible("IniciarPrograma", [&] {
    usuario =
        util.Decodificar(outside::LeerIni(ini, seccion(), "Usuario", util.Codificar("Korvant")));
  });
  pasos::Omitible("IniciarPrograma", [&] {
    clave = util.Decodificar(
        outside::LeerIni(ini, seccion(), "UserPassWord", util.Codificar("pelmora")));
  });
  // A '|' is removed from every value before it goes into the parameter string.
  for (auto* v : {&servidor, &base, &usuario, &clave}) *v = util.QuitarCaracter(*v, U'|');
  // The blanks after "=" do no harm: ValorParametro trims each value. Caja is always sent as 1.
  return "@server=" + servidor + "; @dbname= " + base + "; @usuario= " + usuario +
         "; @Password= " + clave + "; @ParametroAdicional=; @Caja=1;mirk@";
}

// True only when the flag is set and the connection reports itself open; a throw counts as closed.
bool ConexionAbierta(DB_Dll& db) {
  try {
    return db.gOpenFlag && db.gCnn().IsOpen();
  } catch (const std::exception& e) {
    pasos::Anotar("IniciarPrograma", e);
    return false;
  }
}

// Steps 17 and 18: what runs once a connection is open.
void ServiciosDelPrograma(ContextoPrograma& ctx, const std::string& carpeta) {
  auto& db = ctx.gDB();
  // Without a database name the configuration steps are skipped, but the entry is still registered
  // below.
  if (!db.gDBName.empty()) {
    // The lookup service reads its keys as it is created.
    LecturasDeArranque lecturas(ctx);
    ctx.tarvex.CarpetaPrograma = carpeta;
    db.gCnn().SetDefaultDatabase(db.gDBName);
    auto& consultas = ctx.servicioConsultas();
    consultas.gConnString = db.gConnString;
    consultas.gUsarMascarasConsultas = true;
    consultas.gRutaMascaraConsultas = carpeta + "consultas.kvt";
    std::error_code ec;
    // With the error_code form, a path that cannot be checked counts as missing and the default
    // masks are written.
    if (!std::filesystem::is_regular_file(consultas.gRutaMascaraConsultas, ec)) {
      EscribirMascarasPorDefecto(consultas.gRutaMascaraConsultas);
    }
    db.gCnn().SetDefaultDatabase(db.gDBName);
    CargarConfiguracion(ctx, carpeta);
  }
  RegistrarIngreso(ctx, "");
}

}  // namespace

// Drops everything up to the first '/' and, after that, everything from the first ':'.
// "tcp/host:1433" gives "host"; "host" stays "host".
std::string ServidorSinPuerto(const std::string& server) {
  std::string s = server;
  if (const auto barra = s.find('/'); barra != std::string::npos) s = s.substr(barra + 1);
  if (const auto puerto = s.find(':'); puerto != std::string::npos) s = s.substr(0, puerto);
  return s;
}

// A missing key gives defecto. Otherwise the value runs from the end of the key to the first ';'
// after it, minus '=' signs, then trimmed. "@Caja=1;" read for "@Caja" gives "1".
std::string ValorParametro(const std::string& linea, const std::string& clave,
                           const std::string& defecto) {
  const auto pos = texto::Buscar(linea, clave);
  if (pos == std::string::npos) return defecto;
  const auto inicio = pos + clave.size();
  const auto fin = linea.find(';', pos);
  // Without a terminating ";" the value cannot be taken and stays empty.
  const std::string valor = fin == std::string::npos ? "" : linea.substr(inicio, fin - inicio);
  return texto::Recortar(SinIgual(valor));
}

// Every missing key becomes "", except Caja, which becomes "1".
ParametrosLanzamiento LeerParametrosLanzamiento(const std::string& linea) {
  ParametrosLanzamiento p;
  p.ParametroAdicional = ValorParametro(linea, "@ParametroAdicional");
  p.Menu = ValorParametro(linea, "@Menu");
  p.Server = ValorParametro(linea, "@Server");
  p.DbName = ValorParametro(linea, "@DbName");
  p.Usuario = ValorParametro(linea, "@Usuario");
  p.Password = ValorParametro(linea, "@Password");
  p.UsuarioLogeado = ValorParametro(linea, "@UsuarioLogeado");
  p.Caja = ValorParametro(linea, "@Caja", "1");
  return p;
}

// Without a QCoreApplication there are no arguments and the result is "". Otherwise the arguments
// after the program path are joined with single blanks.
std::string LineaComandoDelProceso() {
  if (QCoreApplication::instance() == nullptr) return "";
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  return args.join(QLatin1Char(' ')).toStdString();
}

// Returns false only when the connection is still not open after the attempt. Every later failure
// still returns true.
bool IniciarPrograma(ContextoPrograma& ctx, bool UsarIniSinComando, const std::string& LineaComando,
                     std::string& ConnString, long lCursor) {
  auto& db = ctx.gDB();

  // Steps before the connection never keep it from being tried: a failed one
  // is noted and skipped.
  std::string carpeta = ctx.carpetaPrograma;
  // If this fails, the folder stays the unmodified ctx.carpetaPrograma.
  pasos::Omitible("IniciarPrograma",
                  [&] { carpeta = ctx.tarvex.utilidades().CarpetaConBarra(ctx.carpetaPrograma); });
  ctx.archivoAyuda = carpeta + "htmlhelp/tarvexplus.chm";
  ctx.gColorTextoEdicion = 0x000000;
  ctx.gColorFondoEdicion = 0xFFFFFF;

  std::string linea = LineaComando;
  if (linea.empty()) {
    pasos::Omitible("IniciarPrograma", [&] {
      // An injected reader in ctx takes precedence over the Qt arguments.
      linea = ctx.lineaComandoProceso ? ctx.lineaComandoProceso() : LineaComandoDelProceso();
    });
  }
  const std::string ini = RutaQuadrelIni(carpeta);
  if (texto::Recortar(linea).empty() && UsarIniSinComando) linea = ParametrosDesdeIni(ctx, ini);

  pasos::Omitible("IniciarPrograma", [&] {
    auto& sistema = ctx.tarvex.sistema();
    ctx.gSeccionPuesto = texto::MayusculasUnicode(sistema.NombreEquipo()) + "|" +
                         texto::MayusculasUnicode(sistema.UsuarioSistema());
    if (texto::Largo(texto::Recortar(ctx.gSeccionPuesto)) > kLargoSeccionPuesto) {
      ctx.gSeccionPuesto = texto::Primeros(ctx.gSeccionPuesto, kLargoSeccionPuesto);
    }
  });
  pasos::Omitible("IniciarPrograma", [&] {
    ctx.gFlatToolbars =
        texto::ValorNumerico(outside::LeerIni(ini, ctx.gSeccionPuesto, "FlatToolbars", "1"));
  });

  if (!db.gOpenFlag) {
    const ParametrosLanzamiento p = LeerParametrosLanzamiento(linea);
    ctx.gParametroAdicional = p.ParametroAdicional;
    ctx.gMenu = p.Menu;
    ctx.gUsuarioLogeado = p.UsuarioLogeado;
    ctx.gCaja = p.Caja;

    db.gUsuario = p.Usuario;
    db.gDBName = p.DbName;
    db.gUserPassWord = p.Password;
    db.gServidor = ServidorSinPuerto(p.Server);

    const bool pedir = texto::Recortar(p.Server).empty() || texto::Recortar(p.Usuario).empty();
    // Only writes a notice; OpenServerADODB is still called and asked to prompt.
    if (pedir && ctx.dialogoConexion == nullptr) {
      std::fprintf(stderr,
                   "ferolin: falta el servidor o el usuario de la conexión y no hay diálogo de "
                   "conexión: el programa termina\n");
    }
    try {
      // A throw here leaves gOpenFlag false, so the check below returns false.
      db.OpenServerADODB(pedir, lCursor, ConnString, true, true);
    } catch (const std::exception& e) {
      pasos::Anotar("IniciarPrograma", e);
      db.gOpenFlag = false;
    }
    if (!ConexionAbierta(db)) {
      db.gOpenFlag = false;
      return false;
    }

    try {
      AbrirEstadisticas(ctx);
      ctx.gUsuarioLogeado = db.gUsuario;
      db.gCnn().SetCommandTimeout(ctx.gTimeOut);
      db.gCnn().SetIsolationLevel(db::isolation::kReadUncommitted);
    } catch (const std::exception& e) {
      // The connection is open: the window goes on loading with what is set.
      pasos::Anotar("IniciarPrograma", e);
      // This return skips ServiciosDelPrograma.
      return true;
    }
  }

  try {
    // A failure here is only noted; start-up still reports success.
    ServiciosDelPrograma(ctx, carpeta);
  } catch (const std::exception& e) {
    pasos::Anotar("IniciarPrograma", e);
  }
  return true;
}

}  // namespace ferolin
