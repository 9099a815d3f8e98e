#pragma once
// REPORTE: the stored list as the database holds it, for the accountant and
// for tax inspections. A print preview from which the operator prints, saves
// a PDF, or saves a CSV a spreadsheet opens. Nothing stored changes; changes
// in the grid that are not saved are not in the report.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_window/lista_ferolin.h"

class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace ferolin {

class ContextoPrograma;

struct LineaReporte {
  std::string codigo;
  std::string descripcion;  // from MA_CUENTAS
  std::string comentario;
};

struct DatosReporte {
  std::string programa;  // the main window's caption
  std::string baseDeDatos;
  std::string usuario;
  QDateTime momento;
  std::vector<LineaReporte> lineas;  // in the stored order
  bool grillaDistinta = false;       // the grid holds what is not saved
};

// Shown for a stored code that no account has.
inline constexpr const char* kCuentaInexistente = "(cuenta inexistente)";

// Reads the stored list and its accounts. grilla: the entries the grid would
// save. nullopt when the list could not be read (the data access has told the
// operator).
std::optional<DatosReporte> LeerReporte(ContextoPrograma& ctx,
                                        const std::vector<lista::Entrada>& grilla,
                                        const std::string& programa);

// The report laid out on the pages of a device (printer, PDF): a header on
// every page (caption, database, user, date and time, column titles), one
// line per entry (longer texts wrap within their column), the count after the
// last entry, and "Página i de n" at the foot.
class DocumentoReporte {
 public:
  DocumentoReporte(const DatosReporte& datos, QPagedPaintDevice& dispositivo);
  ~DocumentoReporte();
  DocumentoReporte(const DocumentoReporte&) = delete;
  DocumentoReporte& operator=(const DocumentoReporte&) = delete;

  int Paginas() const;
  void PintarPagina(QPainter& pintor, int pagina) const;
  // Every page on the device it was laid out for.
  void Imprimir(QPagedPaintDevice& dispositivo) const;
  // The texts page `pagina` draws, in drawing order.
  QStringList Texto(int pagina) const;

 private:
  struct Disposicion;
  std::unique_ptr<Disposicion> d_;
};

// UTF-8 with a byte-order mark, ";" between fields, every field quoted (inner
// quotes doubled), CR LF line ends, a title row. A field a spreadsheet would
// take for a formula starts with an apostrophe.
std::string CsvReporte(const DatosReporte& datos);
// Replace ruta whole or leave it untouched; false when it cannot be written.
bool GuardarCsv(const DatosReporte& datos, const std::string& ruta);
bool GuardarPdf(const DatosReporte& datos, const std::string& ruta);

// The preview window.
class VentanaReporte : public QDialog {
  Q_OBJECT
 public:
  VentanaReporte(ContextoPrograma& ctx, DatosReporte datos, QWidget* parent = nullptr);
  ~VentanaReporte() override;

  const DatosReporte& Datos() const { return datos_; }
  QLabel* Titulo() { return titulo_; }
  QPrintPreviewWidget* Vista() { return vista_; }
  QPushButton* CmdImprimir() { return cmdImprimir_; }
  QPushButton* CmdPdf() { return cmdPdf_; }
  QPushButton* CmdCsv() { return cmdCsv_; }
  QPushButton* CmdCerrar() { return cmdCerrar_; }

  void Imprimir();
  void GuardarComoPdf();  // asks for the file through the operator prompt
  void GuardarComoCsv();

 private:
  std::optional<std::string> PedirArchivo(const std::string& titulo, const std::string& filtro,
                                          const std::string& extension);

  ContextoPrograma& ctx_;
  DatosReporte datos_;
  std::unique_ptr<QPrinter> impresora_;
  QLabel* titulo_ = nullptr;
  QPrintPreviewWidget* vista_ = nullptr;
  QPushButton* cmdImprimir_ = nullptr;
  QPushButton* cmdPdf_ = nullptr;
  QPushButton* cmdCsv_ = nullptr;
  QPushButton* cmdCerrar_ = nullptr;
};

// REPORTE from the main window: reads the stored list and shows the preview
// modally over padre.
void MostrarReporte(ContextoPrograma& ctx, QWidget* padre,
                    const std::vector<lista::Entrada>& grilla, const std::string& programa);

}  // namespace ferolin
