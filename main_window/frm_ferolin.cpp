#include "main_window/frm_ferolin.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "data_access/db_dll.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"
#include "lookup/lib_cls_cons3.h"
#include "main_window/grilla.h"
#include "main_window/lista_ferolin.h"
#include "main_window/manejo_errores.h"
#include "main_window/planilla_window.h"
#include "main_window/txt_edit.h"
#include "outside/util_korv.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_width.h"
#include "platform/ui/twips.h"
#include "startup/iniciar_programa.h"
#include "startup/servicios.h"

namespace ferolin {

using namespace lista;

namespace {

constexpr const char* kConsultaClientes =
    "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE IVA = '   1' OR IVA = '1' ORDER BY "
    "RAZON_SOCIAL";

// Lists longer than this are filled with the grid hidden: its view learns of
// the new rows only at the end, and a list being filled takes no clicks.
constexpr std::size_t kFilasConGrillaOculta = 200;

// Entries entered between two looks at the progress bar's clock.
constexpr std::size_t kEntradasPorVistazo = 64;

// The position of a field, found once for a set of many rows.
std::size_t IndiceCampo(const db::Recordset& rs, const std::string& nombre) {
  for (std::size_t i = 0; i < rs.FieldCount(); ++i)
    if (texto::IgualSinCaso(rs.Fields(i).Name(), nombre)) return i;
  rs.Fields(nombre);  // raises the missing field's error
  return 0;
}

}  // namespace

Frm_Ferolin::Lote::Lote(Frm_Ferolin& w, std::size_t total) : w_(w), previo_(w.enLote_) {
  w_.enLote_ = true;
  w_.txtedit_->SetDiferido(true);
  w_.grilla_->Reservar(w_.grilla_->Rows() + static_cast<int>(total));
  w_.grilla_->SetVistaSuspendida(true);
  // Events still run during the load; a command started from inside it would
  // reload or import over the list being filled.
  w_.barra_->setEnabled(false);
  w_.cmdBuscar_->setEnabled(false);
  ocultar_ = total > kFilasConGrillaOculta && !w_.grilla_->isHidden();
  if (ocultar_) w_.grilla_->hide();
}

Frm_Ferolin::Lote::~Lote() {
  w_.enLote_ = previo_;
  if (!previo_) {
    w_.cuentasLeidas_.Olvidar();
    w_.txtedit_->SetDiferido(false);
    w_.grilla_->SetVistaSuspendida(false);
    w_.barra_->setEnabled(true);
    w_.cmdBuscar_->setEnabled(true);
  }
  w_.progreso_->hide();
  if (ocultar_) w_.grilla_->show();
  if (!previo_) {
    if (w_.isActiveWindow() && !w_.txtedit_->Mostrado()) w_.grilla_->setFocus();
    w_.grilla_->MostrarCeldaActual();
  }
}

Frm_Ferolin::Frm_Ferolin(ContextoPrograma& ctx, Servicios servicios, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      servicios_(std::move(servicios)),
      dialogo_(ctx.prompt),
      bomba_(std::make_unique<ui::PacedEventPump>(20)) {
  if (!servicios_.iniciar) {
    servicios_.iniciar = [this] {
      std::string connString;
      return IniciarPrograma(ctx_, false, "", connString, 3);
    };
  }
  if (!servicios_.consultarCuenta) {
    servicios_.consultarCuenta = [this] {
      Lib_ClsCons3& servicio = ctx_.servicioConsultas();
      servicio.CampoDevuelto = "CODIGO";
      servicio.ConsultaSearch(kConsultaClientes);
      return servicio.ValorDevuelto;
    };
  }
  if (!servicios_.finalizar) servicios_.finalizar = [this] { FinalizarPrograma(ctx_); };
  ArmarControles();
  ConectarEventos();
}

Frm_Ferolin::~Frm_Ferolin() = default;

void Frm_Ferolin::ArmarControles() {
  setObjectName("Frm_Ferolin");
  setWindowTitle("Decreto 603/2019 - FEROLIN");

  barra_ = new outside::UtilKorv(this);

  label1_ = new QLabel(
      "Ingrese los codigos de cuentas  de los Responsables Inscriptos, que se incorporan a esta "
      "ley. (Excepto los Consumidores Finales y Monotributos, estos ya estan incluidos)",
      this);
  label1_->setObjectName("Label1");
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  grilla_ = new Grilla(3, this);
  grilla_->setObjectName("MSFlexGrid1");

  cmdBuscar_ = new QPushButton("&Cargar Archivo de texto", this);
  cmdBuscar_->setObjectName("CmdBuscar");

  lblMuestra_ = new QLabel("Label1", this);
  lblMuestra_->setObjectName("LblMuestra");

  progreso_ = new QProgressBar(this);
  progreso_->setObjectName("Progreso");
  progreso_->hide();

  // Created last so it stays above the grid it is placed over.
  txtedit_ = new TxtEdit(this);
  txtedit_->setGeometry(ui::TwipsRect(1110, 1965, 855, 285));
  txtedit_->hide();

  setTabOrder(grilla_, cmdBuscar_);
  setTabOrder(cmdBuscar_, txtedit_);
  Acomodar();
}

// The designed layout, with every control at least as large as its caption
// asks (the skin's font and padding, the screen's scale); the window grows
// downwards when they need more room.
void Frm_Ferolin::Acomodar() {
  using ui::TwipsToPixels;
  const int ancho = TwipsToPixels(8985);
  const int altoBarra = std::max(TwipsToPixels(855), barra_->sizeHint().height());
  barra_->setGeometry(0, 0, ancho, altoBarra);

  const int anchoLeyenda = TwipsToPixels(8745);
  const int yLeyenda = altoBarra + TwipsToPixels(60);
  const int altoLeyenda = std::max(TwipsToPixels(585), label1_->heightForWidth(anchoLeyenda));
  label1_->setGeometry(TwipsToPixels(195), yLeyenda, anchoLeyenda, altoLeyenda);

  const int yGrilla = yLeyenda + altoLeyenda + TwipsToPixels(75);
  grilla_->setGeometry(TwipsToPixels(15), yGrilla, TwipsToPixels(8880), TwipsToPixels(5040));

  const int yPie = grilla_->geometry().bottom() + 1 + TwipsToPixels(105);
  const QSize boton(std::max(TwipsToPixels(3375), cmdBuscar_->sizeHint().width()),
                    std::max(TwipsToPixels(255), cmdBuscar_->sizeHint().height()));
  cmdBuscar_->setGeometry(QRect(QPoint(TwipsToPixels(120), yPie), boton));
  const int xMuestra = cmdBuscar_->geometry().right() + 1 + TwipsToPixels(345);
  const int altoMuestra = std::max(TwipsToPixels(315), lblMuestra_->sizeHint().height());
  lblMuestra_->setGeometry(xMuestra, yPie, ancho - xMuestra - TwipsToPixels(60), altoMuestra);
  progreso_->setGeometry(lblMuestra_->geometry().adjusted(0, 0, -TwipsToPixels(1000), 0));
  setFixedSize(ancho, std::max(TwipsToPixels(7050),
                               yPie + std::max(boton.height(), altoMuestra) + TwipsToPixels(75)));
}

void Frm_Ferolin::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) Acomodar();
}

void Frm_Ferolin::ConectarEventos() {
  grilla_->installEventFilter(this);
  txtedit_->installEventFilter(this);
  cmdBuscar_->installEventFilter(this);
  connect(barra_, &outside::UtilKorv::ComandoBarra, this, [this](const QString& palabra) {
    std::string p = palabra.toStdString();
    UtilKorv1_click(p);
  });
  connect(cmdBuscar_, &QPushButton::clicked, this, [this] { CmdBuscar_Click(); });
  connect(grilla_, &Grilla::CeldaCambiada, this, &Frm_Ferolin::AlCambiarCelda);
  connect(grilla_, &Grilla::clicked, this,
          [this](const QModelIndex&) { textpropiedades(grilla_->Col()); });
  connect(grilla_, &Grilla::doubleClicked, this, [this](const QModelIndex&) { MsflexGridEdt(32); });
}

bool Frm_Ferolin::Form_Load() {
  if (!servicios_.iniciar()) return false;
  auto& utilidades = ctx_.tarvex.utilidades();
  // A window that cannot be dressed still works: the failure is reported and
  // the window keeps its plain look.
  EjecutarPaso(utilidades, "Form_Load", [this] { AplicarEstilo(ctx_, *this); });
  EjecutarPaso(utilidades, "Form_Load", [this] { AplicarIconoYBarras(ctx_, *this); });
  cargado_ = true;
  // A stored list that cannot be read is reported; the window then opens
  // with an empty list instead of ending the program.
  const auto leida = CorrerPaso(
      [this] {
        InicializaGrid2();
        grilla_->setFocus();
      },
      [&](const outside::ErrorInfo& e) { return utilidades.ManejarError(e, "Form_Load"); });
  if (leida == Resultado::Hecho) return true;
  grilla_->LimpiarTextos();
  grilla_->SetRows(2);
  grilla_->SetRow(1);
  grilla_->SetCol(0);
  grilla_->setFocus();
  return true;
}

void Frm_Ferolin::Form_KeyDown(int& keyCode, int /*shift*/) {
  barra_->EnviarTecla(keyCode);
}

void Frm_Ferolin::Form_Unload() {
  if (descargado_) return;
  descargado_ = true;
  if (cargado_) servicios_.finalizar();
}

void Frm_Ferolin::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

void Frm_Ferolin::keyPressEvent(QKeyEvent* event) {
  // Keys of the controls were handed to the toolbar by the event filter; this
  // only sees keys while no control has the focus (and keys they pass on).
  QWidget* foco = focusWidget();
  if (foco == nullptr || foco == this) {
    int key = ui::VirtualKeyFromQt(*event);
    if (key != 0) {
      Form_KeyDown(key, 0);
      if (key == 0) return;
    }
  }
  QWidget::keyPressEvent(event);
}

bool Frm_Ferolin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto& tecla = static_cast<QKeyEvent&>(*event);
    int key = ui::VirtualKeyFromQt(tecla);
    if (key != 0) {
      int shift = 0;
      if (tecla.modifiers() & Qt::ShiftModifier) shift |= 1;
      if (tecla.modifiers() & Qt::ControlModifier) shift |= 2;
      if (tecla.modifiers() & Qt::AltModifier) shift |= 4;
      Form_KeyDown(key, shift);
      if (key == 0) return true;  // the toolbar took it
    }
    if (watched == grilla_) return TeclaGrilla(tecla);
    if (watched == txtedit_) return TeclaEditor(tecla);
  } else if (event->type() == QEvent::FocusIn) {
    if (watched == grilla_) AlEnfocarGrilla();
    if (watched == txtedit_) AlEnfocarEditor();
  }
  return QWidget::eventFilter(watched, event);
}

void Frm_Ferolin::DejarCorrerEventos() {
  bomba_->Tick();
}

void Frm_Ferolin::InicializaGrid2() {
  grilla_->LimpiarTextos();
  grilla_->SetRows(2);
  const int ancho20 = ui::TwipsToPixels(ui::TextWidthTwips(font(), std::string(20, 'X')));
  const int ancho30 = ui::TwipsToPixels(ui::TextWidthTwips(font(), std::string(30, 'X')));
  grilla_->setColumnWidth(0, ancho20);
  grilla_->setColumnWidth(1, ancho30);
  grilla_->setColumnWidth(2, ancho30);
  grilla_->SetTextMatrix(0, 0, "Codigo");
  grilla_->SetTextMatrix(0, 1, "Descripcion");
  grilla_->SetTextMatrix(0, 2, "Comentarios");
  CargarDatos();
}

void Frm_Ferolin::CargarDatos() {
  grilla_->SetRow(1);
  DB_Dll& gdb = ctx_.gDB();
  std::string sql = kSentenciaLista;
  huellaLista_.reset();
  gdb.AbrirRecordset(sql, rsLista_, nullptr, 0, 1, -1, true);
  // A failed open was already reported by AbrirRecordset and left it closed.
  if (rsLista_.State() == db::state::kClosed) return;
  Huella huella;
  // The entries are taken out of the set and the set closed before they are
  // entered: its rows are released before the grid grows.
  std::vector<Entrada> entradas;
  if (!rsLista_.Bof()) {
    auto& utilidades = ctx_.tarvex.utilidades();
    const std::size_t clave = IndiceCampo(rsLista_, "Clave");
    const std::size_t valor = IndiceCampo(rsLista_, "Valor");
    entradas.reserve(static_cast<std::size_t>(std::max(rsLista_.RecordCount(), 0L)));
    for (rsLista_.MoveFirst(); !rsLista_.Eof(); rsLista_.MoveNext()) {
      const std::string textoClave = utilidades.ValorCampo(rsLista_.Fields(clave));
      std::string comentario = utilidades.ValorCampo(rsLista_.Fields(valor));
      huella.Agregar(textoClave, comentario);
      entradas.push_back({CodigoDeClave(textoClave), std::move(comentario)});
    }
  }
  huellaLista_ = huella.Valor();
  gdb.CierraRecordset(rsLista_);
  if (!entradas.empty()) EntrarLista(entradas, nullptr);
}

bool Frm_Ferolin::EntrarLista(const std::vector<Entrada>& entradas, const char* procedimiento) {
  if (descargado_) return false;
  auto& utilidades = ctx_.tarvex.utilidades();
  Lote lote(*this, entradas.size());
  cuentasLeidas_.Comenzar();
  ComenzarProgreso(entradas.size());
  for (std::size_t i = 0; i < entradas.size() && !descargado_; ++i) {
    // The accounts of each stretch are read just before its entries.
    if (i % CuentasLeidas::kEntradasPorTramo == 0) {
      const std::size_t hasta = std::min(entradas.size(), i + CuentasLeidas::kEntradasPorTramo);
      std::vector<std::string> codigos;
      codigos.reserve(hasta - i);
      for (std::size_t j = i; j < hasta; ++j) codigos.push_back(entradas[j].codigo);
      cuentasLeidas_.Leer(ctx_.gDB(), std::move(codigos), [this] {
        DejarCorrerEventos();
        return !descargado_;
      });
      if (descargado_) break;
    }
    auto entrar = [&] {
      EntrarValor(0, entradas[i].codigo);
      DejarCorrerEventos();
      if (!codigoInvalido_) EntrarValor(2, entradas[i].comentario);
    };
    if (procedimiento == nullptr) {
      entrar();
    } else if (!EjecutarPaso(utilidades, procedimiento, entrar)) {
      return false;
    }
    if ((i + 1) % kEntradasPorVistazo == 0) AvanzarProgreso(i + 1);
  }
  return true;
}

void Frm_Ferolin::EntrarValor(int columna, const std::string& valor) {
  grilla_->SetCol(columna);
  MsflexGridEdt(13);
  textpropiedades(columna);
  txtedit_->SetTexto(valor);
  CampoValida();
  EditKeyCode(ui::vk::kReturn, 0);
}

void Frm_Ferolin::ComenzarProgreso(std::size_t total) {
  progreso_->setRange(0, static_cast<int>(std::max<std::size_t>(total, 1)));
  progreso_->setValue(0);
  progreso_->raise();
  progreso_->show();
  relojProgreso_.start();
}

void Frm_Ferolin::AvanzarProgreso(std::size_t hecho) {
  // The bar paints itself at once when its value changes: at most every
  // 100 ms, so a short load does not spend its time painting it and a long
  // one still shows it moving.
  if (relojProgreso_.elapsed() < 100) return;
  const auto maximo = static_cast<std::size_t>(progreso_->maximum());
  progreso_->setValue(static_cast<int>(std::min(hecho, maximo)));
  relojProgreso_.start();
}

void Frm_Ferolin::CartelMostrar(const std::string& mensaje) {
  lblMuestra_->setText(QString::fromStdString(mensaje));
  // Painted at once while saving keeps the window busy; at most every 20 ms,
  // so long saves do not spend their time painting the same label.
  if (!relojCartel_.isValid() || relojCartel_.elapsed() >= 20 || mensaje.empty()) {
    lblMuestra_->repaint();
    relojCartel_.restart();
  }
}

std::string Frm_Ferolin::TituloPrograma() const {
  return ctx_.nombrePrograma;
}

void Frm_Ferolin::AbrirPlanilla(const std::string& tabla, const std::string& titulo) {
  auto* planilla = new PlanillaWindow(ctx_.gDB(), tabla, titulo, this);
  planilla->setAttribute(Qt::WA_DeleteOnClose);
  planilla->show();
}

}  // namespace ferolin
