#include "main_window/grilla.h"

#include <QHeaderView>
#include <algorithm>

#include "main_window/modelo_grilla.h"

namespace ferolin {

Grilla::Grilla(int columnas, QWidget* parent)
    : QTableView(parent), modelo_(new ModeloGrilla(1, columnas, this)) {
  setModel(modelo_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(false);  // Tab leaves the grid, as in the suite's grids
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  setWordWrap(false);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& actual, const QModelIndex&) { AlCambiarActual(actual); });
  Reflejar();
}

int Grilla::Rows() const {
  return modelo_->Filas() + 1;
}

int Grilla::Cols() const {
  return modelo_->Columnas();
}

void Grilla::AlCambiarActual(const QModelIndex& actual) {
  // The view moves its current cell on its own only for the operator (keys,
  // mouse); while rows are removed it reports cells the grid does not keep.
  if (reflejando_ || !actual.isValid()) return;
  IrACelda(actual.row() + 1, actual.column());
}

void Grilla::IrACelda(int row, int col) {
  if (row == fila_ && col == col_) return;
  const int filaAnterior = fila_;
  const int colAnterior = col_;
  fila_ = row;
  col_ = col;
  Reflejar();
  emit CeldaCambiada(filaAnterior, colAnterior);
}

void Grilla::Reflejar() {
  if (modelo_->Suspendido()) return;
  const QModelIndex i = modelo_->index(fila_ - 1, col_);
  if (!i.isValid() || selectionModel()->currentIndex() == i) return;
  reflejando_ = true;
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  reflejando_ = false;
}

void Grilla::SetVistaSuspendida(bool suspendida) {
  modelo_->Suspender(suspendida);
  if (!suspendida) Reflejar();
}

void Grilla::SetRows(int rows) {
  rows = std::max(rows, 2);
  // A current cell in the rows removed moves up to the last row kept, as the
  // view moves it, while the cell it leaves still exists.
  if (fila_ >= rows) IrACelda(rows - 1, col_);
  reflejando_ = true;
  modelo_->SetFilas(rows - 1);
  reflejando_ = false;
  Reflejar();
}

void Grilla::SetRow(int row) {
  if (row < 1 || row >= Rows()) return;
  IrACelda(row, col_);
}

void Grilla::SetCol(int col) {
  if (col < 0 || col >= Cols()) return;
  IrACelda(fila_, col);
}

std::string Grilla::TextMatrix(int row, int col) const {
  if (row == 0) return modelo_->Encabezado(col);
  return modelo_->Texto(row - 1, col);
}

void Grilla::SetTextMatrix(int row, int col, const std::string& text) {
  if (row == 0) {
    modelo_->SetEncabezado(col, text);
  } else {
    modelo_->SetTexto(row - 1, col, text);
  }
}

void Grilla::LimpiarTextos() {
  modelo_->Limpiar();
}

void Grilla::RemoveRow(int row) {
  if (row < 1 || row >= Rows() || Rows() <= 2) return;
  // Removing the current row makes the next row current (the previous one
  // when it was the last); that row then takes the removed row's number.
  if (row == fila_) IrACelda(row < Rows() - 1 ? row + 1 : row - 1, col_);
  reflejando_ = true;
  modelo_->Quitar(row - 1);
  reflejando_ = false;
  if (row < fila_) --fila_;
  Reflejar();
}

void Grilla::InsertRow(int row) {
  if (row < 1 || row > Rows()) return;
  // The current row number stays, so the new empty row becomes current when
  // inserted there; no cell is left or entered.
  reflejando_ = true;
  modelo_->Insertar(row - 1);
  reflejando_ = false;
  Reflejar();
}

void Grilla::AddRow() {
  modelo_->Agregar();
}

void Grilla::Reservar(int rows) {
  modelo_->Reservar(rows - 1);
}

QRect Grilla::CeldaActual() const {
  const QRect r = visualRect(modelo_->index(fila_ - 1, col_));
  return r.translated(viewport()->pos());
}

void Grilla::MostrarCeldaActual() {
  // Before it is shown the view does not know its own height.
  if (!isVisible()) {
    mostrarAlAparecer_ = true;
    return;
  }
  // Rows just published are laid out first, or the scroll range would
  // still end where it ended before them.
  executeDelayedItemsLayout();
  scrollTo(modelo_->index(fila_ - 1, col_), QAbstractItemView::EnsureVisible);
}

void Grilla::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  if (!mostrarAlAparecer_) return;
  mostrarAlAparecer_ = false;
  MostrarCeldaActual();
}

void LimpiarFila(Grilla& grilla, int row, int firstCol) {
  for (int c = std::max(firstCol, 0); c < grilla.Cols(); ++c) grilla.SetTextMatrix(row, c, "");
}

}  // namespace ferolin
