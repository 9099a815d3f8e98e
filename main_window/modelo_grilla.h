#pragma once
// The cells of the main window's grid: text kept as the program reads and
// writes it (UTF-8), turned into display text only for the cells on screen.
// Rows are 0-based here; the grid adds its fixed header row on top.

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace ferolin {

class ModeloGrilla : public QAbstractTableModel {
  Q_OBJECT

 public:
  ModeloGrilla(int filas, int columnas, QObject* parent);

  int Filas() const { return filas_; }
  int Columnas() const { return columnas_; }

  // "" outside the grid.
  const std::string& Texto(int fila, int col) const;
  void SetTexto(int fila, int col, const std::string& texto);
  std::string Encabezado(int col) const;
  void SetEncabezado(int col, const std::string& texto);

  void Limpiar();  // every cell becomes ""
  void SetFilas(int filas);
  void Insertar(int fila);  // an empty row in front of fila
  void Quitar(int fila);
  void Agregar();  // an empty row at the end
  void Reservar(int filas);

  // While suspended, changes are kept but not announced to the views, which
  // go on showing the rows they know; Publicar announces them all at once.
  // Long loads thus cost the view nothing per row. Changes other than
  // writing cells and adding rows at the end publish first.
  void Suspender(bool suspendido);
  bool Suspendido() const { return suspendido_; }
  void Publicar();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::size_t Lugar(int fila, int col) const {
    return static_cast<std::size_t>(fila) * static_cast<std::size_t>(columnas_) +
           static_cast<std::size_t>(col);
  }
  void Cambiada(int desde, int hasta);

  int columnas_;
  int filas_ = 0;
  int publicadas_ = 0;               // rows the views know
  std::vector<std::string> celdas_;  // row-major
  std::vector<std::string> encabezados_;
  bool suspendido_ = false;
  int suciaDesde_ = -1;  // published rows changed while suspended
  int suciaHasta_ = -1;
};

}  // namespace ferolin
