#pragma once
// A FlexGrid-style grid: row 0 is the fixed header row (the horizontal
// header), data rows are 1 .. Rows() - 1. A table view over the grid's own
// cells, with its editing switched off; cells are edited by a separate
// editor placed over them. The grid keeps the current cell itself, so moving
// it costs nothing while the view is suspended during a long load.

#include <QTableView>
#include <string>

namespace ferolin {

class ModeloGrilla;

class Grilla : public QTableView {
  Q_OBJECT

 public:
  Grilla(int columnas, QWidget* parent);

  int Rows() const;
  void SetRows(int rows);  // at least 2: the header row and one data row
  int Cols() const;
  int FixedRows() const { return 1; }

  // The current cell; moving it raises CeldaCambiada.
  int Row() const { return fila_; }
  int Col() const { return col_; }
  void SetRow(int row);
  void SetCol(int col);

  std::string TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const std::string& text);
  void LimpiarTextos();  // every data cell becomes ""

  void RemoveRow(int row);
  void InsertRow(int row);  // an empty row in front of row
  void AddRow();            // an empty row at the end
  // Room for that many rows, so a long load does not copy the cells as the
  // grid grows.
  void Reservar(int rows);

  // While set (long loads), the view is told nothing: neither new rows, nor
  // written cells, nor the moves of the current cell. Clearing it shows
  // everything at once and selects the current cell.
  void SetVistaSuspendida(bool suspendida);

  // Geometry of the current cell relative to the grid widget.
  QRect CeldaActual() const;
  // Scrolls so that the current cell is visible; a grid not on screen yet
  // (a load at start-up) scrolls when it appears.
  void MostrarCeldaActual();

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  // The current cell moved from (filaAnterior, colAnterior); leave-cell work
  // for that cell runs first, then enter-cell work for the new one.
  void CeldaCambiada(int filaAnterior, int colAnterior);

 private:
  // Moves the current cell, shows it in the view and raises CeldaCambiada.
  void IrACelda(int row, int col);
  // The view's current cell follows the grid's.
  void Reflejar();
  void AlCambiarActual(const QModelIndex& actual);

  ModeloGrilla* modelo_;
  int fila_ = 1;
  int col_ = 0;
  bool reflejando_ = false;
  bool mostrarAlAparecer_ = false;
};

// Sets every cell of that row, from firstCol to the last column, to "".
void LimpiarFila(Grilla& grilla, int row, int firstCol);

}  // namespace ferolin
