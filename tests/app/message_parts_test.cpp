// Cutting message texts into card parts: the sizes of the parts for the texts that sit on each
// rule's edge, and for any mix of texts that no part is over 140 bytes or split inside a
// character.
#include "core/card_text.h"
#include "messages/message_parts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace k2760 {
namespace {

const QString kHan = QStringLiteral("中");
const QString kEuro = QStringLiteral("€");

QString Times(const QString& text, int count) { return text.repeated(count); }

// The characters in each part.
std::vector<int> PartLengths(const QString& text) {
  std::vector<int> lengths;
  for (const QByteArray& part : SplitIntoParts(ToCardText(text))) {
    lengths.push_back(
        static_cast<int>(FromCardText(part.constData(), static_cast<int>(part.size())).size()));
  }
  return lengths;
}

struct SplitCase {
  const char* name;
  QString text;
  std::vector<int> lengths;
};

void PrintTo(const SplitCase& value, std::ostream* out) { *out << value.name; }

class SplitTableTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTableTest, PartsHoldTheseCharacters) {
  EXPECT_EQ(PartLengths(GetParam().text), GetParam().lengths);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTableTest,
    ::testing::Values(SplitCase{"Empty", QString(), {}},
                      SplitCase{"OneLetter", QStringLiteral("a"), {1}},
                      SplitCase{"Letters140", Times("a", 140), {140}},
                      SplitCase{"Letters141", Times("a", 141), {140, 1}},
                      SplitCase{"Letters280", Times("a", 280), {140, 140}},
                      SplitCase{"Han69", Times(kHan, 69), {69}},
                      SplitCase{"Han70", Times(kHan, 70), {69, 1}},
                      SplitCase{"Han69ThenLetter", Times(kHan, 69) + "a", {70}},
                      SplitCase{"Han69ThenTwoLetters", Times(kHan, 69) + "ab", {70, 1}},
                      SplitCase{"Letters100ThenHan", Times("a", 100) + kHan, {100, 1}},
                      SplitCase{"Letters68ThenHan2", Times("a", 68) + Times(kHan, 2), {69, 1}},
                      SplitCase{"Letters139ThenHan", Times("a", 139) + kHan, {139, 1}},
                      SplitCase{"Han280", Times(kHan, 280), {69, 69, 69, 69, 4}},
                      // The euro sign is the one byte 0x80, not the lead of a two-byte character.
                      SplitCase{"EuroBeforeHan", kEuro + kHan, {2}},
                      SplitCase{"Han69ThenEuro", Times(kHan, 69) + kEuro, {70}},
                      SplitCase{"Euros140", Times(kEuro, 140), {140}},
                      SplitCase{"Euro68Han2", Times(kEuro, 68) + Times(kHan, 2), {69, 1}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Random mixes of one- and two-byte characters: every part fits the card, decodes on its own,
// and together they are the text; never more than ten for 280 characters.
TEST(SplitIntoPartsTest, NoPartIsTooLongOrCutInsideACharacter) {
  const QString alphabet = QStringLiteral("a1 ,\"\n€中文短信");
  QRandomGenerator random(2760);
  for (int round = 0; round < 500; ++round) {
    QString text;
    const int length = static_cast<int>(random.bounded(281));
    for (int i = 0; i < length; ++i)
      text += alphabet[static_cast<int>(random.bounded(alphabet.size()))];
    const std::vector<QByteArray> parts = SplitIntoParts(ToCardText(text));
    ASSERT_LE(static_cast<int>(parts.size()), kMaxParts) << text.toStdString();
    QString joined;
    for (const QByteArray& part : parts) {
      ASSERT_LE(part.size(), kPartBytes);
      ASSERT_FALSE(part.isEmpty());
      bool whole = false;
      const QString decoded = FromCardText(part.constData(), static_cast<int>(part.size()));
      ASSERT_EQ(ToCardText(decoded, &whole), part) << "a part ends inside a character";
      ASSERT_TRUE(whole);
      joined += decoded;
    }
    ASSERT_EQ(joined, text);
  }
}

TEST(WithCardLineEndsTest, EveryLineEndBecomesALineFeed) {
  EXPECT_EQ(WithCardLineEnds(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(WithCardLineEnds(QStringLiteral("\r\n\r\n")), QStringLiteral("\n\n"));
}

}  // namespace
}  // namespace k2760
