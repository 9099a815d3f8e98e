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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
  // Where one cell's text lies in its column's blocks.
  struct Tramo {
    const char* texto = nullptr;
    std::uint32_t largo = 0;
  };
  struct Columna {
    // The texts shown, one after another in blocks that never move, so a
    // long list is not copied as it grows.
    std::vector<std::unique_ptr<char[]>> bloques;
    char* libre = nullptr;
    std::size_t quedan = 0;
    std::size_t proximoBloque = 16 * 1024;
    std::vector<Tramo> celdas;  // per stored row
    // What the search compares: every cell trimmed and without letter case,
    // in UTF-8, one after another in one text, so a search over a million
    // rows reads a few MB in a row instead of a string per cell.
    std::string claves;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tramosClave;  // start, length per row
    std::string_view Texto(std::size_t fila) const {
      const Tramo& t = celdas[fila];
      return {t.texto, t.largo};
    }
    std::string_view Clave(std::size_t fila) const {
      const auto [desde, largo] = tramosClave[fila];
      return {claves.data() + desde, largo};
    }
    // Stores the cell and its key for stored row `fila` (a new one at the end).
    void Guardar(std::size_t fila, std::string_view celda);
    char* Reservar(std::size_t bytes);
    // What the column's first sort works out, kept until its cells change:
    // the stored rows in Spanish order one way, so sorting it the same way
    // again is a copy; and, once it is sorted the other way, the place of
    // every row in that order (equal texts sharing one), so either way is
    // then a counting pass.
    std::vector<std::uint32_t> permutacion;
    bool permutacionDescendente = false;
    std::vector<std::uint32_t> rangos;
    std::uint32_t distintos = 0;
    void Clasificar(bool descendente);
    void Numerar();  // rangos from permutacion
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
  std::size_t filasPrevistas_ = 0;
  static constexpr std::size_t kFilasDeMuestra = 1024;
  QFont negrita_;
};

}  // namespace ferolin
