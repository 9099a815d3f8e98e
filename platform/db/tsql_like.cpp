/*
 * Turns a T-SQL LIKE pattern into an anchored regular expression. Wildcards become their regex
 * forms, and a bracket class becomes a regex class whose ranges are expanded into every member the
 * Spanish order puts in them. Every other character is escaped where the regex syntax needs it.
 * HasBracket and EndsWithWildcard let the caller choose ILIKE when the pattern has no class and
 * ends in a wildcard.
 */
#include "platform/db/tsql_like.h"

#include "platform/db/utf8.h"
#include "platform/os/spanish_text.h"

namespace ferolin::db::tsql {

std::string PatternToRegex(std::string_view pattern, std::optional<char> escape) {
  // Escapes regex metacharacters, using a smaller set inside a class; only ASCII code points can
  // be special.
  const auto plain = [](char32_t c, std::string& out, bool inClass) {
    static const std::string_view kSpecial = "\\^$.|?*+()[]{}";
    static const std::string_view kClassSpecial = "\\]^-[";
    if (c < 0x80 &&
        (inClass ? kClassSpecial : kSpecial).find(static_cast<char>(c)) != std::string_view::npos) {
      out += '\\';
    }
    utf8::Append(c, out);
  };
  const std::u32string p = utf8::CodePoints(pattern);
  // Anchored here at the start and by " *$" at the end, which also lets the value end in blanks:
  // 'ab_' gives "^ab. *$".
  std::string out = "^";
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    // The character after the escape is taken literally. An escape in last position is handled
    // like any other character.
    if (escape && c == static_cast<unsigned char>(*escape) && i + 1 < p.size()) {
      plain(p[++i], out, false);
    } else if (c == '%') {
      out += ".*";
    } else if (c == '_') {
      out += ".";
    } else if (c == '[') {
      std::size_t j = i + 1;
      const bool negated = j < p.size() && p[j] == '^';
      if (negated) ++j;
      const std::size_t first = j;
      // A ']' right after '[' or '[^' is a member, not the end: "[]a]" holds ']' and 'a'.
      if (j < p.size() && p[j] == ']') ++j;
      while (j < p.size() && p[j] != ']') ++j;
      // Without a closing ']', the '[' is an ordinary character.
      if (j >= p.size()) {
        plain(c, out, false);
        continue;
      }
      out += negated ? "[^" : "[";
      for (std::size_t k = first; k < j; ++k) {
        if (k + 2 < j && p[k + 1] == '-') {
          const char32_t lo = p[k], hi = p[k + 2];
          // Every Latin letter, digit and sign the collation puts in the range.
          for (char32_t x = 0x20; x < 0x250; ++x) {
            // Skips the C1 control characters and the soft hyphen.
            if ((x >= 0x7F && x < 0xA0) || x == 0xAD) continue;
            if (os::InSpanishRange(x, lo, hi)) plain(x, out, true);
          }
          k += 2;
        } else {
          plain(p[k], out, true);
        }
      }
      out += "]";
      i = j;
    } else {
      plain(c, out, false);
    }
  }
  return out + " *$";
}

bool HasBracket(std::string_view pattern, std::optional<char> escape) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (escape && pattern[i] == *escape) {
      ++i;
      continue;
    }
    if (pattern[i] == '[') return true;
  }
  return false;
}

bool EndsWithWildcard(std::string_view pattern, std::optional<char> escape) {
  if (pattern.empty() || pattern.back() != '%') return false;
  if (!escape) return true;
  std::size_t n = 0;  // escape characters right before the final %
  // Counts the escapes just before the final %. An even count pairs them off and leaves the % a
  // wildcard: with escape '!', "a!%" ends in a literal % and "a!!%" in a wildcard.
  for (std::size_t i = pattern.size() - 1; i > 0 && pattern[i - 1] == *escape; --i) ++n;
  return n % 2 == 0;
}

}  // namespace ferolin::db::tsql
