#pragma once
// The adapter's view of a connection's tables: each table's columns and
// their kinds, asked of the engine once and kept until the connection runs a
// statement that changes the schema.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/db/tsql_adapter.h"

namespace ferolin::db {

class Engine;

class EngineCatalog final : public Catalog {
 public:
  explicit EngineCatalog(Engine& engine) : engine_(engine) {}
  const TableColumns* Columns(std::string_view table) override;
  // The schema changed: ask again.
  void Forget() { tables_.clear(); }

 private:
  Engine& engine_;
  std::unordered_map<std::string, std::optional<TableColumns>> tables_;  // upper-case names
};

}  // namespace ferolin::db
