/*
 * Applies a skin's style sheet to a window and then checks whether the window's captions can be
 * read whole. Vestir must run first, so that sizes and size hints reflect the skin. TextosCortados
 * then collects each visible button and label that has text into a list of Rotulo. It checks each
 * one against its size hint and against clipping by its ancestors, compares every pair for
 * overlap, and then checks the size grip and tool bar overflow. CorrerAlDoble relaunches this same
 * test binary with QT_SCALE_FACTOR set to 2, and AlDoble lets code tell from inside that it is
 * running in that child.
 */
#include "tests/support/maquetacion.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSizeGrip>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>

namespace ferolin::testing {
namespace {

// One caption found in the window: the widget, its name for reports, and the rectangle used when
// pairs of captions are compared for overlap.
struct Rotulo {
  QWidget* w;
  QString nombre;
  QRect texto;  // where its text lies, in the window's coordinates
};

// Report label made of class name, object name and quoted text, for example QPushButton aceptar
// "OK".
QString Nombre(const QWidget* w, const QString& texto) {
  return QString("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), texto);
}

// Only buttons (tool buttons derive from QAbstractButton) and labels count as captions; any other
// widget gives an empty string, and TextosCortados skips it.
QString TextoDe(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return {};
}

// The part of w's rectangle that its ancestors up to the window leave visible.
QRect Visible(QWidget& ventana, QWidget* w) {
  // Starts from w's own rectangle in window coordinates and intersects it with each ancestor's
  // rectangle, so a child pushed past its parent's edge shrinks; the window itself is left out of
  // the loop and clipped by its rect() at the end.
  QRect r(w->mapTo(&ventana, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != &ventana; p = p->parentWidget())
    r &= QRect(p->mapTo(&ventana, QPoint(0, 0)), p->size());
  return r & ventana.rect();
}

}  // namespace

// Holds bare file names in QDir's default order; Vestir joins each name back onto
// FEROLIN_STYLES_DIR.
std::vector<std::string> Pieles() {
  std::vector<std::string> pieles;
  for (const QString& f : QDir(QStringLiteral(FEROLIN_STYLES_DIR)).entryList({"*.qss"}))
    pieles.push_back(f.toStdString());
  return pieles;
}

void Vestir(QWidget& ventana, const std::string& piel) {
  QFile archivo(QStringLiteral(FEROLIN_STYLES_DIR "/") + QString::fromStdString(piel));
  archivo.open(QIODevice::ReadOnly | QIODevice::Text);
  ventana.setStyleSheet(QString::fromUtf8(archivo.readAll()));
  // ensurePolished makes every child apply the new style sheet now, and the event passes let
  // layouts handle the resulting size changes before anything is measured or grabbed.
  for (QWidget* w : ventana.findChildren<QWidget*>()) w->ensurePolished();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // FEROLIN_CAPTURAS names a folder that receives a picture of every dressed
  // window, for a person to look at.
  if (const char* carpeta = std::getenv("FEROLIN_CAPTURAS")) {
    // The last part of the class name, the size, the skin without .qss and the pixel ratio; for
    // example ferolin::Principal at 800x600 with oscuro.qss at ratio 2 gives
    // Principal_800x600_oscuro_2x.png.
    const QString nombre =
        QString("%1_%2x%3_%4_%5x.png")
            .arg(QString::fromLatin1(ventana.metaObject()->className()).section("::", -1))
            .arg(ventana.width())
            .arg(ventana.height())
            .arg(QString::fromStdString(piel).remove(".qss"))
            .arg(qApp->devicePixelRatio());
    ventana.grab().save(QDir(QString::fromLocal8Bit(carpeta)).filePath(nombre));
  }
}

std::vector<std::string> TextosCortados(QWidget& ventana) {
  std::vector<std::string> fallas;
  auto falla = [&](const QString& s) { fallas.push_back(s.toStdString()); };
  std::vector<Rotulo> rotulos;
  for (QWidget* w : ventana.findChildren<QWidget*>()) {
    const QString texto = TextoDe(w);
    // Visibility is judged relative to the window, so the check works even when the window itself
    // was never shown.
    if (texto.isEmpty() || !w->isVisibleTo(&ventana)) continue;
    // The tool bar's own extension arrow has no caption of its own.
    if (w->objectName() == QLatin1String("qt_toolbar_ext_button")) continue;
    const QString nombre = Nombre(w, texto);
    QSize necesita = w->sizeHint();
    auto* etiqueta = qobject_cast<QLabel*>(w);
    // A word-wrapping label may be narrower than its one-line hint; what it needs is enough height
    // at its current width, so the required width becomes 0 and only the height is compared.
    if (etiqueta && etiqueta->wordWrap()) necesita = {0, etiqueta->heightForWidth(w->width())};
    if (w->width() < necesita.width() || w->height() < necesita.height()) {
      falla(nombre + QString(": %1x%2, needs %3x%4")
                         .arg(w->width())
                         .arg(w->height())
                         .arg(necesita.width())
                         .arg(necesita.height()));
    }
    const QRect entero(w->mapTo(&ventana, QPoint(0, 0)), w->size());
    // Any difference means an ancestor or the window edge cuts off part of the widget.
    if (Visible(ventana, w) != entero) falla(nombre + ": cut by the edge of what holds it");
    QRect zona = entero;
    // Unless it is right-aligned, a single-line label's rectangle is trimmed to its size-hint
    // width from its left edge, so the blank tail of a stretched label does not count as covering
    // a neighbour.
    if (etiqueta && !etiqueta->wordWrap() && !(etiqueta->alignment() & Qt::AlignRight))
      zona.setWidth(std::min(zona.width(), w->sizeHint().width()));
    rotulos.push_back({w, nombre, zona});
  }
  // Every unordered pair is compared once; a pair where one widget contains the other is skipped,
  // because nesting is not covering.
  for (std::size_t i = 0; i < rotulos.size(); ++i) {
    for (std::size_t j = i + 1; j < rotulos.size(); ++j) {
      const auto& a = rotulos[i];
      const auto& b = rotulos[j];
      if (a.w->isAncestorOf(b.w) || b.w->isAncestorOf(a.w)) continue;
      if (a.texto.intersects(b.texto)) falla(a.nombre + " and " + b.nombre + " cover each other");
    }
  }
  // The size grip in a window's corner paints over whatever lies beneath it.
  for (QSizeGrip* agarre : ventana.findChildren<QSizeGrip*>()) {
    if (!agarre->isVisibleTo(&ventana)) continue;
    const QRect esquina(agarre->mapTo(&ventana, QPoint(0, 0)), agarre->size());
    // Uses each caption's full rectangle, not the trimmed one, and only captions whose top-level
    // window is this window.
    for (const auto& r : rotulos)
      if (r.w->window() == &ventana &&
          QRect(r.w->mapTo(&ventana, QPoint(0, 0)), r.w->size()).intersects(esquina))
        falla(r.nombre + ": under the size grip");
  }
  // A tool bar too short for its buttons hides some behind its arrow.
  for (QToolBar* barra : ventana.findChildren<QToolBar*>()) {
    if (!barra->isVisibleTo(&ventana)) continue;
    // QToolBar hides the widget of an action that does not fit; an action that is visible itself
    // but whose widget is hidden is such a button, and actions with no widget are skipped.
    for (QAction* a : barra->actions()) {
      QWidget* boton = barra->widgetForAction(a);
      if (a->isVisible() && boton && !boton->isVisibleTo(&ventana))
        falla(Nombre(barra, a->text()) + ": hidden in the tool bar");
    }
  }
  return fallas;
}

bool AlDoble() {
  // qApp is null before an application object exists, and this then gives false.
  return qApp && qApp->devicePixelRatio() >= 2.0;
}

// Reruns this test executable with the gtest filter; stdout and stderr are merged into salida.
int CorrerAlDoble(const std::string& filtro, std::string& salida) {
  QProcess hijo;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_SCALE_FACTOR", "2");
  hijo.setProcessEnvironment(entorno);
  hijo.setProcessChannelMode(QProcess::MergedChannels);
  hijo.start(QCoreApplication::applicationFilePath(),
             {QString::fromStdString("--gtest_filter=" + filtro)});
  // Waits up to 300000 ms, which is five minutes; on timeout the child is killed and reaped, and
  // -1 is returned with whatever output it produced.
  if (!hijo.waitForFinished(300000)) {
    hijo.kill();
    hijo.waitForFinished();
    salida = hijo.readAll().toStdString();
    return -1;
  }
  salida = hijo.readAll().toStdString();
  // A child that crashed, rather than exiting normally, is reported as -1 instead of as its exit
  // code.
  return hijo.exitStatus() == QProcess::NormalExit ? hijo.exitCode() : -1;
}

}  // namespace ferolin::testing
