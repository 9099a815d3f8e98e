/*
 * Holds one constant row per Condition: the SQLSTATE, the ADO number, the SQL Server native
 * number, optional SQL Server wording and a connection-lost flag. The enum's value is the row's
 * index, and a compile-time check keeps the two in step. Describe looks a row up by condition and
 * ConditionOfNative by native number. NativeNumber, DescriptionOf and ProviderErrorOf combine a
 * row with the engine's own code and message into the error that is reported.
 */
#include "platform/db/error_conditions.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace ferolin::db {
namespace {

using C = Condition;

// Rows must follow the enum's order, so a new condition needs its row at the same place.
// ForeignKey, CheckConstraint and Constraint share native 547.
constexpr ConditionInfo kConditions[] = {
    {C::DuplicateKey, "23000", err::kIntegrity, native::kDuplicateKey,
     "Violation of PRIMARY KEY or UNIQUE constraint. Cannot insert duplicate key (%s).", false},
    {C::DuplicateIndexKey, "23000", err::kIntegrity, native::kDuplicateIndexKey,
     "Cannot insert duplicate key row in a unique index (%s).", false},
    {C::ForeignKey, "23000", err::kIntegrity, native::kConstraintConflict,
     "The statement conflicted with a FOREIGN KEY constraint (%s).", false},
    {C::CheckConstraint, "23000", err::kIntegrity, native::kConstraintConflict,
     "The statement conflicted with a CHECK constraint (%s).", false},
    {C::Constraint, "23000", err::kIntegrity, native::kConstraintConflict, nullptr, false},
    {C::NullNotAllowed, "23000", err::kIntegrity, native::kNullNotAllowed,
     "Cannot insert the value NULL into a column that does not allow nulls (%s).", false},
    {C::ValueTooLong, "22001", err::kDataOverflow, native::kValueTooLong,
     "String or binary data would be truncated (%s).", false},
    {C::Timeout, "HYT00", err::kTimeout, 0, "Query timeout expired", false},
    {C::LockTimeout, "HYT00", err::kTimeout, native::kLockTimeout, nullptr, false},
    {C::ObjectNotFound, "42S02", err::kObjectNotFound, native::kObjectNotFound, nullptr, false},
    {C::ColumnNotFound, "42S22", err::kCommandText, native::kColumnNotFound, nullptr, false},
    {C::CommitWithoutBegin, "25000", err::kCommandText, native::kCommitWithoutBegin,
     "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", false},
    {C::RollbackWithoutBegin, "25000", err::kCommandText, native::kRollbackWithoutBegin,
     "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", false},
    {C::ConversionFailed, "22018", err::kCommandText, native::kConversionFailed, nullptr, false},
    {C::Syntax, "42000", err::kCommandText, native::kSyntax, nullptr, false},
    {C::CommandText, "42000", err::kCommandText, kEngineCode, nullptr, false},
    {C::ConnectionLost, "08S01", err::kUnspecified, kEngineCode, nullptr, true},
    {C::LogInRefused, "28000", err::kUnspecified, kEngineCode, nullptr, false},
    {C::FileUnusable, "HY000", err::kUnspecified, kEngineCode, nullptr, true},
    {C::Unspecified, "HY000", err::kUnspecified, kEngineCode, nullptr, false},
};

// One row per condition, in the order the conditions are declared.
constexpr bool InDeclaredOrder() {
  for (std::size_t i = 0; i < std::size(kConditions); ++i) {
    // Each row's condition must equal its index, or the static_assert below fails to compile.
    if (kConditions[i].condition != static_cast<Condition>(i)) return false;
  }
  // Unspecified stays last, so there must be exactly its value plus one rows, 20; this catches
  // rows missing from the end.
  return std::size(kConditions) == static_cast<std::size_t>(C::Unspecified) + 1;
}
static_assert(InDeclaredOrder());

}  // namespace

const ConditionInfo& Describe(Condition condition) {
  // There is no bounds check; it relies on the static_assert and on condition being a declared
  // enumerator.
  return kConditions[static_cast<std::size_t>(condition)];
}

const ConditionInfo* ConditionOfNative(long native) {
  // Timeout has native 0 and several rows have kEngineCode, so neither value names a condition.
  // For 547 the search returns the first match, ForeignKey.
  if (native == kEngineCode || native == 0) return nullptr;
  const auto it = std::find_if(std::begin(kConditions), std::end(kConditions),
                               [&](const ConditionInfo& c) { return c.native == native; });
  return it == std::end(kConditions) ? nullptr : &*it;
}

long NativeNumber(const ConditionInfo& info, long engineCode) {
  // A CommandText row with engine code 1 reports 1, while the Syntax row reports 102 whatever the
  // engine's code.
  return info.native == kEngineCode ? engineCode : info.native;
}

std::string DescriptionOf(const ConditionInfo& info, const std::string& engineMessage) {
  // With no wording the engine's message is reported unchanged.
  if (info.description == nullptr) return engineMessage;
  std::string text = info.description;
  // Only the first "%s" is replaced. ValueTooLong with message "name" gives "String or binary data
  // would be truncated (name)."
  if (const auto at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, engineMessage);
  }
  return text;
}

ProviderError ProviderErrorOf(const ConditionInfo& info, long engineCode,
                              const std::string& engineMessage, const std::string& source) {
  return ProviderError{info.sqlState, info.number, NativeNumber(info, engineCode),
                       DescriptionOf(info, engineMessage), source};
}

}  // namespace ferolin::db
