/*
 * Checks the GBK card-text helpers. They decode a fixed-size field that may or may not hold a NUL,
 * and encode with an ok flag for characters GBK lacks. They also find the first such character,
 * and measure or cut text by encoded bytes without splitting a two-byte character.
 */
#include "core/card_text.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

TEST(CardText, DecodesGbkUpToTheNulOrTheFieldSize) {
  const char field[8] = {'\xc4', '\xe3', '\xba', '\xc3', 'A', '\0', 'x', 'y'};  // "你好A"
  // Decoding stops at the NUL, so the trailing 'x' and 'y' after it never appear in the result.
  EXPECT_EQ(FromCardText(field, sizeof field), QStringLiteral("\u4f60\u597dA"));
  const char full[4] = {'1', '2', '3', '4'};  // no NUL inside the field
  EXPECT_EQ(FromCardText(full, sizeof full), QStringLiteral("1234"));
  // A null field decodes to an empty string, whatever size is given.
  EXPECT_EQ(FromCardText(nullptr, 5), QString());
}

TEST(CardText, EncodesGbkAndRefusesWhatGbkCannotCarry) {
  bool ok = false;
  EXPECT_EQ(ToCardText(QStringLiteral("\u4f60\u597dA"), &ok), QByteArray("\xc4\xe3\xba\xc3" "A"));
  EXPECT_TRUE(ok);
  ToCardText(QStringLiteral("smile \U0001F600"), &ok);
  EXPECT_FALSE(ok);
  ToCardText(QStringLiteral("\u0e01"), &ok);  // Thai
  EXPECT_FALSE(ok);
}

TEST(CardText, NamesTheFirstCharacterGbkCannotCarry) {
  struct Case {
    QString text;
    QString refused;
  } cases[] = {
      {QStringLiteral("\u4f60\u597d, 10086 \u20ac"), {}},  // Chinese, ASCII and the euro sign
      {QStringLiteral("ok \U0001F600 later \u00a9"), QStringLiteral("\U0001F600")},
      {QStringLiteral("Brand\u2122"), QStringLiteral("\u2122")},
      {QStringLiteral("\u00a9 2026"), QStringLiteral("\u00a9")},
      {QStringLiteral("no\u00a0break"), QStringLiteral("\u00a0")},
      {QStringLiteral("\ud55c\uad6d"), QStringLiteral("\ud55c")},  // Hangul
      {QString(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstCharacterGbkCannotCarry(c.text), c.refused) << c.text.toStdString();
  }
}

TEST(CardText, CountsAndCutsGbkBytesAtCharacterBoundaries) {
  // The euro sign encodes to a single byte, so "a", one Chinese character and the euro sign count
  // 1 + 2 + 1 = 4 bytes.
  EXPECT_EQ(ToCardText(QStringLiteral("\u20ac")), QByteArray("\x80"));
  EXPECT_EQ(CardTextBytes(QStringLiteral("a\u4f60\u20ac")), 4);
  const QString sevenChinese = QString(7, QChar(0x4f60));
  EXPECT_EQ(CutToCardBytes(sevenChinese, 14), sevenChinese);
  // "a" plus seven two-byte characters is 15 bytes; at a limit of 14 the seventh character would
  // need bytes 14 and 15, so it is dropped and 13 bytes remain.
  EXPECT_EQ(CutToCardBytes(QStringLiteral("a") + sevenChinese, 14),
            QStringLiteral("a") + QString(6, QChar(0x4f60)));  // the 7th would straddle byte 14
  // Single-byte text is cut exactly at the limit: 14 of the 17 letters stay.
  EXPECT_EQ(CutToCardBytes(QStringLiteral("abcdefghijklmnopq"), 14), QStringLiteral("abcdefghijklmn"));
}

}  // namespace
}  // namespace k2760
