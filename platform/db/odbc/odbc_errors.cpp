/*
 * Turns the diagnostic records of a failed ODBC call into one EngineFailure. Each record's
 * SQLSTATE is matched by prefix against a fixed rule table, and on SQL Server a known native
 * number counts first. The first kept record picks the number that every provider error then
 * carries, unless any record reports a lost connection.
 */
#include "platform/db/odbc/odbc_errors.h"

#include <algorithm>
#include <iterator>

#include "platform/db/error_conditions.h"

namespace ferolin::db::odbc {
namespace {

using C = Condition;

// SQLSTATEs of the servers the engine meets (ODBC's own, PostgreSQL's) onto
// the program's conditions. A two-character state stands for its class; the
// first match decides.
struct StateRule {
  const char* state;
  Condition condition;
};

constexpr StateRule kStates[] = {
    {"23505", C::DuplicateKey},     {"23503", C::ForeignKey},     {"23514", C::CheckConstraint},
    {"23502", C::NullNotAllowed},   {"23", C::Constraint},        {"22001", C::ValueTooLong},
    {"22P02", C::ConversionFailed}, {"57014", C::Timeout},        {"HYT00", C::Timeout},
    {"HYT01", C::Timeout},          {"55P03", C::LockTimeout},    {"42P01", C::ObjectNotFound},
    {"42S02", C::ObjectNotFound},   {"42703", C::ColumnNotFound}, {"42S22", C::ColumnNotFound},
    {"42601", C::Syntax},           {"08", C::ConnectionLost},    {"57P01", C::ConnectionLost},
    {"57P02", C::ConnectionLost},   {"57P03", C::ConnectionLost}, {"28", C::LogInRefused},
};

const ConditionInfo* ConditionOfState(const std::string& s) {
  // rfind at position 0 is a starts-with test, so "23001" misses the four specific 23 states and
  // stops at the "23" class rule, giving Constraint; a specific state must therefore come before
  // its class.
  const auto it = std::find_if(std::begin(kStates), std::end(kStates),
                               [&](const StateRule& r) { return s.rfind(r.state, 0) == 0; });
  return it == std::end(kStates) ? nullptr : &Describe(it->condition);
}

struct Meaning {
  long number;
  long native;
};

// On SQL Server a known native number outranks the SQLSTATE, and the driver's native number is
// kept. Elsewhere only the state counts, and an unknown state yields the fallback with the
// driver's native number untouched.
Meaning MeaningOf(const Diagnostic& d, Dialect dialect, long fallback) {
  const ConditionInfo* byState = ConditionOfState(d.sqlState);
  if (dialect == Dialect::SqlServer) {
    const ConditionInfo* byNative = ConditionOfNative(d.nativeError);
    const ConditionInfo* known = byNative ? byNative : byState;
    return {known ? known->number : fallback, d.nativeError};
  }
  if (!byState) return {fallback, d.nativeError};
  return {byState->number, NativeNumber(*byState, d.nativeError)};
}

bool IsConnectionLostState(const std::string& s) {
  const ConditionInfo* c = ConditionOfState(s);
  return c && c->connectionLost;
}

}  // namespace

EngineFailure Classify(const std::vector<Diagnostic>& diagnostics, Dialect dialect, long fallback) {
  EngineFailure f;
  f.number = fallback;
  bool first = true;
  for (const Diagnostic& d : diagnostics) {
    // psqlODBC repeats a failure's state in a record without a message.
    if (d.message.empty() && !f.diagnostics.empty() &&
        f.diagnostics.back().sqlState == d.sqlState) {
      continue;
    }
    const Meaning m = MeaningOf(d, dialect, fallback);
    // The state sets this flag whatever the dialect, and a later record can set it after the first
    // record has fixed the number.
    if (IsConnectionLostState(d.sqlState)) f.connectionLost = true;
    // The first record names the failure; SQL Server adds context records
    // ("The statement has been terminated.") after it.
    if (first) f.number = m.number;
    first = false;
    f.diagnostics.push_back(ProviderError{d.sqlState, 0, m.native, d.message, kSource});
  }
  // A lost connection outweighs whatever the first record meant, and the loop below then stamps
  // one number on every kept record.
  if (f.connectionLost) f.number = err::kUnspecified;
  for (ProviderError& e : f.diagnostics) e.number = f.number;
  // The first record is never skipped, so this holds only for empty input; callers still get one
  // HY000 entry carrying the fallback number.
  if (f.diagnostics.empty()) {
    f.diagnostics.push_back(ProviderError{
        "HY000", f.number, 0, "The ODBC driver reported a failure without a message.", kSource});
  }
  return f;
}

}  // namespace ferolin::db::odbc
