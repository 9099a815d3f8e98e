#include "main_window/planilla_window.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data_access/db_dll.h"

namespace ferolin {

namespace {

// Between the cells and after each row of the folded text: characters no one
// types, so a search never matches across two cells.
constexpr char kFinCelda = '\x1f';
constexpr char kFinFila = '\x1e';

// The text compared by the search, without letter case; plain ASCII, the
// bulk of a master table, is folded without leaving the bytes.
void AgregarPlegado(std::string& destino, std::string_view texto) {
  const bool ascii = std::all_of(texto.begin(), texto.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char c : texto) destino += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return;
  }
  const QByteArray plegado =
      QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())).toCaseFolded().toUtf8();
  destino.append(plegado.constData(), static_cast<std::size_t>(plegado.size()));
}

std::uint32_t Posicion(std::size_t n) {
  if (n > UINT32_MAX) throw std::length_error("tabla demasiado grande para la planilla");
  return static_cast<std::uint32_t>(n);
}

}  // namespace

// The rows as read, held once as text (a million rows of a master table take
// tens of MB, not a string object per cell); the view sees the rows that pass
// the search, in the order of the last header click.
class ModeloPlanilla : public QAbstractTableModel {
 public:
  ModeloPlanilla(std::vector<QString> columnas, QObject* parent)
      : QAbstractTableModel(parent), columnas_(std::move(columnas)) {
    inicio_.push_back(0);
    inicioFila_.push_back(0);
  }

  // Filling: the cells of one row, then TerminarFila; TerminarCarga at the end.
  void AgregarCelda(std::string_view texto) {
    texto_.append(texto);
    inicio_.push_back(Posicion(texto_.size()));
    AgregarPlegado(plegado_, texto);
    plegado_ += kFinCelda;
  }
  void TerminarFila() {
    plegado_.back() = kFinFila;
    inicioFila_.push_back(Posicion(plegado_.size()));
  }
  void TerminarCarga() {
    beginResetModel();
    orden_.resize(static_cast<std::size_t>(Totales()));
    std::iota(orden_.begin(), orden_.end(), 0);
    visibles_ = orden_;
    endResetModel();
  }

  int Totales() const { return static_cast<int>(inicioFila_.size()) - 1; }

  // The rows with the text in any cell, without regard to letter case. A
  // text that only adds to the previous one looks at the rows shown, not at
  // the whole table, as each keystroke of a search does.
  void Filtrar(const QString& texto) {
    std::string aguja;
    AgregarPlegado(aguja, texto.toStdString());
    beginResetModel();
    if (aguja.empty()) {
      visibles_ = orden_;
    } else if (aguja.find_first_of(std::string{kFinCelda, kFinFila}) != std::string::npos) {
      visibles_.clear();
    } else if (!filtro_.empty() && aguja.find(filtro_) != std::string::npos) {
      std::erase_if(visibles_,
                    [&](int f) { return Fila(f).find(aguja) == std::string_view::npos; });
    } else {
      // One pass over the whole text: each match marks its row and the search
      // goes on from the next row.
      std::vector<char> coincide(static_cast<std::size_t>(Totales()), 0);
      const std::string_view todo(plegado_);
      for (std::size_t pos = todo.find(aguja); pos != std::string_view::npos;
           pos = todo.find(aguja, pos)) {
        const auto fila = std::upper_bound(inicioFila_.begin(), inicioFila_.end(), pos) - 1;
        coincide[static_cast<std::size_t>(fila - inicioFila_.begin())] = 1;
        pos = *(fila + 1);
      }
      visibles_.clear();
      for (int f : orden_)
        if (coincide[static_cast<std::size_t>(f)]) visibles_.push_back(f);
    }
    filtro_ = std::move(aguja);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(visibles_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columnas_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const std::string_view t =
        Celda(visibles_[static_cast<std::size_t>(index.row())], index.column());
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return columnas_[static_cast<std::size_t>(section)];
    return visibles_[static_cast<std::size_t>(section)] + 1;  // the row's number in the table
  }
  // Ascending or descending by the text of a column, letter case counting;
  // -1 gives the table's own order.
  void sort(int column, Qt::SortOrder order) override {
    emit layoutAboutToBeChanged();
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> filasAntes;
    for (const QModelIndex& i : antes)
      filasAntes.push_back(visibles_[static_cast<std::size_t>(i.row())]);
    std::iota(orden_.begin(), orden_.end(), 0);
    if (column >= 0 && column < columnCount({})) {
      std::stable_sort(orden_.begin(), orden_.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? Celda(a, column) < Celda(b, column)
                                           : Celda(b, column) < Celda(a, column);
      });
    }
    // The rows shown stay the same; only their order changes.
    std::vector<char> visible(static_cast<std::size_t>(Totales()), 0);
    for (int f : visibles_) visible[static_cast<std::size_t>(f)] = 1;
    std::vector<int> posicion(static_cast<std::size_t>(Totales()), -1);
    visibles_.clear();
    for (int f : orden_) {
      if (!visible[static_cast<std::size_t>(f)]) continue;
      posicion[static_cast<std::size_t>(f)] = static_cast<int>(visibles_.size());
      visibles_.push_back(f);
    }
    QModelIndexList despues;
    for (std::size_t k = 0; k < filasAntes.size(); ++k)
      despues.append(index(posicion[static_cast<std::size_t>(filasAntes[k])], antes[k].column()));
    changePersistentIndexList(antes, despues);
    emit layoutChanged();
  }

 private:
  std::string_view Celda(int fila, int columna) const {
    const std::size_t k =
        static_cast<std::size_t>(fila) * columnas_.size() + static_cast<std::size_t>(columna);
    return std::string_view(texto_).substr(inicio_[k], inicio_[k + 1] - inicio_[k]);
  }
  std::string_view Fila(int fila) const {
    const auto f = static_cast<std::size_t>(fila);
    return std::string_view(plegado_).substr(inicioFila_[f], inicioFila_[f + 1] - inicioFila_[f]);
  }

  std::vector<QString> columnas_;
  std::string texto_;                  // every cell as read, one after another
  std::vector<std::uint32_t> inicio_;  // where each cell starts; one more for the end
  std::string plegado_;                // folded cells of each row, as the search compares them
  std::vector<std::uint32_t> inicioFila_;
  std::vector<int> orden_;     // every row, in the sorted order
  std::vector<int> visibles_;  // the rows shown, in that order
  std::string filtro_;         // the folded search text in effect
};

PlanillaWindow::PlanillaWindow(DB_Dll& gdb, const std::string& tabla, const std::string& titulo,
                               QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName("Planilla_" + QString::fromStdString(tabla));
  setWindowTitle(QString::fromStdString(titulo));

  db::Recordset rs;
  std::string sql = "SELECT * FROM " + tabla;
  gdb.AbrirRecordset(sql, rs);
  std::vector<QString> columnas;
  if (rs.State() != db::state::kClosed) {
    for (std::size_t c = 0; c < rs.FieldCount(); ++c) {
      columnas.push_back(QString::fromStdString(rs.Fields(c).Name()));
    }
  }
  modelo_ = new ModeloPlanilla(std::move(columnas), this);
  if (rs.State() != db::state::kClosed) {
    for (; !rs.Eof(); rs.MoveNext()) {
      for (std::size_t c = 0; c < rs.FieldCount(); ++c) modelo_->AgregarCelda(rs.Fields(c).Text());
      modelo_->TerminarFila();
    }
    gdb.CierraRecordset(rs);
  }
  modelo_->TerminarCarga();

  buscar_ = new QLineEdit(this);
  buscar_->setObjectName("TxtBuscar");
  buscar_->setPlaceholderText("Buscar");
  buscar_->setClearButtonEnabled(true);
  connect(buscar_, &QLineEdit::textChanged, this,
          [this](const QString& texto) { modelo_->Filtrar(texto); });

  lista_ = new QTableView(this);
  lista_->setObjectName("lstPlanilla");
  lista_->setModel(modelo_);
  lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The table's own order until a header is clicked.
  lista_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  lista_->setSortingEnabled(true);
  lista_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  lista_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  lista_->horizontalHeader()->setStretchLastSection(true);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(buscar_);
  capa->addWidget(lista_);
  resize(640, 480);
}

PlanillaWindow::~PlanillaWindow() = default;

int PlanillaWindow::FilasVisibles() const {
  return modelo_->rowCount({});
}

int PlanillaWindow::FilasTotales() const {
  return modelo_->Totales();
}

}  // namespace ferolin
