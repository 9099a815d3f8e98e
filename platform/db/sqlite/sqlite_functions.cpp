/*
 * Registers a SPANISH collation and a set of SQL functions on a SQLite connection, so that SQLite
 * evaluates T-SQL expressions as the server does: LIKE with bracket sets, case mapping, + and -
 * chosen by operand types, date arithmetic, CAST/CONVERT, and text functions counted in
 * characters. Each function reads its sqlite3_value arguments and turns text into numbers and
 * dates through the Read* helpers and the tsql routines. It answers with a value, NULL, or an
 * error in the server's wording. Functions that share one implementation tell their variants apart
 * by whether their user data is non-null.
 */
#include "platform/db/sqlite/sqlite_functions.h"

#include <sqlite3.h>

#include <QChar>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/tsql_dates.h"
#include "platform/db/utf8.h"
#include "platform/os/spanish_text.h"

namespace ferolin::db::sqlite {

namespace {

using tsql::DatePart;

// ---------------------------------------------------------------------------
// Values and results

std::string_view Text(sqlite3_value* v) {
  // sqlite3_value_text is called before sqlite3_value_bytes so the byte count is that of the UTF-8
  // form just produced. A NULL value gives a null pointer and so an empty view.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

void Result(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is often a temporary that dies when the
  // caller returns.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void Fail(sqlite3_context* ctx, const std::string& message) {
  // sqlite3_result_error keeps its own copy of the message, so a temporary string is enough.
  sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
}

bool IsText(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  // Blobs count as text, so the operators and conversions read them as strings.
  return t == SQLITE_TEXT || t == SQLITE_BLOB;
}

// ---------------------------------------------------------------------------
// UTF-8

using utf8::CodePoints;

std::string Utf8(std::u32string_view s) {
  return utf8::Text(s);
}

// Letter case folded across Unicode; accents stay.
char32_t Fold(char32_t c) {
  // ASCII is folded by hand, without a Qt call. Other code points get Unicode case folding, which
  // keeps accents: 'Ñ' folds to 'ñ', never to 'n'.
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return QChar::toCaseFolded(c);
}

// ---------------------------------------------------------------------------
// Text read as numbers and dates, as the server converts it

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

// An int from text: blanks, a sign and digits ("" is 0, as on the server).
std::optional<std::int64_t> ReadInteger(std::string_view text) {
  std::string_view s = Trimmed(text);
  if (s.empty()) return 0;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // At most 18 digits, so n * 10 + digit never overflows int64: the largest accepted value is
  // 999999999999999999, below 2^63. Longer text is rejected.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// A decimal or float from text: sign, digits, a point, an exponent for floats.
std::optional<double> ReadDecimal(std::string_view text, bool exponent) {
  const std::string s(Trimmed(text));
  // Empty text is 0 when exponents are allowed (float) and a failure when they are not (decimal).
  if (s.empty()) return exponent ? std::optional<double>(0) : std::nullopt;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  // A digit is needed on one side of the point: "5." and ".5" pass, while "." and "+" fail.
  if (!digits) return std::nullopt;
  if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // An 'e' without digits after it leaves i at the 'e', so "1e" and "1e+" fail the end check.
    // "1.5e3" reaches the end and reads as 1500.
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  if (i != s.size()) return std::nullopt;
  // Every character has been checked by now, so strtod reads the whole text. Forms strtod would
  // also take, such as "inf" or hex, have already failed the digit scan.
  return std::strtod(s.c_str(), nullptr);
}

// Text in the form the engine stores dates in (or a date without its time):
// such text in + and - and in CONVERT with a style is taken as the date it is.
std::optional<DateTime> StoredDateOf(std::string_view s) {
  // Only the exact shapes yyyy-mm-dd hh:mm:ss (19 characters) and yyyy-mm-dd (10 characters,
  // checked against the pattern's first ten places) qualify. Other date forms stay plain text, so
  // + joins them.
  if (s.size() != 19 && s.size() != 10) return std::nullopt;
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (kPattern[i] == 'd' ? !digit : s[i] != kPattern[i]) return std::nullopt;
  }
  return tsql::ReadDate(s);
}

const char* const kDateFailure =
    "Conversion failed when converting date and/or time from character string.";

// A value used as a date: dates as text (any form the server reads), numbers
// as days since 1900-01-01. nullopt with failed set when it is no date.
std::optional<DateTime> DateOf(sqlite3_value* v, bool& failed) {
  // failed stays false for NULL, which every caller here rules out with AnyNull beforehand.
  failed = false;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return tsql::DateFromNumber(sqlite3_value_double(v));
    default:
      if (auto d = tsql::ReadDate(Text(v))) return d;
      failed = true;
      return std::nullopt;
  }
}

void ResultDate(sqlite3_context* ctx, const DateTime& d) {
  Result(ctx, tsql::StoredDate(d));
}

// ---------------------------------------------------------------------------
// Collation

int CompareCollation(void*, int na, const void* a, int nb, const void* b) {
  // SQLite passes each side as a byte count and a pointer with no terminator, so both become
  // string_views before the comparison.
  return os::CompareSpanish(
      std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

// ---------------------------------------------------------------------------
// LIKE with T-SQL's patterns

struct LikeItem {
  // Char matches one folded code point, One any single one (_), Many any run including none (%),
  // and Set a bracket list.
  enum Kind { Char, One, Many, Set } kind = Char;
  char32_t c = 0;  // folded
  bool negated = false;
  std::u32string members;                             // folded
  // Members are folded for a direct lookup, while range ends stay as written because
  // InSpanishRange receives the unfolded value.
  std::vector<std::pair<char32_t, char32_t>> ranges;  // as written
};

using LikePattern = std::vector<LikeItem>;

// Turns a T-SQL LIKE pattern into items once, folding literal characters so that matching compares
// folded code points.
LikePattern Compile(std::u32string_view p, std::optional<char32_t> escape) {
  LikePattern out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    LikeItem item;
    // The escape makes the next code point literal, even %, _ or [. An escape as the pattern's
    // last character has no special meaning and falls to the branches below.
    if (escape && c == *escape && i + 1 < p.size()) {
      item.c = Fold(p[++i]);
    } else if (c == '%') {
      // A run of % collapses into one Many item, so Like never retries from equivalent positions.
      if (!out.empty() && out.back().kind == LikeItem::Many) continue;
      item.kind = LikeItem::Many;
    } else if (c == '_') {
      item.kind = LikeItem::One;
    } else if (c == '[') {
      std::size_t j = i + 1;
      if (j < p.size() && p[j] == '^') ++j;
      const std::size_t first = j;
      // A ] right after [ or [^ is a member, not the end of the set.
      if (j < p.size() && p[j] == ']') ++j;  // "[]...]": the bracket is a member
      while (j < p.size() && p[j] != ']') ++j;
      if (j >= p.size()) {  // no closing bracket: a plain "["
        item.c = c;
        out.push_back(std::move(item));
        continue;
      }
      item.kind = LikeItem::Set;
      // first moved past i + 1 only when a ^ was skipped.
      item.negated = first > i + 1;
      for (std::size_t k = first; k < j; ++k) {
        // x-y becomes a range only when y comes before the closing bracket. In [a-c] the three
        // characters give one range; in [a-] the - is a plain member.
        if (k + 2 < j && p[k + 1] == '-') {
          item.ranges.emplace_back(p[k], p[k + 2]);
          k += 2;
        } else {
          item.members += Fold(p[k]);
        }
      }
      // Parsing resumes after the closing bracket.
      i = j;
    } else {
      item.c = Fold(c);
    }
    out.push_back(std::move(item));
  }
  return out;
}

bool Matches(const LikeItem& item, char32_t v) {
  switch (item.kind) {
    case LikeItem::Char:
      return Fold(v) == item.c;
    case LikeItem::One:
      return true;
    // Members are matched folded and ranges on the raw code point; the answer flips for [^...].
    case LikeItem::Set: {
      const char32_t f = Fold(v);
      bool in = item.members.find(f) != std::u32string::npos;
      for (const auto& [lo, hi] : item.ranges) {
        if (in) break;
        in = os::InSpanishRange(v, lo, hi);
      }
      return in != item.negated;
    }
    // Many never matches a single character here, because Like consumes it before calling this.
    case LikeItem::Many:
      break;
  }
  return false;
}

// The value matches when the pattern takes it all but trailing blanks.
bool Like(const LikePattern& p, std::u32string_view v) {
  const std::size_t n = p.size(), m = v.size();
  // A pattern of just % matches any value, including empty text.
  if (n > 0 && p.back().kind == LikeItem::Many && n == 1) return true;
  // star and starV remember the last % and the value position it started at, so the loop can
  // backtrack to them.
  std::size_t pi = 0, vi = 0, star = std::string::npos, starV = 0;
  for (;;) {
    if (pi < n && p[pi].kind == LikeItem::Many) {
      star = pi++;
      starV = vi;
      continue;
    }
    // Once the pattern is used up, the match succeeds if it ended in % or only blanks remain in
    // the value. So the value 'ab  ' matches the pattern 'ab'.
    if (pi == n) {
      if (n > 0 && p[n - 1].kind == LikeItem::Many) return true;
      std::size_t k = vi;
      while (k < m && v[k] == ' ') ++k;
      if (k == m) return true;
    } else if (vi < m && Matches(p[pi], v[vi])) {
      ++pi;
      ++vi;
      continue;
    }
    // On a mismatch, the last % swallows one more value character and the rest of the pattern is
    // retried. Example: a%c on abxc tries c against b, then against x, then matches the final c.
    // With no %, or nothing left to swallow, the match fails.
    if (star == std::string::npos || starV >= m) return false;
    pi = star + 1;
    vi = ++starV;
  }
}

// The cached form kept as auxdata: the escape it was built with and its items.
struct CompiledLike {
  std::optional<char32_t> escape;
  LikePattern pattern;
};

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The result is NULL when any operand is NULL.
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::optional<char32_t> escape;
  if (argc == 3) {
    // The escape must be exactly one character. Empty or longer escape text fails with the
    // server's message.
    const std::u32string e = CodePoints(Text(argv[2]));
    if (e.size() != 1) {
      return Fail(ctx, "Invalid escape character " + Quoted(Text(argv[2])) +
                           " was specified in a LIKE predicate.");
    }
    escape = e[0];
  }
  // Reused on each thread so that rows don't allocate a fresh buffer; it is cleared before
  // filling.
  thread_local std::u32string value;
  value.clear();
  // SQLite calls like(Y, X) for X LIKE Y, so argv[1] is the value and argv[0] the pattern.
  const std::string_view v = Text(argv[1]);
  for (std::size_t i = 0; i < v.size();) value += utf8::Next(v, i);
  // A constant pattern is compiled once per statement.
  if (const auto* kept = static_cast<const CompiledLike*>(sqlite3_get_auxdata(ctx, 0));
      kept && kept->escape == escape) {
    // SQLite keeps auxdata for argument 0 only while that argument is constant, so a kept pattern
    // is this row's pattern. It was compiled for a particular escape, hence the escape comparison.
    return sqlite3_result_int(ctx, Like(kept->pattern, value) ? 1 : 0);
  }
  auto compiled = std::make_unique<CompiledLike>(
      CompiledLike{escape, Compile(CodePoints(Text(argv[0])), escape)});
  sqlite3_result_int(ctx, Like(compiled->pattern, value) ? 1 : 0);
  // SQLite may drop it at once; nothing uses it after this call.
  sqlite3_set_auxdata(ctx, 0, compiled.release(),
                      [](void* p) { delete static_cast<CompiledLike*>(p); });
}

// ---------------------------------------------------------------------------
// Letter case

void CaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // upper and lower share this function; only upper is registered with non-null user data.
  const bool upper = sqlite3_user_data(ctx) != nullptr;
  std::string s(Text(argv[0]));
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII is mapped in place. Any other byte sends the whole text through QString, whose
  // toUpper and toLower handle letters such as á and Á.
  if (ascii) {
    for (char& c : s) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return Result(ctx, s);
  }
  const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  Result(ctx, (upper ? q.toUpper() : q.toLower()).toStdString());
}

// ---------------------------------------------------------------------------
// + and - decided by the operands' types, as on the server: text + text joins,
// a number converts the text, a date moves by days.

enum class Operation { Add, Subtract };

// The text operand converted to the number operand's type.
std::optional<double> AsNumberLike(sqlite3_value* text, sqlite3_value* number, std::string& error) {
  const std::string_view s = Text(text);
  // An integer operand demands integer text, so 1 + '2.5' fails. A float operand lets the text be
  // a decimal or a float, so 1.0 + '2.5' gives 3.5.
  if (sqlite3_value_type(number) == SQLITE_INTEGER) {
    if (auto n = ReadInteger(s)) return static_cast<double>(*n);
    error =
        "Conversion failed when converting the varchar value " + Quoted(s) + " to data type int.";
    return std::nullopt;
  }
  if (auto n = ReadDecimal(s, true)) return n;
  error = "Error converting data type varchar to numeric.";
  return std::nullopt;
}

void ResultNumber(sqlite3_context* ctx, double v, bool integer) {
  // 9.2e18 is under the int64 limit of about 9.22e18, so llround can't overflow; larger results
  // stay doubles.
  if (integer && std::abs(v) < 9.2e18) return sqlite3_result_int64(ctx, std::llround(v));
  sqlite3_result_double(ctx, v);
}

void Arithmetic(sqlite3_context* ctx, sqlite3_value** argv, Operation op) {
  sqlite3_value* a = argv[0];
  sqlite3_value* b = argv[1];
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const bool ta = IsText(a), tb = IsText(b);
  const double sign = op == Operation::Add ? 1 : -1;
  if (!ta && !tb) {
    // Two integers use checked 64-bit arithmetic and fail on overflow instead of wrapping; any
    // float operand makes the result a double.
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
      std::int64_t r;
      const std::int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
      const bool overflow = op == Operation::Add ? __builtin_add_overflow(x, y, &r)
                                                 : __builtin_sub_overflow(x, y, &r);
      if (overflow)
        return Fail(ctx, "Arithmetic overflow error converting expression to data type int.");
      return sqlite3_result_int64(ctx, r);
    }
    return sqlite3_result_double(ctx, sqlite3_value_double(a) + sign * sqlite3_value_double(b));
  }
  // Only text in the stored date shape counts as a date here, so '3' + 1 is a numeric sum and
  // 'abc' + 'def' a join.
  const std::optional<DateTime> da = ta ? StoredDateOf(Text(a)) : std::nullopt;
  const std::optional<DateTime> db = tb ? StoredDateOf(Text(b)) : std::nullopt;
  // date + n and date - n move the date by n days, fractions included. n + date does the same, but
  // n - date reaches the numeric conversion of the date text below.
  if (da && !tb) return ResultDate(ctx, tsql::AddDays(*da, sign * sqlite3_value_double(b)));
  if (db && !ta && op == Operation::Add) {
    return ResultDate(ctx, tsql::AddDays(*db, sqlite3_value_double(a)));
  }
  // Both operands must be text, with at least one in the stored shape; the other may be any date
  // form DateOf reads.
  if (op == Operation::Subtract && (da || db) && (ta && tb)) {
    // datetime - datetime: the difference as a date counted from 1900-01-01.
    bool failed = false;
    const auto x = da ? da : DateOf(a, failed);
    const auto y = db ? db : DateOf(b, failed);
    if (!x || !y) return Fail(ctx, kDateFailure);
    // The gap in seconds divided by 86400 is the day count given to DateFromNumber: a 36-hour gap
    // gives 1.5.
    const double days = static_cast<double>(tsql::DateDiff(DatePart::Second, *y, *x)) / 86400.0;
    return ResultDate(ctx, tsql::DateFromNumber(days));
  }
  // Two texts that are not dates: + joins them, while - is an error, as on the server.
  if (ta && tb) {
    if (op == Operation::Subtract) {
      return Fail(ctx,
                  "The data types varchar and varchar are incompatible in the subtract operator.");
    }
    std::string joined(Text(a));
    joined += Text(b);
    return Result(ctx, joined);
  }
  std::string error;
  // With one text and one number, the text converts to the number's type. The result stays an
  // integer only when the number operand was one.
  if (ta) {
    const auto x = AsNumberLike(a, b, error);
    if (!x) return Fail(ctx, error);
    return ResultNumber(ctx, *x + sign * sqlite3_value_double(b),
                        sqlite3_value_type(b) == SQLITE_INTEGER);
  }
  const auto y = AsNumberLike(b, a, error);
  if (!y) return Fail(ctx, error);
  ResultNumber(ctx, sqlite3_value_double(a) + sign * *y, sqlite3_value_type(a) == SQLITE_INTEGER);
}

void AddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Arithmetic(ctx, argv, Operation::Add);
}
void SubtractFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Arithmetic(ctx, argv, Operation::Subtract);
}

// ---------------------------------------------------------------------------
// Dates

std::optional<DatePart> PartArgument(sqlite3_context* ctx, sqlite3_value* v) {
  const auto part = tsql::DatePartNamed(Text(v));
  // The error is reported here, so callers just return on nullopt without setting another result.
  if (!part) Fail(ctx, "Invalid parameter 1 specified for a date function: " + Quoted(Text(v)));
  return part;
}

void DateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
  const auto part = PartArgument(ctx, argv[0]);
  if (!part) return;
  bool failed = false;
  const auto d = DateOf(argv[2], failed);
  // Any non-null operand that isn't a date fails with the server's conversion message.
  if (!d) return Fail(ctx, kDateFailure);
  // The number is truncated to a whole one, as the server does.
  const double n = sqlite3_value_double(argv[1]);
  ResultDate(ctx, tsql::AddToDate(*d, *part, static_cast<long long>(std::trunc(n))));
}

void DateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
  const auto part = PartArgument(ctx, argv[0]);
  if (!part) return;
  bool failed = false;
  const auto a = DateOf(argv[1], failed);
  const auto b = DateOf(argv[2], failed);
  if (!a || !b) return Fail(ctx, kDateFailure);
  sqlite3_result_int64(ctx, tsql::DateDiff(*part, *a, *b));
}

void DatePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const auto part = PartArgument(ctx, argv[0]);
  if (!part) return;
  bool failed = false;
  const auto d = DateOf(argv[1], failed);
  if (!d) return Fail(ctx, kDateFailure);
  sqlite3_result_int(ctx, tsql::PartOf(*part, *d));
}

void EndOfMonthFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  bool failed = false;
  const auto d = DateOf(argv[0], failed);
  if (!d) return Fail(ctx, kDateFailure);
  // The cast truncates the month offset toward zero. With one argument the offset is 0: the end of
  // d's own month.
  const long long months = argc > 1 ? static_cast<long long>(sqlite3_value_double(argv[1])) : 0;
  ResultDate(ctx, tsql::EndOfMonth(*d, months));
}

// ferolin_date(x, style, kind): CAST/CONVERT to a date type; kind 0 datetime,
// 1 date, 2 smalldatetime (to the minute), 3 time.
void ToDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const int style = sqlite3_value_int(argv[1]);
  const int kind = sqlite3_value_int(argv[2]);
  std::optional<DateTime> d;
  // Text is read in the given style; numbers are day counts.
  if (IsText(argv[0])) {
    d = tsql::ReadDate(Text(argv[0]), style);
  } else {
    d = tsql::DateFromNumber(sqlite3_value_double(argv[0]));
  }
  if (!d) return Fail(ctx, kDateFailure);
  // For the date kind only the day is kept.
  if (kind == 1) d->hour = d->minute = d->second = 0;
  // smalldatetime rounds to the nearest minute: 45 seconds adds 15 to reach the next minute, 20
  // seconds subtracts 20, and exactly 30 rounds up.
  if (kind == 2)
    *d = tsql::AddToDate(*d, DatePart::Second, d->second >= 30 ? 60 - d->second : -d->second);
  // time is returned as text in style 108 rather than as a stored date.
  if (kind == 3) return Result(ctx, tsql::WriteDate(*d, 108));
  ResultDate(ctx, *d);
}

// ---------------------------------------------------------------------------
// Conversions to text and numbers

// ferolin_text(x, length, pad, style): CAST/CONVERT to a text type of that
// length (-1: no limit), padded with blanks for CHAR; with a style, a date
// is written in that style's layout.
void ToTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const long long length = sqlite3_value_int64(argv[1]);
  const bool pad = sqlite3_value_int(argv[2]) != 0;
  const int style = sqlite3_value_int(argv[3]);
  std::string s(Text(argv[0]));
  // A style rewrites only text already in the stored date shape; other text passes through
  // unchanged.
  if (style != 0 && IsText(argv[0])) {
    if (auto d = StoredDateOf(s)) s = tsql::WriteDate(*d, style);
  }
  // Any negative length returns the text whole, with no padding.
  if (length < 0) return Result(ctx, s);
  // Cutting and padding count code points: with length 3, 'añoX' becomes 'año', and with pad set
  // 'ab' becomes 'ab '.
  std::u32string cps = CodePoints(s);
  if (static_cast<long long>(cps.size()) > length) cps.resize(static_cast<std::size_t>(length));
  if (pad && static_cast<long long>(cps.size()) < length) {
    cps.append(static_cast<std::size_t>(length) - cps.size(), U' ');
  }
  Result(ctx, Utf8(cps));
}

void ToIntegerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
      return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    // Floats truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    case SQLITE_FLOAT:
      return sqlite3_result_int64(
          ctx, static_cast<std::int64_t>(std::trunc(sqlite3_value_double(argv[0]))));
    default:
      // Text follows ReadInteger: blanks and a sign are allowed but no point, so '2.5' fails.
      if (auto n = ReadInteger(Text(argv[0]))) return sqlite3_result_int64(ctx, *n);
      Fail(ctx, "Conversion failed when converting the varchar value " + Quoted(Text(argv[0])) +
                    " to data type int.");
  }
}

// ferolin_decimal(x, scale): DECIMAL/NUMERIC/MONEY, rounded half away from zero.
void ToDecimalFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double v = sqlite3_value_double(argv[0]);
  // Only text goes through ReadDecimal, with no exponent and empty text failing; numbers are used
  // as doubles.
  if (IsText(argv[0])) {
    const auto n = ReadDecimal(Text(argv[0]), false);
    if (!n) return Fail(ctx, "Error converting data type varchar to numeric.");
    v = *n;
  }
  const int scale = sqlite3_value_int(argv[1]);
  const double f = std::pow(10.0, scale);
  // std::round rounds halves away from zero: 1.25 at scale 1 becomes round(12.5) / 10 = 1.3, and
  // -1.25 becomes -1.3.
  const double r = std::round(v * f) / f;
  // Scale 0 answers an integer whenever it fits in int64.
  if (scale == 0 && std::abs(r) < 9.2e18) return sqlite3_result_int64(ctx, std::llround(r));
  sqlite3_result_double(ctx, r);
}

void ToFloatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Numbers pass through as doubles. Text may carry an exponent, and '' reads as 0.
  if (!IsText(argv[0])) return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
  const auto n = ReadDecimal(Text(argv[0]), true);
  if (!n) return Fail(ctx, "Error converting data type varchar to float.");
  sqlite3_result_double(ctx, *n);
}

// ---------------------------------------------------------------------------
// Text functions; searches ignore letter case as the server's collation does.

std::size_t FindFolded(std::u32string_view hay, std::u32string_view needle, std::size_t from) {
  // An empty needle never matches, so CHARINDEX('', s) is 0 and REPLACE with empty search text
  // returns s unchanged. A start past the end also yields npos.
  if (needle.empty() || needle.size() > hay.size()) return std::u32string::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Fold(hay[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::u32string::npos;
}

void CharIndexFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::u32string needle = CodePoints(Text(argv[0])), hay = CodePoints(Text(argv[1]));
  long long start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  // A start below 1 counts from the first character. The answer is 1-based and 0 means not found:
  // CHARINDEX('b', 'abc') finds index 1 and returns 2.
  if (start < 1) start = 1;
  const std::size_t at = FindFolded(hay, needle, static_cast<std::size_t>(start - 1));
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<long long>(at) + 1);
}

void ReplaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
  const std::u32string s = CodePoints(Text(argv[0])), find = CodePoints(Text(argv[1])),
                       with = CodePoints(Text(argv[2]));
  std::u32string out;
  std::size_t from = 0;
  // Matches are found ignoring case and never overlap, since the search resumes after each
  // replaced match. The text between matches is copied as it was.
  for (std::size_t at; (at = FindFolded(s, find, from)) != std::u32string::npos;) {
    out.append(s, from, at - from);
    out += with;
    from = at + find.size();
  }
  out.append(s, from, std::u32string::npos);
  Result(ctx, Utf8(out));
}

// ferolin_left(s, n), ferolin_right(s, n)
void SideFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const bool right = sqlite3_user_data(ctx) != nullptr;
  const long long n = sqlite3_value_int64(argv[1]);
  // The function's name in the message comes from the user data, as with upper and lower.
  if (n < 0) {
    return Fail(ctx, std::string("Invalid length parameter passed to the ") +
                         (right ? "right" : "left") + " function.");
  }
  const std::u32string s = CodePoints(Text(argv[0]));
  // n past the text's length is clamped, so LEFT('ab', 5) is 'ab'.
  const std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
  Result(ctx, Utf8(right ? std::u32string_view(s).substr(s.size() - k)
                         : std::u32string_view(s).substr(0, k)));
}

// SUBSTRING(s, start, length): positions before the first count, as on the server.
void SubstringFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
  const long long start = sqlite3_value_int64(argv[1]), length = sqlite3_value_int64(argv[2]);
  if (length < 0) return Fail(ctx, "Invalid length parameter passed to the substring function.");
  const std::u32string s = CodePoints(Text(argv[0]));
  // [from, to) uses 1-based positions. A start below 1 still uses up length, so SUBSTRING('abcd',
  // 0, 3) spans 1 to 3 and gives 'ab'.
  const long long from = std::max(start, 1LL), to = start + length;  // [from, to)
  // The result is empty when the range ends before position 1 or starts past the text.
  if (to <= from || from > static_cast<long long>(s.size())) return Result(ctx, "");
  const std::size_t count =
      static_cast<std::size_t>(std::min(to, static_cast<long long>(s.size()) + 1) - from);
  Result(ctx, Utf8(std::u32string_view(s).substr(static_cast<std::size_t>(from - 1), count)));
}

void ReplicateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const long long n = sqlite3_value_int64(argv[1]);
  // Negative counts give NULL, not an error.
  if (n < 0) return sqlite3_result_null(ctx);
  const std::string_view s = Text(argv[0]);
  // The size test is done in double, so a huge count can't overflow size_t. The cap is 1e8 bytes:
  // 10 bytes times 20 million is 2e8, which fails.
  if (static_cast<double>(s.size()) * static_cast<double>(n) > 1e8) {
    return Fail(ctx, "REPLICATE would build a text longer than the engine allows.");
  }
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) out += s;
  Result(ctx, out);
}

// By characters, not bytes: a reversed "ñ" stays one.
void ReverseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(1, argv)) return sqlite3_result_null(ctx);
  std::u32string s = CodePoints(Text(argv[0]));
  std::reverse(s.begin(), s.end());
  Result(ctx, Utf8(s));
}

// CONCAT: nulls count as empty text.
void ConcatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  // There is no AnyNull check here: Text gives an empty view for NULL, so CONCAT('a', NULL) is
  // 'a'.
  for (int i = 0; i < argc; ++i) out += Text(argv[i]);
  Result(ctx, out);
}

// ---------------------------------------------------------------------------

struct Function {
  const char* name;
  int args;  // -1: any number
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  // Passed as sqlite3_user_data; the functions that read it only test whether it is null.
  void* data = nullptr;
};

}  // namespace

int RegisterFunctions(sqlite3* db) {
  // The collation is registered first. Any failure returns SQLite's code at once and leaves what
  // was registered before it in place.
  int rc =
      sqlite3_create_collation_v2(db, "SPANISH", SQLITE_UTF8, nullptr, &CompareCollation, nullptr);
  if (rc != SQLITE_OK) return rc;
  // These are static so their addresses stay valid for as long as the connection holds them as
  // user data.
  static int upper = 1;
  static int right = 1;
  // Registering like, upper and lower replaces SQLite's built-in versions on this connection. like
  // gets 2- and 3-argument forms, for LIKE without and with ESCAPE.
  const Function functions[] = {
      {"like", 2, &LikeFunction},
      {"like", 3, &LikeFunction},
      {"upper", 1, &CaseFunction, &upper},
      {"lower", 1, &CaseFunction},
      {"ferolin_add", 2, &AddFunction},
      {"ferolin_subtract", 2, &SubtractFunction},
      {"ferolin_dateadd", 3, &DateAddFunction},
      {"ferolin_datediff", 3, &DateDiffFunction},
      {"ferolin_datepart", 2, &DatePartFunction},
      {"ferolin_eomonth", 1, &EndOfMonthFunction},
      {"ferolin_eomonth", 2, &EndOfMonthFunction},
      {"ferolin_date", 3, &ToDateFunction},
      {"ferolin_text", 4, &ToTextFunction},
      {"ferolin_int", 1, &ToIntegerFunction},
      {"ferolin_decimal", 2, &ToDecimalFunction},
      {"ferolin_float", 1, &ToFloatFunction},
      {"ferolin_charindex", 2, &CharIndexFunction},
      {"ferolin_charindex", 3, &CharIndexFunction},
      {"ferolin_replace", 3, &ReplaceFunction},
      {"ferolin_left", 2, &SideFunction},
      {"ferolin_right", 2, &SideFunction, &right},
      {"ferolin_substring", 3, &SubstringFunction},
      {"ferolin_replicate", 2, &ReplicateFunction},
      {"ferolin_reverse", 1, &ReverseFunction},
      {"ferolin_concat", -1, &ConcatFunction},
  };
  for (const Function& f : functions) {
    // SQLITE_DETERMINISTIC lets SQLite use these calls in indexes and CHECK constraints and factor
    // out constant calls. SQLITE_INNOCUOUS keeps them callable from views and triggers under
    // SQLite's stricter schema settings.
    rc = sqlite3_create_function_v2(db, f.name, f.args,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, f.data,
                                    f.fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace ferolin::db::sqlite
