/*
 * Keeps a whole statement result in memory and offers ADO-style navigation and editing over it.
 * Open runs the source through the Connection and takes over the Impl of the recordset it returns,
 * while Attach fills an Impl straight from an engine result. Field objects point back at their
 * Recordset and read through Current, so they see pending edits. Edits collect in a buffer and are
 * written as generated INSERT or UPDATE statements with inlined literals. This happens on Update,
 * on moving away, or on a further AddNew.
 */
#include "platform/db/recordset.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite/sqlite_types.h"
#include "platform/db/tsql_lexer.h"

namespace ferolin::db {

namespace {

constexpr const char* kSource = "Ferolin.Db.Recordset";

[[noreturn]] void Raise(long number, const std::string& description) {
  throw DbError(number, description, kSource);
}

// Folds case with tolower byte by byte, so only ASCII letters match across case; the unsigned char
// parameters keep high bytes in tolower's allowed range.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsDateType(int t) {
  return t == type::kDate || t == type::kDBDate || t == type::kDBTimeStamp;
}

bool IsLongType(int t) {
  return t == type::kLongVarChar || t == type::kLongVarWChar || t == type::kVarBinary;
}

// Every dialect but Other gets brackets, with a closing bracket doubled: a]b becomes [a]]b].
std::string QuoteName(const std::string& name, Dialect d) {
  if (d == Dialect::Other) return name;
  std::string out = "[";
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  return out + "]";
}

std::string Literal(const Value& v, Dialect d) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return "NULL";
    case Value::Kind::Integer:
    case Value::Kind::Real:
      return v.ToText();
    case Value::Kind::Date: {
      std::string text = v.ToText();
      // SQL Server reads "yyyy-mm-dd hh:mm:ss" by the session's date order;
      // the "T" form is read the same under every language.
      if (d == Dialect::SqlServer) text[10] = 'T';
      return "'" + text + "'";
    }
    case Value::Kind::Text:
      break;
  }
  // SQL Server text gets the N prefix so it is read as Unicode; quotes are doubled, so it's
  // becomes N'it''s'.
  std::string out = d == Dialect::SqlServer ? "N'" : "'";
  for (char c : v.ToText()) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

struct Recordset::Impl {
  bool open = false;
  Connection* connection = nullptr;
  std::string source;
  int cursorType = cursor_type::kForwardOnly;
  int lockType = lock_type::kReadOnly;
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Value>> rows;
  long pos = 0;       // -1 before the first row, rows.size() after the last
  long released = 0;  // rows before this one have been let go
  // When set, MoveNext empties each row it leaves, trading backward movement for memory.
  bool releaseLeft = false;

  struct Edit {
    // isNew marks a row started by AddNew and not yet stored; values hold the whole row, and
    // changed marks the columns the caller set, which alone enter the INSERT column list or the
    // UPDATE SET list.
    bool isNew = false;
    std::vector<Value> values;
    std::vector<bool> changed;
  };
  std::optional<Edit> edit;

  void RequireOpen() const {
    if (!open) Raise(err::kClosedObject, "Operation is not allowed when the object is closed.");
  }
  void RequireUpdatable() const {
    RequireOpen();
    if (lockType == lock_type::kReadOnly) {
      Raise(err::kNotAllowedInContext,
            "Current Recordset does not support updating. This may be a limitation of the "
            "provider, or of the selected locktype.");
    }
  }
  bool OnRow() const { return pos >= 0 && pos < static_cast<long>(rows.size()); }
  [[noreturn]] static void NoCurrentRow() {
    Raise(err::kEofOrBof,
          "Either BOF or EOF is True, or the current record has been deleted. Requested "
          "operation requires a current record.");
  }

  std::size_t IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (SameName(columns[i].name, name)) return i;
    }
    Raise(err::kFieldNotFound,
          "Item cannot be found in the collection corresponding to the requested name or "
          "ordinal. (" +
              name + ")");
  }

  const Value& Current(std::size_t i) const {
    RequireOpen();
    if (i >= columns.size()) {
      Raise(err::kFieldNotFound,
            "Item cannot be found in the collection corresponding to the requested name or "
            "ordinal.");
    }
    // While an edit is pending, fields read the buffer without a current-row check, so after
    // AddNew every unset field reads Null.
    if (edit) return edit->values[i];
    if (!OnRow()) NoCurrentRow();
    return rows[static_cast<std::size_t>(pos)][i];
  }

  // Without a table named in the source, the result is updatable only if every column reports the
  // same base table, compared without case; a mismatch or no columns gives an empty name.
  std::string Table() const {
    std::string table = tsql::SourceTable(source);
    if (table.empty() && !columns.empty()) {
      table = columns.front().baseTable;
      for (const ColumnInfo& c : columns) {
        if (!SameName(c.baseTable, table)) return {};
      }
    }
    return table;
  }

  void Update() {
    if (!edit) return;
    const std::string table = Table();
    if (table.empty()) {
      Raise(err::kNotSupported, "Insufficient base table information for updating or refreshing.");
    }
    const Dialect d = connection->engine().dialect();
    // The edit is dropped only after the statement succeeds, so a failed save leaves it pending
    // for another Update or CancelUpdate.
    edit->isNew ? Insert(table, d) : Change(table, d);
    edit.reset();
  }

  void Insert(const std::string& table, Dialect d) {
    std::string names, values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!edit->changed[i]) continue;
      names += (names.empty() ? "" : ",") + QuoteName(columns[i].name, d);
      values += (values.empty() ? "" : ",") + Literal(edit->values[i], d);
    }
    // The stored row is read back so defaults and generated keys are visible.
    const std::string output = d == Dialect::SqlServer ? " OUTPUT INSERTED.*" : "";
    const std::string returning =
        d == Dialect::Sqlite || d == Dialect::PostgreSql ? " RETURNING *" : "";
    // With SQL Server and one set column a, this builds INSERT INTO [t] ([a]) OUTPUT INSERTED.*
    // VALUES (1); with no set column, INSERT INTO [t] OUTPUT INSERTED.* DEFAULT VALUES.
    const auto statement = [&](const std::string& out, const std::string& ret) {
      std::string sql = "INSERT INTO " + QuoteName(table, d);
      sql += names.empty() ? out + " DEFAULT VALUES"
                           : " (" + names + ")" + out + " VALUES (" + values + ")";
      return sql + ret;
    };
    std::unique_ptr<Recordset> stored;
    try {
      stored = connection->Execute(statement(output, returning));
    } catch (const DbError&) {
      // SQL Server refuses OUTPUT on a table with triggers: the row is then
      // written without reading it back.
      const ProviderErrors& e = connection->Errors();
      if (output.empty() || e.Empty() || e.Item(0).nativeError != native::kOutputWithTriggers)
        throw;
      stored = connection->Execute(statement("", ""));
    }
    std::vector<Value> row = edit->values;
    // The read-back is used only when exactly one row returns, and it fills only the columns the
    // caller left unset, matched by name.
    if (stored->State() == state::kOpen && stored->RecordCount() == 1) {
      const Impl& back = *stored->impl_;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (edit->changed[i]) continue;
        for (std::size_t j = 0; j < back.columns.size(); ++j) {
          if (!SameName(back.columns[j].name, columns[i].name)) continue;
          Value v = back.rows[0][j];
          // A date column that comes back as text is parsed into a date; text that does not parse
          // stays text.
          if (IsDateType(columns[i].type) && v.kind() == Value::Kind::Text) {
            if (auto date = sqlite::ParseStoredDate(v.ToText())) v = Value::Date(*date);
          }
          row[i] = std::move(v);
          break;
        }
      }
    }
    // The new row is appended at the end and becomes current.
    rows.push_back(std::move(row));
    pos = static_cast<long>(rows.size()) - 1;
  }

  void Change(const std::string& table, Dialect d) {
    const auto& original = rows[static_cast<std::size_t>(pos)];
    // Match on the table's own columns when the engine tells them apart
    // (joins, computed columns); otherwise on every column.
    const bool knowsTables = std::any_of(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
      return SameName(c.baseTable, table);
    });
    std::string set, where;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string name = QuoteName(columns[i].name, d);
      if (edit->changed[i]) {
        set += (set.empty() ? "" : ", ") + name + " = " + Literal(edit->values[i], d);
      }
      if (knowsTables && !SameName(columns[i].baseTable, table)) continue;
      // Servers cannot compare long text or binary values.
      if (d != Dialect::Sqlite && IsLongType(columns[i].type)) continue;
      where += where.empty() ? "" : " AND ";
      where += original[i].IsNull() ? name + " IS NULL" : name + " = " + Literal(original[i], d);
    }
    // With nothing changed no statement runs, and Update still discards the edit.
    if (set.empty()) return;
    if (where.empty()) {
      Raise(err::kNotSupported, "Insufficient key column information for updating or refreshing.");
    }
    const std::string quoted = QuoteName(table, d);
    // The row is found by all its original values: it must still be there, and
    // only once, or the update would touch rows the operator never saw.
    std::unique_ptr<Recordset> count =
        connection->Execute("SELECT COUNT(*) FROM " + quoted + " WHERE " + where);
    // Two identical rows that both match every value give 2 here, and the update is refused rather
    // than changing both.
    const double found = count->Fields(0).value().ToNumber();
    if (found < 1) {
      Raise(err::kRowNotFound,
            "Row cannot be located for updating. Some values may have been changed since it "
            "was last read.");
    }
    if (found > 1) {
      Raise(err::kNotSupported, "Insufficient key column information for updating or refreshing.");
    }
    connection->Execute("UPDATE " + quoted + " SET " + set + " WHERE " + where);
    // The local row takes the values as sent; unlike an insert, nothing is read back.
    rows[static_cast<std::size_t>(pos)] = edit->values;
  }

  void BeforeMove() {
    RequireOpen();
    if (edit) Update();  // leaving an edited row saves it
  }
  // Before landing on row `to`.
  void RequireHeld(long to) const {
    // With releaseLeft set, leaving row 2 sets released to 3. MoveFirst (target 0) and
    // MovePrevious (target 2) are then refused, while targets of 3 or more still work. Nothing is
    // refused before a row has been released.
    if (released > 0 && to < released)
      Raise(err::kNotAllowedInContext, "Rowset does not support fetching backward.");
  }
};

const std::string& Field::Name() const {
  rs_->impl_->RequireOpen();
  // at() throws std::out_of_range if the recordset has since been reopened with fewer columns.
  return rs_->impl_->columns.at(index_).name;
}
int Field::Type() const {
  rs_->impl_->RequireOpen();
  return rs_->impl_->columns.at(index_).type;
}
long Field::DefinedSize() const {
  rs_->impl_->RequireOpen();
  return rs_->impl_->columns.at(index_).definedSize;
}
const Value& Field::value() const {
  return rs_->impl_->Current(index_);
}

Recordset::Recordset() : impl_(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

void Recordset::Open(const std::string& source, Connection& connection, int cursorType,
                     int lockType, int options) {
  if (impl_->open) Raise(err::kAlreadyOpen, "Operation is not allowed when the object is open.");
  constexpr int kCmdTable = 2, kCmdTableDirect = 512;
  // -1 has every bit set and would match the table flags, so it is excluded first; a table name is
  // wrapped unquoted in SELECT * FROM.
  const bool isTable = options != -1 && (options & (kCmdTable | kCmdTableDirect)) != 0;
  std::unique_ptr<Recordset> result =
      connection.Execute(isTable ? "SELECT * FROM " + source : source);
  // Taking the returned Impl moves the rows without copying, and the returned recordset gets a
  // fresh closed one. A statement without an open result leaves this recordset closed, but source,
  // connection, cursor and lock types are still recorded.
  if (result->impl_->open) {
    impl_ = std::move(result->impl_);
    result->impl_ = std::make_unique<Impl>();
  }
  impl_->source = isTable ? "SELECT * FROM " + source : source;
  impl_->connection = &connection;
  impl_->cursorType = cursorType;
  impl_->lockType = lockType;
}

void Recordset::Close() {
  impl_->RequireOpen();
  if (impl_->edit) {
    Raise(err::kNotAllowedInContext, "Operation is not allowed in this context.");
  }
  const int cursorType = impl_->cursorType, lockType = impl_->lockType;
  // Cursor and lock types survive Close so they apply to the next Open; rows, columns, position
  // and release state are discarded.
  impl_ = std::make_unique<Impl>();
  impl_->cursorType = cursorType;
  impl_->lockType = lockType;
}

int Recordset::State() const {
  return impl_->open ? state::kOpen : state::kClosed;
}
int Recordset::CursorType() const {
  return impl_->cursorType;
}
int Recordset::LockType() const {
  return impl_->lockType;
}
void Recordset::SetCursorType(int t) {
  if (impl_->open) Raise(err::kAlreadyOpen, "Operation is not allowed when the object is open.");
  impl_->cursorType = t;
}
void Recordset::SetLockType(int t) {
  if (impl_->open) Raise(err::kAlreadyOpen, "Operation is not allowed when the object is open.");
  impl_->lockType = t;
}

bool Recordset::Bof() const {
  impl_->RequireOpen();
  // During AddNew neither Bof nor Eof is true, even on an empty recordset.
  if (impl_->edit && impl_->edit->isNew) return false;
  return impl_->rows.empty() || impl_->pos < 0;
}

bool Recordset::Eof() const {
  impl_->RequireOpen();
  if (impl_->edit && impl_->edit->isNew) return false;
  return impl_->rows.empty() || impl_->pos >= static_cast<long>(impl_->rows.size());
}

void Recordset::MoveFirst() {
  impl_->BeforeMove();
  if (impl_->rows.empty()) Impl::NoCurrentRow();
  impl_->RequireHeld(0);
  impl_->pos = 0;
}

void Recordset::MoveLast() {
  impl_->BeforeMove();
  if (impl_->rows.empty()) Impl::NoCurrentRow();
  impl_->RequireHeld(static_cast<long>(impl_->rows.size()) - 1);
  impl_->pos = static_cast<long>(impl_->rows.size()) - 1;
}

void Recordset::MoveNext() {
  impl_->BeforeMove();
  // From before the first row (pos -1) this lands on row 0; only at end of file does it fail.
  if (impl_->pos >= static_cast<long>(impl_->rows.size())) Impl::NoCurrentRow();
  if (impl_->releaseLeft && impl_->pos >= 0) {
    // Swapping with an empty vector frees the row's storage but keeps its slot, so RecordCount and
    // AbsolutePosition still count it.
    std::vector<Value>().swap(impl_->rows[static_cast<std::size_t>(impl_->pos)]);
    impl_->released = impl_->pos + 1;
  }
  ++impl_->pos;
}

void Recordset::MovePrevious() {
  impl_->BeforeMove();
  // From row 0 this moves to -1, so Bof becomes true; once any row is released, RequireHeld
  // refuses even that step.
  if (impl_->pos < 0) Impl::NoCurrentRow();
  impl_->RequireHeld(impl_->pos - 1);
  --impl_->pos;
}

long Recordset::RecordCount() const {
  impl_->RequireOpen();
  return static_cast<long>(impl_->rows.size());
}

void Recordset::ReleaseRowsLeft() {
  impl_->RequireOpen();
  impl_->releaseLeft = true;
}

long Recordset::AbsolutePosition() const {
  impl_->RequireOpen();
  // One-based: the row at pos 0 reports 1, and off any row the result is -1.
  return impl_->OnRow() ? impl_->pos + 1 : -1;
}

std::size_t Recordset::FieldCount() const {
  impl_->RequireOpen();
  return impl_->columns.size();
}

Field Recordset::Fields(std::size_t index) const {
  impl_->RequireOpen();
  if (index >= impl_->columns.size()) {
    Raise(err::kFieldNotFound,
          "Item cannot be found in the collection corresponding to the requested name or "
          "ordinal.");
  }
  return Field(this, index);
}

Field Recordset::Fields(const std::string& name) const {
  impl_->RequireOpen();
  return Field(this, impl_->IndexOf(name));
}

bool Recordset::HasField(const std::string& name) const {
  // Gives false on a closed recordset instead of raising.
  return impl_->open && std::any_of(impl_->columns.begin(), impl_->columns.end(),
                                    [&](const ColumnInfo& c) { return SameName(c.name, name); });
}

void Recordset::AddNew() {
  impl_->RequireUpdatable();
  // A pending edit is saved first; if that save throws, no new row is started.
  if (impl_->edit) impl_->Update();
  Impl::Edit e;
  e.isNew = true;
  // If nothing is then set, Update inserts DEFAULT VALUES.
  e.values.assign(impl_->columns.size(), Value());
  e.changed.assign(impl_->columns.size(), false);
  impl_->edit = std::move(e);
}

void Recordset::SetField(const std::string& name, Value v) {
  impl_->RequireUpdatable();
  const std::size_t i = impl_->IndexOf(name);
  // The first SetField on an existing row copies it into the buffer; later calls, and any call on
  // a new row, skip the current-row check.
  if (!impl_->edit) {
    if (!impl_->OnRow()) Impl::NoCurrentRow();
    Impl::Edit e;
    e.values = impl_->rows[static_cast<std::size_t>(impl_->pos)];
    e.changed.assign(impl_->columns.size(), false);
    impl_->edit = std::move(e);
  }
  impl_->edit->values[i] = std::move(v);
  impl_->edit->changed[i] = true;
}

void Recordset::Update() {
  impl_->RequireUpdatable();
  impl_->Update();
}

void Recordset::CancelUpdate() {
  impl_->RequireOpen();
  // Discarding an AddNew leaves the position where it was before AddNew.
  impl_->edit.reset();
}

bool Recordset::EditPending() const {
  return impl_->edit.has_value();
}

void Recordset::Attach(Connection* connection, StatementResult result, std::string source) {
  impl_ = std::make_unique<Impl>();
  impl_->open = true;
  impl_->connection = connection;
  impl_->columns = std::move(result.columns);
  impl_->rows = std::move(result.rows);
  impl_->source = std::move(source);
  // Position 0 makes the first row current at once; an empty result is at both Bof and Eof.
  impl_->pos = 0;
}

}  // namespace ferolin::db
