#pragma once
// What the floors share: the plainest way to hold a statement's rows for a
// view (a table model over one vector of texts, as a hand-tuned program would
// keep them) and to read them (raw SQLite, one prepared statement).

#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QString>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ferolin::bench {

class ModeloPlano : public QAbstractTableModel {
 public:
  explicit ModeloPlano(int columnas = 3) : columnas_(columnas) {}

  int rowCount(const QModelIndex& p) const override {
    return p.isValid() ? 0 : static_cast<int>(celdas_.size() / static_cast<std::size_t>(columnas_));
  }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : columnas_; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return celdas_[Lugar(i.row(), i.column())];
  }
  bool setData(const QModelIndex& i, const QVariant& valor, int role) override {
    if (role != Qt::EditRole) return false;
    celdas_[Lugar(i.row(), i.column())] = valor.toString();
    emit dataChanged(i, i);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
  }
  bool insertRows(int fila, int cuantas, const QModelIndex& p) override {
    if (p.isValid()) return false;
    beginInsertRows(p, fila, fila + cuantas - 1);
    celdas_.insert(celdas_.begin() + static_cast<std::ptrdiff_t>(Lugar(fila, 0)),
                   static_cast<std::size_t>(cuantas * columnas_), QString());
    endInsertRows();
    return true;
  }
  bool removeRows(int fila, int cuantas, const QModelIndex& p) override {
    if (p.isValid()) return false;
    beginRemoveRows(p, fila, fila + cuantas - 1);
    const auto desde = celdas_.begin() + static_cast<std::ptrdiff_t>(Lugar(fila, 0));
    celdas_.erase(desde, desde + static_cast<std::ptrdiff_t>(cuantas * columnas_));
    endRemoveRows();
    return true;
  }
  // Row-major texts, columnCount() per row.
  void Llenar(std::vector<QString> celdas) {
    beginResetModel();
    celdas_ = std::move(celdas);
    endResetModel();
  }

 private:
  std::size_t Lugar(int fila, int col) const {
    return static_cast<std::size_t>(fila) * static_cast<std::size_t>(columnas_) +
           static_cast<std::size_t>(col);
  }
  int columnas_;
  std::vector<QString> celdas_;
};

// Every row of `sql` on the database file, row-major; `columnas` gets the
// statement's column count.
inline std::vector<QString> LeerCrudo(const std::filesystem::path& archivo, const char* sql,
                                      int& columnas) {
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  std::vector<QString> celdas;
  sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  columnas = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < columnas; ++c) {
      celdas.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                         sqlite3_column_bytes(s, c)));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return celdas;
}

}  // namespace ferolin::bench
