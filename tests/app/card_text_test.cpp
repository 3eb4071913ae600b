#include "core/card_text.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

TEST(CardText, DecodesGbkUpToTheNulOrTheFieldSize) {
  const char field[8] = {'\xc4', '\xe3', '\xba', '\xc3', 'A', '\0', 'x', 'y'};  // "你好A"
  EXPECT_EQ(FromCardText(field, sizeof field), QStringLiteral("\u4f60\u597dA"));
  const char full[4] = {'1', '2', '3', '4'};  // no NUL inside the field
  EXPECT_EQ(FromCardText(full, sizeof full), QStringLiteral("1234"));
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

}  // namespace
}  // namespace k2760
