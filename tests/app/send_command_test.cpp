// `k2760 send NUMBER[,NUMBER...] TEXT` on the command socket: the composer's Send through the
// same engine, with the report as the client's line and the fixed exit statuses.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/command_registry.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/send_command.h"
#include "messages/send_engine.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace k2760 {
namespace {

// Drives the registered send command against a card library whose network check always reports
// service 2 and whose sends are recorded and answered from results_.
class SendCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    library_.At_CDMA = [](int32_t* service) -> int32_t {
      *service = 2;
      return K2760_OK;
    };
    // Records each send as number|text; once results_ is used up every send is accepted.
    library_.At_CMGS = [this](const char* number, const char*, const char* text) -> int32_t {
      sent_.push_back(std::string(number) + "|" + text);
      if (results_.empty()) return K2760_OK;
      const int32_t result = results_.front();
      results_.pop_front();
      return result;
    };
    RegisterSendCommand(registry_, engine_);
  }

  CommandReply Run(const QStringList& arguments, const QByteArray& input = {}) {
    const CommandEntry* entry = registry_.Find(QStringLiteral("send"));
    EXPECT_NE(entry, nullptr);
    std::optional<CommandReply> reply;
    if (entry->readsInput) {
      // A command that reads input must say so exactly when this call supplies input, as it does
      // for the "-" text argument.
      EXPECT_EQ(entry->readsInput(arguments), input != QByteArray());
    }
    entry->handler({arguments, input, {}}, [&](const CommandReply& r) { reply = r; });
    // Advances the manual clock 100 ms at a time, for at most 60 s, so the engine's pauses pass
    // without real waiting; a missing reply fails the test and yields a default CommandReply.
    for (int step = 0; step < 600 && !reply; ++step) app_.clock.Advance(100);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(CommandReply{});
  }

  CardLibrary library_;
  testing::LogicContext app_{library_, testing::ScriptedPrompter::Unscripted::kFail};
  SendEngine engine_{app_.context};
  CommandRegistry registry_;
  std::vector<std::string> sent_;
  std::deque<int32_t> results_;
};

TEST_F(SendCommandTest, EveryPartSentIsStatusZero) {
  // Every argument after the numbers is joined with single spaces into one text sent to each
  // number.
  const CommandReply reply = Run({"10086,10010", "hello", "world"});
  EXPECT_EQ(reply.status, kCommandDone);
  EXPECT_EQ(reply.output, QStringLiteral("Send Success:2"));
  EXPECT_EQ(sent_, (std::vector<std::string>{"10086|hello world", "10010|hello world"}));
  EXPECT_TRUE(app_.prompter.messages.isEmpty()) << "no box for the socket's send";
}

TEST_F(SendCommandTest, SomePartsFailedIsStatusOneWithBothCountsOnOneLine) {
  // The three errors use up the first number's tries; the second number's send is accepted, so the
  // reply counts one of each.
  results_ = {K2760_CARD_ERROR, K2760_CARD_ERROR, K2760_CARD_ERROR};
  const CommandReply reply = Run({"10086,10010", "hello"});
  EXPECT_EQ(reply.status, kCommandFailed);
  EXPECT_EQ(reply.output, QStringLiteral("Send Success:1 Send False:1"));
}

TEST_F(SendCommandTest, TextFromStandardInput) {
  // The "-" text is read from the input: CRLF becomes LF, the final line end is dropped, and the
  // Chinese characters reach the card as the encoded bytes below.
  const CommandReply reply = Run({"10086", "-"}, QByteArray("line one\r\n明天见\n"));
  EXPECT_EQ(reply.status, kCommandDone);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(QByteArray::fromStdString(sent_[0]),
            QByteArray("10086|line one\n") + QByteArray("\xc3\xf7\xcc\xec\xbc\xfb"));
}

TEST_F(SendCommandTest, RefusalsAreStatusTwoWithTheMessageOnStandardError) {
  struct Case {
    QStringList arguments;
    ModemStateValue modemState;
    QString error;
  };
  // Missing text gives the usage line; every other case stops before the card with one error line
  // and no output.
  const Case cases[] = {
      {{"10086"}, kModemReady, "usage: k2760 send NUMBER[,NUMBER...] TEXT"},
      {{"10086", QStringLiteral("smile \U0001F600")},
       kModemReady,
       QStringLiteral("The character \"\U0001F600\" cannot be sent in a short message.")},
      {{"1008a", "hello"},
       kModemReady,
       "Not a phone number: 1008a (at most 20 digits, may begin with +)"},
      {{",", "hello"}, kModemReady, "Please input phone number to receive message!"},
      {{"10086", QString(281, QLatin1Char('a'))},
       kModemReady,
       "The content is longer than 280 characters."},
      {{"10086", "hello"}, kModemOnline, "Please disconnect to the internet first!"},
      {{"10086", "hello"}, kModemInCall, "A call is in progress."},
      {{"10086", "hello"}, kModemPinNeeded, "PIN locked.Please open PIN first!"},
  };
  for (const Case& c : cases) {
    // Each case sets its own modem state, so no case depends on the state left by the one before.
    app_.state.modemState = c.modemState;
    const CommandReply reply = Run(c.arguments);
    EXPECT_EQ(reply.status, kCommandRefused) << c.error.toStdString();
    EXPECT_EQ(reply.errors, QStringList{c.error});
    EXPECT_TRUE(reply.output.isEmpty());
  }
  // None of the refusals reached the card.
  EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace k2760
