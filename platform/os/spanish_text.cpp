#include "platform/os/spanish_text.h"

#include <unicode/ucol.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ferolin::os {

namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorHandle = std::unique_ptr<UCollator, CollatorCloser>;

// Secondary strength: letters and accents count, letter case does not.
CollatorHandle OpenCollator() {
  UErrorCode status = U_ZERO_ERROR;
  CollatorHandle c(ucol_open("es", &status));
  if (U_FAILURE(status)) return nullptr;
  ucol_setStrength(c.get(), UCOL_SECONDARY);
  return c;
}

// ICU collators are not to be shared between threads; each gets its own.
UCollator* Collator() {
  thread_local CollatorHandle collator = OpenCollator();
  return collator.get();
}

int Sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int Icu(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
  UCollator* c = Collator();
  if (!c) return Sign(std::u16string_view(a, na).compare(std::u16string_view(b, nb)));
  const UCollationResult r =
      ucol_strcoll(c, reinterpret_cast<const UChar*>(a), na, reinterpret_cast<const UChar*>(b), nb);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int Icu(std::string_view a, std::string_view b) {
  UCollator* c = Collator();
  if (!c) return Sign(a.compare(b));
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                              static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return Sign(a.compare(b));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Weights of the characters U+0000 ... U+00FF that the collation treats one
// by one: a primary weight (the letter: a, á and A share one; ñ has its own)
// and a secondary weight within that letter (a < á < à ...). Comparing the
// primaries of two texts, then their secondaries, is what the collation does
// for such texts, so most comparisons never reach ICU. Built once from the
// collation itself; primary 0 marks a character left to ICU (controls, the
// soft hyphen, ß and the fractions, which expand to several letters).
struct Weights {
  std::array<std::uint8_t, 256> primary{};
  std::array<std::uint8_t, 256> secondary{};
};

bool LeftToIcu(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0xDF ||
         (c >= 0xBC && c <= 0xBE) || c == 0xC6 || c == 0xE6 || c == 0xB7;
}

[[gnu::noinline]] Weights BuildWeights() {
  Weights w;
  if (!Collator()) return w;
  std::vector<char16_t> chars;
  for (char16_t c = 0; c < 0x100; ++c) {
    if (!LeftToIcu(c)) chars.push_back(c);
  }
  const auto cmp = [](std::u16string_view a, std::u16string_view b) {
    return Icu(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
  };
  std::stable_sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) {
    return cmp(std::u16string_view(&a, 1), std::u16string_view(&b, 1)) < 0;
  });
  std::uint8_t p = 0, s = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char16_t cur = chars[i];
    if (i == 0) {
      p = 1;
    } else {
      const char16_t prev = chars[i - 1];
      // Same letter when "<prev>b" sorts after "<cur>a": only the second
      // letter's primary decided.
      const char16_t pb[] = {prev, u'b'}, ca[] = {cur, u'a'};
      if (cmp(std::u16string_view(pb, 2), std::u16string_view(ca, 2)) <= 0) {
        ++p;
        s = 0;
      } else if (cmp(std::u16string_view(&prev, 1), std::u16string_view(&cur, 1)) < 0) {
        ++s;
      }
    }
    w.primary[cur] = p;
    w.secondary[cur] = s;
  }
  return w;
}

inline const Weights& Table() {
  static const Weights w = BuildWeights();
  return w;
}

constexpr int kEnd = -2, kOther = -1;

// The next character when it lies below U+0100, kOther for any other, kEnd
// at the end of the text.
inline int Next(std::string_view s, std::size_t& i) {
  if (i == s.size()) return kEnd;
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
    const auto d = static_cast<unsigned char>(s[i + 1]);
    if ((d & 0xC0) == 0x80) {
      i += 2;
      return ((c & 0x1F) << 6) | (d & 0x3F);
    }
  }
  return kOther;
}

inline int Next(std::u16string_view s, std::size_t& i) {
  if (i == s.size()) return kEnd;
  const char16_t c = s[i++];
  return c < 0x100 ? static_cast<int>(c) : kOther;
}

// A code unit inside a character (not its first).
inline bool Inside(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
inline bool Inside(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// How many code units a and b share from their start. A sort compares keys
// that mostly share a long start, so eight bytes are compared at a time.
template <typename Unit>
std::size_t CommonStart(const Unit* a, const Unit* b, std::size_t n) {
  constexpr std::size_t kStep = sizeof(std::uint64_t) / sizeof(Unit);
  // Where the eight bytes from `at` first differ; `at + kStep` when they do not.
  const auto part = [&](std::size_t at) -> std::optional<std::size_t> {
    std::uint64_t x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    if (x == y) return at + kStep;
    if constexpr (std::endian::native == std::endian::little) {
      return at + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8 / sizeof(Unit);
    }
    return std::nullopt;
  };
  std::size_t k = 0;
  for (; k + kStep <= n; k += kStep) {
    const auto at = part(k);
    if (!at) break;
    if (*at < k + kStep) return *at;
  }
  // The last eight bytes, overlapping those already found equal.
  if (k < n && n >= kStep) {
    if (const auto at = part(n - kStep)) return *at;
  }
  while (k < n && a[k] == b[k]) ++k;
  return k;
}

// Two-level comparison with the table; nullopt when a character is left to ICU.
template <typename Text>
std::optional<int> CompareByTable(Text a, Text b) {
  // An identical start weighs the same on both sides: skip it, back to the
  // start of the character where the texts part.
  std::size_t k = CommonStart(a.data(), b.data(), std::min(a.size(), b.size()));
  while (k > 0 && ((k < a.size() && Inside(a[k])) || (k < b.size() && Inside(b[k])))) --k;
  const Weights& w = Table();
  std::size_t i = k, j = k;
  int secondary = 0;
  for (;;) {
    const int ca = Next(a, i), cb = Next(b, j);
    if (ca == kEnd || cb == kEnd) {
      if (ca == cb) return secondary;
      const int other = ca == kEnd ? cb : ca;
      if (other == kOther || w.primary[other] == 0) return std::nullopt;  // may be ignorable
      return ca == kEnd ? -1 : 1;
    }
    if (ca == kOther || cb == kOther) return std::nullopt;
    const int pa = w.primary[ca], pb = w.primary[cb];
    if (pa == 0 || pb == 0) return std::nullopt;
    if (pa != pb) return pa < pb ? -1 : 1;
    if (secondary == 0 && w.secondary[ca] != w.secondary[cb]) {
      secondary = w.secondary[ca] < w.secondary[cb] ? -1 : 1;
    }
  }
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

QStringView TrimEnd(QStringView s) {
  while (!s.isEmpty() && s.back() == u' ') s.chop(1);
  return s;
}

std::u16string_view Units(QStringView s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

int CompareSpanish(std::string_view a, std::string_view b) {
  a = TrimEnd(a);
  b = TrimEnd(b);
  if (auto r = CompareByTable(a, b)) return *r;
  return Icu(a, b);
}

int CompareSpanish(QStringView a, QStringView b) {
  const std::u16string_view x = Units(TrimEnd(a)), y = Units(TrimEnd(b));
  if (auto r = CompareByTable(x, y)) return *r;
  return Icu(x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()));
}

SpanishSortKey::SpanishSortKey(const QString& text) : text_(text) {
  const QStringView t = TrimEnd(QStringView(text_));
  const Weights& w = Table();
  const auto n = t.size();
  weights_.resize(2 * n + 1);
  char* out = weights_.data();
  for (qsizetype k = 0; k < n; ++k) {
    const char16_t c = t[k].unicode();
    if (c >= 0x100 || w.primary[c] == 0) {
      weights_.clear();
      return;
    }
    out[k] = static_cast<char>(w.primary[c]);
    out[n + 1 + k] = static_cast<char>(w.secondary[c]);
  }
  out[n] = 0;  // primaries end before any secondary counts
  weighted_ = true;
}

int Compare(const SpanishSortKey& a, const SpanishSortKey& b) {
  if (a.weighted_ && b.weighted_) {
    const int c =
        std::memcmp(a.weights_.constData(), b.weights_.constData(),
                    static_cast<std::size_t>(std::min(a.weights_.size(), b.weights_.size())));
    return c != 0 ? Sign(c) : Sign(static_cast<int>(a.weights_.size() - b.weights_.size()));
  }
  return CompareSpanish(QStringView(a.text_), QStringView(b.text_));
}

bool InSpanishRange(char32_t ch, char32_t lo, char32_t hi) {
  const auto units = [](char32_t cp, char16_t* out) {
    int32_t n = 0;
    UBool error = false;
    U16_APPEND(out, n, 2, static_cast<UChar32>(cp), error);
    return error ? 0 : n;
  };
  char16_t x[2], l[2], h[2];
  const int32_t nx = units(ch, x), nl = units(lo, l), nh = units(hi, h);
  return Icu(l, nl, x, nx) <= 0 && Icu(x, nx, h, nh) <= 0;
}

}  // namespace ferolin::os
