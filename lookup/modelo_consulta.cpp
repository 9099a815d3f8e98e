#include "lookup/modelo_consulta.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/os/spanish_text.h"

namespace ferolin {

ModeloConsulta::ModeloConsulta(QObject* parent) : QAbstractTableModel(parent) {
  negrita_.setBold(true);
}

namespace {

// Text as the case-insensitive comparison sees it, in UTF-8: a prefix of the
// folded text is the folded text of a prefix. ASCII, the bulk of a lookup,
// is folded without leaving the bytes.
void AgregarPlegado(std::string& destino, QStringView texto) {
  const bool ascii =
      std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii) {
    destino += texto.toString().toCaseFolded().toStdString();
    return;
  }
  for (QChar c : texto) {
    const char b = static_cast<char>(c.unicode());
    destino += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
  }
}

}  // namespace

void ModeloConsulta::VaciarFilas() {
  celdas_.clear();
  ticks_.clear();
  colores_.clear();
  orden_.clear();
  claves_.assign(static_cast<std::size_t>(NumColumnas()), Claves{});
}

void ModeloConsulta::Vaciar() {
  beginResetModel();
  VaciarFilas();
  endResetModel();
}

void ModeloConsulta::Columnas(const QStringList& encabezados) {
  beginResetModel();
  encabezados_ = encabezados;
  VaciarFilas();
  endResetModel();
}

void ModeloConsulta::AgregarClave(std::size_t columna, const QString& celda) {
  Claves& c = claves_[columna];
  const std::size_t desde = c.texto.size();
  AgregarPlegado(c.texto, QStringView(celda).trimmed());
  std::size_t largo = c.texto.size() - desde;
  // Past 4 GB of one column's text a cell has no key: searches pass it by.
  if (c.texto.size() > UINT32_MAX) {
    c.texto.resize(desde);
    largo = 0;
  }
  c.celdas.emplace_back(static_cast<std::uint32_t>(desde), static_cast<std::uint32_t>(largo));
}

void ModeloConsulta::IniciarCarga(std::size_t filasPrevistas) {
  beginResetModel();
  cargando_ = true;
  celdas_.reserve(celdas_.size() + filasPrevistas * static_cast<std::size_t>(NumColumnas()));
  ticks_.reserve(ticks_.size() + filasPrevistas);
  colores_.reserve(colores_.size() + filasPrevistas);
  orden_.reserve(orden_.size() + filasPrevistas);
  for (Claves& c : claves_) c.celdas.reserve(c.celdas.size() + filasPrevistas);
}

void ModeloConsulta::Agregar(std::vector<QString>& celdas, bool tick, std::optional<QColor> color) {
  const bool aislado = !cargando_;
  if (aislado) beginInsertRows(QModelIndex(), Filas(), Filas());
  celdas.resize(static_cast<std::size_t>(NumColumnas()));
  for (std::size_t c = 0; c < celdas.size(); ++c) {
    AgregarClave(c, celdas[c]);
    celdas_.push_back(std::move(celdas[c]));
  }
  orden_.push_back(static_cast<int>(ticks_.size()));
  ticks_.push_back(tick ? 1 : 0);
  colores_.push_back(color);
  if (aislado) endInsertRows();
}

void ModeloConsulta::TerminarCarga() {
  cargando_ = false;
  endResetModel();
}

void ModeloConsulta::SetConTicks(bool v) {
  beginResetModel();
  conTicks_ = v;
  endResetModel();
}

const QString& ModeloConsulta::Celda(int fila, int columna) const {
  return celdas_[Origen(fila) * static_cast<std::size_t>(NumColumnas()) +
                 static_cast<std::size_t>(columna)];
}

void ModeloConsulta::SetCelda(int fila, int columna, const QString& texto) {
  celdas_[Origen(fila) * static_cast<std::size_t>(NumColumnas()) +
          static_cast<std::size_t>(columna)] = texto;
  // The new key goes at the end of the column's text; the old one is left.
  Claves& c = claves_[static_cast<std::size_t>(columna)];
  AgregarClave(static_cast<std::size_t>(columna), texto);
  c.celdas[Origen(fila)] = c.celdas.back();
  c.celdas.pop_back();
  emit dataChanged(index(fila, columna), index(fila, columna), {Qt::DisplayRole});
}

bool ModeloConsulta::Tick(int fila) const {
  return ticks_[Origen(fila)] != 0;
}

void ModeloConsulta::SetTick(int fila, bool v) {
  ticks_[Origen(fila)] = v ? 1 : 0;
  emit dataChanged(index(fila, 0), index(fila, 0), {Qt::CheckStateRole});
}

void ModeloConsulta::InvertirTicks() {
  for (auto& t : ticks_) t = t ? 0 : 1;
  if (Filas() > 0) emit dataChanged(index(0, 0), index(Filas() - 1, 0), {Qt::CheckStateRole});
}

void ModeloConsulta::Ordenar(int columna, Qt::SortOrder orden) {
  if (columna < 0 || columna >= NumColumnas()) return;
  emit layoutAboutToBeChanged();
  const std::size_t n = static_cast<std::size_t>(NumColumnas());
  // Spanish order as on the suite's server (accents beside their letter, Ñ after N).
  std::vector<os::SpanishSortKey> claves(ticks_.size());
  for (std::size_t i = 0; i < claves.size(); ++i)
    claves[i] = os::SpanishSortKey(celdas_[i * n + static_cast<std::size_t>(columna)]);
  std::vector<int> nuevo(ticks_.size());
  std::iota(nuevo.begin(), nuevo.end(), 0);
  if (orden == Qt::AscendingOrder) {
    std::stable_sort(nuevo.begin(), nuevo.end(),
                     [&](int a, int b) { return claves[a] < claves[b]; });
  } else {
    std::stable_sort(nuevo.begin(), nuevo.end(),
                     [&](int a, int b) { return claves[b] < claves[a]; });
  }
  // Persistent indexes (the current row) follow their row.
  QModelIndexList viejos = persistentIndexList();
  std::vector<int> posicion(nuevo.size());
  for (std::size_t i = 0; i < nuevo.size(); ++i) posicion[nuevo[i]] = static_cast<int>(i);
  QModelIndexList nuevos;
  for (const auto& idx : viejos) {
    int origen = orden_[idx.row()];
    nuevos.append(index(posicion[origen], idx.column()));
  }
  orden_ = std::move(nuevo);
  changePersistentIndexList(viejos, nuevos);
  emit layoutChanged();
}

int ModeloConsulta::Buscar(int columna, const QString& prefijo) const {
  if (columna < 0 || columna >= NumColumnas()) return -1;
  std::string buscado;
  AgregarPlegado(buscado, prefijo);
  const Claves& c = claves_[static_cast<std::size_t>(columna)];
  for (int f = 0; f < Filas(); ++f) {
    const auto [desde, largo] = c.celdas[Origen(f)];
    if (largo >= buscado.size() &&
        std::char_traits<char>::compare(c.texto.data() + desde, buscado.data(), buscado.size()) ==
            0) {
      return f;
    }
  }
  return -1;
}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Filas();
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : NumColumnas();
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Filas()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Celda(index.row(), index.column());
    case Qt::CheckStateRole:
      if (conTicks_ && index.column() == 0) return Tick(index.row()) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole:
      if (const auto& c = colores_[Origen(index.row())]) return *c;
      return {};
    case Qt::FontRole:
      if (colores_[Origen(index.row())]) return negrita_;
      return {};
    default:
      return {};
  }
}

bool ModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !conTicks_ || index.column() != 0) return false;
  SetTick(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (conTicks_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < encabezados_.size())
    return encabezados_[section];
  return {};
}

}  // namespace ferolin
