/*
 * Implements SQL Server's date rules on a DateTime of whole seconds. Civil dates are turned into a
 * day count from 1970-01-01 and back, so moves by days, hours, minutes or seconds are done on one
 * second count that is then split into fields again. Moves by months work on a month count instead
 * and clamp the day to the target month. Text is read by splitting a date part from a time part
 * and reading runs of digits in the field order the CONVERT style picks; it is written by filling
 * a small letter layout chosen per style. No function keeps state between calls, so they may be
 * called in any order.
 */
#include "platform/db/tsql_dates.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace ferolin::db::tsql {

namespace {

// Seconds in one day, the unit that every day-based move and count scales by.
constexpr long long kDay = 86400;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool Leap(long long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12 or the table is read out of bounds; Valid tests the month before it calls this.
int DaysInMonth(long long y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, int m, int d) {
  // Moves January and February into the previous year, so the computed year starts in March and
  // the leap day falls at its end.
  y -= m <= 2;
  // An era is 400 years (146097 days); subtracting 399 makes the division round down for negative
  // years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day of the March-based year: (153 * mp + 2) / 5 gives the days before month index mp, where
  // March is 0 and February 11.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01. Traced for 1970-01-01: y 1969, era 4,
  // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil; it fills only the year, month and day of out and leaves the time
// fields alone.
void CivilFromDays(long long z, DateTime& out) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Year within the era, corrected for the leap days of the 4-, 100- and 400-year cycles.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // A computed month of January or February belongs to the next civil year, because the computed
  // year started in March.
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
}

long long Days(const DateTime& d) {
  return DaysFromCivil(d.year, d.month, d.day);
}

// The time of day is added as seconds: 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
long long Seconds(const DateTime& d) {
  return Days(d) * kDay + d.hour * 3600LL + d.minute * 60LL + d.second;
}

DateTime FromSeconds(long long s) {
  // C++ division rounds toward zero, so a negative remainder is moved into the day before: -1
  // gives days -1 and rest 86399, that is 1969-12-31 23:59:59.
  long long days = s / kDay, rest = s % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  DateTime d;
  CivilFromDays(days, d);
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

// Division rounded toward minus infinity: FloorDiv(-1, 12) is -1 where -1 / 12 is 0. AddMonths and
// DateDiff rely on this for dates before the base.
long long FloorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

DateTime AddMonths(const DateTime& d, long long months) {
  // Counts months from year 0. For 2024-11-30 plus 3 months: total = 2024 * 12 + 10 + 3 = 24301,
  // so year 2025, month 2, and day min(30, 28) = 28.
  const long long total = d.year * 12LL + (d.month - 1) + months;
  DateTime out = d;
  out.year = static_cast<int>(FloorDiv(total, 12));
  out.month = static_cast<int>(total - out.year * 12LL) + 1;
  out.day = std::min(d.day, DaysInMonth(out.year, out.month));  // Jan 31 + 1 month: Feb 28/29
  return out;
}

// Range checks for the fields kept. The month is tested before DaysInMonth runs, because
// DaysInMonth needs a month in 1..12.
bool Valid(const DateTime& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month) && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 &&
         d.minute <= 59 && d.second >= 0 && d.second <= 59;
}

// A run of digits read as a number, with its length.
struct Field {
  long long value = 0;
  std::size_t digits = 0;
};

// Reads at most 9 digits, so the value always fits an int. A longer run leaves digits unread, and
// callers then find a digit where a separator or the end should be. f is reset first, so a failed
// read leaves a zero field.
bool Digits(std::string_view s, std::size_t& i, Field& f) {
  f = {};
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && f.digits < 9) {
    f.value = f.value * 10 + (s[i] - '0');
    ++f.digits;
    ++i;
  }
  return f.digits > 0;
}

// One digit counts as two: "5" gives 2005, "49" gives 2049 and "50" gives 1950. Three or more
// digits are the year as written.
int FullYear(const Field& f) {
  // Two-digit years as the server's cut-off reads them: 00-49 this century.
  if (f.digits <= 2) return static_cast<int>(f.value < 50 ? 2000 + f.value : 1900 + f.value);
  return static_cast<int>(f.value);
}

// hh:mi[:ss[.fff]] from i to the end.
bool ReadTime(std::string_view s, std::size_t i, DateTime& d) {
  // The hour may have one or two digits, but the minute and second need exactly two: "9:05" reads
  // and "9:5" does not. Without a seconds field, sec stays zero.
  Field h, m, sec;
  if (!Digits(s, i, h) || h.digits > 2 || i >= s.size() || s[i++] != ':') return false;
  if (!Digits(s, i, m) || m.digits != 2) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!Digits(s, i, sec) || sec.digits != 2) return false;
    // A fraction may follow after '.' or ':', but it must have at least one digit.
    if (i < s.size() && (s[i] == '.' || s[i] == ':')) {
      ++i;
      Field fraction;
      if (!Digits(s, i, fraction)) return false;  // kept to seconds
    }
  }
  // Anything left over after the time means the text is not a time.
  if (i != s.size()) return false;
  d.hour = static_cast<int>(h.value);
  d.minute = static_cast<int>(m.value);
  d.second = static_cast<int>(sec.value);
  return true;
}

enum class Order { DayFirst, MonthFirst, YearFirst };

// Only the style modulo 100 counts, so 1 and 101 both read month first. Every other style, 0
// included, reads day first.
Order OrderOfStyle(int style) {
  switch (style % 100) {
    case 1:
    case 10:
      return Order::MonthFirst;
    case 2:
    case 11:
      return Order::YearFirst;
    default:
      return Order::DayFirst;
  }
}

bool ReadDatePart(std::string_view s, int style, DateTime& d) {
  std::size_t i = 0;
  Field a, b, c;
  // The first run of digits decides the shape. If it fills the whole text, it is a compact date;
  // otherwise a separator must follow.
  if (!Digits(s, i, a)) return false;
  if (i == s.size()) {  // yyyymmdd, yymmdd
    // Eight digits are read as yyyymmdd in any style: 20240131 gives 2024, 1, 31. Field ranges are
    // left to Valid.
    if (a.digits == 8) {
      d.year = static_cast<int>(a.value / 10000);
      d.month = static_cast<int>(a.value / 100 % 100);
      d.day = static_cast<int>(a.value % 100);
      return true;
    }
    // Six digits are taken only under style 12 or 112, with the year read through FullYear: 240131
    // gives 2024-01-31.
    if (a.digits == 6 && style % 100 == 12) {
      d.year = FullYear(Field{a.value / 10000, 2});
      d.month = static_cast<int>(a.value / 100 % 100);
      d.day = static_cast<int>(a.value % 100);
      return true;
    }
    return false;
  }
  // The same separator must appear both times, so "31/01-2024" is refused.
  const char sep = s[i];
  if (sep != '/' && sep != '-' && sep != '.') return false;
  ++i;
  if (!Digits(s, i, b) || i >= s.size() || s[i++] != sep || !Digits(s, i, c) || i != s.size()) {
    return false;
  }
  // In every order, the middle field has at most two digits.
  if (b.digits > 2) return false;
  if (a.digits == 4) {  // yyyy-mm-dd in every style
    if (c.digits > 2) return false;
    d.year = static_cast<int>(a.value);
    d.month = static_cast<int>(b.value);
    d.day = static_cast<int>(c.value);
    return true;
  }
  // Otherwise the first field is a day, a month or a two-digit year, so a three-digit first field
  // is refused.
  if (a.digits > 2) return false;
  switch (OrderOfStyle(style)) {
    case Order::YearFirst:
      if (c.digits > 2) return false;
      d.year = FullYear(a);
      d.month = static_cast<int>(b.value);
      d.day = static_cast<int>(c.value);
      return true;
    case Order::MonthFirst:
      // A year in last place may have two or four digits: "31/01/24" under style 0 gives
      // 2024-01-31.
      if (c.digits != 2 && c.digits != 4) return false;
      d.month = static_cast<int>(a.value);
      d.day = static_cast<int>(b.value);
      d.year = FullYear(c);
      return true;
    case Order::DayFirst:
      if (c.digits != 2 && c.digits != 4) return false;
      d.day = static_cast<int>(a.value);
      d.month = static_cast<int>(b.value);
      d.year = FullYear(c);
      return true;
  }
  return false;
}

// Each layout letter becomes a zero-padded field and any other character is copied as it is:
// "D/M/Y" on 2024-01-31 gives "31/01/2024".
std::string Format(const char* layout, const DateTime& d) {
  // y4 y2 mm dd hh mi ss as letters: Y=yyyy y=yy M D h m s
  std::string out;
  char buf[8];
  for (const char* p = layout; *p; ++p) {
    switch (*p) {
      case 'Y':
        std::snprintf(buf, sizeof buf, "%04d", d.year);
        break;
      case 'y':
        std::snprintf(buf, sizeof buf, "%02d", d.year % 100);
        break;
      case 'M':
        std::snprintf(buf, sizeof buf, "%02d", d.month);
        break;
      case 'D':
        std::snprintf(buf, sizeof buf, "%02d", d.day);
        break;
      case 'h':
        std::snprintf(buf, sizeof buf, "%02d", d.hour);
        break;
      case 'm':
        std::snprintf(buf, sizeof buf, "%02d", d.minute);
        break;
      case 's':
        std::snprintf(buf, sizeof buf, "%02d", d.second);
        break;
      default:
        buf[0] = *p;
        buf[1] = '\0';
    }
    out += buf;
  }
  return out;
}

// Only the listed styles have a layout; nullptr makes WritableStyle and WriteDate refuse the
// style. Styles 1-12 write a two-digit year and styles 101-112 a four-digit one. The pairs 8/108,
// 20/120 and 126/127 each share one layout.
const char* Layout(int style) {
  switch (style) {
    case 1:
      return "M/D/y";
    case 101:
      return "M/D/Y";
    case 2:
      return "y.M.D";
    case 102:
      return "Y.M.D";
    case 3:
      return "D/M/y";
    case 103:
      return "D/M/Y";
    case 4:
      return "D.M.y";
    case 104:
      return "D.M.Y";
    case 5:
      return "D-M-y";
    case 105:
      return "D-M-Y";
    case 8:
    case 108:
      return "h:m:s";
    case 10:
      return "M-D-y";
    case 110:
      return "M-D-Y";
    case 11:
      return "y/M/D";
    case 111:
      return "Y/M/D";
    case 12:
      return "yMD";
    case 112:
      return "YMD";
    case 20:
    case 120:
      return "Y-M-D h:m:s";
    case 21:
    case 121:
      return "Y-M-D h:m:s.000";
    case 23:
      return "Y-M-D";
    case 126:
    case 127:
      return "Y-M-DTh:m:s";
    default:
      return nullptr;
  }
}

}  // namespace

// Lower-cases ASCII letters only, then looks the word up. Case does not matter, so "YYYY" and "yy"
// both give Year; "y" gives DayOfYear and "n" gives Minute.
std::optional<DatePart> DatePartNamed(std::string_view word) {
  std::string w;
  for (char c : word) w += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static const struct {
    const char* name;
    DatePart part;
  } kNames[] = {
      {"year", DatePart::Year},       {"yy", DatePart::Year},
      {"yyyy", DatePart::Year},       {"quarter", DatePart::Quarter},
      {"qq", DatePart::Quarter},      {"q", DatePart::Quarter},
      {"month", DatePart::Month},     {"mm", DatePart::Month},
      {"m", DatePart::Month},         {"dayofyear", DatePart::DayOfYear},
      {"dy", DatePart::DayOfYear},    {"y", DatePart::DayOfYear},
      {"day", DatePart::Day},         {"dd", DatePart::Day},
      {"d", DatePart::Day},           {"week", DatePart::Week},
      {"wk", DatePart::Week},         {"ww", DatePart::Week},
      {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},
      {"w", DatePart::Weekday},       {"hour", DatePart::Hour},
      {"hh", DatePart::Hour},         {"minute", DatePart::Minute},
      {"mi", DatePart::Minute},       {"n", DatePart::Minute},
      {"second", DatePart::Second},   {"ss", DatePart::Second},
      {"s", DatePart::Second},
  };
  for (const auto& n : kNames) {
    if (w == n.name) return n.part;
  }
  return std::nullopt;
}

// Only a value outside the enum reaches the fallback after the switch.
const char* DatePartText(DatePart part) {
  switch (part) {
    case DatePart::Year:
      return "year";
    case DatePart::Quarter:
      return "quarter";
    case DatePart::Month:
      return "month";
    case DatePart::DayOfYear:
      return "dayofyear";
    case DatePart::Day:
      return "day";
    case DatePart::Week:
      return "week";
    case DatePart::Weekday:
      return "weekday";
    case DatePart::Hour:
      return "hour";
    case DatePart::Minute:
      return "minute";
    case DatePart::Second:
      return "second";
  }
  return "day";
}

// Blanks and tabs are trimmed from both ends, and an empty text reads as no date.
std::optional<DateTime> ReadDate(std::string_view text, int style) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Fields the text does not give keep 1900-01-01 00:00:00, so a time alone lands on that day.
  DateTime d{1900, 1, 1, 0, 0, 0};
  // The date and the time part are split by a blank or, in ISO 8601, a "T".
  std::size_t cut = text.find_first_of(" T");
  std::string_view date = text.substr(0, cut), time;
  if (cut != std::string_view::npos) {
    time = text.substr(cut + 1);
    while (!time.empty() && time.front() == ' ') time.remove_prefix(1);
    // A separator with no time after it is refused: "2024-01-31T" is no date, while a trailing
    // blank was already trimmed.
    if (time.empty()) return std::nullopt;
  }
  // A colon in the first part means the text is a time alone, and nothing may follow it.
  if (date.find(':') != std::string_view::npos) {  // a time alone
    if (!time.empty() || !ReadTime(date, 0, d)) return std::nullopt;
    return d;
  }
  if (!ReadDatePart(date, style, d)) return std::nullopt;
  if (!time.empty() && !ReadTime(time, 0, d)) return std::nullopt;
  // Valid runs only on the date path, after the time has been merged in, so 2023-02-29 is refused.
  if (!Valid(d)) return std::nullopt;
  return d;
}

bool WritableStyle(int style) {
  return Layout(style) != nullptr;
}

// A style without a layout yields an empty string, not an error.
std::string WriteDate(const DateTime& d, int style) {
  const char* layout = Layout(style);
  return layout ? Format(layout, d) : std::string();
}

std::string StoredDate(const DateTime& d) {
  return Format("Y-M-D h:m:s", d);
}

// Year, quarter and month go through AddMonths, so the day is clamped: 2024-02-29 plus one year
// gives 2025-02-28. The other parts move the second count, so the date rolls over freely.
// DayOfYear and Weekday move by days, as Day does.
DateTime AddToDate(const DateTime& d, DatePart part, long long n) {
  switch (part) {
    case DatePart::Year:
      return AddMonths(d, 12 * n);
    case DatePart::Quarter:
      return AddMonths(d, 3 * n);
    case DatePart::Month:
      return AddMonths(d, n);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
      return FromSeconds(Seconds(d) + n * kDay);
    case DatePart::Week:
      return FromSeconds(Seconds(d) + 7 * n * kDay);
    case DatePart::Hour:
      return FromSeconds(Seconds(d) + 3600 * n);
    case DatePart::Minute:
      return FromSeconds(Seconds(d) + 60 * n);
    case DatePart::Second:
      return FromSeconds(Seconds(d) + n);
  }
  return d;
}

// The fraction of a day becomes seconds, rounded to the nearest: 0.5 adds 43200 seconds.
DateTime AddDays(const DateTime& d, double days) {
  return FromSeconds(Seconds(d) + std::llround(days * kDay));
}

// Counts the boundaries crossed, not the span elapsed. Year from 2023-12-31 to 2024-01-01 is 1,
// Month compares year * 12 + month, and Hour and Minute floor the second count. The result is
// negative when b comes before a.
long long DateDiff(DatePart part, const DateTime& a, const DateTime& b) {
  switch (part) {
    case DatePart::Year:
      return b.year - a.year;
    case DatePart::Quarter:
      return (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
    case DatePart::Month:
      return (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
      return Days(b) - Days(a);
    // Day 2 (Saturday 1970-01-03) gives FloorDiv(6, 7) = 0 and day 3 (Sunday) gives 1, so Saturday
    // to Sunday counts one week.
    case DatePart::Week:
      // 1970-01-01 was a Thursday: day 3 is the first Sunday.
      return FloorDiv(Days(b) + 4, 7) - FloorDiv(Days(a) + 4, 7);
    case DatePart::Hour:
      return FloorDiv(Seconds(b), 3600) - FloorDiv(Seconds(a), 3600);
    case DatePart::Minute:
      return FloorDiv(Seconds(b), 60) - FloorDiv(Seconds(a), 60);
    case DatePart::Second:
      return Seconds(b) - Seconds(a);
  }
  return 0;
}

// Week and Weekday fall through to 0.
int PartOf(DatePart part, const DateTime& d) {
  switch (part) {
    case DatePart::Year:
      return d.year;
    case DatePart::Quarter:
      return (d.month - 1) / 3 + 1;
    case DatePart::Month:
      return d.month;
    case DatePart::DayOfYear:
      // Day of the year from two day counts: 2024-03-01 gives 31 + 29 + 1 = 61.
      return static_cast<int>(Days(d) - DaysFromCivil(d.year, 1, 1) + 1);
    case DatePart::Day:
      return d.day;
    case DatePart::Hour:
      return d.hour;
    case DatePart::Minute:
      return d.minute;
    case DatePart::Second:
      return d.second;
    case DatePart::Week:
    case DatePart::Weekday:
      break;
  }
  return 0;
}

// The day is set to 1 before the move and then to the month's last day, and the time is cleared.
// 2024-01-31 with 1 month gives 2024-02-29 00:00:00.
DateTime EndOfMonth(const DateTime& d, long long months) {
  DateTime first = d;
  first.day = 1;
  DateTime out = AddMonths(first, months);
  out.day = DaysInMonth(out.year, out.month);
  out.hour = out.minute = out.second = 0;
  return out;
}

// Day 0 is 1900-01-01. 1.5 gives 1900-01-02 12:00:00, and negative numbers land before 1900.
DateTime DateFromNumber(double days) {
  return FromSeconds(DaysFromCivil(1900, 1, 1) * kDay + std::llround(days * kDay));
}

}  // namespace ferolin::db::tsql
