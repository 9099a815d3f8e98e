#pragma once
// What a failure means to the program, whatever the engine: the conditions
// the program tells apart, each with SQL Server's SQLSTATE, native number
// and wording and the ADO number raised with it. Each engine maps its own
// codes onto these conditions with a table of its own.

#include <string>

#include "platform/db/errors.h"

namespace ferolin::db {

enum class Condition {
  DuplicateKey,
  DuplicateIndexKey,
  ForeignKey,
  CheckConstraint,
  Constraint,  // any other integrity rule
  NullNotAllowed,
  ValueTooLong,
  Timeout,
  LockTimeout,
  ObjectNotFound,
  ColumnNotFound,
  CommitWithoutBegin,
  RollbackWithoutBegin,
  ConversionFailed,
  Syntax,
  CommandText,     // any other fault of the statement
  ConnectionLost,  // the link to the server is gone
  LogInRefused,
  FileUnusable,  // the database file cannot be used any more
  Unspecified,   // anything else the engine reports; stays last
};

// The native number is the engine's own code, SQL Server having none that
// the program acts on.
inline constexpr long kEngineCode = -1;

struct ConditionInfo {
  Condition condition;
  const char* sqlState;  // SQL Server's
  long number;           // ADO error number raised (err::*)
  long native;           // SQL Server's native number, or kEngineCode
  // SQL Server's wording, for engines whose own message does not say it
  // that way: "%s" stands for the engine's message. nullptr: the engine's
  // message alone.
  const char* description;
  bool connectionLost;
};

const ConditionInfo& Describe(Condition condition);

// The condition SQL Server names with this native number, if the program
// acts on it.
const ConditionInfo* ConditionOfNative(long native);

// The native number to report: SQL Server's, or the engine's own code.
long NativeNumber(const ConditionInfo& info, long engineCode);

// The description to report for the engine's message.
std::string DescriptionOf(const ConditionInfo& info, const std::string& engineMessage);

// One provider error for the condition, as an engine without SQL Server's
// wording reports it.
ProviderError ProviderErrorOf(const ConditionInfo& info, long engineCode,
                              const std::string& engineMessage, const std::string& source);

}  // namespace ferolin::db
