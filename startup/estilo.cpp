// Window dressing: skin, icon and toolbar style.

#include "startup/estilo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>
#include <stdexcept>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "outside/sistema.h"
#include "outside/util_korv.h"
#include "startup/archivo_ini.h"
#include "startup/pasos.h"
#include "startup/servicios.h"

namespace ferolin {

// Values 1 to 4 pick a named skin, and only 4 brings an options file. Any other value, including 0
// and negatives, picks the Office2007 skin.
EleccionEstilo ElegirEstilo(long valor) {
  switch (valor) {
    case 1:
      return {"Styles/Vista.qss", ""};
    case 2:
      return {"Styles/WinXP.Luna.qss", ""};
    case 3:
      return {"Styles/WinXP.Royale.qss", ""};
    case 4:
      return {"Styles/iTunes.qss", "Normalitunes.ini"};
    default:
      return {"Styles/Office2007.qss", ""};
  }
}

// Text that is not numeric or falls outside the int16 range yields 0, which selects the default
// skin.
long ValorEstilo(const std::string& t) {
  const auto n = texto::Redondear(texto::ValorNumerico(t), INT16_MIN, INT16_MAX);
  return n ? static_cast<long>(*n) : 0;
}

namespace {

// Skins in the program folder win; an installed program keeps its own in the
// shared folder.
std::string CarpetaBaseEstilos(const ContextoPrograma& ctx, const std::string& carpeta) {
  // The program folder is used when there is no shared folder, or when the program folder has a
  // Styles directory of its own.
  if (ctx.carpetaCompartida.empty() ||
      QFileInfo(QString::fromStdString(carpeta + "Styles")).isDir()) {
    return carpeta;
  }
  return ctx.carpetaCompartida;
}

}  // namespace

void AplicarEstilo(ContextoPrograma& ctx, QWidget& ventana) {
  const std::string carpeta = ctx.tarvex.utilidades().CarpetaConBarra(ctx.carpetaPrograma);
  // The INI section combines the upper-cased system user and database name; for example, user
  // "USR" on database "DATOS" gives "USR_DATOSStyles".
  const std::string seccion = texto::MayusculasUnicode(ctx.tarvex.sistema().UsuarioSistema()) +
                              "_" + texto::MayusculasUnicode(ctx.gDB().gDBName) + "Styles";
  // When the key is missing, the "4" default selects the iTunes skin together with its options
  // file.
  const long valor = ValorEstilo(outside::LeerIni(RutaQuadrelIni(carpeta), seccion, "Styles", "4"));
  const EleccionEstilo eleccion = ElegirEstilo(valor);
  const std::string ruta = CarpetaBaseEstilos(ctx, carpeta) + eleccion.archivo;

  QFile archivo(QString::fromStdString(ruta));
  // If the file cannot be opened, this throws before anything is applied to the window.
  if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error("No se pudo cargar el estilo de ventana " + ruta + ": " +
                             archivo.errorString().toStdString());
  }
  ventana.setStyleSheet(QString::fromUtf8(archivo.readAll()));
  // These properties record the chosen skin file and its options file on the window.
  ventana.setProperty(kPropiedadEstilo, QString::fromStdString(eleccion.archivo));
  ventana.setProperty(kPropiedadOpcionesEstilo, QString::fromStdString(eleccion.opciones));
}

void AplicarIconoYBarras(ContextoPrograma& ctx, QWidget& ventana) {
  const std::string rutina = "AplicarIconoYBarras";
  pasos::Omitible(rutina, [&] {
    const QIcon recurso(QStringLiteral(":/ICONKORVANT"));
    // A null icon means the resource was not found, and then the window keeps whatever icon it
    // already has.
    if (!recurso.isNull()) ventana.setWindowIcon(recurso);
  });
  pasos::Omitible(rutina, [&] {
    // Only a window without an icon of its own takes the one beside the program.
    if (ventana.windowIcon().isNull() && QFile::exists(QStringLiteral("korvant.ico"))) {
      ventana.setWindowIcon(QIcon(QStringLiteral("korvant.ico")));
    }
  });
  // A window of class FRMMDI keeps its toolbars as they are and skips the event processing below.
  if (QString::fromLatin1(ventana.metaObject()->className())
          .compare(QStringLiteral("FRMMDI"), Qt::CaseInsensitive) == 0) {
    return;
  }
  for (const char* nombre : {"UtilKorv1", "TBarRep1", "Util0011"}) {
    pasos::Omitible(rutina, [&] {
      // The value is rounded again for each toolbar. A value outside the int32 range fails that
      // toolbar's step only.
      const auto valor = texto::Redondear(ctx.gFlatToolbars, INT32_MIN, INT32_MAX);
      if (!valor) throw std::out_of_range("FlatToolbars fuera de rango");
      const int estilo = static_cast<int>(*valor);
      QObject* barra = ventana.findChild<QObject*>(QString::fromLatin1(nombre));
      if (barra == nullptr) return;
      // UtilKorv toolbars get SetStyleBar. Any other object with that name gets a dynamic StyleBar
      // property.
      if (auto* korv = qobject_cast<outside::UtilKorv*>(barra)) {
        korv->SetStyleBar(estilo);
      } else {
        barra->setProperty("StyleBar", estilo);
      }
    });
  }
  // Lets the pending repaints for the new icon and styles run before returning.
  QCoreApplication::processEvents();
}

}  // namespace ferolin
