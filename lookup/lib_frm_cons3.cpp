/*
 * Runs a modal lookup window over the rows of a SQL statement: a table view backed by
 * ModeloConsulta, an editable search box above each column, and buttons below and beside the
 * title. Cargar loads in a fixed order: open the recordset, build the columns and their boxes
 * (Encolumnar), read the rows (Leer), sort, close, apply the saved widths and size the window
 * (CalcularAncho). Descargar writes the widths back. Typing in a box selects the first matching
 * row, F5 re-queries the database with the box's text, and Aceptar or Cancelar fill or clear
 * ValorDevuelto, Valores and Cantidades for the caller. An empty sql gives the single-column
 * selector the pickers use, and all layout is worked out in twips and converted to pixels.
 */
#include "lookup/lib_frm_cons3.h"
#include "data_access/texto.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSizeGrip>
#include <QTableView>
#include <cmath>

#include "data_access/db_dll.h"
#include "lookup/anchos_columnas.h"
#include "lookup/modelo_consulta.h"
#include "lookup/pasos.h"
#include "lookup/sentencias.h"
#include "outside/preparar_ventana.h"
#include "platform/ui/keys.h"
#include "platform/ui/text_width.h"
#include "platform/ui/twips.h"

namespace ferolin {

using consulta::ConReporte;
using consulta::Omitible;
using ui::PixelsToTwips;
using ui::TwipsToPixels;

namespace {

constexpr int kAltoBarra = 615;    // Frame1
constexpr int kAnchoBoton = 1215;  // buttons of Frame1 and the title strip
constexpr int kAltoBoton = 375;
constexpr int kTopeTira = 420;     // picFields below the title strip
constexpr int kMarcoAncho = 120;   // borders the original sizes include
constexpr int kMarcoAlto = 520;    // title bar and borders
constexpr int kSeparacion = 60;    // between captions
constexpr int kMargenBarra = 100;  // from the window's sides to the bar's buttons
const QColor kCian(0, 255, 255);   // &HFFFF00 in 0x00BBGGRR
const QColor kBlanco(255, 255, 255);

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

int PantallaTwips() {
  QScreen* s = QGuiApplication::primaryScreen();
  // Without a screen, the width falls back to 1024 pixels at 15 twips each.
  return s ? PixelsToTwips(s->availableGeometry().width()) : 1024 * 15;
}

void Pintar(QComboBox* caja, const QColor& color) {
  // Only the editor's background changes, so the focused box shows cyan and turns white again when
  // the focus leaves.
  QPalette p = caja->lineEdit()->palette();
  p.setColor(QPalette::Base, color);
  caja->lineEdit()->setPalette(p);
}

// A field's text as the list shows it, trimmed of `bordes`: text values are
// not copied; any other value is written into `aux` first. Null is empty.
std::string_view TextoDeCampo(const db::Value& v, std::string& aux, std::string_view bordes) {
  // The returned view points into the field's value or into aux, so it is only valid until the
  // next row or the next write to aux.
  if (const std::string* s = v.AsText()) return texto::SinBordes(*s, bordes);
  aux = v.ToText();
  return texto::SinBordes(aux, bordes);
}

std::string Formato(double v, int decimales) {
  // The system locale supplies the decimal separator and thousands are not grouped. Example:
  // 1234.5 with two decimals gives "1234,50" under a comma locale and "1234.50" under a dot
  // locale.
  QLocale loc = QLocale::system();
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  return loc.toString(v, 'f', decimales).toStdString();
}

}  // namespace

Lib_FrmCons3::Lib_FrmCons3(ContextoDatos& contexto, LectorCfg cfg, QWidget* parent)
    : QDialog(parent), contexto_(contexto), cfg_(std::move(cfg)) {
  CrearControles();
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

void Lib_FrmCons3::CrearControles() {
  setWindowTitle("Consulta...");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  // The designed size is 7260 by 5115 twips, which is 484 by 341 pixels at 15 twips a pixel.
  // CalcularAncho later sets the width from the columns.
  resize(TwipsToPixels(7260), TwipsToPixels(5115));

  QFont calibri("Calibri");
  label1_ = new QLabel("CONSULTA", this);
  label1_->setFont(calibri);
  cmdNuevo_ = new QPushButton("N&uevo", this);
  cmdNuevo_->setFont(calibri);
  cmdTodos_ = new QPushButton("&Marcar", this);
  cmdTodos_->setFont(calibri);

  picFields_ = new QWidget(this);
  lblFieldName_ = new QLabel(picFields_);
  lblFieldName_->setFont(QFont("Tahoma"));
  lblFieldName_->hide();
  lista_ = new QTableView(picFields_);
  modelo_ = new ModeloConsulta(this);
  lista_->setModel(modelo_);
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista_->setSortingEnabled(false);
  lista_->setWordWrap(false);
  lista_->setTabKeyNavigation(false);  // Tab leaves the list, as for any other control
  lista_->setShowGrid(false);
  lista_->verticalHeader()->hide();
  lista_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font's height plus 6 pixels. Cargar sets it again after
  // switching to the bold 10-point font.
  lista_->verticalHeader()->setDefaultSectionSize(lista_->fontMetrics().height() + 6);
  lista_->horizontalHeader()->setSectionsClickable(true);
  lista_->horizontalHeader()->setHighlightSections(false);
  lista_->horizontalHeader()->setStretchLastSection(false);
  // Keys pressed in the list pass through eventFilter to TeclaLista. TeclaLista types into the
  // search box and handles ticks, quantities and Enter.
  lista_->installEventFilter(this);
  connect(lista_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { ClickEncabezado(c); });
  connect(lista_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Aceptar(); });
  // Dragging a column edge moves the boxes so each one stays above its column.
  connect(lista_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int, int, int) { ColocarCajas(); });

  hScroll_ = new QScrollBar(Qt::Horizontal, this);
  // The horizontal bar slides the whole strip of boxes and list together, which keeps each box
  // aligned with its column. The list is made at least as wide as all its columns, so it never
  // scrolls sideways on its own.
  connect(hScroll_, &QScrollBar::valueChanged, this,
          [this](int v) { picFields_->move(-TwipsToPixels(v), picFields_->y()); });

  frame1_ = new QFrame(this);
  cmdAceptar_ = new QPushButton("&Aceptar", frame1_);
  cmdCancelar_ = new QPushButton("&Cancelar", frame1_);
  cmdNueva_ = new QPushButton("&Nueva Busqueda", frame1_);
  for (QPushButton* b : {cmdNuevo_, cmdTodos_, cmdAceptar_, cmdCancelar_, cmdNueva_}) {
    // No button takes Enter as its default, because the list and the boxes read Enter as Aceptar.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->resize(TwipsToPixels(kAnchoBoton), TwipsToPixels(kAltoBoton));
  }
  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { Aceptar(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(cmdNueva_, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
  connect(cmdNuevo_, &QPushButton::clicked, this, [this] { NuevoRegistro(); });
  connect(cmdTodos_, &QPushButton::clicked, this, [this] { MarcarTodos(); });

  // Box 0 always exists, and later code indexes cajas_[0] without checking.
  CargarCaja(0);
  // The keyboard's home is the search boxes and the list: the window opens in
  // the first box, and the buttons come after the list in the tab order.
  QWidget* anterior = lista_;
  for (QPushButton* b : {cmdAceptar_, cmdCancelar_, cmdNueva_, cmdTodos_, cmdNuevo_}) {
    QWidget::setTabOrder(anterior, b);
    anterior = b;
  }
  QWidget::setTabOrder(cajas_[0], lista_);
  cajas_[0]->setFocus();

  // F12 reaches the window from whichever control has the focus.
  faltante_ = new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { InformarFaltante(); });
  faltante_->setContext(Qt::WindowShortcut);
  // Cargar enables F12 only for article lookups.
  faltante_->setEnabled(false);
  Redimensionar();
}

QComboBox* Lib_FrmCons3::CargarCaja(int k) {
  // A box that is already loaded stays as it is.
  if (k < CantidadCajas()) {
    cajas_[static_cast<std::size_t>(k)]->show();
    return cajas_[static_cast<std::size_t>(k)];
  }
  // Boxes are only appended, so k must equal CantidadCajas() here; Encolumnar asks for them in
  // column order starting at 1. tags_ grows with cajas_ and holds each box's field name for F5.
  auto* caja = new QComboBox(picFields_);
  caja->setEditable(true);
  caja->setInsertPolicy(QComboBox::NoInsert);
  caja->setToolTip("F5 realiza nueva busqueda");
  // Focus and keys reach the combo or its editor depending on which has focus.
  caja->installEventFilter(this);
  caja->lineEdit()->installEventFilter(this);
  // Every edit reruns the incremental search, whether typed or set from code. FiltroInicial and
  // TeclaLista rely on this.
  connect(caja, &QComboBox::editTextChanged, this,
          [this, k](const QString&) { BusquedaIncremental(k); });
  connect(caja, &QComboBox::activated, this, [this, k](int) { BusquedaIncremental(k); });
  if (!cajas_.empty()) QWidget::setTabOrder(cajas_.back(), caja);
  caja->show();
  cajas_.push_back(caja);
  tags_.emplace_back();
  return caja;
}

DB_Dll& Lib_FrmCons3::Datos() {
  // When UsarUDBC is set, the window uses its own connection, created on first use and kept for
  // the window's life. Otherwise it uses the shared connection.
  if (!UsarUDBC) return contexto_.gDB();
  if (!udbc_) udbc_ = std::make_unique<DB_Dll>(contexto_);
  return *udbc_;
}

// ---------------------------------------------------------------- loading

void Lib_FrmCons3::Cargar() {
  const std::string rutina = "FORM_LOAD";
  // Each step runs through ConReporte under FORM_LOAD. When a step returns false, the load stops
  // there and the remaining steps are skipped.
  auto paso = [&](auto&& f) { return ConReporte(contexto_, rutina, f); };
  auto vestir = [&] { outside::PrepararVentana(this, 0); };

  if (!paso([&] {
        // A substring test on the statement. It turns on stock colouring, the lookup of the stock
        // columns and F12.
        esArticulos_ = texto::Contiene(sql, "articulos");
        faltante_->setEnabled(esArticulos_);
      }))
    return;
  if (!paso([&] {
        // Both results become empty vectors, so after a load they count as present until Cancelar
        // resets them.
        Valores = std::vector<std::string>{};
        Cantidades = std::vector<std::string>{};
      }))
    return;
  if (!paso([&] {
        modelo_->Vaciar();
        QFont f = lista_->font();
        f.setBold(true);
        f.setPointSize(10);
        lista_->setFont(f);
        lista_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
      }))
    return;
  // An empty statement means selector mode, where the rows come from AgregarOpcion instead.
  if (texto::Recortar(sql).empty()) {
    paso(vestir);
    return;
  }
  if (!paso([&] { sql += " "; })) return;
  if (!paso([&] { tablaConsulta_ = consulta::TablaDeSentencia(sql); })) return;
  if (!paso([&] {
        // sqlInicial_ keeps the first statement for NuevaBusqueda, while sqlActual_ follows each
        // re-query made by BuscarEnBase.
        if (sqlInicial_.empty()) sqlInicial_ = sql;
        sqlActual_ = sql;
      }))
    return;
  if (!paso([&] { Datos().AbrirRecordset(sql, rs_, nullptr, 0, 1, -1, true); })) return;
  if (!paso([&] { modelo_->SetConTicks(CheckBoxes); })) return;
  if (!paso([&] { Encolumnar(); })) return;
  if (!paso([&] { Leer(1, 0); })) return;
  if (!paso([&] {
        // ordenDescendente_ keeps the direction last set by a header click, so a reload sorts the
        // same way.
        if (OrdenarPorLwv)
          modelo_->Ordenar(0, ordenDescendente_ ? Qt::DescendingOrder : Qt::AscendingOrder);
      }))
    return;
  if (!paso([&] {
        // Putting the filter into box 0 fires its edit signal, which selects the first row that
        // matches it in the first column.
        if (!texto::Recortar(FiltroInicial).empty()) cajas_[0]->setEditText(Q(FiltroInicial));
      }))
    return;
  if (!paso([&] { Datos().CierraRecordset(rs_); })) return;
  // The saved widths replace the computed ones before the window width is taken from the column
  // widths.
  if (!paso([&] { LeerAnchosGuardados(); })) return;
  if (!paso([&] { CalcularAncho(); })) return;
  paso(vestir);
}

void Lib_FrmCons3::Encolumnar() {
  // A statement that could not be opened has been reported by the data access.
  if (rs_.State() == db::state::kClosed) return;
  QStringList encabezados;
  std::vector<int> anchos;
  // Article views get their price headers renamed below. Other statements can be widened by
  // ValoresDefault instead.
  const bool articulos =
      texto::Contiene(sql, "V_MA_ARTICULOS") || texto::Contiene(sql, "STK_MA_ARTICULOS");
  try {
    for (std::size_t k = 0; k < rs_.FieldCount(); ++k) {
      db::Field f = rs_.Fields(k);
      // Widths are counted in characters: the field's defined size, or 12 for currency and numeric
      // fields, kept within 0 to 60. Example: a 200-character field becomes 60 characters wide,
      // and with ValoresDefault "@10" it becomes 70.
      long ancho = f.DefinedSize();
      if (f.Type() == db::type::kCurrency || f.Type() == db::type::kNumeric) ancho = 12;
      if (k > 0) CargarCaja(static_cast<int>(k));
      tags_[k] = f.Name();
      ancho = std::clamp(ancho, 0L, 60L);
      std::string encabezado = f.Name();
      if (articulos) {
        for (int p = 1; p <= 8; ++p) {
          // PRECIO1 to PRECIO8 take the headers configured in NOM_PCLASE1 to NOM_PCLASE8.
          // IndiceColumna and Aceptar look columns up by these shown headers, not by the field
          // names.
          if (texto::IgualSinCaso(f.Name(), "PRECIO" + std::to_string(p)))
            encabezado = cfg_ ? cfg_("NOM_PCLASE" + std::to_string(p)) : "";
        }
      } else if (texto::IgualSinCaso(ValoresDefault, "@10")) {
        ancho += 10;
      }
      encabezados << Q(encabezado);
      anchos.push_back(
          ui::TextWidthTwips(font(), std::string(static_cast<std::size_t>(ancho), 'X')));
    }
  } catch (const std::exception& e) {
    contexto_.prompt.Message(ErrorDe(e, "Lib_FrmCons3").description, ui::buttons::kOk, "");
  }
  // Boxes of a previous, wider statement stay loaded but have no column.
  for (std::size_t k = std::max<std::size_t>(1, anchos.size()); k < cajas_.size(); ++k)
    cajas_[k]->hide();
  modelo_->Columnas(encabezados);
  for (std::size_t i = 0; i < anchos.size(); ++i) SetAnchoTwips(static_cast<int>(i), anchos[i]);
}

std::optional<QColor> Lib_FrmCons3::ColorDe(const std::string& valor) const {
  std::string t = texto::Recortar(valor);
  if (t.empty()) return std::nullopt;
  long n;
  // Colours are 0x00BBGGRR numbers, written in hex after &H or in decimal. Example: "&HFF" and
  // "255" both give pure red, and "0", the default for an unset stock level, gives black.
  if (t.size() > 2 && (t[0] == '&') && (t[1] == 'H' || t[1] == 'h'))
    n = std::strtol(t.c_str() + 2, nullptr, 16);
  else
    n = static_cast<long>(texto::ValorNumerico(t));
  return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                static_cast<int>((n >> 16) & 0xFF));
}

std::optional<QColor> Lib_FrmCons3::ColorStock(const db::Recordset& rs, int iPunto,
                                               int iStock) const {
  if (iPunto < 0 || iStock < 0) return std::nullopt;  // 3265: not coloured
  auto& u = contexto_.tarvex.utilidades();
  double punto = u.TextoANumero(u.ValorCampo(rs.Fields(static_cast<std::size_t>(iPunto))));
  double stock = u.TextoANumero(u.ValorCampo(rs.Fields(static_cast<std::size_t>(iStock))));
  const std::string* nivel;
  // The level comes from the order point and the stock. No order point with stock on hand is level
  // 1, stock above the order point is level 2, and stock below it is level 3. Anything else is
  // level 4, such as stock equal to the point (10 and 10) or no stock and no point.
  if (punto == 0 && stock > 0)
    nivel = &StkNivel1;
  else if (punto > 0 && stock > punto)
    nivel = &StkNivel2;
  else if (punto > 0 && stock < punto)
    nivel = &StkNivel3;
  else
    nivel = &StkNivel4;
  return ColorDe(*nivel);
}

void Lib_FrmCons3::Leer(long /*Cdesde*/, long /*Cuantas*/) {
  cantidadLeida_ = 0;
  if (rs_.State() == db::state::kClosed) return;
  if (rs_.Bof() && rs_.Eof()) return;
  const std::size_t n = rs_.FieldCount();
  auto indice = [&](const std::string& nombre) {
    for (std::size_t i = 0; i < n; ++i)
      if (texto::IgualSinCaso(rs_.Fields(i).Name(), nombre)) return static_cast<int>(i);
    return -1;
  };
  // CampoDevuelto's column is used here only to pre-tick rows in check mode.
  const int iDevuelto = indice(CampoDevuelto);
  const int iPunto = esArticulos_ ? indice("PUNTOPEDIDO") : -1;
  const int iStock = esArticulos_ ? indice("Stock") : -1;
  // Rows are coloured only when MostrarStockenConsultas is SI, the statement is of articles and it
  // has more than one field. In article lookups the colour is still worked out otherwise, but it
  // is not passed to the model.
  const bool colorear =
      texto::IgualSinCaso(texto::Recortar(MuestraStock), "SI") && esArticulos_ && n > 1;
  // In check mode, a row starts ticked when its returned field's text appears anywhere in
  // ValoresDefault.
  const bool preMarcar = CheckBoxes && !ValoresDefault.empty() && iDevuelto >= 0;

  // A RecordCount below zero is passed on as 0.
  modelo_->IniciarCarga(static_cast<std::size_t>(std::max(0L, rs_.RecordCount())));
  // The model keeps what it shows; each row read is let go at once.
  rs_.ReleaseRowsLeft();
  // The first column trimmed of blanks, the others of blanks and line breaks too.
  std::vector<std::string_view> celdas(n);
  // otros holds each column's converted text for fields that are not text. celdas can point into
  // otros or into the current row, so every row must reach Agregar before MoveNext.
  std::vector<std::string> otros(n);
  bool seguir = true;
  while (seguir && !rs_.Eof()) {
    // A row that fails is reported and ends the reading. The rows already added stay, and
    // TerminarCarga still runs.
    seguir = ConReporte(contexto_, "FORM_LOAD", [&] {
      ++cantidadLeida_;
      std::optional<QColor> color = esArticulos_ ? ColorStock(rs_, iPunto, iStock) : std::nullopt;
      for (std::size_t j = 0; j < n; ++j)
        celdas[j] = TextoDeCampo(rs_.Fields(j).value(), otros[j],
                                 j == 0 ? texto::kBlancos : texto::kBlancosYSaltos);
      bool tick = false;
      if (preMarcar) {
        std::string aux;
        const auto i = static_cast<std::size_t>(iDevuelto);
        tick = texto::Contiene(ValoresDefault,
                               TextoDeCampo(rs_.Fields(i).value(), aux, texto::kBlancos));
      }
      modelo_->Agregar(celdas, tick, colorear ? color : std::nullopt);
    });
    if (!rs_.Eof()) rs_.MoveNext();
  }
  modelo_->TerminarCarga();
}

void Lib_FrmCons3::SetAnchoTwips(int columna, int twips) {
  lista_->setColumnWidth(columna, TwipsToPixels(twips));
}

std::vector<int> Lib_FrmCons3::AnchosTwips() const {
  std::vector<int> v;
  for (int i = 0; i < modelo_->NumColumnas(); ++i)
    v.push_back(PixelsToTwips(lista_->columnWidth(i)));
  return v;
}

void Lib_FrmCons3::ColocarCajas() {
  const int x0 = lista_->x() + lista_->frameWidth();
  for (int i = 0; i < modelo_->NumColumnas() && i < CantidadCajas(); ++i) {
    QComboBox* caja = cajas_[static_cast<std::size_t>(i)];
    int izquierda = lista_->horizontalHeader()->sectionPosition(i);
    // Each box sits above its column, 50 twips narrower so neighbouring boxes keep a gap, and at
    // least one pixel wide. sectionPosition gives the offset without scrolling, because horizontal
    // scrolling moves the whole strip instead.
    int ancho = std::max(1, lista_->columnWidth(i) - TwipsToPixels(50));
    caja->setGeometry(x0 + izquierda, 0, ancho, caja->sizeHint().height());
  }
}

void Lib_FrmCons3::CalcularAncho() {
  int suma = 0;
  for (int w : AnchosTwips()) suma += w;
  ColocarCajas();
  // The list is as wide as the columns' sum plus 360 twips. Example: columns summing 6000 twips
  // give 6360, and the scroll range is (6360 + 480) * 0.6 = 4104. On a 19200-twip screen the
  // window becomes 6360 + 280 = 6640 twips wide, resized to 6520 once the border is taken off.
  // When the list plus 360 twips reaches the screen width, the window is the screen width less
  // 480.
  anchoListaTwips_ = suma + 360;
  const int anchoTira = suma + 360;
  hScroll_->setMaximum(anchoTira <= 32700 ? static_cast<int>(std::lround((anchoTira + 480) * 0.6))
                                          : 32700);
  const int pantalla = PantallaTwips();
  int ancho = (anchoListaTwips_ + 360 >= pantalla) ? pantalla - 480 : anchoListaTwips_ + 280;
  resize(TwipsToPixels(ancho - kMarcoAncho), height());
  Redimensionar();
}

void Lib_FrmCons3::LeerAnchosGuardados() {
  try {
    // Stk_ma_articulos shares the widths saved for VT_MA_ARTICULOS. tablaConsulta_ keeps the new
    // name, so saving the widths and Nuevo use it as well.
    if (texto::IgualSinCaso(tablaConsulta_, "Stk_ma_articulos")) tablaConsulta_ = "VT_MA_ARTICULOS";
    auto& u = contexto_.tarvex.utilidades();
    auto anchos =
        consulta::LeerAnchos(u.CarpetaConBarra(contexto_.carpetaPrograma), tablaConsulta_);
    // Saved widths apply by position to as many columns as both lists cover. Extra saved widths,
    // or extra columns, are left as they are.
    for (int i = 0; i < modelo_->NumColumnas() && i < static_cast<int>(anchos.size()); ++i)
      SetAnchoTwips(
          i, static_cast<int>(std::lround(u.TextoANumero(anchos[static_cast<std::size_t>(i)]))));
    ColocarCajas();
  } catch (const std::exception&) {
    // Unreadable widths leave the computed ones.
  }
}

void Lib_FrmCons3::GrabarAnchosGuardados() {
  if (!GrabarCfg) return;
  std::vector<std::string> textos;
  // Widths are saved as whole twips, in column order, under tablaConsulta_.
  for (int w : AnchosTwips()) textos.push_back(std::to_string(w));
  consulta::GrabarAnchos(contexto_.tarvex.utilidades().CarpetaConBarra(contexto_.carpetaPrograma),
                         tablaConsulta_, textos);
}

void Lib_FrmCons3::Descargar() {
  try {
    // Clearing UsarUDBC makes Datos() return the shared connection for any later load.
    UsarUDBC = false;
    GrabarAnchosGuardados();
    modelo_->Vaciar();
  } catch (const std::exception& e) {
    contexto_.prompt.Message(ErrorDe(e, "Lib_FrmCons3").description, ui::icon::kCritical,
                             "Aviso al Operador");
  }
}

// ----------------------------------------------------------------- layout

void Lib_FrmCons3::resizeEvent(QResizeEvent* ev) {
  QDialog::resizeEvent(ev);
  Redimensionar();
}

// A button is at least its designed size and as large as its caption asks
// (the skin's font and padding, the screen's scale), in twips.
QSize Lib_FrmCons3::TamanoBoton(const QPushButton* b) const {
  const QSize hint = b->sizeHint();
  return {std::max(kAnchoBoton, PixelsToTwips(hint.width())),
          std::max(kAltoBoton, PixelsToTwips(hint.height()))};
}

void Lib_FrmCons3::Redimensionar() {
  Omitible([&] {
    const QSize a = TamanoBoton(cmdAceptar_), c = TamanoBoton(cmdCancelar_),
                n = TamanoBoton(cmdNueva_), m = TamanoBoton(cmdTodos_), u = TamanoBoton(cmdNuevo_);
    // The bar is as tall as its tallest button plus a margin above and below, and never less than
    // 615 twips. The title strip likewise fits the title, Marcar and Nuevo.
    const int altoBoton = std::max({a.height(), c.height(), n.height()});
    const int altoBarra = std::max(kAltoBarra, altoBoton + 2 * kSeparacion);
    const QSize titulo(PixelsToTwips(label1_->sizeHint().width()),
                       std::max(kAltoBoton, PixelsToTwips(label1_->sizeHint().height())));
    const int altoTitulo = std::max({titulo.height(), m.height(), u.height()});
    const int topeTira = std::max(kTopeTira, 20 + altoTitulo + kSeparacion);

    // The narrowest window that still shows every caption whole: the title
    // beside Marcar and Nuevo, and the buttons of the bar side by side with
    // Cancelar centred between the others.
    const bool conNueva = !cmdNueva_->isHidden();
    // The right-hand button keeps clear of the size grip in the corner.
    const auto* agarre = findChild<QSizeGrip*>();
    const int margenDerecho =
        std::max(kMargenBarra, agarre ? PixelsToTwips(agarre->sizeHint().width()) + 30 : 0);
    // With Nueva Busqueda shown, Cancelar is centred, so each half must hold the wider edge button
    // with its margin. Example: three 1215-twip buttons and a margin of 100 need 1215 + 2 * (1315
    // + 60) = 3965 twips. Without Nueva Busqueda they need 100 + 1215 + 60 + 1215 + 100 = 2690.
    const int anchoBarraMinimo =
        conNueva ? c.width() + 2 * (std::max(kMargenBarra + a.width(), margenDerecho + n.width()) +
                                    kSeparacion)
                 : kMargenBarra + a.width() + kSeparacion + c.width() + margenDerecho;
    const int anchoTiraMinimo = 60 + titulo.width() + m.width() + u.width() + 2 * kSeparacion + 60;
    const int altoCaja = PixelsToTwips(cajas_.empty() ? 21 : cajas_[0]->sizeHint().height());
    const int altoScroll = PixelsToTwips(hScroll_->sizeHint().height());
    // The minimum height holds the title strip, one row of boxes, 600 twips of list, the scroll
    // bar and the button bar.
    setMinimumSize(TwipsToPixels(std::max(anchoBarraMinimo, anchoTiraMinimo)),
                   TwipsToPixels(topeTira + altoCaja + 600 + altoScroll + altoBarra));

    // W and H are the outer size in twips, never below the minimum size. The border allowance is
    // taken off again wherever a child is placed.
    const int W = std::max(PixelsToTwips(width()), PixelsToTwips(minimumWidth())) + kMarcoAncho;
    const int H = std::max(PixelsToTwips(height()), PixelsToTwips(minimumHeight())) + kMarcoAlto;

    // The bar sits at the bottom with the scroll bar right above it. The strip of boxes and list
    // fills the rest, and is never shorter than a box plus 300 twips.
    const int topBarra = H - altoBarra - kMarcoAlto;
    frame1_->setGeometry(ui::TwipsRect(0, topBarra, W, altoBarra));
    const int topScroll = topBarra - altoScroll;
    hScroll_->setGeometry(ui::TwipsRect(0, topScroll, W - kMarcoAncho, altoScroll));

    const int altoTira = std::max(altoCaja + 300, topScroll - topeTira);
    const int anchoTira = std::max(W - kMarcoAncho, anchoListaTwips_);
    // The strip keeps the current scroll offset as its left edge, so a resize does not jump back
    // to the first column.
    picFields_->setGeometry(TwipsToPixels(-hScroll_->value()), TwipsToPixels(topeTira),
                            TwipsToPixels(anchoTira), TwipsToPixels(altoTira));
    const int anchoLista = std::max(W - kMarcoAncho - 20, anchoListaTwips_);
    lista_->setGeometry(ui::TwipsRect(0, altoCaja, anchoLista, altoTira - altoCaja));

    // Buttons of the bar: Aceptar on the left, Cancelar centred, Nueva
    // Busqueda on the right, each edge button as far from its side of the
    // window; without Nueva Busqueda, Cancelar takes its place.
    const int anchoVisible = W - kMarcoAncho;
    const int topBoton = (altoBarra - altoBoton) / 2;
    const int leftC =
        conNueva ? (anchoVisible - c.width()) / 2 : anchoVisible - margenDerecho - c.width();
    cmdAceptar_->setGeometry(ui::TwipsRect(kMargenBarra, topBoton, a.width(), altoBoton));
    cmdCancelar_->setGeometry(ui::TwipsRect(leftC, topBoton, c.width(), altoBoton));
    cmdNueva_->setGeometry(
        ui::TwipsRect(anchoVisible - margenDerecho - n.width(), topBoton, n.width(), altoBoton));

    // Title strip: Nuevo at the right edge, Marcar beside it, the title in
    // what is left.
    const int derecha = anchoVisible - 60;
    const int leftNuevo = derecha - u.width();
    const int leftMarcar = leftNuevo - kSeparacion - m.width();
    label1_->setGeometry(ui::TwipsRect(60, 20 + (altoTitulo - titulo.height()) / 2,
                                       leftMarcar - kSeparacion - 60, titulo.height()));
    cmdTodos_->setGeometry(ui::TwipsRect(leftMarcar, 20, m.width(), altoTitulo));
    cmdNuevo_->setGeometry(ui::TwipsRect(leftNuevo, 20, u.width(), altoTitulo));
    ColocarCajas();
  });
}

void Lib_FrmCons3::changeEvent(QEvent* ev) {
  QDialog::changeEvent(ev);
  // A skin or a font changes what the captions need.
  if (ev->type() == QEvent::StyleChange || ev->type() == QEvent::FontChange) Redimensionar();
}

// ----------------------------------------------------------------- search

long Lib_FrmCons3::Busqueda(int Clave, const std::string& QueValor) const {
  // Clave is a column number counted from 0, and zero or less means the first column. The result
  // is a 1-based row; 0 means no match or no such column.
  const int columna = Clave <= 0 ? 0 : Clave;
  if (columna >= modelo_->NumColumnas()) return 0;
  return modelo_->Buscar(columna, Q(texto::Recortar(QueValor))) + 1;
}

// The result is a 1-based column, or 0 when no header matches. Headers are compared after
// trimming, in any case.
int Lib_FrmCons3::IndiceColumna(const std::string& Columna) const {
  const QString buscada = Q(texto::Recortar(Columna));
  const auto& enc = modelo_->Encabezados();
  for (int i = 0; i < enc.size(); ++i)
    if (enc[i].trimmed().compare(buscada, Qt::CaseInsensitive) == 0) return i + 1;
  return 0;
}

void Lib_FrmCons3::BusquedaIncremental(int k) {
  Omitible([&] {
    int columna = contexto_.tarvex.utilidades().TextoAIndice(std::to_string(k));
    long fila = Busqueda(
        columna, texto::Recortar(cajas_[static_cast<std::size_t>(k)]->currentText().toStdString()));
    // Only a match moves the selection. Text that matches nothing leaves the current row selected.
    if (fila > 0) SeleccionarFila(static_cast<int>(fila - 1));
  });
}

int Lib_FrmCons3::SeleccionActual() const {
  auto filas = lista_->selectionModel()->selectedRows();
  return filas.isEmpty() ? -1 : filas.first().row();
}

void Lib_FrmCons3::SeleccionarFila(int fila) {
  if (fila < 0 || fila >= modelo_->Filas()) return;
  QModelIndex idx = modelo_->index(fila, 0);
  lista_->selectionModel()->setCurrentIndex(
      idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lista_->scrollTo(idx);
}

void Lib_FrmCons3::BuscarEnBase(int caja) {
  // A picker has no statement to narrow.
  if (texto::Recortar(sqlInicial_).empty()) return;
  Omitible([&] {
    QComboBox* c = cajas_.at(static_cast<std::size_t>(caja));
    std::string texto = c->currentText().toStdString();
    // The new statement narrows the current one by the box's field and text, using LIKE when that
    // is configured. The box is then emptied and the list reloaded from the database.
    auto r = consulta::SentenciaF5Lista(sql, sqlActual_, tags_.at(static_cast<std::size_t>(caja)),
                                        texto, CfgUsaConsultaLIKE);
    if (!CfgUsaConsultaLIKE) c->setEditText(Q(texto));
    colaOrden_ = r.colaOrden;
    sql = r.sql;
    c->setEditText("");
    sqlActual_ = sql;
    Cargar();
  });
}

void Lib_FrmCons3::ClickEncabezado(int columna) {
  Omitible([&] {
    // All columns share one direction, and every click flips it. Clicking a different column
    // therefore sorts it the other way from the last click.
    ordenDescendente_ = !ordenDescendente_;
    modelo_->Ordenar(columna, ordenDescendente_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    int fila = SeleccionActual();
    // The selected row is scrolled back into view after the rows move.
    if (fila >= 0) lista_->scrollTo(modelo_->index(fila, 0));
  });
}

// ------------------------------------------------------------------- keys

bool Lib_FrmCons3::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == lista_ && ev->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(ev);
    int vk = ui::VirtualKeyFromQt(*ke);
    // The keypad flag is ignored, so keypad keys count as unmodified. shift means Shift alone, and
    // the third argument means any other modifier, with or without Shift.
    const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
    return TeclaLista(
        vk, mods == Qt::ShiftModifier,
        (mods & ~Qt::ShiftModifier) != 0 || (mods != Qt::NoModifier && mods != Qt::ShiftModifier));
  }
  for (int k = 0; k < CantidadCajas(); ++k) {
    QComboBox* caja = cajas_[static_cast<std::size_t>(k)];
    // Both the combo and its editor are filtered, because either of them can get the focus and the
    // keys.
    if (obj != caja->lineEdit() && obj != caja) continue;
    if (ev->type() == QEvent::FocusIn) {
      // busquedaActual_ remembers the last box that had the focus, and keys typed in the list go
      // to that box.
      busquedaActual_ = k;
      Pintar(caja, kCian);
    } else if (ev->type() == QEvent::FocusOut) {
      Pintar(caja, kBlanco);
    } else if (ev->type() == QEvent::KeyPress) {
      int vk = ui::VirtualKeyFromQt(*static_cast<QKeyEvent*>(ev));
      // Enter accepts the row the search has selected, as it does in the list.
      if (vk == ui::vk::kReturn) return TeclaLista(vk, false, false);
      if (vk == ui::vk::kF5) {
        BuscarEnBase(k);
        return true;
      }
      // Arrow and page keys move the list's selection and give the list the focus, so browsing
      // continues there.
      if (vk == ui::vk::kUp || vk == ui::vk::kDown || vk == ui::vk::kPrior || vk == ui::vk::kNext) {
        TeclaLista(vk, false, false);
        lista_->setFocus();
        return true;
      }
    }
    // Once the box that owns the event is found, the other boxes are not checked.
    break;
  }
  return QDialog::eventFilter(obj, ev);
}

bool Lib_FrmCons3::TeclaLista(int keyCode, bool shift, bool otrosModificadores) {
  bool consumida = false;
  ConReporte(contexto_, "ListView1_KeyDown", [&] {
    const bool sinModificador = !shift && !otrosModificadores;
    auto alCuadro = [&](const QString& agregado, bool borrar) {
      // A box index beyond the loaded boxes falls back to box 0.
      if (busquedaActual_ >= CantidadCajas()) busquedaActual_ = 0;
      QComboBox* caja = cajas_[static_cast<std::size_t>(busquedaActual_)];
      QString t = caja->currentText();
      if (borrar)
        t.chop(1);
      else
        t += agregado;
      caja->setEditText(t);
      caja->setFocus();
      // The caret moves to the end so that later keys append.
      caja->lineEdit()->end(false);
      consumida = true;
    };
    // In check mode, Space toggles the tick of the focused row, or of the selected row when none
    // has focus. Outside check mode, Space is typed into the search box.
    if (keyCode == ui::vk::kSpace && CheckBoxes) {
      int fila =
          lista_->currentIndex().isValid() ? lista_->currentIndex().row() : SeleccionActual();
      if (fila >= 0) modelo_->SetTick(fila, !modelo_->Tick(fila));
      consumida = true;
    } else if (keyCode == ui::vk::kReturn) {
      consumida = true;
      Aceptar();
    } else if (keyCode == ui::vk::kInsert && shift && !otrosModificadores && UsaCantidades) {
      consumida = true;
      Cantidad(SeleccionActual(), 0);
    } else if (keyCode == ui::vk::kInsert && sinModificador && UsaCantidades) {
      consumida = true;
      Cantidad(SeleccionActual(), 1);
    } else if (keyCode == ui::vk::kDelete && sinModificador && UsaCantidades) {
      consumida = true;
      Cantidad(SeleccionActual(), -1);
    } else if ((keyCode >= 47 && keyCode <= 93) || (keyCode >= 97 && keyCode <= 125)) {
      alCuadro(QString(QChar(keyCode)), false);
    } else if (keyCode == ui::vk::kSpace) {
      alCuadro(" ", false);
    } else if (keyCode == ui::vk::kBack) {
      alCuadro({}, true);
    }
  });
  // Keys that are not consumed go on to the list's own handling.
  return consumida;
}

void Lib_FrmCons3::Cantidad(int fila, int modo) {
  // Quantities are kept in the column headed Cantidad. Nothing happens without that column or
  // without a selected row.
  const int col = IndiceColumna("Cantidad");
  if (fila < 0 || col == 0) return;  // no row or no quantities column: nothing to change
  const std::string actual = ValorCelda(fila, col);
  // modo 0 asks for the quantity and shows it with two decimals. A positive modo adds one and a
  // negative modo takes one away, both shown with one decimal. Example, in a comma locale: 2 with
  // Insert gives 3,0 and ticks the row; 1 with Delete reaches 0, which unticks the row and writes
  // 0.00.
  if (modo == 0) {
    auto respuesta =
        contexto_.prompt.Input("Ingrese la Cantidad del Articulo...", "Carga de Datos", actual);
    if (!respuesta) return;  // a cancelled input keeps the quantity
    modelo_->SetCelda(fila, col - 1, Q(Formato(texto::ValorNumerico(*respuesta), 2)));
    modelo_->SetTick(fila, true);
  } else if (modo > 0) {
    modelo_->SetCelda(fila, col - 1, Q(Formato(texto::ValorNumerico(actual) + 1, 1)));
    modelo_->SetTick(fila, true);
  } else {
    double v = texto::ValorNumerico(actual) - 1;
    if (v <= 0) {
      modelo_->SetTick(fila, false);
      modelo_->SetCelda(fila, col - 1, "0.00");
    } else {
      modelo_->SetCelda(fila, col - 1, Q(Formato(v, 1)));
    }
  }
}

std::string Lib_FrmCons3::ValorCelda(int fila, int columna1) const {
  // columna1 is 1-based, as IndiceColumna returns it. Zero or an out-of-range column gives empty
  // text, so a missing column reads as empty.
  if (fila < 0 || columna1 < 1 || columna1 > modelo_->NumColumnas()) return "";
  return std::string(modelo_->CeldaUtf8(fila, columna1 - 1));
}

void Lib_FrmCons3::InformarFaltante() {
  if (!esArticulos_) return;
  const int fila = SeleccionActual();
  if (fila < 0) return;  // nothing to report
  Omitible([&] {
    // Missing idarticulo or Descripcion columns give empty texts rather than an error.
    const std::string codigo = ValorCelda(fila, IndiceColumna("idarticulo"));
    const std::string descripcion = ValorCelda(fila, IndiceColumna("Descripcion"));
    int r = contexto_.prompt.Message("Desea informar el articulo " + texto::Recortar(codigo) + " " +
                                         texto::Recortar(descripcion) + "\r\n" +
                                         "como un faltante de stock?",
                                     ui::buttons::kYesNo + ui::icon::kQuestion, "Atención!");
    if (r != ui::answer::kYes) return;
    DB_Dll& db = contexto_.gDB();
    // The row records the time as dd/MM/yyyy HH:mm:ss, the code passed through AjustarTexto with
    // 25, the trimmed description and the connection's user. Each text goes through LiteralSql.
    std::string st =
        "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values('" +
        QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString() + "','" +
        texto::LiteralSql(contexto_.tarvex.utilidades().AjustarTexto(codigo, 25)) + "','" +
        texto::LiteralSql(texto::Recortar(descripcion)) + "','" + texto::LiteralSql(db.gUsuario) +
        "')";
    db.EjecutaConsultaSQL(st);
  });
}

// ---------------------------------------------------------------- buttons

void Lib_FrmCons3::Aceptar() {
  // When ConReporte returns false, the window stays open. Otherwise it closes as accepted, even
  // with no row selected, and then ValorDevuelto keeps its earlier value.
  bool sigue = ConReporte(contexto_, "CmdAceptar_Click", [&] {
    if (!Valores) Valores = std::vector<std::string>{};
    if (CheckBoxes) {
      // In check mode, Valores gets the returned column's value from every ticked row, in row
      // order. The first column is used when none was named, and a returned column that cannot be
      // found gives empty texts.
      if (CampoDevuelto.empty() && modelo_->NumColumnas() > 0)
        CampoDevuelto = modelo_->Encabezados()[0].toStdString();
      const int col = IndiceColumna(CampoDevuelto);
      std::string anterior;
      for (int f = 0; f < modelo_->Filas(); ++f) {
        if (!modelo_->Tick(f)) continue;
        if (col > 0) anterior = ValorCelda(f, col);
        Valores->push_back(anterior);
      }
      return;
    }
    const int fila = SeleccionActual();
    if (fila < 0) return;
    if (CmpsDevueltos) {
      std::string anterior;
      // Each name in CmpsDevueltos adds one value, and a name that is not a column repeats the
      // value before it. Example: Codigo, Xx, Precio gives code, code, price.
      for (const auto& nombre : *CmpsDevueltos) {
        int col = IndiceColumna(nombre);
        if (col > 0) anterior = ValorCelda(fila, col);
        Valores->push_back(anterior);
      }
    }
    // ValorDevuelto is the value in CampoDevuelto's column when that column is found; otherwise it
    // is the last value in Valores, or empty.
    const std::string ultimo = Valores->empty() ? "" : Valores->back();
    if (!texto::Recortar(CampoDevuelto).empty()) {
      int col = IndiceColumna(CampoDevuelto);
      ValorDevuelto = col > 0 ? ValorCelda(fila, col) : ultimo;
    } else {
      ValorDevuelto = ultimo;
    }
  });
  if (sigue) QDialog::done(QDialog::Accepted);
}

void Lib_FrmCons3::Cancelar() {
  ValorDevuelto.clear();
  // Resetting Valores lets the caller tell a cancel from an empty pick, because HayValores becomes
  // false.
  CmpsDevueltos.reset();
  Valores.reset();
  QDialog::done(QDialog::Rejected);
}

void Lib_FrmCons3::reject() {
  // Escape and the close button end here, without the clearing Cancelar does.
  QDialog::reject();
}

void Lib_FrmCons3::NuevaBusqueda() {
  Omitible([&] {
    // Returns to the statement of the first load, which drops every F5 narrowing.
    sql = sqlInicial_;
    Cargar();
    cajas_[0]->setFocus();
  });
}

void Lib_FrmCons3::NuevoRegistro() {
  Omitible([&] {
    const std::string t = texto::Recortar(tablaConsulta_);
    // Each listed table opens its own maintenance program, and any other table opens V_TA_TABLAS
    // with the table name. Clients and suppliers share one program, told apart by the parameters 1
    // and 0.
    std::string programa = "SHELL:V_TA_TABLAS";
    std::string parametro = tablaConsulta_;
    if (texto::IgualSinCaso(t, "VT_CLIENTES")) {
      programa = "SHELL:V_MA_CLIENTES";
      parametro = "1";
    } else if (texto::IgualSinCaso(t, "VT_PROVEEDORES")) {
      programa = "SHELL:V_MA_CLIENTES";
      parametro = "0";
    } else if (texto::IgualSinCaso(t, "V_TA_Tecnicos")) {
      programa = "SHELL:V_TA_Tecnicos";
      parametro = "";
    } else if (texto::IgualSinCaso(t, "V_TA_VENDEDORES")) {
      programa = "SHELL:V_TA_VENDEDORES";
      parametro = "";
    } else if (texto::IgualSinCaso(t, "V_MA_ARTICULOS") ||
               texto::IgualSinCaso(t, "VT_MA_ARTICULOS")) {
      programa = "SHELL:V_MA_ARTICULOS";
      parametro = "";
    }
    // Without a launcher nothing opens. The launcher's result is not used, and the list is not
    // reloaded.
    if (!LanzadorProgramas) return;
    long resultado = 0;
    LanzadorProgramas(programa, parametro, resultado);
  });
}

void Lib_FrmCons3::PrepararSelector(const std::string& Titulo, bool conTicks) {
  setWindowTitle(Q(Titulo));
  // With Nueva Busqueda hidden, Redimensionar moves Cancelar to the right end of the bar.
  cmdNueva_->hide();
  OrdenarPorLwv = true;
  // sql is cleared so that a later Cargar takes the selector path.
  sql.clear();
  gConnString.clear();
  // The returned field is the title, which is also the only header, so Aceptar returns the chosen
  // option's text.
  CampoDevuelto = Titulo;
  CheckBoxes = conTicks;
  modelo_->SetConTicks(conTicks);
  // The single column fills the window less the border and 20 twips, and is never narrower than
  // 300 twips.
  const int ancho = std::max(PixelsToTwips(width()) - kMarcoAncho - 20, 300);
  modelo_->Columnas(QStringList{Q(Titulo)});
  SetAnchoTwips(0, ancho);
  // Boxes after the first stay loaded but hidden.
  for (std::size_t k = 1; k < cajas_.size(); ++k) cajas_[k]->hide();
  ColocarCajas();
  Redimensionar();
}

void Lib_FrmCons3::AgregarOpcion(const std::string& texto, bool tick) {
  // Each option is one cell with no colour.
  const std::string_view celda[] = {texto};
  modelo_->Agregar(celda, tick, std::nullopt);
}

void Lib_FrmCons3::AnchoSelector(std::size_t largo) {
  const int pantalla = PantallaTwips();
  // Width is 120 twips a character, capped at the screen width. Example: a longest text of 30
  // characters gives 3600 twips, so the window becomes 3480 twips wide (232 pixels at 15 twips
  // each), and never less than 120 pixels.
  const long ancho = static_cast<long>(largo) * 120;
  const int twips = ancho < pantalla ? static_cast<int>(ancho) : pantalla;
  resize(std::max(TwipsToPixels(twips - kMarcoAncho), 120), height());
  SetAnchoTwips(0, std::max(PixelsToTwips(width()) - kMarcoAncho - 20, 300));
  Redimensionar();
}

void Lib_FrmCons3::MarcarTodos() {
  modelo_->InvertirTicks();
}

}  // namespace ferolin
