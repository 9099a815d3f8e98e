/*
 * Gives the adapter each table's column names and kinds in table order. The engine's schema rowset
 * is asked once per upper-cased table name, and the answer is cached, a missing one included,
 * until Forget clears the map. KindOfAdoType sorts the engine's ADO type numbers into text, date,
 * number or unknown kinds.
 */
#include "platform/db/engine_catalog.h"

#include <algorithm>
#include <cctype>

#include "platform/db/engine.h"

namespace ferolin::db {

namespace {

// Any type number not listed here, a binary type for example, gives Unknown.
ColumnKind KindOfAdoType(int t) {
  switch (t) {
    case type::kChar:
    case type::kWChar:
    case type::kVarChar:
    case type::kLongVarChar:
    case type::kVarWChar:
    case type::kLongVarWChar:
      return ColumnKind::Text;
    case type::kDate:
    case type::kDBDate:
    case type::kDBTimeStamp:
      return ColumnKind::Date;
    case type::kSmallInt:
    case type::kInteger:
    case type::kSingle:
    case type::kDouble:
    case type::kCurrency:
    case type::kBoolean:
    case type::kDecimal:
    case type::kTinyInt:
    case type::kBigInt:
    case type::kNumeric:
      return ColumnKind::Number;
    default:
      return ColumnKind::Unknown;
  }
}

}  // namespace

const TableColumns* EngineCatalog::Columns(std::string_view table) {
  std::string key(table);
  // Upper-casing lets "orders" and "Orders" share one cache entry.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A cached nullopt means the table was asked about before and gave no columns, so nullptr is
  // returned without asking the engine again.
  if (auto it = tables_.find(key); it != tables_.end()) return it->second ? &*it->second : nullptr;
  std::optional<TableColumns> found;
  try {
    // Schema rowset: 3 COLUMN_NAME, 4 ORDINAL_POSITION, 5 DATA_TYPE.
    StatementResult r = engine_.Columns({"", "", std::string(table), ""});
    std::vector<std::pair<double, std::pair<std::string, ColumnKind>>> rows;
    for (const auto& row : r.rows) {
      // A row with fewer than six values has no DATA_TYPE and is skipped.
      if (row.size() < 6) continue;
      std::string name = row[3].ToText();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      rows.push_back({row[4].ToNumber(),
                      {std::move(name), KindOfAdoType(static_cast<int>(row[5].ToNumber()))}});
    }
    if (!rows.empty()) {
      // Sorting by ORDINAL_POSITION puts the columns in the table's order, whatever order the
      // engine returned them in.
      std::sort(rows.begin(), rows.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      // found stays nullopt when no rows came back, so an unknown table is cached as nullptr.
      found.emplace();
      for (auto& row : rows) found->columns.push_back(std::move(row.second));
    }
  } catch (const EngineError&) {
    // Unknown: the statement runs with the kinds the engine decides itself.
  }
  // A failed or empty lookup is stored too, so it is not retried until Forget. The key is known to
  // be absent here, so the insert always happens.
  auto [it, inserted] = tables_.emplace(std::move(key), std::move(found));
  return it->second ? &*it->second : nullptr;
}

}  // namespace ferolin::db
