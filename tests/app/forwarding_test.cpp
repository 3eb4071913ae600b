// Call forwarding and waiting: the number the network gets, the refusals before anything is
// dialled, and the exact feature-code commands the simulated card receives.
#include "core/card_library.h"
#include "settings/call_forwarding.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace k2760 {
namespace {

// Returns a reference into kForwardingRows. An unknown code throws, so a mistyped case fails the
// test instead of passing silently.
const ForwardingRow& Row(int code) {
  for (const ForwardingRow& row : kForwardingRows) {
    if (row.featureCode == code) return row;
  }
  throw std::logic_error("no such row");
}

// Spaces, hyphens and parentheses are dropped, and a leading + is kept. What remains must be 3 to
// 20 digits: "55" is too short, 21 digits is too long, and letters, a + anywhere but first, * and
// # are all refused.
TEST(Forwarding, NumbersAreNormalisedAndChecked) {
  const std::pair<const char*, const char*> cases[] = {
      {"13800138000", "13800138000"},
      {" 138-0013 8000 ", "13800138000"},
      {"(010) 6666 8888", "01066668888"},
      {"+8613800138000", "+8613800138000"},
      {"555", "555"},
      {"0", nullptr},   // never a cancel in disguise
      {"55", nullptr},
      {"", nullptr},
      {"+", nullptr},
      {"12345678901234567890", "12345678901234567890"},
      {"123456789012345678901", nullptr},
      {"1380013800a", nullptr},
      {"138+00", nullptr},
      {"*72", nullptr},
      {"#31#555", nullptr},
  };
  for (const auto& [typed, expected] : cases) {
    const std::optional<QString> number = NormalisedForwardNumber(QString::fromLatin1(typed));
    if (expected == nullptr) {
      EXPECT_FALSE(number.has_value()) << typed;
    } else {
      // value_or puts "(none)" in the failure message instead of throwing when the number is
      // refused.
      EXPECT_EQ(number.value_or(QStringLiteral("(none)")), QString::fromLatin1(expected)) << typed;
    }
  }
}

// The card state is checked before the number. Online always gets the online text, and in-call,
// sending, PIN-needed and no-card all get the busy text, even with a good number. Only on a ready
// card do the number checks apply.
TEST(Forwarding, RefusedUnlessTheCardIsIdleAndTheNumberIsGood) {
  const QString online = "You are surfing the internet now! Please don't revise setting here!";
  const QString busy =
      "The card is busy or not ready (a call, a message being sent, or the PIN not entered): "
      "please try again when it is idle.";
  const QString noNumber = "Please input the call forward phone number!";
  struct Case {
    ModemStateValue state;
    int code;
    bool set;
    const char* number;
    std::optional<QString> expected;
  };
  // A cancel (set false) needs no number, and code 74 needs none even when turned on. An empty
  // number when setting 90 gets the input prompt, and "0" gets the length rule.
  const Case cases[] = {
      {kModemReady, 90, true, "13800138000", std::nullopt},
      {kModemReady, 90, true, "", noNumber},
      {kModemReady, 92, true, "0", QStringLiteral("The call forward number must be 3 to 20 digits, with a leading + for an international number.")},
      {kModemReady, 72, false, "", std::nullopt},
      {kModemReady, 74, true, "", std::nullopt},
      {kModemOnline, 90, true, "13800138000", online},
      {kModemOnline, 72, false, "", online},
      {kModemOnline, 74, true, "", online},
      {kModemInCall, 68, false, "", busy},
      {kModemSending, 74, false, "", busy},
      {kModemPinNeeded, 90, true, "13800138000", busy},
      {kModemNoCard, 72, false, "", busy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForwardingRefusal(c.state, Row(c.code), c.set, QString::fromLatin1(c.number), true), c.expected)
        << c.state << " " << c.code << " " << c.set << " '" << c.number << "'";
  }
}

// Each test gets its own simulated card and an open port through the program's library. TearDown
// closes the port so the next test can open it again.
class ForwardingCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(sim_.OpenPort(library_, 5000));
  }
  void TearDown() override { library_.ClosePort(); }

  // "OK " and the last command the card received, without its carriage return.
  std::string Last() { return sim_.Control("last"); }

  testing::SimulatedCardRoot sim_;
  const CardLibrary& library_ = ProgramCardLibrary();
};

// The command is "AT+CDV*", then the code, then the number when setting. A cancel sends the code
// followed by 0, and turning on 74 sends the code alone. For example, 90 with 13800138000 gives
// AT+CDV*9013800138000. Of the 555 settings, 92 is never cancelled, so the network state still
// holds 555.
TEST_F(ForwardingCardTest, EachButtonSendsItsFeatureCode) {
  struct Case {
    int code;
    bool set;
    const char* number;
    const char* expectedCommand;
  };
  const Case cases[] = {
      {90, true, "13800138000", "AT+CDV*9013800138000"},
      {92, true, "555", "AT+CDV*92555"},
      {68, true, "01066668888", "AT+CDV*6801066668888"},
      {72, true, "555", "AT+CDV*72555"},
      {72, false, "", "AT+CDV*720"},
      {90, false, "", "AT+CDV*900"},
      {74, true, "", "AT+CDV*74"},
      {74, false, "", "AT+CDV*740"},
  };
  for (const Case& c : cases) {
    const int result = RunForwarding(library_, Row(c.code), c.set, QString::fromLatin1(c.number));
    EXPECT_EQ(result, K2760_OK) << c.expectedCommand;
    EXPECT_EQ(Last(), std::string("OK ") + c.expectedCommand);
  }
  EXPECT_NE(sim_.Control("state").find("555"), std::string::npos) << "the network holds the setting";
}

// The number in the box is ignored: code 72 cancelled still sends 720.
TEST_F(ForwardingCardTest, ACancelSendsNoNumberWhateverTheBoxHolds) {
  RunForwarding(library_, Row(72), false, QStringLiteral("13800138000"));
  EXPECT_EQ(Last(), "OK AT+CDV*720");
}

// Each failure code gives the refusal text, never the done text. The last argument chooses between
// the English and the Chinese wording.
TEST(ForwardingResult, ARefusalIsNeverReportedAsDone) {
  EXPECT_EQ(ForwardingResultText(K2760_OK, true, true), "The network has been asked to turn the service on.");
  EXPECT_EQ(ForwardingResultText(K2760_OK, false, true), "The network has been asked to turn the service off.");
  for (int failure : {K2760_CARD_ERROR, K2760_TIMEOUT, K2760_PORT_CLOSED, K2760_BAD_ARGUMENT}) {
    EXPECT_EQ(ForwardingResultText(failure, true, true), "The card refused the request: nothing was changed.");
    EXPECT_EQ(ForwardingResultText(failure, false, false), "上网卡拒绝了该请求,设置未更改.");
  }
}

}  // namespace
}  // namespace k2760
