#include "lookup/modelo_consulta.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>

#include "platform/os/spanish_text.h"

namespace ferolin {

ModeloConsulta::ModeloConsulta(QObject* parent) : QAbstractTableModel(parent) {
  negrita_.setBold(true);
}

namespace {

bool EsEspacioAscii(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Text as the case-insensitive comparison sees it, in UTF-8, trimmed when
// asked (a cell, not what the operator typed): a prefix of the folded text is
// the folded text of a prefix. ASCII, the bulk of a lookup, is folded without
// leaving the bytes.
void AgregarPlegado(std::string& destino, std::string_view texto, bool recortar) {
  const bool ascii =
      std::all_of(texto.begin(), texto.end(), [](char c) { return (c & 0x80) == 0; });
  if (!ascii) {
    QString t = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
    if (recortar) t = t.trimmed();
    destino += t.toCaseFolded().toStdString();
    return;
  }
  if (recortar) {
    while (!texto.empty() && EsEspacioAscii(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && EsEspacioAscii(texto.back())) texto.remove_suffix(1);
  }
  const std::size_t desde = destino.size();
  destino.resize(desde + texto.size());
  std::transform(texto.begin(), texto.end(), destino.begin() + static_cast<std::ptrdiff_t>(desde),
                 [](char b) { return (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b; });
}

QString AQString(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

}  // namespace

char* ModeloConsulta::Columna::Reservar(std::size_t bytes) {
  if (bytes > quedan) {
    // Blocks grow up to 64 KB, which the heap serves from rows already let go;
    // a longer cell gets a block of its own.
    quedan = std::max(bytes, proximoBloque);
    proximoBloque = std::min<std::size_t>(proximoBloque * 2, 64 * 1024);
    bloques.push_back(std::make_unique_for_overwrite<char[]>(quedan));
    libre = bloques.back().get();
  }
  char* p = libre;
  libre += bytes;
  quedan -= bytes;
  return p;
}

ModeloConsulta::Tramo ModeloConsulta::Columna::Guardar(std::string_view celda) {
  // A cell past 4 GB is cut there, and a key past 2 GB is left out: the
  // search passes such a cell by.
  celda = celda.substr(0, std::numeric_limits<std::uint32_t>::max());
  clave.clear();
  AgregarPlegado(clave, celda, true);
  const bool igual = clave == celda;
  const std::size_t largoClave = igual || clave.size() >= kClaveAparte ? 0 : clave.size();
  char* p = Reservar(celda.size() + largoClave);
  std::copy(celda.begin(), celda.end(), p);
  std::copy(clave.data(), clave.data() + largoClave, p + celda.size());
  Tramo t;
  t.texto = p;
  t.largo = static_cast<std::uint32_t>(celda.size());
  t.clave = igual ? t.largo : static_cast<std::uint32_t>(largoClave) | kClaveAparte;
  return t;
}

void ModeloConsulta::VaciarFilas() {
  ticks_.clear();
  colores_.clear();
  orden_.clear();
  columnas_.clear();
  columnas_.resize(static_cast<std::size_t>(NumColumnas()));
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

void ModeloConsulta::IniciarCarga(std::size_t filasPrevistas) {
  beginResetModel();
  cargando_ = true;
  ticks_.reserve(ticks_.size() + filasPrevistas);
  colores_.reserve(colores_.size() + filasPrevistas);
  orden_.reserve(orden_.size() + filasPrevistas);
  for (Columna& c : columnas_) c.celdas.reserve(c.celdas.size() + filasPrevistas);
}

void ModeloConsulta::Agregar(std::span<const std::string_view> celdas, bool tick,
                             std::optional<QColor> color) {
  const bool aislado = !cargando_;
  if (aislado) beginInsertRows(QModelIndex(), Filas(), Filas());
  for (std::size_t c = 0; c < columnas_.size(); ++c) {
    Columna& col = columnas_[c];
    col.celdas.push_back(col.Guardar(c < celdas.size() ? celdas[c] : std::string_view()));
    col.rangos.clear();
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

std::string_view ModeloConsulta::CeldaUtf8(int fila, int columna) const {
  return columnas_[static_cast<std::size_t>(columna)].Texto(Origen(fila));
}

QString ModeloConsulta::Celda(int fila, int columna) const {
  return AQString(CeldaUtf8(fila, columna));
}

void ModeloConsulta::SetCelda(int fila, int columna, const QString& texto) {
  // The new text goes at the end of the column's text; the old one is left.
  Columna& c = columnas_[static_cast<std::size_t>(columna)];
  c.celdas[Origen(fila)] = c.Guardar(texto.toStdString());
  c.rangos.clear();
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

void ModeloConsulta::Columna::Clasificar() {
  // Spanish order as on the suite's server (accents beside their letter, Ñ after N).
  const std::size_t filas = celdas.size();
  std::vector<os::SpanishSortKey> claves(filas);
  for (std::size_t i = 0; i < filas; ++i) claves[i] = os::SpanishSortKey(AQString(Texto(i)));
  std::vector<std::uint32_t> porOrden(filas);
  std::iota(porOrden.begin(), porOrden.end(), 0u);
  std::sort(porOrden.begin(), porOrden.end(),
            [&](std::uint32_t a, std::uint32_t b) { return claves[a] < claves[b]; });
  rangos.assign(filas, 0);
  distintos = filas == 0 ? 0 : 1;
  for (std::size_t k = 1; k < filas; ++k) {
    if (claves[porOrden[k - 1]] < claves[porOrden[k]]) ++distintos;
    rangos[porOrden[k]] = distintos - 1;
  }
}

void ModeloConsulta::Ordenar(int columna, Qt::SortOrder orden) {
  if (columna < 0 || columna >= NumColumnas()) return;
  emit layoutAboutToBeChanged();
  Columna& col = columnas_[static_cast<std::size_t>(columna)];
  if (col.rangos.size() != ticks_.size()) col.Clasificar();
  // Rows by rank, equal texts in loading order: a counting sort.
  const std::size_t filas = ticks_.size();
  const bool descendente = orden == Qt::DescendingOrder;
  auto rango = [&](std::size_t i) {
    return descendente ? col.distintos - 1 - col.rangos[i] : col.rangos[i];
  };
  std::vector<int> lugar(static_cast<std::size_t>(col.distintos) + 1, 0);
  for (std::size_t i = 0; i < filas; ++i) ++lugar[rango(i) + 1];
  std::partial_sum(lugar.begin(), lugar.end(), lugar.begin());
  std::vector<int> nuevo(filas);
  for (std::size_t i = 0; i < filas; ++i)
    nuevo[static_cast<std::size_t>(lugar[rango(i)]++)] = static_cast<int>(i);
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
  AgregarPlegado(buscado, prefijo.toStdString(), false);
  const Columna& c = columnas_[static_cast<std::size_t>(columna)];
  for (int f = 0; f < Filas(); ++f) {
    if (c.Clave(Origen(f)).starts_with(buscado)) return f;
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
