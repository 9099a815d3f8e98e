/*
 * A modal log-in dialog. It lists the connections recorded in the program folder's connection
 * file, copies the chosen one into the server, port and database boxes, and sets Aceptar before it
 * closes. The constructor builds the widgets, centres the window and fills the list, which selects
 * and copies row 0. Only then does it put hints into the boxes left empty. Selecting, clicking or
 * releasing a key in the list all go through AsignarDatosBase, which looks the name up again in
 * the file through DatosBase and leaves the record in datos_. ExisteBaseDeDatos tests a log-in by
 * opening and closing the shared connection of the context's DB_Dll.
 */
#include "connection_dialog/frm_acceso.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "connection_dialog/bases_txt.h"
#include "data_access/db_dll.h"
#include "data_access/error_report.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"
#include "outside/existe_archivo.h"
#include "platform/os/codepage.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

namespace {

// Reads the bytes as UTF-8 (QString::fromStdString). Record fields read from the connection file
// reach the widgets through it.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The colour MensajeInicial gives a hinted field (0x000002 in the suite's
// 0x00BBGGRR notation).
const QColor kColorPista(2, 0, 0);

}  // namespace

frmAcceso::frmAcceso(ContextoDatos& contexto, QWidget* parent) : QDialog(parent), ctx_(contexto) {
  ConstruirControles();
  // Load of the window.
  Centrar();
  // The fill runs before the hints because its AsignarDatosBase empties the user and password
  // boxes, and the MensajeInicial calls below then fill them.
  llenarlist();
  MensajeInicial(TxtUserId);
  MensajeInicial(TxtUserPassword);
  MensajeInicial(TxtDbName);
  MensajeInicial(TxtDbName);
  MensajeInicial(TxtServidor);
}

frmAcceso::~frmAcceso() = default;

// Lays out the list on the left and the form with its buttons on the right. The port box starts at
// 1433 and the platform box at item 0, SQL Server.
void frmAcceso::ConstruirControles() {
  setWindowTitle(QStringLiteral("Control de Acceso"));
  setModal(true);

  auto* principal = new QHBoxLayout(this);

  auto* columnaLista = new QVBoxLayout;
  columnaLista->addWidget(new QLabel(QStringLiteral("Conexiones registradas"), this));
  lstBases = new QListWidget(this);
  lstBases->setObjectName(QStringLiteral("lstBases"));
  lstBases->setMinimumWidth(220);
  columnaLista->addWidget(lstBases);
  principal->addLayout(columnaLista);

  auto* columnaDatos = new QVBoxLayout;
  framAcceso = new QGroupBox(this);
  framAcceso->setObjectName(QStringLiteral("framAcceso"));
  auto* marco = new QVBoxLayout(framAcceso);
  marco->addWidget(new QLabel(QStringLiteral("Complete los datos de conexion"), framAcceso));
  auto* campos = new QFormLayout;
  marco->addLayout(campos);

  // Each box is a child of the group box and gets an object name and a tooltip. The hint text
  // itself comes later, from MensajeInicial.
  auto caja = [&](const char* nombre, const QString& ayuda) {
    auto* t = new QLineEdit(framAcceso);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setToolTip(ayuda);
    return t;
  };
  TxtServidor = caja("TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia"));
  TxtDbName = caja("TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"));
  TxtUserId = caja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
  TxtUserPassword = caja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
  TxtUserPassword->setEchoMode(QLineEdit::Password);
  TxtUserPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  TxtPuerto = caja("TxtPuerto", QStringLiteral("Ingrese el Puerto "));
  // This default stays until a record whose server carries its own port is copied (see
  // AsignarDatosBase).
  TxtPuerto->setText(QStringLiteral("1433"));
  CboPlataformaDB = new QComboBox(framAcceso);
  CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
  CboPlataformaDB->addItem(QStringLiteral("SQL Server"));
  CboPlataformaDB->addItem(QStringLiteral("ORACLE"));

  // The hint colour is never taken back, as in the suite's other programs.
  for (QLineEdit* t : {TxtServidor, TxtDbName, TxtUserId, TxtUserPassword}) {
    QPalette p = t->palette();
    p.setColor(QPalette::Text, kColorPista);
    t->setPalette(p);
  }

  campos->addRow(QStringLiteral("Servidor"), TxtServidor);
  campos->addRow(QStringLiteral("Puerto"), TxtPuerto);
  campos->addRow(QStringLiteral("Base de datos"), TxtDbName);
  campos->addRow(QStringLiteral("Usuario"), TxtUserId);
  campos->addRow(QStringLiteral("Contraseña"), TxtUserPassword);
  campos->addRow(QStringLiteral("Plataforma"), CboPlataformaDB);
  columnaDatos->addWidget(framAcceso);

  auto boton = [&](const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
  };
  bcAceptar = boton("bcAceptar", QStringLiteral("Aceptar"));
  bcCancelar = boton("bcCancelar", QStringLiteral("Cancelar"));
  CmdRegistrar = boton("CmdRegistrar", QStringLiteral("Registrar"));
  CmdLineaComando = boton("CmdLineaComando", QStringLiteral("Crear Acceso Directo"));
  // As the default button, Aceptar is pressed by Enter in any of the boxes.
  bcAceptar->setDefault(true);

  auto* filaRegistro = new QHBoxLayout;
  filaRegistro->addWidget(CmdRegistrar);
  filaRegistro->addWidget(CmdLineaComando);
  columnaDatos->addLayout(filaRegistro);
  auto* filaCierre = new QHBoxLayout;
  filaCierre->addStretch();
  filaCierre->addWidget(bcAceptar);
  filaCierre->addWidget(bcCancelar);
  columnaDatos->addLayout(filaCierre);
  principal->addLayout(columnaDatos);

  // Tab runs down the form, through the buttons, and ends on the list.
  setTabOrder(TxtServidor, TxtPuerto);
  setTabOrder(TxtPuerto, TxtDbName);
  setTabOrder(TxtDbName, TxtUserId);
  setTabOrder(TxtUserId, TxtUserPassword);
  setTabOrder(TxtUserPassword, CboPlataformaDB);
  setTabOrder(CboPlataformaDB, bcAceptar);
  setTabOrder(bcAceptar, bcCancelar);
  setTabOrder(bcCancelar, CmdRegistrar);
  setTabOrder(CmdRegistrar, CmdLineaComando);
  setTabOrder(CmdLineaComando, lstBases);

  connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
  connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
  connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::CmdRegistrar_Click);
  connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CmdLineaComando_Click);

  // When the list is cleared, the row becomes -1, and that case copies nothing. During llenarlist
  // the signal is blocked altogether.
  connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
    if (fila >= 0) AsignarDatosBase();
  });
  // A click copies again even if the row did not change, which puts back any boxes the operator
  // had edited.
  connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
  connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] { lstBases_DblClick(); });
  lstBases->installEventFilter(this);

  // Once one of these boxes is emptied, its hint comes back. The user box is handled by the focus
  // filter instead.
  connect(TxtDbName, &QLineEdit::textChanged, this, [this] { MensajeInicial(TxtDbName); });
  connect(TxtServidor, &QLineEdit::textChanged, this, [this] { MensajeInicial(TxtServidor); });
  connect(TxtUserPassword, &QLineEdit::textChanged, this,
          [this] { MensajeInicial(TxtUserPassword); });
  TxtUserId->installEventFilter(this);

  TxtServidor->setFocus();
}

bool frmAcceso::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstBases && event->type() == QEvent::KeyRelease && isVisible()) {
    // Any key in the list copies the selected connection, after the list
    // has moved its selection.
    AsignarDatosBase();
  } else if (watched == TxtUserId && event->type() == QEvent::FocusIn) {
    // Let the box take the focus first: its own focus handling would
    // otherwise replace the hint's selection.
    TxtUserId->removeEventFilter(this);
    // The filter is taken off while the event is resent, so this method does not catch it again.
    // Returning true keeps the dialog from delivering it a second time.
    QCoreApplication::sendEvent(TxtUserId, event);
    TxtUserId->installEventFilter(this);
    MensajeInicial(TxtUserId);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// adjustSize comes first so that width() and height() match the finished layout. For example, a
// 600x300 dialog on a 1920x1080 screen at 0,0 is moved to 660,390.
void frmAcceso::Centrar() {
  adjustSize();
  // A window that has not been shown may have no screen yet, so the primary screen is used. If
  // there is none, the window stays where it is.
  QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return;
  const QRect area = pantalla->geometry();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void frmAcceso::llenarlist() {
  // Each step runs under the program's error report: Retry runs it again,
  // Ignore goes on with the next one, any other answer ends the fill.
  auto paso = [this](const auto& accion) {
    return PasoSigue(accion, PorReporte(ctx_, "FormLoad"), "frmAcceso");
  };

  // The path is stored in archivoBases_ so that DatosBase later reads the same file.
  archivoBases_ = ctx_.tarvex.utilidades().CarpetaConBarra(ctx_.carpetaPrograma) + kArchivoBases;
  // The blocker keeps clear() and the additions from firing currentRowChanged. The explicit
  // AsignarDatosBase at the end copies the data instead.
  const QSignalBlocker bloqueo(lstBases);
  // A missing file is not an error: the list is simply left empty.
  if (!ExisteArchivo(archivoBases_)) {
    lstBases->clear();
    return;
  }
  lstBases->clear();
  std::vector<std::string> lineas;
  // When the read does not go on, the list stays empty and nothing is selected.
  if (!paso([&] { lineas = LeerLineasBases(archivoBases_); })) return;
  for (const auto& linea : lineas) {
    if (!paso([&] {
          const RegistroBase r = RegistroDesdeLinea(linea);
          // Records whose name is blank after trimming are not listed.
          if (!texto::RecortarBlancosYTabulaciones(r.nombre).empty())
            lstBases->addItem(Q(r.nombre));
        })) {
      return;
    }
  }
  if (lstBases->count() > 0) {
    lstBases->setCurrentRow(0);
    AsignarDatosBase();
  }
}

// Both the fill and each lookup read the file again through here, so a record added by
// GuardarConexion shows on the next fill.
std::vector<std::string> frmAcceso::LeerLineasBases(const std::string& ruta) {
  return os::ReadTextLines(ruta);
}

// Names are compared after trimming, and the first matching line wins. When nothing matches,
// datos_ keeps its earlier values. CmdRegistrar therefore clears datos_.servidor first and takes a
// non-blank server afterwards to mean that the name exists.
void frmAcceso::DatosBase(const std::string& Nombre) {
  if (!ExisteArchivo(archivoBases_)) return;
  try {
    const std::string buscado = texto::RecortarBlancosYTabulaciones(Nombre);
    for (const auto& linea : LeerLineasBases(archivoBases_)) {
      const RegistroBase r = RegistroDesdeLinea(linea);
      if (texto::RecortarBlancosYTabulaciones(r.nombre) != buscado) continue;
      // The stored password is decoded here, so datos_ always holds it in plain form.
      datos_ = {r.servidor, r.dbName, r.usuario, ctx_.tarvex.utilidades().Decodificar(r.password)};
      return;
    }
  } catch (const std::exception& e) {
    // A failure is passed to ManejarError, and datos_ keeps whatever it held before.
    ctx_.tarvex.utilidades().ManejarError(ErrorDe(e, "frmAcceso"), "");
  }
}

void frmAcceso::AsignarDatosBase() {
  // Without a selected entry there is nothing to copy; looking up "" would
  // pick a record with a blank name.
  QListWidgetItem* elegido = lstBases->currentItem();
  if (!elegido) return;
  DatosBase(texto::RecortarBlancosYTabulaciones(elegido->text().toStdString()));
  std::string servidor = datos_.servidor;
  // When the stored server carries a port, the port goes to TxtPuerto and the server box gets the
  // server alone. Otherwise TxtPuerto keeps its text.
  const ServidorPuerto partes = SepararPuerto(servidor);
  if (partes.puerto) {
    puerto_ = *partes.puerto;
    servidor = partes.servidor;
    TxtPuerto->setText(Q(puerto_));
  }
  TxtServidor->setText(Q(servidor));
  // The user and password are never filled from the record; the operator types them.
  TxtUserId->setText(QString());
  TxtUserPassword->setText(QString());
  TxtDbName->setText(Q(datos_.dbName));
}

// Only the user, database and server boxes have a hint. For the password box the hint is empty, so
// the call only recolours the box and selects nothing. For example, a server box holding "  " gets
// its hint, selected; a box holding "srv1" is left as it is.
void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
  if (!ObjTxt) return;
  QString pista;
  if (ObjTxt == TxtUserId) {
    pista = QStringLiteral("Ingrese el usuario");
  } else if (ObjTxt == TxtDbName) {
    pista = QStringLiteral("ingrese el nombre de la base de datos");
  } else if (ObjTxt == TxtServidor) {
    pista = QStringLiteral("ingrese el nombre del servidor e instancia");
  }
  const QString texto = ObjTxt->text();
  if (!texto.trimmed().isEmpty() && texto != pista) return;
  // Setting the text re-enters through the change signal, which then finds
  // the hint in place and changes nothing.
  if (texto != pista) ObjTxt->setText(pista);
  QPalette p = ObjTxt->palette();
  p.setColor(QPalette::Text, kColorPista);
  ObjTxt->setPalette(p);
  // Selecting the whole hint makes the first key the operator types replace it.
  ObjTxt->setSelection(0, static_cast<int>(ObjTxt->text().trimmed().size()));
  ObjTxt->update();
}

// Aceptar is set before done() so that code running after exec() can read the choice.
void frmAcceso::bcAceptar_Click() {
  Aceptar = true;
  QDialog::done(QDialog::Accepted);
}

void frmAcceso::bcCancelar_Click() {
  Aceptar = false;
  QDialog::done(QDialog::Rejected);
}

// Esc and the window's close button come here, so they take the same path as Cancelar and leave
// Aceptar false.
void frmAcceso::reject() {
  bcCancelar_Click();
}

// A double-click copies the entry and then accepts it in one step.
void frmAcceso::lstBases_DblClick() {
  AsignarDatosBase();
  bcAceptar_Click();
}

// The result is true unless one of the steps throws.
void frmAcceso::ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname,
                                  const std::string& Usuario, const std::string& Password,
                                  const std::string& Proveedor, bool& result) {
  // Every failing step only turns the result False and the next step runs;
  // nothing is shown to the operator.
  result = true;
  // The test uses the program-wide connection, so it ends with that connection closed and
  // gOpenFlag false. Callers must open the connection again themselves.
  DB_Dll& gDB = ctx_.gDB();
  db::Connection& cnn = gDB.gCnn();
  try {
    // Only a connection that is really open is closed: a stale flag must not
    // make a working connection look like a failed one.
    if (cnn.IsOpen()) cnn.Close();
    gDB.gOpenFlag = false;
  } catch (const std::exception&) {
    result = false;
  }
  // For provider SQLOLEDB, server SRV and X for the others, this gives
  // "PROVIDER=SQLOLEDB;Server=SRV;Database =X;UId=X;Pwd=X;".
  const std::string cadena = "PROVIDER=" + Proveedor + ";" + "Server=" + Servidor + ";" +
                             "Database =" + Dbname + ";" + "UId=" + Usuario + ";" +
                             "Pwd=" + Password + ";";
  bool abierta = false;
  try {
    // The user and password arguments are empty; the credentials travel only inside the string.
    cnn.Open(cadena, "", "");
    abierta = true;
  } catch (const std::exception&) {
    result = false;
    // The test's provider errors are answered here; left in the collection
    // they would be shown as the cause of the next, unrelated failure.
    cnn.Errors().Clear();
  }
  // Only an open that succeeded is closed, which leaves the connection closed whether the test
  // passed or not.
  if (abierta) {
    try {
      cnn.Close();
    } catch (const std::exception&) {
      result = false;
    }
  }
}

}  // namespace ferolin
