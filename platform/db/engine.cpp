/*
 * Converts rows of values into the text views a RowVisitor receives, reusing the same buffers for
 * every row of a pass.
 */
#include "platform/db/engine.h"

namespace ferolin::db {

void RowTexts::Visit(const std::vector<Value>& row) {
  texts_.resize(row.size());
  fields_.resize(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i].IsNull()) {
      fields_[i].reset();
    } else if (const std::string* text = row[i].AsText()) {
      fields_[i] = *text;
    } else {
      // Only converted values are stored in texts_, which owns what the views point to; text
      // values are viewed in place, so no view outlives its row.
      texts_[i] = row[i].ToText();
      fields_[i] = texts_[i];
    }
  }
  visit_(fields_);
}

void VisitRows(const StatementResult& result, const RowVisitor& visit) {
  RowTexts rows(visit);
  for (const std::vector<Value>& row : result.rows) rows.Visit(row);
}

}  // namespace ferolin::db
