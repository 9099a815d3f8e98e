#pragma once
// The rows of the list lookup window: cells kept as UTF-8 in one text per
// column and turned into display text only for the cells a view asks for;
// ticks and colours per row, and an order index so sorting and searching
// never copy rows.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

class ModeloConsulta : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ModeloConsulta(QObject* parent = nullptr);

  // Bulk loading: Vaciar, Columnas, then Agregar for every row inside
  // IniciarCarga / TerminarCarga.
  void Vaciar();
  void Columnas(const QStringList& encabezados);
  void IniciarCarga(std::size_t filasPrevistas = 0);
  // One row of UTF-8 texts, copied; missing cells are empty, extra ones ignored.
  void Agregar(std::span<const std::string_view> celdas, bool tick, std::optional<QColor> color);
  void TerminarCarga();

  void SetConTicks(bool v);
  bool ConTicks() const { return conTicks_; }

  // Rows are addressed in the current order (view rows), 0-based.
  int Filas() const { return static_cast<int>(orden_.size()); }
  int NumColumnas() const { return encabezados_.size(); }
  QString Celda(int fila, int columna) const;
  std::string_view CeldaUtf8(int fila, int columna) const;
  void SetCelda(int fila, int columna, const QString& texto);
  bool Tick(int fila) const;
  void SetTick(int fila, bool v);
  void InvertirTicks();
  const QStringList& Encabezados() const { return encabezados_; }

  // Stable sort of the order index by the cell text in Spanish order (case-insensitive).
  void Ordenar(int columna, Qt::SortOrder orden);
  // First row whose trimmed cell starts with prefijo (any case), -1 when none.
  int Buscar(int columna, const QString& prefijo) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // Where one cell lies in its column's text. The search key (the cell
  // trimmed and without letter case) is the shown text itself when they are
  // alike, as codes and lower-case names are, or the bytes right after it.
  struct Tramo {
    std::uint64_t desde = 0;
    std::uint32_t largo = 0;
    std::uint32_t clave = 0;  // key length; kClaveAparte: the key follows the text
  };
  static constexpr std::uint32_t kClaveAparte = 0x80000000u;
  // One column: every cell and key one after another in one text, so a search
  // over a million rows reads a few MB in a row instead of a string per cell.
  struct Columna {
    std::string texto;
    std::vector<Tramo> celdas;  // per stored row
    std::string_view Texto(std::size_t fila) const {
      const Tramo& t = celdas[fila];
      return {texto.data() + t.desde, t.largo};
    }
    std::string_view Clave(std::size_t fila) const {
      const Tramo& t = celdas[fila];
      const std::uint64_t desde = (t.clave & kClaveAparte) ? t.desde + t.largo : t.desde;
      return {texto.data() + desde, t.clave & ~kClaveAparte};
    }
    // Appends the cell and its key; returns where they lie.
    Tramo Guardar(std::string_view celda);
    // The place of every stored row's text in Spanish order, equal texts
    // sharing one: worked out at the column's first sort and kept until its
    // cells change, so sorting it again either way is a counting pass.
    std::vector<std::uint32_t> rangos;
    std::uint32_t distintos = 0;
    void Clasificar();
  };

  std::size_t Origen(int fila) const { return static_cast<std::size_t>(orden_[fila]); }
  void VaciarFilas();

  QStringList encabezados_;
  std::vector<Columna> columnas_;
  std::vector<char> ticks_;
  std::vector<std::optional<QColor>> colores_;
  std::vector<int> orden_;  // view row -> stored row
  bool conTicks_ = false;
  bool cargando_ = false;
  QFont negrita_;
};

}  // namespace ferolin
