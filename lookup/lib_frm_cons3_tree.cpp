/*
 * Shows the rows of a query as a tree, with an editable search box above it and Accept, Cancel and
 * New Search buttons below, and returns either the code of one node or the codes of several ticked
 * nodes. Cargar() clears the tree and builds it by one of two routes: the families statement,
 * which names each row's parent, or a code-prefix rule for any other statement. Each node is kept
 * in two places: claves_ maps the upper-cased key "A"+code to the item, and nodos_ keeps creation
 * order with the root first. The search box, the buttons and the key filter all read these two
 * containers, and Aceptar() or Cancelar() writes Valores and ValorDevuelto before closing the
 * window.
 */
#include "lookup/lib_frm_cons3_tree.h"
#include "data_access/texto.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "data_access/db_dll.h"
#include "lookup/pasos.h"
#include "lookup/sentencias.h"
#include "platform/db/recordset.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

namespace ferolin {

using consulta::ConReporte;
using consulta::Omitible;

namespace {
// Item data role that holds a node's key "A"+code in its original case; Codigo() strips the
// leading "A" from it.
constexpr int kRolClave = Qt::UserRole + 1;
// How many levels below the clicked node Marcar() changes: levels 1 to 6 are ticked or cleared,
// deeper levels are not.
constexpr int kNivelesTick = 6;
}  // namespace

// Each row gives IdFamilia, Descripcion and [relative], the highest IdFamilia that sorts below it
// and has a shorter trimmed length. Because rows come ordered by IdFamilia, that parent row is
// added before its children.
const char* const Lib_FrmCons3Tree::kSentenciaFamilias =
    "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, "
    "(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  "
    " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
    "Len(LTrim(RTrim(b.IdFamilia)))) "
    " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER "
    "BY IdFamilia";

Lib_FrmCons3Tree::Lib_FrmCons3Tree(ContextoDatos& contexto, QWidget* parent)
    : QDialog(parent), contexto_(contexto) {
  setWindowTitle("Consulta...");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  // The size is given in twips and converted to pixels for the current screen.
  resize(ui::TwipsToPixels(5910), ui::TwipsToPixels(4755));
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());

  auto* vbox = new QVBoxLayout(this);
  caja_ = new QComboBox(this);
  caja_->setEditable(true);
  caja_->setInsertPolicy(QComboBox::NoInsert);
  caja_->setToolTip("F5 realiza nueva busqueda");
  // The box holds the focus and hands typing to its line: keys reach either.
  caja_->installEventFilter(this);
  caja_->lineEdit()->installEventFilter(this);
  // Each edit of the box text runs the incremental Buscar(), so the selection follows the typing.
  connect(caja_, &QComboBox::editTextChanged, this,
          [this](const QString& t) { Omitible([&] { Buscar(t.toStdString()); }); });
  connect(caja_, &QComboBox::activated, this,
          [this](int) { Omitible([&] { Buscar(caja_->currentText().toStdString()); }); });
  vbox->addWidget(caja_);

  arbol_ = new QTreeWidget(this);
  arbol_->setHeaderHidden(true);
  arbol_->setRootIsDecorated(true);
  arbol_->setUniformRowHeights(true);
  arbol_->installEventFilter(this);
  vbox->addWidget(arbol_, 1);
  connect(arbol_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
    // propagando_ is true while Marcar() or AgregarNodo() set check states, so their own
    // itemChanged signals do not start another propagation.
    if (col == 0 && !propagando_ && CheckBoxes) Marcar(it, it->checkState(0) == Qt::Checked);
  });
  connect(arbol_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem*, int) { Aceptar(); });

  frame1_ = new QFrame(this);
  auto* hbox = new QHBoxLayout(frame1_);
  cmdAceptar_ = new QPushButton("&Aceptar", frame1_);
  cmdCancelar_ = new QPushButton("&Cancelar", frame1_);
  cmdNueva_ = new QPushButton("&Nueva Busqueda", frame1_);
  for (QPushButton* b : {cmdAceptar_, cmdCancelar_, cmdNueva_}) {
    // No button is default, so Enter reaches eventFilter() and accepts the node instead of
    // pressing a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    hbox->addWidget(b);
  }
  vbox->addWidget(frame1_);
  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { Aceptar(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(cmdNueva_, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

void Lib_FrmCons3Tree::Cargar() {
  const std::string rutina = "FORM_LOAD";
  // If the reset step fails, ConReporte returns false and the tree is not rebuilt. Valores starts
  // empty rather than unset.
  if (!ConReporte(contexto_, rutina, [&] {
        Valores = std::vector<std::string>{};
        arbol_->clear();
        claves_.clear();
        nodos_.clear();
      }))
    return;
  ConReporte(contexto_, rutina, [&] {
    // The route is chosen by a substring of sql, so any statement that mentions v_ta_familias is
    // replaced by kSentenciaFamilias.
    if (texto::Contiene(sql, "v_ta_familias"))
      ArmarTreeVFamilias();
    else
      ArmarTreeVAutomatico();
  });
}

void Lib_FrmCons3Tree::Iniciar() {
  arbol_->clear();
  claves_.clear();
  nodos_.clear();
  // The root has key "A", so the prefix search in ArmarTreeVAutomatico() always finds it as a last
  // resort. Loops that run from index 1 skip it.
  auto* raiz = new QTreeWidgetItem(arbol_, QStringList{"Consulta..."});
  raiz->setData(0, kRolClave, QString("A"));
  if (CheckBoxes) raiz->setCheckState(0, Qt::Unchecked);
  claves_["A"] = raiz;
  nodos_.push_back(raiz);
  raiz->setExpanded(true);
}

// Reads the first `columnas` fields of every row, keeping NULL as nullopt. Returns false when the
// open fails, when the recordset comes back closed, or when reading fails. An empty result returns
// true with no rows, and the recordset is closed in every case where it was opened.
bool Lib_FrmCons3Tree::LeerFilas(const std::string& rutina,
                                 std::vector<std::vector<std::optional<std::string>>>& filas,
                                 int columnas) {
  db::Recordset rs;
  DB_Dll& datos = contexto_.gDB();
  if (!ConReporte(contexto_, rutina, [&] {
        std::string s = sql;
        datos.AbrirRecordset(s, rs, &datos.gCnn(), 0, 1, -1, true);
      }))
    return false;
  if (rs.State() == db::state::kClosed) return false;  // reported by the data access
  bool seguir = ConReporte(contexto_, rutina, [&] {
    if (rs.Bof() && rs.Eof()) return;
    for (; !rs.Eof(); rs.MoveNext()) {
      std::vector<std::optional<std::string>> fila;
      for (int c = 0; c < columnas; ++c) {
        db::Field f = rs.Fields(static_cast<std::size_t>(c));
        fila.push_back(f.IsNull() ? std::nullopt : std::optional<std::string>(f.Text()));
      }
      filas.push_back(std::move(fila));
    }
  });
  Omitible([&] { datos.CierraRecordset(rs); });
  return seguir;
}

void Lib_FrmCons3Tree::AgregarNodo(QTreeWidgetItem* padre, const std::string& codigo,
                                   const std::string& texto) {
  // The map key is upper-cased, so codes that differ only in case collide. The exception makes the
  // caller's ConReporte fail, and that stops the build at this row.
  const std::string clave = texto::Mayusculas("A" + codigo);
  if (claves_.count(clave)) throw std::runtime_error("La clave " + ("A" + codigo) + " ya existe");
  auto* nodo = new QTreeWidgetItem(padre, QStringList{QString::fromStdString(texto)});
  nodo->setData(0, kRolClave, QString::fromStdString("A" + codigo));
  if (CheckBoxes) {
    // Setting the first check state emits itemChanged, which must not run Marcar().
    propagando_ = true;
    nodo->setCheckState(0, Qt::Unchecked);
    propagando_ = false;
  }
  claves_[clave] = nodo;
  nodos_.push_back(nodo);
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
  const std::string rutina = "ArmarTreeVFamilias";
  sql = kSentenciaFamilias;
  Iniciar();
  std::vector<std::vector<std::optional<std::string>>> filas;
  if (!LeerFilas(rutina, filas, 3)) return;
  for (const auto& f : filas) {
    bool seguir = ConReporte(contexto_, rutina, [&] {
      const std::string codigo = f[0].value_or("");
      QTreeWidgetItem* padre = nodos_.front();
      // A NULL relative puts the row under the root. A relative that has not been added yet
      // throws, and the build stops.
      if (f[2]) {
        padre = Nodo("A" + *f[2]);
        if (!padre) throw std::runtime_error("No existe el nodo A" + *f[2]);
      }
      AgregarNodo(padre, codigo, codigo + " - " + f[1].value_or(""));
    });
    // Rows added before a failing row stay in the tree.
    if (!seguir) return;
  }
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
  const std::string rutina = "ArmarTreeVAutomatico";
  Iniciar();
  std::vector<std::vector<std::optional<std::string>>> filas;
  if (!LeerFilas(rutina, filas, 2)) return;
  for (const auto& f : filas) {
    bool seguir = ConReporte(contexto_, rutina, [&] {
      const std::string codigo = f[0].value_or("");
      const std::string clave = texto::Mayusculas("A" + codigo);
      // The parent is the node with the longest key that starts the new key.
      QTreeWidgetItem* padre = nodos_.front();
      // Example: codes 01, 0102 and 010203 give keys A01, A0102 and A010203. For A010203 the loop
      // tries A01020 and then finds A0102. For A01 it tries A0 and then finds A. An empty code
      // yields key "A", which skips the loop and then collides with the root in AgregarNodo().
      for (std::size_t largo = clave.size() - 1; largo >= 1; --largo) {
        auto it = claves_.find(clave.substr(0, largo));
        if (it != claves_.end()) {
          padre = it->second;
          break;
        }
      }
      AgregarNodo(padre, codigo, codigo + " - " + f[1].value_or(""));
    });
    if (!seguir) return;
  }
}

QTreeWidgetItem* Lib_FrmCons3Tree::Nodo(const std::string& clave) const {
  auto it = claves_.find(texto::Mayusculas(clave));
  return it == claves_.end() ? nullptr : it->second;
}

std::string Lib_FrmCons3Tree::Codigo(QTreeWidgetItem* nodo) const {
  // The stored key keeps its original case, so the code returned matches the database value.
  return nodo->data(0, kRolClave).toString().toStdString().substr(1);
}

void Lib_FrmCons3Tree::Buscar(const std::string& texto) {
  if (nodos_.empty()) return;
  // Empty text selects the root.
  if (texto.empty()) {
    arbol_->setCurrentItem(nodos_.front());
    return;
  }
  const QString buscado = QString::fromStdString(texto);
  // Nodes are checked in creation order and the first match wins. The text is split at its first
  // '-' into code and description, and either part may start with the typed text, ignoring case.
  // For example, "torn" matches "0102 - Tornillos". When nothing matches, the selection stays as
  // it was.
  for (std::size_t i = 1; i < nodos_.size(); ++i) {
    const QString t = nodos_[i]->text(0);
    const qsizetype guion = t.indexOf('-');
    const QString codigo = (guion < 0 ? t : t.left(guion)).trimmed();
    const QString descripcion = guion < 0 ? QString() : t.mid(guion + 1).trimmed();
    if (codigo.startsWith(buscado, Qt::CaseInsensitive) ||
        descripcion.startsWith(buscado, Qt::CaseInsensitive)) {
      arbol_->setCurrentItem(nodos_[i]);
      arbol_->scrollToItem(nodos_[i]);
      return;
    }
  }
}

void Lib_FrmCons3Tree::BuscarEnBase() {
  Omitible([&] {
    caja_->setProperty("tag", QString("Descripcion"));
    // SentenciaF5Arbol builds a new statement from the current sql and the box text. The new
    // statement then drives Cargar(), and also decides which build route it takes.
    auto r = consulta::SentenciaF5Arbol(sql, caja_->currentText().toStdString());
    colaOrden_ = r.colaOrden;
    sql = r.sql;
    // Clearing the text runs Buscar("") through editTextChanged before the reload.
    caja_->setEditText("");
    cabezaSql_ = sql;
    Cargar();
  });
}

void Lib_FrmCons3Tree::Marcar(QTreeWidgetItem* nodo, bool tick) {
  propagando_ = true;
  // The stack holds each node with its depth below the clicked node, so the tree is walked without
  // recursion.
  std::vector<std::pair<QTreeWidgetItem*, int>> pila{{nodo, 0}};
  while (!pila.empty()) {
    auto [n, nivel] = pila.back();
    pila.pop_back();
    if (n != nodo) n->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    if (nivel == kNivelesTick) continue;
    for (int i = 0; i < n->childCount(); ++i) pila.emplace_back(n->child(i), nivel + 1);
  }
  // The clicked node itself is only set when its state differs, which avoids setting the same
  // state twice.
  if (nodo->checkState(0) != (tick ? Qt::Checked : Qt::Unchecked))
    nodo->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
  propagando_ = false;
}

void Lib_FrmCons3Tree::Aceptar() {
  DB_Dll& datos = contexto_.gDB();
  auto& u = contexto_.tarvex.utilidades();
  bool sigue = ConReporte(contexto_, "CmdAceptar_Click", [&] {
    if (!Valores) Valores = std::vector<std::string>{};
    const std::string campo = texto::Recortar(CampoDevuelto);
    if (CheckBoxes) {
      Valores->clear();
      // With ticks, only ticked nodes other than the root count. IDFAMILIA and CODIGO take the
      // trimmed code. IDPOSICION takes the stored value from MA_POSICIONES when the code is found
      // there. Any other CampoDevuelto leaves Valores empty.
      for (std::size_t i = 1; i < nodos_.size(); ++i) {
        if (nodos_[i]->checkState(0) != Qt::Checked) continue;
        const std::string codigo = Codigo(nodos_[i]);
        if (texto::IgualSinCaso(campo, "IDFAMILIA") || texto::IgualSinCaso(campo, "CODIGO")) {
          Valores->push_back(texto::Recortar(codigo));
        } else if (texto::IgualSinCaso(campo, "IDPOSICION")) {
          db::Recordset rs;
          if (datos.ExisteEnTabla("MA_POSICIONES", codigo, "IDPOSICION", &rs, tipo_clave::kTexto,
                                  "", true))
            Valores->push_back(u.ValorCampo(rs.Fields("IDPOSICION")));
          Omitible([&] { datos.CierraRecordset(rs); });
        }
      }
      return;
    }
    QTreeWidgetItem* actual = arbol_->currentItem();
    // With no current node, ValorDevuelto is left unchanged and the window still closes accepted
    // unless ConReporte returns false.
    if (!actual) return;
    const std::string codigo = Codigo(actual);
    db::Recordset rs;
    bool encontrado = false;
    if (texto::IgualSinCaso(campo, "IDFAMILIA")) {
      encontrado = datos.ExisteEnTabla("@admin_V_TA_FAMILIAS", codigo, "IDFAMILIA", &rs,
                                       tipo_clave::kTexto, "");
    } else if (texto::IgualSinCaso(campo, "IDPOSICION")) {
      encontrado =
          datos.ExisteEnTabla("MA_POSICIONES", codigo, "IDPOSICION", &rs, tipo_clave::kTexto, "");
    } else if (texto::IgualSinCaso(campo, "CODIGO")) {
      // The || stops after the first table that has the code, so MA_CUENTAS is only read when
      // TA_CCOSTO lacks it. Both lookups fill the same rs.
      encontrado =
          datos.ExisteEnTabla("TA_CCOSTO", codigo, "CODIGO", &rs, tipo_clave::kTexto, "") ||
          datos.ExisteEnTabla("MA_CUENTAS", codigo, "CODIGO", &rs, tipo_clave::kTexto, "");
    } else {
      return;
    }
    ValorDevuelto = encontrado ? u.ValorCampo(rs.Fields(campo)) : "";
    Omitible([&] { datos.CierraRecordset(rs); });
  });
  // When the lookup fails, the window stays open.
  if (sigue) QDialog::done(QDialog::Accepted);
}

void Lib_FrmCons3Tree::Cancelar() {
  // Every result is cleared, so the caller sees no choice after a cancel.
  ValorDevuelto.clear();
  CmpsDevueltos.reset();
  Valores.reset();
  QDialog::done(QDialog::Rejected);
}

void Lib_FrmCons3Tree::NuevaBusqueda() {
  // Rebuilds from the current sql, unlike Cargar() this leaves Valores as it is.
  Omitible([&] {
    if (texto::Contiene(sql, "v_ta_familias"))
      ArmarTreeVFamilias();
    else
      ArmarTreeVAutomatico();
  });
}

void Lib_FrmCons3Tree::Descargar() {
  try {
    arbol_->clear();
    claves_.clear();
    nodos_.clear();
  } catch (const std::exception& e) {
    contexto_.prompt.Message(e.what(), ui::icon::kCritical, "Aviso al Operador");
  }
}

bool Lib_FrmCons3Tree::eventFilter(QObject* obj, QEvent* ev) {
  // Handles key presses only for the box, its line edit and the tree, as installed in the
  // constructor.
  if (ev->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, ev);
  const int vk = ui::VirtualKeyFromQt(*static_cast<QKeyEvent*>(ev));
  // Enter accepts the node the search or the arrows reached, as a double
  // click does: the window is used without the mouse.
  const bool enCaja = obj == caja_ || obj == caja_->lineEdit();
  if ((obj == arbol_ || enCaja) && vk == ui::vk::kReturn) {
    Aceptar();
    return true;
  }
  if (enCaja) {
    if (vk == ui::vk::kF5) {
      BuscarEnBase();
      return true;
    }
    // In the box, the arrow and page keys only move the focus to the tree. The key is consumed, so
    // the selection does not move on that same press.
    if (vk == ui::vk::kUp || vk == ui::vk::kDown || vk == ui::vk::kPrior || vk == ui::vk::kNext) {
      arbol_->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(obj, ev);
}

}  // namespace ferolin
