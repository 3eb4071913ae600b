// What a card phonebook entry can keep, and the contact form's checks.
#include "contacts/card_entry_rules.h"
#include "contacts/contact_form_check.h"
#include "contacts/contact_groups.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

struct NameCase {
  const char16_t* typed;
  const char16_t* kept;
  bool shortened;
};

// The name is trimmed and then cut to at most 14 GBK bytes, with ASCII counting as one byte and
// these Chinese characters as two, never splitting a character. For example, eight Chinese
// characters make 16 bytes, so seven of them, 14 bytes, are kept and the name is marked shortened.
TEST(CardNameTest, CutTo14GbkBytesAtACharacterBoundary) {
  const NameCase cases[] = {
      {u"Li Lei", u"Li Lei", false},
      {u"  Li Lei  ", u"Li Lei", false},
      {u"Fourteen Bytes", u"Fourteen Bytes", false},               // exactly 14
      {u"Fifteen Bytes!!", u"Fifteen Bytes!", true},
      {u"\u6b27\u9633\u5c0f\u660e\u540c\u5b66\u4f60\u597d", u"\u6b27\u9633\u5c0f\u660e\u540c\u5b66\u4f60", true},  // 8 x 2 bytes
      {u"\u5f20\u4e09", u"\u5f20\u4e09", false},
      {u"abc\u5f20\u4e09\u674e\u56db\u738b\u4e94", u"abc\u5f20\u4e09\u674e\u56db\u738b", true},  // 3 + 5x2 = 13, next would end at 15
      {u"abcd\u5f20\u4e09\u674e\u56db\u738b", u"abcd\u5f20\u4e09\u674e\u56db\u738b", false},      // 4 + 5x2 = 14
      {u"abcdefghijklm\u5f20", u"abcdefghijklm", true},            // a two-byte character across byte 14
  };
  for (const NameCase& c : cases) {
    const CardName fitted = FitCardName(QString::fromUtf16(c.typed));
    EXPECT_EQ(fitted.name, QString::fromUtf16(c.kept)) << QString::fromUtf16(c.typed).toStdString();
    EXPECT_EQ(fitted.shortened, c.shortened) << QString::fromUtf16(c.typed).toStdString();
    EXPECT_TRUE(fitted.refused.isEmpty());
  }
}

// A character that GBK cannot encode causes a refusal: the name comes back empty and refused holds
// the offending character, which the refusal text repeats.
TEST(CardNameTest, CharacterGbkCannotCarryIsRefusedByName) {
  const CardName fitted = FitCardName(QStringLiteral(u"Smile \U0001F600 now"));
  EXPECT_EQ(fitted.refused, QStringLiteral(u"\U0001F600"));
  EXPECT_TRUE(fitted.name.isEmpty());
  EXPECT_TRUE(RefusedNameText(fitted, true).contains(fitted.refused));
}

struct NumberCase {
  const char* typed;
  const char* kept;
  NumberCheck::Problem problem;
};

// Spaces, hyphens, parentheses and brackets are removed. What remains may hold only digits, '*',
// '#' and a single leading '+'. The 20-character limit is measured after removal, so the 24 typed
// characters with spaces pass as 20, while 21 digits give kTooLong with nothing cut off.
TEST(CardNumberTest, SeparatorsGoThenOnlyDigitsStarHashAndLeadingPlus) {
  using P = NumberCheck::Problem;
  const NumberCase cases[] = {
      {"13800138000", "13800138000", P::kNone},
      {"138 0013 8000", "13800138000", P::kNone},
      {"(010) 6234-5678", "01062345678", P::kNone},
      {"[010]62345678", "01062345678", P::kNone},
      {"+86 138-0013-8000", "+8613800138000", P::kNone},
      {"*86#", "*86#", P::kNone},
      {"12345678901234567890", "12345678901234567890", P::kNone},   // 20: kept whole
      {"123456789012345678901", "123456789012345678901", P::kTooLong},  // 21: refused, not cut
      {"1234 5678 9012 3456 7890", "12345678901234567890", P::kNone},
      {"138+0013", "138+0013", P::kBadCharacter},                  // a plus inside
      {"++86", "++86", P::kBadCharacter},
      {"1380013800p1", "1380013800p1", P::kBadCharacter},
      {"10086,1", "10086,1", P::kBadCharacter},                    // the card's field separator
      {" - ( ) ", "", P::kEmpty},
      {"", "", P::kEmpty},
  };
  for (const NumberCase& c : cases) {
    const NumberCheck check = CheckCardNumber(QString::fromLatin1(c.typed));
    EXPECT_EQ(check.number, QString::fromLatin1(c.kept)) << c.typed;
    EXPECT_EQ(check.problem, c.problem) << c.typed;
    // The problem text is empty exactly when there is no problem.
    EXPECT_EQ(NumberProblemText(check, true).isEmpty(), c.problem == P::kNone) << c.typed;
  }
}

// Trailing and leading spaces are ignored, so " Kid " is the kid group, but case matters, so
// "friend" falls back to kAllGroups. Every group name counts as a member of kAllGroups.
TEST(ContactGroupsTest, EitherLanguagesNameIsTheSameGroup) {
  EXPECT_EQ(GroupOf(QStringLiteral(u"\u670b\u53cb")), kFriendGroup);
  EXPECT_EQ(GroupOf(QStringLiteral("Friend")), kFriendGroup);
  EXPECT_EQ(GroupOf(QStringLiteral(" Kid ")), kKidGroup);
  EXPECT_EQ(GroupOf(QStringLiteral("friend")), kAllGroups) << "the names are kept as written";
  EXPECT_TRUE(InGroup(QStringLiteral(u"\u540c\u4e8b"), kColleagueGroup));
  EXPECT_TRUE(InGroup(QStringLiteral("anything"), kAllGroups));
  EXPECT_FALSE(InGroup(QStringLiteral("Other"), kKidGroup));
}

struct FormCase {
  const char* name;
  const char* phone;
  const char* email;
  const char* problem;  // the English message, or "" for none
};

// Among these emails, only the one without an '@' is refused, so "x@" and even "@" pass.
TEST(ContactFormCheckTest, NameMainNumberAndEmailAreChecked) {
  const FormCase cases[] = {
      {"Li Lei", "13800138000", "", ""},
      {"   ", "13800138000", "", "Please input name!"},
      {"Li Lei", "  ", "", "You must input MAIN Phone number at least!"},
      {"Li Lei", "13800138000", "li.example.com",
       "You type error email address,email address like \"someone@example.com\"."},
      {"Li Lei", "13800138000", "x@", ""},
      {"Li Lei", "13800138000", "@", ""},
  };
  for (const FormCase& c : cases) {
    Contact typed;
    typed.name = QString::fromLatin1(c.name);
    typed.mobile = QString::fromLatin1(c.phone);
    typed.email = QString::fromLatin1(c.email);
    const FormCheck check = CheckContactForm(typed, true);
    EXPECT_EQ(check.problem, QString::fromLatin1(c.problem)) << c.name << "/" << c.phone << "/" << c.email;
  }
}

// The boolean chooses the language of the default group, English "Friend" when true and the
// Chinese name when false. The name is trimmed.
TEST(ContactFormCheckTest, NewContactWithoutGroupIsAFriendInTheLanguageInForce) {
  Contact typed;
  typed.name = QStringLiteral(" Li Lei ");
  typed.mobile = QStringLiteral("13800138000");
  EXPECT_EQ(CheckContactForm(typed, true).contact.group, QStringLiteral("Friend"));
  EXPECT_EQ(CheckContactForm(typed, false).contact.group, QStringLiteral(u"\u670b\u53cb"));
  EXPECT_EQ(CheckContactForm(typed, true).contact.name, QStringLiteral("Li Lei"));
}

// A missing name is filled with the trimmed number. Here the group comes out as the Chinese friend
// name even though true is passed.
TEST(SavedNumberCheckTest, NumberIsRequiredAndStandsInForAMissingName) {
  Contact typed;
  typed.name = QStringLiteral("Li Lei");
  EXPECT_FALSE(CheckSavedNumber(typed, true).problem.isEmpty()) << "nothing is saved without a number";
  typed.name.clear();
  typed.mobile = QStringLiteral(" 10086 ");
  const FormCheck check = CheckSavedNumber(typed, true);
  EXPECT_TRUE(check.problem.isEmpty());
  EXPECT_EQ(check.contact.name, QStringLiteral("10086"));
  EXPECT_EQ(check.contact.group, QStringLiteral(u"\u670b\u53cb"));
}

}  // namespace
}  // namespace k2760
