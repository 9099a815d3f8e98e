#pragma once
// Order and equality of text as on the suite's server (a Spanish collation
// that ignores letter case and keeps accents): "Álvarez" sorts beside
// "alvarez" and before "Torres", "Ñandú" after "Nutria", "ÁLV" equals "álv"
// and "a" differs from "á". Trailing blanks do not count, as the server pads
// both texts to one length before comparing. The ICU collation behind it is
// the one PostgreSQL's "es-x-icu" uses, so both engines order alike.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

namespace ferolin::os {

// <0, 0 or >0. UTF-8 text; invalid bytes compare as U+FFFD.
int CompareSpanish(std::string_view a, std::string_view b);
int CompareSpanish(QStringView a, QStringView b);

// A text prepared once for many comparisons (sorting a long list): texts of
// Latin letters, digits and punctuation become byte weights compared with
// memcmp; any other text is compared with the full collation. The order is
// CompareSpanish's either way.
class SpanishSortKey {
 public:
  SpanishSortKey() = default;
  explicit SpanishSortKey(const QString& text);

  friend int Compare(const SpanishSortKey& a, const SpanishSortKey& b);
  friend bool operator<(const SpanishSortKey& a, const SpanishSortKey& b) {
    return Compare(a, b) < 0;
  }

 private:
  QString text_;
  QByteArray weights_;
  bool weighted_ = false;
};

// Whether c lies between lo and hi, both included, in the order above (the
// ranges of LIKE's bracket classes: [a-c] takes "á" and "B", not "ç").
bool InSpanishRange(char32_t c, char32_t lo, char32_t hi);

}  // namespace ferolin::os
