// REPORTE: the stored list read on each engine, its pages, its PDF as a PDF
// reader sees it, its CSV, and the preview window.

#include "main_window/reporte.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data_access/db_dll.h"
#include "tests/lookup/apoyo.h"
#include "tests/main_window/ventana_fixture.h"
#include "tests/startup/programa_motor.h"
#include "tests/support/temp_folder.h"

namespace ferolin::testing {
namespace {

using Lineas = std::vector<std::tuple<std::string, std::string, std::string>>;

// Flattens each report line to code, description and comment, so a whole report compares in one
// EXPECT_EQ and prints readably when it fails.
Lineas DeLosDatos(const DatosReporte& d) {
  Lineas v;
  for (const auto& l : d.lineas) v.emplace_back(l.codigo, l.descripcion, l.comentario);
  return v;
}

class ReporteEnCadaMotor : public ProgramaEnCadaMotor {
 protected:
  // Three master accounts and four stored entries: 9 with a NULL comment, X99 with no account in
  // the master, and A B with a blank inside its code and a semicolon in its comment. Each stored
  // key carries the FEROLIN_ prefix and a trailing blank.
  ReporteEnCadaMotor() {
    base->exec(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1001', 'Cliente Uno'), "
        "('9', 'Cliente Nueve'), ('A B', 'Con blanco')");
    base->exec(
        "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES "
        "('FEROLIN', 'FEROLIN_9 ', NULL), ('FEROLIN', 'FEROLIN_1001 ', 'uno'), "
        "('FEROLIN', 'FEROLIN_X99 ', 'sin cuenta'), ('FEROLIN', 'FEROLIN_A B ', 'con; punto')");
    Conectar();
  }
  // The whole configuration table in key order, taken before and after a read to show the report
  // writes nothing.
  std::vector<BaseDePrueba::Row> Almacenadas() const {
    return base->query("SELECT GRUPO, CLAVE, VALOR FROM TA_CONFIGURACION ORDER BY CLAVE");
  }
};
FEROLIN_EN_CADA_MOTOR(ReporteEnCadaMotor);

TEST_P(ReporteEnCadaMotor, LeeLaListaGrabadaConLasDescripcionesDelMaestro) {
  const auto antes = Almacenadas();
  const std::vector<lista::Entrada> igual = {
      {"9", ""}, {"1001", "uno"}, {"X99", "sin cuenta"}, {"A B", "con; punto"}};
  // The grid given matches the stored list entry for entry, so grillaDistinta must come out false.
  auto d = LeerReporte(*ctx, igual, "Decreto 603/2019 - FEROLIN");
  ASSERT_TRUE(d.has_value());
  // Lines follow the stored key order, not the grid's order. The NULL comment reads as empty, and
  // X99 gets kCuentaInexistente as its description.
  EXPECT_EQ(DeLosDatos(*d), (Lineas{{"1001", "Cliente Uno", "uno"},
                                    {"9", "Cliente Nueve", ""},
                                    {"A B", "Con blanco", "con; punto"},
                                    {"X99", kCuentaInexistente, "sin cuenta"}}));
  EXPECT_EQ(d->programa, "Decreto 603/2019 - FEROLIN");
  EXPECT_EQ(d->baseDeDatos, base->baseDeDatos());
  EXPECT_EQ(d->usuario, base->usuario());
  EXPECT_FALSE(d->grillaDistinta);

  // Any difference a save would store: a new entry, a changed comment, one less.
  const std::vector<std::vector<lista::Entrada>> distintas = {
      {{"9", ""}, {"1001", "uno"}, {"X99", "sin cuenta"}, {"A B", "con; punto"}, {"2", ""}},
      {{"9", "nuevo"}, {"1001", "uno"}, {"X99", "sin cuenta"}, {"A B", "con; punto"}},
      {{"9", ""}, {"1001", "uno"}, {"X99", "sin cuenta"}},
  };
  // Each of these grids differs from the stored list, so grillaDistinta turns true. The lines
  // still come from the table, so there are four every time.
  for (const auto& grilla : distintas) {
    auto otra = LeerReporte(*ctx, grilla, "P");
    ASSERT_TRUE(otra.has_value());
    EXPECT_TRUE(otra->grillaDistinta);
    EXPECT_EQ(otra->lineas.size(), 4u);  // the report is the stored list all the same
  }
  // No read changed the table, and none showed the operator a message.
  EXPECT_EQ(Almacenadas(), antes);
  EXPECT_TRUE(prompt.prompts().empty());
}

// ----------------------------------------------------------- the document

DatosReporte Ejemplo(std::size_t n = 3) {
  // The moment is fixed so the header text can be compared exactly. The first three lines cover a
  // plain comment, an empty comment and a missing account whose comment holds quotes, a semicolon
  // and a formula-like text. Lines past the third are generated as C<i>, and n = 0 gives a report
  // with no lines.
  DatosReporte d;
  d.programa = "Decreto 603/2019 - FEROLIN";
  d.baseDeDatos = "DEMO";
  d.usuario = "supervisor";
  d.momento = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
  const LineaReporte primeras[] = {{"1001", "Cliente Uno", "exento"},
                                   {"9", "Cliente Nueve", ""},
                                   {"X99", kCuentaInexistente, "Cañuelas \"norte\"; =1+1"}};
  for (std::size_t i = 0; i < n; ++i) {
    if (i < 3) {
      d.lineas.push_back(primeras[i]);
    } else {
      d.lineas.push_back({"C" + std::to_string(i), "Cuenta " + std::to_string(i), ""});
    }
  }
  return d;
}

// The writer draws into an in-memory buffer. The buffer is declared first, so it exists when the
// writer takes its address and outlives it. The A4 portrait layout with 15 mm margins fixes the
// page size the pagination depends on.
struct Pdf {
  QBuffer buffer;
  QPdfWriter escritor{&buffer};
  Pdf() {
    buffer.open(QIODevice::WriteOnly);
    escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  }
};

TEST(DocumentoReporte, EncabezadoLineasCantidadYPaginas) {
  const DatosReporte d = Ejemplo();
  Pdf pdf;
  DocumentoReporte doc(d, pdf.escritor);
  // Texto lists a page's texts in drawing order: three header lines, three column titles, three
  // cells per line, the count, then the page number.
  ASSERT_EQ(doc.Paginas(), 1);
  EXPECT_EQ(doc.Texto(0),
            (QStringList{"Decreto 603/2019 - FEROLIN",
                         "Cuentas con tasa cero de IVA: lista grabada en la base de datos",
                         "Base de datos: DEMO    Usuario: supervisor    Fecha: 09/03/2026 14:05",
                         "Código", "Descripción", "Comentario", "1001", "Cliente Uno", "exento",
                         "9", "Cliente Nueve", "", "X99", kCuentaInexistente,
                         "Cañuelas \"norte\"; =1+1", "Cantidad de cuentas: 3", "Página 1 de 1"}));

  // An empty list still makes one page, and that page carries the count of zero.
  DatosReporte vacia = Ejemplo(0);
  DocumentoReporte sinLineas(vacia, pdf.escritor);
  ASSERT_EQ(sinLineas.Paginas(), 1);
  EXPECT_TRUE(sinLineas.Texto(0).contains("Cantidad de cuentas: 0"));
}

// Every entry on exactly one page, in order; every page with its header and
// number; the count after the last entry only.
TEST(DocumentoReporte, UnaListaLargaSeReparteEnPaginas) {
  DatosReporte d = Ejemplo(500);
  // The long comment wraps, but the code stepping below still assumes three texts per entry. So a
  // wrapped cell must stay one text item.
  d.lineas[10].comentario = std::string(600, 'x');  // wraps over several lines
  Pdf pdf;
  DocumentoReporte doc(d, pdf.escritor);
  ASSERT_GT(doc.Paginas(), 5);
  QStringList codigos;
  for (int p = 0; p < doc.Paginas(); ++p) {
    const QStringList t = doc.Texto(p);
    EXPECT_EQ(t.front(), "Decreto 603/2019 - FEROLIN");
    EXPECT_EQ(t.back(), QString("Página %1 de %2").arg(p + 1).arg(doc.Paginas()));
    EXPECT_EQ(t.contains("Cantidad de cuentas: 500"), p == doc.Paginas() - 1);
    // Page items minus the six header items, the page number, and on the last page the count. For
    // example, a page of 40 entries has 6 + 120 + 1 = 127 items and a body of 120, with its codes
    // at 6, 9, …, 123.
    const int cuerpo = t.size() - 6 - 1 - (p == doc.Paginas() - 1 ? 1 : 0);
    for (int i = 0; i < cuerpo; i += 3) codigos << t[6 + i];
  }
  // All 500 codes, in order, show each entry landed on exactly one page.
  ASSERT_EQ(codigos.size(), 500);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(codigos[i].toStdString(), d.lineas[i].codigo);
}

TEST(DocumentoReporte, ElPdfSeLeeConUnLectorDePdf) {
  TempFolder carpeta;
  const std::string ruta = carpeta.file("reporte.pdf").string();
  ASSERT_TRUE(GuardarPdf(Ejemplo(), ruta));
  QProcess lector;
  // Runs the pdftotext tool, which must be on the PATH. The "-" sends the extracted UTF-8 text to
  // standard output.
  lector.start("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(ruta), "-"});
  ASSERT_TRUE(lector.waitForFinished(60000));
  ASSERT_EQ(lector.exitCode(), 0) << lector.readAllStandardError().toStdString();
  const QString texto = QString::fromUtf8(lector.readAllStandardOutput());
  for (const char* esperado :
       {"Decreto 603/2019 - FEROLIN", "Base de datos: DEMO", "Usuario: supervisor",
        "09/03/2026 14:05", "Código", "Descripción", "Cliente Uno", "exento", "Cañuelas",
        kCuentaInexistente, "Cantidad de cuentas: 3", "Página 1 de 1"}) {
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                             << texto.toStdString();
  }
  // Nothing is left half-written where the file cannot go.
  EXPECT_FALSE(GuardarPdf(Ejemplo(), carpeta.file("no/existe.pdf").string()));
}

TEST(DocumentoReporte, CsvParaPlanillas) {
  // The expected CSV has a UTF-8 byte-order mark, semicolon separators, every field quoted with
  // inner quotes doubled, and CRLF row ends. The "=1+1" is left alone because it does not start
  // its field.
  EXPECT_EQ(CsvReporte(Ejemplo()),
            "\xEF\xBB\xBF"
            "\"Código\";\"Descripción\";\"Comentario\"\r\n"
            "\"1001\";\"Cliente Uno\";\"exento\"\r\n"
            "\"9\";\"Cliente Nueve\";\"\"\r\n"
            "\"X99\";\"(cuenta inexistente)\";\"Cañuelas \"\"norte\"\"; =1+1\"\r\n");
  DatosReporte d = Ejemplo(0);
  // A field starting with = or @, or one that is just "-", gets a leading apostrophe, while "-5"
  // and "+1" stay as they are. The CRLF inside the last comment is kept within its quotes.
  d.lineas = {{"-5", "=HIPERVINCULO(\"x\")", "+1"}, {"@A", "-", "línea\r\notra"}};
  const std::string csv = CsvReporte(d);
  // Skips the header row, which the first comparison already checked.
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
            "\"-5\";\"'=HIPERVINCULO(\"\"x\"\")\";\"+1\"\r\n"
            "\"'@A\";\"'-\";\"línea\r\notra\"\r\n");
}

// ------------------------------------------------------------- the window

class VentanaDeReporte : public ::testing::Test {
 protected:
  // prompt and carpeta are declared before ctx, so both are built before ctx uses them.
  VentanaDeReporte() : ctx(prompt, carpeta.withSlash()) {}
  std::unique_ptr<VentanaReporte> Abrir(DatosReporte d) {
    auto v = std::make_unique<VentanaReporte>(ctx, std::move(d));
    v->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    return v;
  }
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
  std::string Leido(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  ScriptedPrompt prompt;
  TempFolder carpeta;
  ContextoPrograma ctx;
};

TEST_F(VentanaDeReporte, ElTituloDiceSiLaGrillaTieneCambiosSinGrabar) {
  auto v = Abrir(Ejemplo());
  EXPECT_EQ(v->Titulo()->text(), "Lista grabada en la base de datos DEMO");
  EXPECT_EQ(v->windowTitle(), "Reporte - Decreto 603/2019 - FEROLIN");
  DatosReporte d = Ejemplo();
  d.grillaDistinta = true;
  auto w = Abrir(d);
  EXPECT_EQ(w->Titulo()->text(),
            "Lista grabada en la base de datos DEMO: los cambios de la grilla que no se grabaron "
            "no están en el reporte");
}

TEST_F(VentanaDeReporte, GuardaCsvYPdfPreguntandoAntesDeReemplazar) {
  auto v = Abrir(Ejemplo());
  const std::string csv = carpeta.file("lista.csv").string();
  // The dialog answer has no extension, and the saved file must appear as lista.csv.
  prompt.AnswerFile(carpeta.file("lista").string());  // the extension is added
  QTest::mouseClick(v->CmdCsv(), Qt::LeftButton);
  EXPECT_EQ(Leido(csv), CsvReporte(Ejemplo()));
  // The only prompt is the save dialog itself; no question is asked for a new file.
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EXPECT_EQ(prompt.prompts()[0].text, "Guardar el reporte para planilla de cálculo");

  // An existing file: No keeps it, Yes replaces it.
  std::ofstream(csv) << "anterior";
  // The replace question is answered with 7, the No case, so the file keeps its old contents.
  prompt.AnswerFile(csv).Answer(7);
  v->GuardarComoCsv();
  EXPECT_EQ(Leido(csv), "anterior");
  EXPECT_EQ(prompt.prompts().back().text,
            "El archivo " + csv + " ya existe.\r\n¿Desea reemplazarlo?");
  EXPECT_EQ(prompt.prompts().back().style, 4 + 32 + 256);
  // Answering 6, the Yes case, replaces the file with the report's CSV.
  prompt.AnswerFile(csv).Answer(6);
  v->GuardarComoCsv();
  EXPECT_EQ(Leido(csv), CsvReporte(Ejemplo()));

  // A folder that does not exist: one message, nothing written.
  const std::string mala = carpeta.file("no/existe.pdf").string();
  // The 1 closes the single failure message.
  prompt.AnswerFile(mala).Answer(1);
  v->GuardarComoPdf();
  EXPECT_EQ(prompt.prompts().back().text, "No se pudo guardar el archivo " + mala);

  prompt.AnswerFile(carpeta.file("r.pdf").string());
  QTest::mouseClick(v->CmdPdf(), Qt::LeftButton);
  EXPECT_EQ(Leido(carpeta.file("r.pdf").string()).substr(0, 5), "%PDF-");

  // With no path queued after the dialog, a cancelled dialog that went on to ask anything would
  // run past the scripted answers.
  prompt.AnswerFile(std::nullopt);  // cancelled: nothing happens
  v->GuardarComoPdf();
}

// REPORTE from the main window shows the stored list and leaves it stored.
class ReporteDesdeLaVentana : public VentanaTest {};

TEST_F(ReporteDesdeLaVentana, MuestraLaListaGrabadaYAvisaLosCambios) {
  Guardar({{"1001", "uno"}, {"9", ""}});
  Abrir();
  const auto antes = Almacenadas();
  for (const bool conCambios : {false, true}) {
    SCOPED_TRACE(conCambios ? "with a change in the grid" : "as stored");
    if (conCambios) {
      IrA(3, 0);
      Entrar("1002");
    }
    std::vector<std::string> codigos;
    // Starts opposite to the value expected, so a report window that never shows fails the check.
    bool distinta = !conCambios;
    // Runs when the report window shows and closes it through its button, so Comando returns.
    AlMostrarse([&](QWidget& w) {
      auto* v = qobject_cast<VentanaReporte*>(&w);
      ASSERT_NE(v, nullptr);
      for (const auto& l : v->Datos().lineas) codigos.push_back(l.codigo);
      distinta = v->Datos().grillaDistinta;
      v->CmdCerrar()->click();
    });
    Comando("reporte");
    // Even after 1002 is typed into the grid, the report lists only the stored codes.
    EXPECT_EQ(codigos, (std::vector<std::string>{"1001", "9"}));
    EXPECT_EQ(distinta, conCambios);
  }
  // Neither pass stored anything, including the grid change.
  EXPECT_EQ(Almacenadas(), antes);
}

}  // namespace
}  // namespace ferolin::testing
