#pragma once
// T-SQL's LIKE patterns as PostgreSQL regular expressions: %, _, bracket
// classes with ranges taken in Spanish order ([a-c] takes "á", not "ç"),
// [^...], an escape character, and the value's trailing blanks ignored.

#include <optional>
#include <string>
#include <string_view>

namespace ferolin::db::tsql {

// An anchored expression for ~* (which ignores letter case).
std::string PatternToRegex(std::string_view pattern, std::optional<char> escape);
// Whether the pattern has a bracket class (outside escapes).
bool HasBracket(std::string_view pattern, std::optional<char> escape);
// Whether it ends with an unescaped %.
bool EndsWithWildcard(std::string_view pattern, std::optional<char> escape);

}  // namespace ferolin::db::tsql
