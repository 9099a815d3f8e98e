#pragma once
// Failures of the database client: the provider error collection and the
// exception every operation raises, with the numbers the program tells apart.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferolin::db {

// Error numbers raised by the client (ADO's numbering).
namespace err {
inline constexpr long kClosedObject = 3704;         // operation not allowed on a closed object
inline constexpr long kAlreadyOpen = 3705;          // operation not allowed on an open object
inline constexpr long kConnectionUnusable = 3709;   // the connection cannot be used
inline constexpr long kNotAllowedInContext = 3219;  // e.g. a pending edit
inline constexpr long kFieldNotFound = 3265;
inline constexpr long kEofOrBof = 3021;  // no current row
inline constexpr long kUnspecified =
    -2147467259;  // unspecified provider failure (also a lost connection)
inline constexpr long kCommandText = -2147217900;  // error in the command text
inline constexpr long kObjectNotFound = -2147217865;
inline constexpr long kIntegrity = -2147217873;      // integrity violation
inline constexpr long kTimeout = -2147217871;        // query time-out expired
inline constexpr long kDataOverflow = -2147217833;   // text or number does not fit its column
inline constexpr long kRowNotFound = -2147217864;    // row to update was changed or deleted
inline constexpr long kNoTransaction = -2147168242;  // commit or rollback without a transaction
inline constexpr long kTransactionAborted = -2147168231;  // already committed or rolled back
inline constexpr long kInvalidArgument = 3001;
inline constexpr long kProviderNotFound = 3706;
inline constexpr long kNotSupported = 3251;  // the object cannot do what was asked
}  // namespace err

// SQL Server's native numbers, reported by every engine for these conditions
// (error_conditions.h maps each engine's own codes onto them).
namespace native {
inline constexpr long kDuplicateKey = 2627;       // PRIMARY KEY or UNIQUE constraint
inline constexpr long kDuplicateIndexKey = 2601;  // unique index
inline constexpr long kConstraintConflict = 547;  // FOREIGN KEY or CHECK constraint
inline constexpr long kNullNotAllowed = 515;      // NULL in a NOT NULL column
inline constexpr long kValueTooLong = 8152;       // string or binary data would be truncated
inline constexpr long kObjectNotFound = 208;      // invalid object name
inline constexpr long kColumnNotFound = 207;      // invalid column name
inline constexpr long kSyntax = 102;              // incorrect syntax
inline constexpr long kConversionFailed = 245;    // a value that does not convert
inline constexpr long kLockTimeout = 1222;        // lock request time-out
inline constexpr long kCommitWithoutBegin = 3902;
inline constexpr long kRollbackWithoutBegin = 3903;
inline constexpr long kCannotOpenDatabase = 4060;
inline constexpr long kOutputWithTriggers = 334;  // OUTPUT refused on a table with triggers
}  // namespace native

struct ProviderError {
  std::string sqlState;
  long number = 0;       // the ADO error number raised with it
  long nativeError = 0;  // engine code mapped to SQL Server's where the program acts on it
  std::string description;
  std::string source;
};

// The connection's provider error collection. Every connection operation that
// can fail (Open, Execute, transactions, schema queries, result-set opens and
// updates) empties it first, so after a successful statement it is empty and
// after a failed one it holds exactly that statement's diagnostics. Clear()
// empties it on request.
class ProviderErrors {
 public:
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const ProviderError& Item(std::size_t i) const { return items_.at(i); }
  const std::vector<ProviderError>& All() const { return items_; }
  void Clear() { items_.clear(); }
  void Add(ProviderError e) { items_.push_back(std::move(e)); }

 private:
  std::vector<ProviderError> items_;
};

// Raised by every failing client operation. number() is one of err::*, or the
// number of the first provider error for a failed statement. The description
// is the provider's alone, fit to show; the statement that failed travels
// apart, for the logs.
class DbError : public std::runtime_error {
 public:
  DbError(long number, std::string description, std::string source = "Ferolin.Db",
          std::string statement = "")
      : std::runtime_error(description),
        number_(number),
        description_(std::move(description)),
        source_(std::move(source)),
        statement_(std::move(statement)) {}
  long number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }
  // The statement as the engine ran it, "" when the failure was not a statement's.
  const std::string& statement() const { return statement_; }

 private:
  long number_;
  std::string description_;
  std::string source_;
  std::string statement_;
};

}  // namespace ferolin::db
