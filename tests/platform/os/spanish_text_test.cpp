#include "platform/os/spanish_text.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ferolin::os {
namespace {

// How a Spanish reader orders names: accents beside their letter, Ñ after N,
// letter case ignored, punctuation and blanks before letters.
TEST(SpanishText, OrdersAsASpanishReaderDoes) {
  const std::vector<std::string> ordered = {"abaco",
                                            "Ábaco",
                                            "Abad",
                                            "Farmacia Alvarez",
                                            "Farmacia Álvarez",
                                            "farmacia b",
                                            "Farmacia Torres",
                                            "nandu",
                                            "Nutria",
                                            "Ñandú",
                                            "ñu",
                                            "Oso",
                                            "pingüino",
                                            "pinguinos",
                                            "Zapato"};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    for (std::size_t j = i + 1; j < ordered.size(); ++j) {
      EXPECT_LT(CompareSpanish(ordered[i], ordered[j]), 0) << ordered[i] << " < " << ordered[j];
      EXPECT_GT(CompareSpanish(ordered[j], ordered[i]), 0) << ordered[j] << " > " << ordered[i];
      // The sort keys give the same order with plain byte comparison.
      const SpanishSortKey a(QString::fromStdString(ordered[i]));
      const SpanishSortKey b(QString::fromStdString(ordered[j]));
      EXPECT_LT(Compare(a, b), 0) << ordered[i] << " < " << ordered[j];
    }
  }
}

TEST(SpanishText, EqualityIgnoresCaseAndTrailingBlanksButNotAccents) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"ÁLVAREZ", "álvarez", true},
      {"ÑANDÚ", "ñandú", true},
      {"PINGÜINO", "pingüino", true},
      {"ab  ", "AB", true},
      {"", "   ", true},
      {"a", "á", false},
      {"n", "ñ", false},
      {"u", "ü", false},
      {" ab", "ab", false},
      {"a b", "ab", false},
      {"Ça", "ça", true},
      {"ca", "ça", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareSpanish(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(CompareSpanish(QString::fromUtf8(c.a), QString::fromUtf8(c.b)) == 0, c.equal)
        << c.a << " / " << c.b;
    EXPECT_EQ(Compare(SpanishSortKey(QString::fromUtf8(c.a)),
                      SpanishSortKey(QString::fromUtf8(c.b))) == 0,
              c.equal)
        << c.a << " / " << c.b;
  }
}

// Texts of Latin-1 characters are compared with weights taken from the
// collation; on random texts they must agree with the collation itself (Qt's
// collator over the same ICU), accented, cased and mixed with other scripts.
TEST(SpanishText, FastWeightsAgreeWithTheFullCollation) {
  QCollator icu{QLocale(QLocale::Spanish)};
  icu.setCaseSensitivity(Qt::CaseInsensitive);
  QString alphabet;
  for (char16_t c = 0x20; c < 0x7F; ++c) alphabet += QChar(c);
  for (char16_t c = 0xA0; c <= 0xFF; ++c) alphabet += QChar(c);
  alphabet += QStringLiteral("ŁœΩЖ\u0301\u00AD");
  std::mt19937 random(12345);
  const auto text = [&] {
    QString s;
    const int n = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i) s += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
    return s;
  };
  const auto trimmed = [](QString s) {
    while (s.endsWith(u' ')) s.chop(1);
    return s;
  };
  for (int i = 0; i < 100000; ++i) {
    // Texts that share their start exercise the later characters too.
    // Long ones (over eight bytes) too.
    const QString stem =
        random() % 2 ? text() + (random() % 2 ? text() + text() : QString()) : QString();
    const QString a = stem + text(), b = stem + text();
    // Qt answers for an empty text without asking ICU.
    if (trimmed(a).isEmpty() || trimmed(b).isEmpty()) continue;
    const int expected = icu.compare(trimmed(a), trimmed(b));
    const int sign = expected < 0 ? -1 : expected > 0 ? 1 : 0;
    ASSERT_EQ(CompareSpanish(QStringView(a), QStringView(b)), sign)
        << a.toStdString() << " / " << b.toStdString();
    ASSERT_EQ(CompareSpanish(a.toStdString(), b.toStdString()), sign)
        << a.toStdString() << " / " << b.toStdString();
    ASSERT_EQ(Compare(SpanishSortKey(a), SpanishSortKey(b)), sign)
        << a.toStdString() << " / " << b.toStdString();
  }
}

TEST(SpanishText, RangesFollowTheOrder) {
  EXPECT_TRUE(InSpanishRange(U'á', U'a', U'c'));
  EXPECT_TRUE(InSpanishRange(U'B', U'a', U'c'));
  EXPECT_TRUE(InSpanishRange(U'C', U'a', U'c'));
  EXPECT_FALSE(InSpanishRange(U'ç', U'a', U'c'));  // c with cedilla comes after c
  EXPECT_FALSE(InSpanishRange(U'd', U'a', U'c'));
  EXPECT_FALSE(InSpanishRange(U'ñ', U'a', U'n'));
  EXPECT_TRUE(InSpanishRange(U'Ñ', U'm', U'o'));
  EXPECT_TRUE(InSpanishRange(U'5', U'0', U'9'));
  EXPECT_FALSE(InSpanishRange(U'a', U'0', U'9'));
}

}  // namespace
}  // namespace ferolin::os
