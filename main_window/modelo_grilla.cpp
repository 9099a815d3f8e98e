/*
 * Holds the grid's cells in one row-major vector of strings and reports changes to views through
 * Qt model signals. Rows past publicadas_ exist in storage but not yet to the views. While
 * suspended, cell writes only widen a dirty range and growth only resizes storage; Publicar then
 * announces both at once.
 */
#include "main_window/modelo_grilla.h"

#include <algorithm>

namespace ferolin {

namespace {

// Out-of-range reads return a reference to this, so Texto can hand back a const reference without
// a dangling temporary.
const std::string kVacio;

}  // namespace

// Members start in declaration order, so columnas_ and filas_ are set before Lugar sizes celdas_:
// 3 rows by 4 columns gives 12 cells, all published at once.
ModeloGrilla::ModeloGrilla(int filas, int columnas, QObject* parent)
    : QAbstractTableModel(parent),
      columnas_(std::max(columnas, 0)),
      filas_(std::max(filas, 0)),
      publicadas_(filas_),
      celdas_(Lugar(filas_, 0)),
      encabezados_(static_cast<std::size_t>(columnas_)) {}

const std::string& ModeloGrilla::Texto(int fila, int col) const {
  if (fila < 0 || fila >= filas_ || col < 0 || col >= columnas_) return kVacio;
  return celdas_[Lugar(fila, col)];
}

void ModeloGrilla::SetTexto(int fila, int col, const std::string& texto) {
  if (fila < 0 || fila >= filas_ || col < 0 || col >= columnas_) return;
  std::string& celda = celdas_[Lugar(fila, col)];
  if (celda == texto) return;
  celda = texto;
  if (fila >= publicadas_) return;  // the views learn of the row when it is published
  if (suspendido_) {
    // The dirty range only widens: writing row 7 and then row 3 leaves 3..7, announced later as
    // one block.
    suciaDesde_ = suciaDesde_ < 0 ? fila : std::min(suciaDesde_, fila);
    suciaHasta_ = std::max(suciaHasta_, fila);
    return;
  }
  const QModelIndex i = index(fila, col);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

std::string ModeloGrilla::Encabezado(int col) const {
  if (col < 0 || col >= columnas_) return {};
  return encabezados_[static_cast<std::size_t>(col)];
}

void ModeloGrilla::SetEncabezado(int col, const std::string& texto) {
  if (col < 0 || col >= columnas_) return;
  encabezados_[static_cast<std::size_t>(col)] = texto;
  emit headerDataChanged(Qt::Horizontal, col, col);
}

void ModeloGrilla::Limpiar() {
  // Swapping with a fresh string frees each cell's buffer instead of only emptying it.
  for (std::string& c : celdas_) std::string().swap(c);
  Cambiada(0, publicadas_ - 1);
}

void ModeloGrilla::Cambiada(int desde, int hasta) {
  // Unpublished rows are clipped off; with no published rows hasta becomes -1 and the call does
  // nothing.
  hasta = std::min(hasta, publicadas_ - 1);
  if (desde > hasta) return;
  if (suspendido_) {
    suciaDesde_ = suciaDesde_ < 0 ? desde : std::min(suciaDesde_, desde);
    suciaHasta_ = std::max(suciaHasta_, hasta);
    return;
  }
  emit dataChanged(index(desde, 0), index(hasta, columnas_ - 1), {Qt::DisplayRole});
}

void ModeloGrilla::SetFilas(int filas) {
  filas = std::max(filas, 0);
  if (filas == filas_) return;
  if (filas > filas_ && suspendido_) {
    celdas_.resize(Lugar(filas, 0));
    filas_ = filas;
    return;
  }
  // Publishing first makes the views' count equal filas_, so the begin/end ranges below are
  // measured from the count the views know.
  Publicar();
  if (filas > filas_) {
    beginInsertRows(QModelIndex(), filas_, filas - 1);
    celdas_.resize(Lugar(filas, 0));
    filas_ = publicadas_ = filas;
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), filas, filas_ - 1);
    celdas_.resize(Lugar(filas, 0));
    filas_ = publicadas_ = filas;
    endRemoveRows();
  }
}

void ModeloGrilla::Insertar(int fila) {
  if (fila < 0 || fila > filas_) return;
  Publicar();
  beginInsertRows(QModelIndex(), fila, fila);
  // A row is columnas_ consecutive cells, so inserting at Lugar(fila, 0) moves every later row
  // down by one.
  celdas_.insert(celdas_.begin() + static_cast<std::ptrdiff_t>(Lugar(fila, 0)),
                 static_cast<std::size_t>(columnas_), std::string());
  filas_ = ++publicadas_;
  endInsertRows();
}

void ModeloGrilla::Quitar(int fila) {
  if (fila < 0 || fila >= filas_) return;
  Publicar();
  beginRemoveRows(QModelIndex(), fila, fila);
  const auto desde = celdas_.begin() + static_cast<std::ptrdiff_t>(Lugar(fila, 0));
  celdas_.erase(desde, desde + columnas_);
  filas_ = --publicadas_;
  endRemoveRows();
}

void ModeloGrilla::Agregar() {
  SetFilas(filas_ + 1);
}

void ModeloGrilla::Reservar(int filas) {
  if (filas > filas_) celdas_.reserve(Lugar(filas, 0));
}

void ModeloGrilla::Suspender(bool suspendido) {
  if (suspendido == suspendido_) return;
  if (suspendido) {
    suspendido_ = true;
    return;
  }
  suspendido_ = false;
  Publicar();
}

void ModeloGrilla::Publicar() {
  // Suspension is lifted meanwhile so Cambiada emits instead of recording the range again, and
  // restored after, so Publicar can run in the middle of a suspension.
  const bool suspendido = suspendido_;
  suspendido_ = false;
  // Hidden rows always lie at the end, because only growth at the end is deferred.
  if (filas_ > publicadas_) {
    beginInsertRows(QModelIndex(), publicadas_, filas_ - 1);
    publicadas_ = filas_;
    endInsertRows();
  }
  if (suciaDesde_ >= 0) {
    const int desde = suciaDesde_;
    const int hasta = suciaHasta_;
    // Reset before announcing, so the next suspension starts with an empty range.
    suciaDesde_ = suciaHasta_ = -1;
    Cambiada(desde, hasta);
  }
  suspendido_ = suspendido;
}

int ModeloGrilla::rowCount(const QModelIndex& parent) const {
  // Views only ever count published rows, which keeps unpublished rows out of sight.
  return parent.isValid() ? 0 : publicadas_;
}

int ModeloGrilla::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnas_;
}

QVariant ModeloGrilla::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(Texto(index.row(), index.column()));
}

QVariant ModeloGrilla::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return QString::fromStdString(Encabezado(section));
}

Qt::ItemFlags ModeloGrilla::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace ferolin
