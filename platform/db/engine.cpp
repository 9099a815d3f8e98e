#include "platform/db/engine.h"

namespace ferolin::db {

void VisitRows(const StatementResult& result, const RowVisitor& visit) {
  std::vector<std::string> texts;
  std::vector<std::optional<std::string_view>> fields;
  for (const std::vector<Value>& row : result.rows) {
    texts.resize(row.size());
    fields.resize(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].IsNull()) {
        fields[i].reset();
      } else {
        texts[i] = row[i].ToText();
        fields[i] = texts[i];
      }
    }
    visit(fields);
  }
}

}  // namespace ferolin::db
