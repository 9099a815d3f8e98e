#pragma once
// Dates as SQL Server reads, writes and counts them, for the engines that
// have no such rules of their own: text read as a date (the formats the
// server takes without a style, and the layouts of CONVERT's styles), dates
// written in a style, DATEADD, DATEDIFF (boundaries crossed), DATEPART and
// EOMONTH. The adapter uses them on literals, the embedded engine's SQL
// functions on values. Milliseconds are not kept (DateTime holds seconds).

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/value.h"

namespace ferolin::db::tsql {

enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second };

// A part as DATEADD, DATEDIFF and DATEPART name it (year, yy, yyyy, mm, dd ...).
std::optional<DatePart> DatePartNamed(std::string_view word);
// The name the generated SQL uses for a part ("year", "month" ...).
const char* DatePartText(DatePart part);

// Text read as a date. Style 0 takes what the server takes without a style:
// yyyy-mm-dd, yyyymmdd and yyyy-mm-ddThh:mi:ss, each with an optional time
// (hh:mi[:ss[.fff]]), dd/mm/yyyy (day first, as the suite writes dates; also
// with "-" or "."), and a time alone (on 1900-01-01). Other styles read the
// layout they write (101 month first, 112 yyyymmdd ...). Surrounding blanks
// are ignored; nullopt when the text is no date of that style.
std::optional<DateTime> ReadDate(std::string_view text, int style = 0);

// Whether CONVERT(<text type>, date, style) has a layout here: 1-5, 8, 10-12,
// 20, 21, 23, 101-105, 108, 110-112, 120, 121, 126 and 127. Style 0/100 and
// the other styles with month names are left out: their text depends on the
// server's language.
bool WritableStyle(int style);
// The date in that style; "" for a style WritableStyle refuses.
std::string WriteDate(const DateTime& d, int style);
// The form the embedded engine stores: yyyy-mm-dd hh:mm:ss.
std::string StoredDate(const DateTime& d);

DateTime AddToDate(const DateTime& d, DatePart part, long long n);  // DATEADD
DateTime AddDays(const DateTime& d, double days);                   // date + n
// DATEDIFF: the part's boundaries crossed from a to b (weeks start on Sunday).
long long DateDiff(DatePart part, const DateTime& a, const DateTime& b);
// DATEPART; Week and Weekday depend on the server's first day of the week and
// are refused by the adapter before they get here.
int PartOf(DatePart part, const DateTime& d);
// EOMONTH: the last day of the month, months later.
DateTime EndOfMonth(const DateTime& d, long long months);
// A number read as a date: days since 1900-01-01, the fraction a time of day.
DateTime DateFromNumber(double days);

}  // namespace ferolin::db::tsql
