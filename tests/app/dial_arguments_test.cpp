/*
 * Checks which dial accounts are refused and what pppd is called with. A parameterised table sends
 * each account through RefusalOf, which returns a reason only for accounts that may not be
 * dialled, and each case is named after its row. PppdArguments is checked for its exact list, for
 * a password given only by descriptor, and for the absence of the listed privileged options.
 */
#include "net/dial_arguments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace k2760 {
namespace {

struct RefusalCase {
  const char* name;
  DialAccount account;
  bool refused;
};

class DialAccountRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DialAccountRefusal, RefusesWhatCannotBeDialledSafely) {
  const RefusalCase& c = GetParam();
  // A refused account must also give a non-empty reason when asked with false as the second
  // argument.
  const auto refusal = RefusalOf(c.account);
  EXPECT_EQ(refusal.has_value(), c.refused) << c.name << ": " << refusal.value_or("").toStdString();
  if (refusal) {
    EXPECT_FALSE(RefusalOf(c.account, false)->isEmpty());
  }
}

// Each of these is one past its limit. The password limit counts UTF-8 bytes, which kWidePassword
// tests with a character count under the limit but a byte count over it.
const QString kLongNumber = QString(kMaxNumberLength + 1, u'7');
const QString kLongUser = QString(kMaxUserLength + 1, u'u');
const QString kLongPassword = QString(kMaxPasswordBytes + 1, u'p');
// Two bytes each in UTF-8: 128 characters are 256 bytes, one more than the plugin takes.
const QString kWidePassword = QString(128, QChar(0x00e9));

// Passing rows show that the number may hold digits, #, * and +, the user @, _, - and dots, and
// the password blanks, quotes, backslash, ; and $. Any empty or overlong field is refused. So are
// blanks, commas, letters or shell signs in the number, and quotes, backslash, backquote, $, ;,
// blanks, control or non-ASCII characters in the user. Newline, carriage return or NUL in the
// password are refused too.
INSTANTIATE_TEST_SUITE_P(
    Table, DialAccountRefusal,
    ::testing::Values(
        RefusalCase{"default", {"#777", "ctnet@mycdma.cn", "vnet.mobi"}, false},
        RefusalCase{"star and plus", {"+86*99#", "user_1-2.x", ""}, false},
        RefusalCase{"longest number", {QString(kMaxNumberLength, u'9'), "u", "p"}, false},
        RefusalCase{"longest user", {"#777", QString(kMaxUserLength, u'u'), "p"}, false},
        RefusalCase{"password with blanks and quotes", {"#777", "u", "a b'\"c\\;$"}, false},
        RefusalCase{"empty number", {"", "u", "p"}, true},
        RefusalCase{"number too long", {kLongNumber, "u", "p"}, true},
        RefusalCase{"number with newline", {"#777\nATH", "u", "p"}, true},
        RefusalCase{"number with blank", {"#7 77", "u", "p"}, true},
        RefusalCase{"number with letters", {"#777T", "u", "p"}, true},
        RefusalCase{"number with shell", {"#777;reboot", "u", "p"}, true},
        RefusalCase{"number with comma pause", {"#777,", "u", "p"}, true},
        RefusalCase{"empty user", {"#777", "", "p"}, true},
        RefusalCase{"user too long", {"#777", kLongUser, "p"}, true},
        RefusalCase{"user with newline", {"#777", "a\nb", "p"}, true},
        RefusalCase{"user with blank", {"#777", "a b", "p"}, true},
        RefusalCase{"user with double quote", {"#777", "a\"b", "p"}, true},
        RefusalCase{"user with single quote", {"#777", "a'b", "p"}, true},
        RefusalCase{"user with backslash", {"#777", "a\\b", "p"}, true},
        RefusalCase{"user with backquote", {"#777", "a`id`", "p"}, true},
        RefusalCase{"user with dollar", {"#777", "$(id)", "p"}, true},
        RefusalCase{"user with semicolon", {"#777", "a;b", "p"}, true},
        RefusalCase{"user with control byte", {"#777", QString("a") + QChar(0x1b) + "b", "p"}, true},
        RefusalCase{"user with tab", {"#777", "a\tb", "p"}, true},
        RefusalCase{"user not ASCII", {"#777", QString::fromUtf8("用户"), "p"}, true},
        RefusalCase{"password with newline", {"#777", "u", "pa\nss"}, true},
        RefusalCase{"password with carriage return", {"#777", "u", "pass\r"}, true},
        RefusalCase{"password with NUL", {"#777", "u", QString("pa") + QChar(0) + "ss"}, true},
        RefusalCase{"password too long", {"#777", "u", kLongPassword}, true},
        RefusalCase{"password too long in bytes", {"#777", "u", kWidePassword}, true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      // Test names allow only letters, digits and underscores, so every other character of the row
      // name becomes _.
      std::string name = info.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(PppdArguments, CallsThePeerWithOnlyUnprivilegedOptionsAndNoPassword) {
  const DialAccount account{"#777", "ctnet@mycdma.cn", "secret pass"};
  // The password reaches pppd only as descriptor 9 after passwordfd, and the number only through
  // "set K2760_NUMBER=...".
  const QStringList arguments = PppdArguments(account, "/dev/ttyUSB0", 9);
  EXPECT_EQ(arguments, (QStringList{"call", "k2760", "nodetach", "/dev/ttyUSB0", "115200", "user",
                                    "ctnet@mycdma.cn", "passwordfd", "9", "set", "K2760_NUMBER=#777"}));
  for (const QString& argument : arguments) {
    EXPECT_FALSE(argument.contains("secret")) << argument.toStdString();
  }
  for (const char* privileged : {"noauth", "plugin", "connect", "init", "pty", "name"}) {
    EXPECT_FALSE(arguments.contains(privileged)) << privileged;
  }
}

}  // namespace
}  // namespace k2760
