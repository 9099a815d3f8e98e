#include "lookup/modelo_consulta.h"

#include <algorithm>
#include <functional>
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

void ModeloConsulta::Columna::Guardar(std::size_t fila, std::string_view celda) {
  // A cell past 4 GB is cut there.
  celda = celda.substr(0, std::numeric_limits<std::uint32_t>::max());
  char* p = Reservar(celda.size());
  std::copy(celda.begin(), celda.end(), p);
  const Tramo t{p, static_cast<std::uint32_t>(celda.size())};
  // A changed cell's new key goes at the end; the old one is left.
  const std::size_t desde = claves.size();
  AgregarPlegado(claves, celda, true);
  std::size_t largo = claves.size() - desde;
  // Past 4 GB of one column's keys a cell has no key: searches pass it by.
  if (claves.size() > std::numeric_limits<std::uint32_t>::max()) {
    claves.resize(desde);
    largo = 0;
  }
  const std::pair clave(static_cast<std::uint32_t>(desde), static_cast<std::uint32_t>(largo));
  if (fila == celdas.size()) {
    celdas.push_back(t);
    tramosClave.push_back(clave);
  } else {
    celdas[fila] = t;
    tramosClave[fila] = clave;
  }
  rangos.clear();
  permutacion.clear();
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
  filasPrevistas_ = ticks_.size() + filasPrevistas;
  ticks_.reserve(ticks_.size() + filasPrevistas);
  colores_.reserve(colores_.size() + filasPrevistas);
  orden_.reserve(orden_.size() + filasPrevistas);
  for (Columna& c : columnas_) {
    c.celdas.reserve(c.celdas.size() + filasPrevistas);
    c.tramosClave.reserve(c.tramosClave.size() + filasPrevistas);
  }
}

void ModeloConsulta::Agregar(std::span<const std::string_view> celdas, bool tick,
                             std::optional<QColor> color) {
  const bool aislado = !cargando_;
  if (aislado) beginInsertRows(QModelIndex(), Filas(), Filas());
  for (std::size_t c = 0; c < columnas_.size(); ++c) {
    Columna& col = columnas_[c];
    col.Guardar(col.celdas.size(), c < celdas.size() ? celdas[c] : std::string_view());
  }
  // The keys of the first rows tell how long the keys of all will be: the
  // text is sized once instead of doubling (and copied) all along a long load.
  if (cargando_ && ticks_.size() == kFilasDeMuestra && filasPrevistas_ > 2 * kFilasDeMuestra) {
    for (Columna& col : columnas_)
      col.claves.reserve(col.claves.size() / kFilasDeMuestra * filasPrevistas_ * 9 / 8);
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
  c.Guardar(Origen(fila), texto.toStdString());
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

namespace {

// Spanish order as on the suite's server (accents beside their letter, Ñ
// after N). The keys read their texts from one UTF-16 copy of the column
// that they never own, rather than from a string of their own per cell.
struct ClavesDeOrden {
  ClavesDeOrden(std::size_t filas, const std::function<std::string_view(std::size_t)>& texto) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < filas; ++i) total += texto(i).size();
    utf16.resize(total);  // UTF-16 never takes more units than UTF-8 takes bytes
    claves.resize(filas);
    std::size_t usado = 0;
    for (std::size_t i = 0; i < filas; ++i) {
      const std::string_view t = texto(i);
      char16_t* destino = utf16.data() + usado;
      std::size_t largo = t.size();
      if (std::all_of(t.begin(), t.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::copy(t.begin(), t.end(), destino);
      } else {
        const QString q = AQString(t);
        largo = static_cast<std::size_t>(q.size());
        std::copy(q.utf16(), q.utf16() + q.size(), destino);
      }
      claves[i] = os::SpanishSortKey(QString::fromRawData(reinterpret_cast<const QChar*>(destino),
                                                          static_cast<qsizetype>(largo)));
      usado += largo;
    }
  }
  const os::SpanishSortKey& operator[](std::size_t i) const { return claves[i]; }
  std::vector<char16_t> utf16;
  std::vector<os::SpanishSortKey> claves;
};

}  // namespace

void ModeloConsulta::Columna::Clasificar(bool descendente) {
  const std::size_t filas = celdas.size();
  const ClavesDeOrden orden(filas, [&](std::size_t i) { return Texto(i); });
  permutacion.resize(filas);
  std::iota(permutacion.begin(), permutacion.end(), 0u);
  // Stable: equal texts keep their loading order either way.
  if (descendente) {
    std::stable_sort(permutacion.begin(), permutacion.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return orden[b] < orden[a]; });
  } else {
    std::stable_sort(permutacion.begin(), permutacion.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return orden[a] < orden[b]; });
  }
  permutacionDescendente = descendente;
}

void ModeloConsulta::Columna::Numerar() {
  const std::size_t filas = celdas.size();
  const ClavesDeOrden orden(filas, [&](std::size_t i) { return Texto(i); });
  rangos.assign(filas, 0);
  distintos = filas == 0 ? 0 : 1;
  for (std::size_t k = 1; k < filas; ++k) {
    if (Compare(orden[permutacion[k - 1]], orden[permutacion[k]]) != 0) ++distintos;
    rangos[permutacion[k]] = distintos - 1;
  }
  if (permutacionDescendente) {
    for (auto& r : rangos) r = distintos - 1 - r;
  }
}

void ModeloConsulta::Ordenar(int columna, Qt::SortOrder orden) {
  if (columna < 0 || columna >= NumColumnas()) return;
  emit layoutAboutToBeChanged();
  Columna& col = columnas_[static_cast<std::size_t>(columna)];
  const std::size_t filas = ticks_.size();
  const bool descendente = orden == Qt::DescendingOrder;
  std::vector<int> nuevo(filas);
  if (col.permutacion.size() != filas) col.Clasificar(descendente);
  if (col.permutacionDescendente == descendente) {
    std::copy(col.permutacion.begin(), col.permutacion.end(), nuevo.begin());
  } else {
    // The other way round: rows by rank, equal texts in loading order, by
    // counting.
    if (col.rangos.size() != filas) col.Numerar();
    auto rango = [&](std::size_t i) {
      return descendente ? col.distintos - 1 - col.rangos[i] : col.rangos[i];
    };
    std::vector<int> lugar(static_cast<std::size_t>(col.distintos) + 1, 0);
    for (std::size_t i = 0; i < filas; ++i) ++lugar[rango(i) + 1];
    std::partial_sum(lugar.begin(), lugar.end(), lugar.begin());
    for (std::size_t i = 0; i < filas; ++i)
      nuevo[static_cast<std::size_t>(lugar[rango(i)]++)] = static_cast<int>(i);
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
