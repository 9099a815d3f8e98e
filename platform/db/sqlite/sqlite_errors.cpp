/*
 * Turns a failed SQLite call's extended result code and message into an EngineFailure by walking
 * an ordered rule table. Each rule pairs a SQLite code and an optional test on the message text
 * with one of the program's Conditions. Classify takes the first rule that Matches accepts, or
 * Unspecified when none does. It builds the failure from Describe's ConditionInfo, with one
 * provider error that keeps the original code, message and kSource.
 */
#include "platform/db/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "platform/db/error_conditions.h"

namespace ferolin::db::sqlite {
namespace {

using C = Condition;

// How a rule tests the message: Any ignores it, StartsWith needs the rule's text at the front,
// Contains needs it anywhere.
enum class Text { Any, StartsWith, Contains };

// The first rule that matches decides. A rule's code matches that extended
// code, or every extended code of a primary one.
struct Rule {
  int code;
  Text test;
  const char* text;
  Condition condition;
};

// Order matters: specific extended codes and text tests come before the primary-code catch-alls. A
// CHECK failure whose message holds "failed: len_" stops at ValueTooLong before reaching
// CheckConstraint, and a constraint code with no rule of its own falls to Constraint.
constexpr Rule kRules[] = {
    {SQLITE_CONSTRAINT_PRIMARYKEY, Text::Any, "", C::DuplicateKey},
    {SQLITE_CONSTRAINT_UNIQUE, Text::Any, "", C::DuplicateKey},
    {SQLITE_CONSTRAINT_ROWID, Text::Any, "", C::DuplicateKey},
    {SQLITE_CONSTRAINT_FOREIGNKEY, Text::Any, "", C::ForeignKey},
    {SQLITE_CONSTRAINT_NOTNULL, Text::Any, "", C::NullNotAllowed},
    // Text lengths are enforced by CHECK constraints named len_<column>.
    {SQLITE_CONSTRAINT_CHECK, Text::Contains, "failed: len_", C::ValueTooLong},
    {SQLITE_CONSTRAINT_CHECK, Text::Any, "", C::CheckConstraint},
    {SQLITE_CONSTRAINT, Text::Any, "", C::Constraint},
    {SQLITE_INTERRUPT, Text::Any, "", C::Timeout},
    {SQLITE_BUSY, Text::Any, "", C::LockTimeout},
    {SQLITE_LOCKED, Text::Any, "", C::LockTimeout},
    {SQLITE_ERROR, Text::StartsWith, "no such table", C::ObjectNotFound},
    {SQLITE_ERROR, Text::StartsWith, "no such view", C::ObjectNotFound},
    {SQLITE_ERROR, Text::StartsWith, "no such column", C::ColumnNotFound},
    {SQLITE_ERROR, Text::StartsWith, "cannot commit - no transaction", C::CommitWithoutBegin},
    {SQLITE_ERROR, Text::StartsWith, "cannot rollback - no transaction", C::RollbackWithoutBegin},
    {SQLITE_ERROR, Text::Contains, "syntax error", C::Syntax},
    {SQLITE_ERROR, Text::Any, "", C::CommandText},
    {SQLITE_MISMATCH, Text::Any, "", C::ConversionFailed},
    {SQLITE_RANGE, Text::Any, "", C::CommandText},
    {SQLITE_TOOBIG, Text::Any, "", C::CommandText},
    {SQLITE_IOERR, Text::Any, "", C::FileUnusable},
    {SQLITE_CANTOPEN, Text::Any, "", C::FileUnusable},
    {SQLITE_NOTADB, Text::Any, "", C::FileUnusable},
    {SQLITE_CORRUPT, Text::Any, "", C::FileUnusable},
};

bool Matches(const Rule& r, int code, const std::string& message) {
  // The low eight bits of an extended code are its primary code, so SQLITE_CONSTRAINT_UNIQUE
  // (2067, that is 19 + 8 * 256) also matches a rule for SQLITE_CONSTRAINT (19).
  if (r.code != code && r.code != (code & 0xff)) return false;
  switch (r.test) {
    case Text::StartsWith:
      // rfind starting at position 0 can only report a match at index 0, which makes this a prefix
      // test.
      return message.rfind(r.text, 0) == 0;
    case Text::Contains:
      return message.find(r.text) != std::string::npos;
    case Text::Any:
      break;
  }
  return true;
}

}  // namespace

EngineFailure Classify(int extendedCode, const std::string& message) {
  const auto rule = std::find_if(std::begin(kRules), std::end(kRules),
                                 [&](const Rule& r) { return Matches(r, extendedCode, message); });
  // When no rule matched, a failure is still built, as Unspecified.
  const ConditionInfo& info = Describe(rule == std::end(kRules) ? C::Unspecified : rule->condition);
  EngineFailure f;
  f.number = info.number;
  f.connectionLost = info.connectionLost;
  f.diagnostics.push_back(ProviderErrorOf(info, extendedCode, message, kSource));
  return f;
}

}  // namespace ferolin::db::sqlite
