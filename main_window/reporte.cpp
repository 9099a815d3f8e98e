/*
 * Builds the report of the stored zero-rate list. LeerReporte reads the stored entries, finds each
 * account's description and compares the stored list with the grid's. Disposicion lays the entries
 * out in pages for one paint device, and DocumentoReporte paints them; the CSV and PDF writers go
 * through QSaveFile. VentanaReporte shows a preview with print, PDF and CSV buttons, building the
 * layout again for each device, since line heights depend on its resolution.
 */
#include "main_window/reporte.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "main_window/cuentas_leidas.h"
#include "platform/db/recordset.h"
#include "platform/ui/operator_prompt.h"
#include "startup/contexto_programa.h"

namespace ferolin {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// What the grid would save and what is stored, as comparable lists.
std::vector<std::pair<std::string, std::string>> Ordenadas(
    std::vector<std::pair<std::string, std::string>> v) {
  // Sorting the pairs by code and then comment makes the comparison ignore row order; repeated
  // pairs still count.
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

std::optional<DatosReporte> LeerReporte(ContextoPrograma& ctx,
                                        const std::vector<lista::Entrada>& grilla,
                                        const std::string& programa) {
  DB_Dll& gdb = ctx.gDB();
  auto& utilidades = ctx.tarvex.utilidades();
  db::Recordset rs;
  std::string sql = lista::kSentenciaLista;
  gdb.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  // A failed open was reported by AbrirRecordset and left the set closed.
  if (rs.State() == db::state::kClosed) return std::nullopt;

  DatosReporte d;
  d.programa = programa;
  d.baseDeDatos = gdb.gDBName;
  // The logged-in user's name is used; the connection's user is the fallback when that name is
  // empty.
  d.usuario = ctx.gUsuarioLogeado.empty() ? gdb.gUsuario : ctx.gUsuarioLogeado;
  d.momento = QDateTime::currentDateTime();
  std::vector<std::string> codigos;
  // Each stored row gives one line, in the query's key order, with its code taken from the key by
  // CodigoDeClave.
  for (; !rs.Eof(); rs.MoveNext()) {
    LineaReporte l;
    l.codigo = lista::CodigoDeClave(utilidades.ValorCampo(rs.Fields("Clave")));
    l.comentario = utilidades.ValorCampo(rs.Fields("Valor"));
    codigos.push_back(l.codigo);
    d.lineas.push_back(std::move(l));
  }
  gdb.CierraRecordset(rs);

  // Descriptions as the code check finds them: the accounts read in a few
  // statements, any other code on its own.
  CuentasLeidas cuentas;
  cuentas.Leer(gdb, codigos);
  // One recordset serves every single lookup and is closed once after the loop if it was left
  // open.
  db::Recordset cuenta;
  for (LineaReporte& l : d.lineas) {
    // A key holding no code keeps an empty description and is left out of the grid comparison
    // below.
    if (l.codigo.empty()) continue;
    if (const std::string* leida = cuentas.Descripcion(l.codigo)) {
      l.descripcion = *leida;
    } else if (gdb.ExisteEnTabla("MA_CUENTAS", l.codigo, "CODIGO", &cuenta, tipo_clave::kTexto, "",
                                 true)) {
      l.descripcion = texto::Recortar(utilidades.ValorCampo(cuenta.Fields("Descripcion")));
    } else {
      l.descripcion = kCuentaInexistente;
    }
  }
  if (cuenta.State() != db::state::kClosed) gdb.CierraRecordset(cuenta);

  std::vector<std::pair<std::string, std::string>> enGrilla, guardadas;
  for (const auto& e : grilla) enGrilla.emplace_back(e.codigo, e.comentario);
  for (const auto& l : d.lineas) {
    // Stored comments are trimmed before comparing, so surrounding spaces alone do not mark the
    // lists as different.
    if (!l.codigo.empty()) guardadas.emplace_back(l.codigo, texto::Recortar(l.comentario));
  }
  // True when the sorted lists differ in any pair or in length, for example a grid comment edited
  // but not saved.
  d.grillaDistinta = Ordenadas(std::move(enGrilla)) != Ordenadas(std::move(guardadas));
  return d;
}

// ------------------------------------------------------------- the pages

struct DocumentoReporte::Disposicion {
  enum Fuente { kTitulo, kNormal, kNegrita, kPie };
  struct Elemento {
    QRectF caja;
    QString texto;
    Fuente fuente;
    int alineacion;
  };

  // Everything is measured on the target device, so the same data paginates differently on screen
  // and on a 300-dpi PDF.
  Disposicion(const DatosReporte& d, QPaintDevice& dispositivo) : datos(d) {
    fuentes[kTitulo].setPointSizeF(12);
    fuentes[kTitulo].setBold(true);
    fuentes[kNormal].setPointSizeF(9);
    fuentes[kNegrita].setPointSizeF(9);
    fuentes[kNegrita].setBold(true);
    fuentes[kPie].setPointSizeF(8);
    // lineSpacing is the height one text line takes in each font, the unit of all vertical layout.
    for (int f = 0; f < 4; ++f) alto[f] = QFontMetricsF(fuentes[f], &dispositivo).lineSpacing();
    metricas = std::make_unique<QFontMetricsF>(fuentes[kNormal], &dispositivo);
    area = QRectF(0, 0, dispositivo.width(), dispositivo.height());
    // One normal line height separates the columns. Code gets 20% and description 40% of the width
    // left after both gaps, and comment takes the rest: with width 1000 and separation 20, util is
    // 960, so code is 0..192, description 212..596 and comment starts at 616 with width 384.
    const qreal separacion = alto[kNormal];
    const qreal util = area.width() - 2 * separacion;
    columnas[0] = {0, util * 0.2};
    columnas[1] = {columnas[0].x + columnas[0].ancho + separacion, util * 0.4};
    columnas[2] = {columnas[1].x + columnas[1].ancho + separacion,
                   area.width() - (columnas[1].x + columnas[1].ancho + separacion)};
    // The header holds the title, two normal lines, the bold column titles and a half-line gap;
    // the body is what is left above two footer lines.
    encabezado = alto[kTitulo] + 2 * alto[kNormal] + alto[kNegrita] + alto[kNormal] / 2;
    cuerpoAlto = area.height() - encabezado - 2 * alto[kPie];
    Paginar();
  }

  struct Columna {
    qreal x;
    qreal ancho;
  };

  // Text lines a value takes in its column.
  int Lineas(const std::string& valor, int columna) const {
    const QString t = Q(valor);
    const qreal ancho = columnas[columna].ancho;
    if (metricas->horizontalAdvance(t) <= ancho) return 1;
    // The box is practically unbounded in height, so the wrapped text is measured in full;
    // wrapping anywhere also breaks long values without spaces.
    const QRectF caja = metricas->boundingRect(QRectF(0, 0, ancho, 1e9), kAjuste, t);
    // The 0.01 keeps rounding noise from adding a line: 3.0001 line heights gives 3, not 4. At
    // least one line is always counted.
    return std::max(1, static_cast<int>(std::ceil(caja.height() / alto[kNormal] - 0.01)));
  }

  // One pass over the entries: where each page starts, and how many lines
  // each entry takes. The count line follows the last entry.
  void Paginar() {
    lineas.reserve(datos.lineas.size());
    inicio.push_back(0);
    qreal usado = 0;
    for (std::size_t i = 0; i < datos.lineas.size(); ++i) {
      const LineaReporte& l = datos.lineas[i];
      // An entry is as tall as its tallest cell, so its three columns start and end together.
      const int n =
          std::max({Lineas(l.codigo, 0), Lineas(l.descripcion, 1), Lineas(l.comentario, 2)});
      lineas.push_back(static_cast<std::uint16_t>(std::min(n, 65535)));
      const qreal h = n * alto[kNormal];
      // An entry that would overflow starts a new page unless the page is still empty, so an entry
      // taller than the body stays where it is and overflows rather than leaving an empty page.
      if (usado > 0 && usado + h > cuerpoAlto) {
        inicio.push_back(static_cast<int>(i));
        usado = 0;
      }
      usado += h;
    }
    // The count line is reserved as 1.5 normal lines; if it does not fit, an extra last page
    // starting past the final entry holds it. With no entries usado stays 0, giving one page with
    // only the header and the count.
    if (usado > 0 && usado + 1.5 * alto[kNormal] > cuerpoAlto) {
      inicio.push_back(static_cast<int>(datos.lineas.size()));
    }
  }

  int Paginas() const { return static_cast<int>(inicio.size()); }

  // The boxes and texts of one page in the device's coordinates, shared by PintarPagina and Texto
  // so painting and text agree.
  std::vector<Elemento> Elementos(int pagina) const {
    std::vector<Elemento> e;
    const qreal ancho = area.width();
    qreal y = 0;
    auto linea = [&](const QString& t, Fuente f) {
      e.push_back({QRectF(0, y, ancho, alto[f]), t, f, Qt::AlignLeft | Qt::AlignTop});
      y += alto[f];
    };
    linea(Q(datos.programa), kTitulo);
    linea(QString("Cuentas con tasa cero de IVA: lista grabada en la base de datos"), kNormal);
    linea(QString("Base de datos: %1    Usuario: %2    Fecha: %3")
              .arg(Q(datos.baseDeDatos), Q(datos.usuario),
                   datos.momento.toString("dd/MM/yyyy HH:mm")),
          kNormal);
    const char* titulos[] = {"Código", "Descripción", "Comentario"};
    for (int c = 0; c < 3; ++c) {
      e.push_back({QRectF(columnas[c].x, y, columnas[c].ancho, alto[kNegrita]),
                   QString::fromUtf8(titulos[c]), kNegrita, Qt::AlignLeft | Qt::AlignTop});
    }
    // The body always starts at the fixed header height from the constructor, whatever the lines
    // above took.
    y = encabezado;

    const int desde = inicio[static_cast<std::size_t>(pagina)];
    // The last page runs to the end of the entries; on an extra page added for the count line
    // desde already equals the size, so no entries are drawn.
    const int hasta = pagina + 1 < Paginas() ? inicio[static_cast<std::size_t>(pagina) + 1]
                                             : static_cast<int>(datos.lineas.size());
    for (int i = desde; i < hasta; ++i) {
      const LineaReporte& l = datos.lineas[static_cast<std::size_t>(i)];
      const qreal h = lineas[static_cast<std::size_t>(i)] * alto[kNormal];
      const std::string* valores[] = {&l.codigo, &l.descripcion, &l.comentario};
      for (int c = 0; c < 3; ++c) {
        e.push_back({QRectF(columnas[c].x, y, columnas[c].ancho, h), Q(*valores[c]), kNormal,
                     Qt::AlignLeft | Qt::AlignTop | kAjuste});
      }
      y += h;
    }
    if (pagina == Paginas() - 1) {
      y += alto[kNormal] / 2;
      e.push_back({QRectF(0, y, ancho, alto[kNegrita]),
                   QString("Cantidad de cuentas: %1").arg(datos.lineas.size()), kNegrita,
                   Qt::AlignLeft | Qt::AlignTop});
    }
    // The page number sits at the bottom right of the area, however far the body reached.
    e.push_back({QRectF(0, area.height() - alto[kPie], ancho, alto[kPie]),
                 QString("Página %1 de %2").arg(pagina + 1).arg(Paginas()), kPie,
                 Qt::AlignRight | Qt::AlignBottom});
    return e;
  }

  // Word wrap that falls back to breaking anywhere, used for measuring and drawing alike so both
  // agree on line counts.
  static constexpr int kAjuste = Qt::TextWordWrap | Qt::TextWrapAnywhere;

  const DatosReporte& datos;
  QFont fuentes[4];
  qreal alto[4] = {};
  std::unique_ptr<QFontMetricsF> metricas;
  QRectF area;
  Columna columnas[3] = {};
  qreal encabezado = 0;
  qreal cuerpoAlto = 0;
  std::vector<int> inicio;            // first entry of every page
  std::vector<std::uint16_t> lineas;  // text lines of every entry
};

// The layout is computed once for this device; painting a page only reads it.
DocumentoReporte::DocumentoReporte(const DatosReporte& datos, QPagedPaintDevice& dispositivo)
    : d_(std::make_unique<Disposicion>(datos, dispositivo)) {}

DocumentoReporte::~DocumentoReporte() = default;

int DocumentoReporte::Paginas() const {
  return d_->Paginas();
}

void DocumentoReporte::PintarPagina(QPainter& pintor, int pagina) const {
  const auto elementos = d_->Elementos(pagina);
  for (const auto& e : elementos) {
    pintor.setFont(d_->fuentes[e.fuente]);
    pintor.drawText(e.caja, e.alineacion, e.texto);
  }
  // A rule under the column titles.
  const qreal y = d_->encabezado - d_->alto[Disposicion::kNormal] / 4;
  pintor.drawLine(QPointF(0, y), QPointF(d_->area.width(), y));
}

void DocumentoReporte::Imprimir(QPagedPaintDevice& dispositivo) const {
  QPainter pintor(&dispositivo);
  for (int p = 0; p < Paginas(); ++p) {
    // A page is added before every page but the first, since beginning the painter already opened
    // the first.
    if (p > 0) dispositivo.newPage();
    PintarPagina(pintor, p);
  }
}

QStringList DocumentoReporte::Texto(int pagina) const {
  QStringList t;
  for (const auto& e : d_->Elementos(pagina)) t << e.texto;
  return t;
}

// ---------------------------------------------------------------- files

namespace {

// A field a spreadsheet would run as a formula: it starts like one and is
// not a plain number.
bool PareceFormula(const std::string& v) {
  // A field starting with =, +, -, @, tab or carriage return is considered; an empty field never
  // is.
  if (v.empty() || std::string_view("=+-@\t\r").find(v.front()) == std::string_view::npos)
    return false;
  bool numero = false;
  // Plain numbers pass: -12.5 stays as it is, while -A1 gets the leading quote.
  QString(Q(v)).toDouble(&numero);
  return !numero;
}

std::string CampoCsv(const std::string& valor) {
  // The leading quote makes a spreadsheet show the text rather than evaluate it.
  std::string v = PareceFormula(valor) ? "'" + valor : valor;
  std::string out = "\"";
  // Every field is quoted and inner quotes doubled, so a"b becomes "a""b", and semicolons or line
  // breaks inside stay in one field.
  for (char c : v) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool Escribir(const std::string& ruta, const std::function<bool(QIODevice&)>& escribir) {
  // QSaveFile writes aside and replaces the target only on commit, so a failed or cancelled write
  // leaves any existing file as it was.
  QSaveFile archivo(Q(ruta));
  if (!archivo.open(QIODevice::WriteOnly)) return false;
  if (!escribir(archivo)) {
    archivo.cancelWriting();
    return false;
  }
  return archivo.commit();
}

void PaginaA4(QPagedPaintDevice& d) {
  d.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                              QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

}  // namespace

std::string CsvReporte(const DatosReporte& datos) {
  // A UTF-8 byte-order mark comes first so spreadsheets read the accented text as UTF-8; fields
  // are separated by semicolons and rows end in CRLF.
  std::string out = "\xEF\xBB\xBF";
  auto fila = [&](const std::string& a, const std::string& b, const std::string& c) {
    out += CampoCsv(a) + ";" + CampoCsv(b) + ";" + CampoCsv(c) + "\r\n";
  };
  fila("Código", "Descripción", "Comentario");
  for (const auto& l : datos.lineas) fila(l.codigo, l.descripcion, l.comentario);
  return out;
}

bool GuardarCsv(const DatosReporte& datos, const std::string& ruta) {
  return Escribir(ruta, [&](QIODevice& archivo) {
    const std::string bytes = CsvReporte(datos);
    return archivo.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  });
}

bool GuardarPdf(const DatosReporte& datos, const std::string& ruta) {
  return Escribir(ruta, [&](QIODevice& archivo) {
    QPdfWriter pdf(&archivo);
    PaginaA4(pdf);
    // The resolution is set before DocumentoReporte is built, so its layout is measured at 300
    // dpi.
    pdf.setResolution(300);
    pdf.setTitle(Q(datos.programa));
    pdf.setCreator(Q(datos.programa));
    DocumentoReporte(datos, pdf).Imprimir(pdf);
    return true;
  });
}

// -------------------------------------------------------------- the window

VentanaReporte::VentanaReporte(ContextoPrograma& ctx, DatosReporte datos, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      datos_(std::move(datos)),
      impresora_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
  setWindowTitle(Q("Reporte - " + datos_.programa));
  PaginaA4(*impresora_);
  impresora_->setDocName(Q(datos_.programa));

  auto* columna = new QVBoxLayout(this);
  std::string titulo = "Lista grabada en la base de datos " + datos_.baseDeDatos;
  if (datos_.grillaDistinta)
    titulo += ": los cambios de la grilla que no se grabaron no están en el reporte";
  titulo_ = new QLabel(Q(titulo), this);
  titulo_->setObjectName("Titulo");
  titulo_->setWordWrap(true);
  QFont negrita = titulo_->font();
  negrita.setBold(true);
  titulo_->setFont(negrita);
  columna->addWidget(titulo_);

  auto* botones = new QHBoxLayout;
  cmdImprimir_ = new QPushButton("&Imprimir...", this);
  cmdPdf_ = new QPushButton("Guardar P&DF...", this);
  cmdCsv_ = new QPushButton("Guardar C&SV...", this);
  cmdCerrar_ = new QPushButton("&Cerrar", this);
  for (QPushButton* b : {cmdImprimir_, cmdPdf_, cmdCsv_}) {
    // No button is auto-default, so Enter does not start a print or a save.
    b->setAutoDefault(false);
    botones->addWidget(b);
  }
  botones->addStretch(1);
  cmdCerrar_->setAutoDefault(false);
  botones->addWidget(cmdCerrar_);
  columna->addLayout(botones);
  connect(cmdImprimir_, &QPushButton::clicked, this, [this] { Imprimir(); });
  connect(cmdPdf_, &QPushButton::clicked, this, [this] { GuardarComoPdf(); });
  connect(cmdCsv_, &QPushButton::clicked, this, [this] { GuardarComoCsv(); });
  connect(cmdCerrar_, &QPushButton::clicked, this, [this] { accept(); });

  vista_ = new QPrintPreviewWidget(impresora_.get(), this);
  // Each repaint builds a fresh layout for the printer the preview hands over.
  connect(vista_, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter* p) { DocumentoReporte(datos_, *p).Imprimir(*p); });
  columna->addWidget(vista_, 1);
  resize(820, 720);
}

VentanaReporte::~VentanaReporte() = default;

std::optional<std::string> VentanaReporte::PedirArchivo(const std::string& titulo,
                                                        const std::string& filtro,
                                                        const std::string& extension) {
  ui::FileRequest pedido;
  pedido.title = titulo;
  pedido.filter = filtro;
  pedido.save = true;
  std::optional<std::string> ruta = ctx_.prompt.OpenFile(pedido);
  // A cancelled dialog or a blank path ends with nothing saved.
  if (!ruta || texto::Recortar(*ruta).empty()) return std::nullopt;
  // A name without an extension gets the given one, so "lista" becomes "lista.pdf", and the
  // overwrite check below sees that final name.
  if (QFileInfo(Q(*ruta)).suffix().isEmpty()) *ruta += "." + extension;
  if (QFileInfo::exists(Q(*ruta))) {
    const int r =
        ctx_.prompt.Message("El archivo " + *ruta + " ya existe.\r\n¿Desea reemplazarlo?",
                            ui::buttons::kYesNo + ui::icon::kQuestion + ui::default_button::kSecond,
                            "Aviso al Operador");
    if (r != ui::answer::kYes) return std::nullopt;
  }
  return ruta;
}

void VentanaReporte::GuardarComoPdf() {
  const auto ruta = PedirArchivo("Guardar el reporte en PDF", "Documento PDF|*.pdf", "pdf");
  if (ruta && !GuardarPdf(datos_, *ruta)) {
    ctx_.prompt.Message("No se pudo guardar el archivo " + *ruta,
                        ui::buttons::kOk + ui::icon::kCritical, "Aviso al Operador");
  }
}

void VentanaReporte::GuardarComoCsv() {
  const auto ruta =
      PedirArchivo("Guardar el reporte para planilla de cálculo", "Planilla CSV|*.csv", "csv");
  if (ruta && !GuardarCsv(datos_, *ruta)) {
    ctx_.prompt.Message("No se pudo guardar el archivo " + *ruta,
                        ui::buttons::kOk + ui::icon::kCritical, "Aviso al Operador");
  }
}

void VentanaReporte::Imprimir() {
  // A separate high-resolution printer takes the preview's page layout and name, so choices made
  // in the dialog leave the preview's printer unchanged.
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setPageLayout(impresora_->pageLayout());
  impresora.setDocName(impresora_->docName());
  QPrintDialog dialogo(&impresora, this);
  dialogo.setWindowTitle("Imprimir");
  if (dialogo.exec() != QDialog::Accepted) return;
  // The layout is built again for the chosen printer, whose resolution differs from the preview's.
  DocumentoReporte(datos_, impresora).Imprimir(impresora);
}

void MostrarReporte(ContextoPrograma& ctx, QWidget* padre,
                    const std::vector<lista::Entrada>& grilla, const std::string& programa) {
  // A failed read was already reported while opening the set, so the window simply does not open.
  std::optional<DatosReporte> datos = LeerReporte(ctx, grilla, programa);
  if (!datos) return;
  VentanaReporte ventana(ctx, std::move(*datos), padre);
  ventana.exec();
}

}  // namespace ferolin
