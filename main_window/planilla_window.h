#pragma once
// The maintenance sheet of a master table: its rows in a list, with a search
// box that keeps the rows holding the typed text (in any cell, any letter
// case) as the operator types, and headers that sort the rows.

#include <QWidget>
#include <string>

class QLineEdit;
class QTableView;

namespace ferolin {

class DB_Dll;
class ModeloPlanilla;

class PlanillaWindow : public QWidget {
  Q_OBJECT

 public:
  // Reads the table's rows through gdb; raises the data-access failures the
  // read does not report itself.
  PlanillaWindow(DB_Dll& gdb, const std::string& tabla, const std::string& titulo,
                 QWidget* parent = nullptr);
  ~PlanillaWindow() override;

  QLineEdit& TxtBuscar() { return *buscar_; }
  QTableView& Lista() { return *lista_; }
  int FilasVisibles() const;
  int FilasTotales() const;

 private:
  QLineEdit* buscar_ = nullptr;
  QTableView* lista_ = nullptr;
  ModeloPlanilla* modelo_ = nullptr;
};

}  // namespace ferolin
