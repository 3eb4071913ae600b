// The send engine over a scripted card and the manual clock: what each send leaves in SmsLog,
// what the card was sent and when (tries, the 2 s and 4 s pauses as timer steps), the report,
// ExitRequested, and every refusal, which sends and records nothing and keeps the composer's text.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/composer.h"
#include "messages/mailbox.h"
#include "messages/send_engine.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace k2760 {
namespace {

// A message the card was handed, and when.
struct CardSend {
  std::string number;
  QByteArray text;  // GBK
  // Manual clock's elapsed ms at the moment of the send, so pauses between sends can be measured
  // exactly.
  std::int64_t atMs;
};

struct ScriptedCard {
  std::deque<int32_t> services;     // At_CDMA in turn; service (2) once used up
  std::deque<int32_t> sendResults;  // At_CMGS in turn; accepted once used up
  // Count of At_CDMA calls, used to show that refusals never reach the card and that a busy
  // network is asked three times.
  int networkChecks = 0;
  std::vector<CardSend> sends;
};

class SendEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    library_.At_CDMA = [this](int32_t* service) -> int32_t {
      ++card_.networkChecks;
      int32_t next = 2;
      if (!card_.services.empty()) {
        next = card_.services.front();
        card_.services.pop_front();
      }
      *service = next;
      return K2760_OK;
    };
    library_.At_CMGS = [this](const char* number, const char* first, const char* text) -> int32_t {
      // The engine passes an empty second argument on every send.
      EXPECT_STREQ(first, "");
      card_.sends.push_back({number, QByteArray(text), app_.clock.ElapsedMs()});
      if (card_.sendResults.empty()) return K2760_OK;
      const int32_t result = card_.sendResults.front();
      card_.sendResults.pop_front();
      return result;
    };
  }

  // Starts a send; the outcome lands in outcome_.
  void Send(const QString& content, const QString& recipients) {
    engine_.Send(content, recipients, [this](const SendOutcome& outcome) { outcome_ = outcome; });
  }
  // Runs the clock until the send ends (at most a minute).
  std::int64_t RunToEnd() {
    // Returns how much manual time the send took, in 100 ms steps, so a duration is exact to
    // within one step.
    const std::int64_t start = app_.clock.ElapsedMs();
    for (int step = 0; step < 600 && !outcome_; ++step) app_.clock.Advance(100);
    EXPECT_TRUE(outcome_.has_value());
    return app_.clock.ElapsedMs() - start;
  }
  struct Row {
    std::string tel;
    int status;
    int errCode;
    QString content;
    int action;
  };
  // Reads every SmsLog row in id order so row i can be matched to send i.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    std::unique_ptr<Recordset> records = app_.database.Query(
        "SELECT cTel, iStatus, iErrCode, cContent, iAction FROM SmsLog ORDER BY id");
    for (; records && !records->IsEof(); records->MoveNext()) {
      rows.push_back({records->GetValue(0).toString().toStdString(), records->GetValue(1).toInt(),
                      records->GetValue(2).toInt(), records->GetValue(3).toString(),
                      records->GetValue(4).toInt()});
    }
    return rows;
  }

  // Members are built in declaration order: library_ before app_, which takes it, and app_ before
  // engine_, which takes app_'s context; reordering them would hand out references to unbuilt
  // objects.
  ScriptedCard card_;
  CardLibrary library_;
  testing::LogicContext app_{library_, testing::ScriptedPrompter::Unscripted::kFail};
  SendEngine engine_{app_.context};
  std::optional<SendOutcome> outcome_;
};

TEST_F(SendEngineTest, TwoPartsToThreeRecipientsMakeSixRowsAndTwelveSecondsOfPauses) {
  // 141 characters split into a 140-character part and a 1-character part, so three recipients
  // give six sends.
  const QString text = QString(141, QLatin1Char('a'));
  Send(text, QStringLiteral("10086\r\n10010\r\n13800138000"));
  EXPECT_TRUE(engine_.Running());
  EXPECT_EQ(app_.state.modemState, kModemSending);
  const std::int64_t took = RunToEnd();
  // Only the three 4 s recipient pauses add time, since no send fails; the 200 ms bound allows for
  // the 100 ms clock steps.
  EXPECT_GE(took, 3 * kRecipientPauseMs);
  EXPECT_LT(took, 3 * kRecipientPauseMs + 200);
  EXPECT_EQ(outcome_->kind, SendOutcome::Kind::kSent);
  EXPECT_EQ(outcome_->message, QStringLiteral("Send Success:6"));
  EXPECT_EQ(app_.state.modemState, kModemReady);
  EXPECT_FALSE(engine_.Running());
  ASSERT_EQ(card_.sends.size(), 6u);
  const std::vector<std::string> order = {"10086", "10086",       "10010",
                                          "10010", "13800138000", "13800138000"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(card_.sends[i].number, order[i]);
    // Even sends carry each recipient's first part of 140 bytes, odd ones the 1-byte remainder.
    EXPECT_EQ(card_.sends[i].text.size(), i % 2 == 0 ? 140 : 1);
  }
  // Each recipient after the first waits the 4 s pause of the one before.
  EXPECT_EQ(card_.sends[2].atMs - card_.sends[1].atMs, kRecipientPauseMs);
  EXPECT_EQ(card_.sends[4].atMs - card_.sends[3].atMs, kRecipientPauseMs);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  for (const Row& row : rows) {
    EXPECT_EQ(row.action, 1);
    EXPECT_EQ(row.status, kPartSent);
    EXPECT_EQ(row.errCode, 0);
  }
}

TEST_F(SendEngineTest, FailedTryIsRetriedAfterTwoSeconds) {
  card_.sendResults = {K2760_CARD_ERROR, K2760_OK};
  Send(QStringLiteral("hello"), QStringLiteral("10086"));
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 2u);
  EXPECT_EQ(card_.sends[1].atMs - card_.sends[0].atMs, kRetryPauseMs);
  EXPECT_EQ(outcome_->message, QStringLiteral("Send Success:1"));
  // The failed try leaves no row of its own; the part has a single row, recorded as sent.
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, kPartSent);
}

TEST_F(SendEngineTest, PartFailingThreeTimesIsRecordedFailedAndTheSendGoesOn) {
  // Three failures of different kinds use up the first recipient's tries; the second recipient's
  // send is accepted.
  card_.sendResults = {K2760_CARD_ERROR, K2760_TIMEOUT, K2760_CARD_ERROR};
  Send(QStringLiteral("hello"), QStringLiteral("10086\n10010"));
  const std::int64_t took = RunToEnd();
  // Three tries with a pause after each, then both recipients' pauses.
  EXPECT_GE(took, kSendTries * kRetryPauseMs + 2 * kRecipientPauseMs);
  ASSERT_EQ(card_.sends.size(), 4u);
  EXPECT_EQ(card_.sends[3].number, "10010");
  EXPECT_EQ(outcome_->kind, SendOutcome::Kind::kFailed);
  // The outcome for the composer puts each count on its own line, unlike the socket command's
  // single line.
  EXPECT_EQ(outcome_->message, QStringLiteral("Send Success:1\nSend False:1\n"));
  EXPECT_EQ(outcome_->sent, 1);
  EXPECT_EQ(outcome_->failed, 1);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].tel, "10086");
  EXPECT_EQ(rows[0].status, kPartFailed);
  // The part that never went through is still recorded, with kPartFailed and kSendFailedCode.
  EXPECT_EQ(rows[0].errCode, kSendFailedCode);
  EXPECT_EQ(rows[1].status, kPartSent);
}

TEST_F(SendEngineTest, EveryPartFailingReportsSendFalse) {
  card_.sendResults = std::deque<int32_t>(3, K2760_CARD_ERROR);
  Send(QStringLiteral("hello"), QStringLiteral("10086"));
  RunToEnd();
  // When nothing went through, the report is a single fixed line instead of the counts.
  EXPECT_EQ(outcome_->message, QStringLiteral("Send false!"));
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

TEST_F(SendEngineTest, ExitRequestedRecordsTheRemainingPartsFailedWithoutSending) {
  // Two parts to each of three recipients; after 1 s the first recipient's two parts are sent and
  // its 4 s pause is running.
  Send(QString(141, QLatin1Char('b')), QStringLiteral("10086\n10010\n10000"));
  app_.clock.Advance(1000);  // in the pause after the first recipient
  ASSERT_EQ(card_.sends.size(), 2u);
  app_.state.exitRequested = true;
  // Within 200 ms of exitRequested the engine ends without further sends, and the four parts of
  // the last two recipients are recorded failed.
  app_.clock.Advance(200);
  ASSERT_TRUE(outcome_.has_value()) << "the pause is cut short";
  EXPECT_EQ(card_.sends.size(), 2u);
  EXPECT_EQ(outcome_->sent, 2);
  EXPECT_EQ(outcome_->failed, 4);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].status, kPartFailed);
    EXPECT_EQ(rows[i].errCode, kSendFailedCode);
  }
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

TEST_F(SendEngineTest, CardRestartEndsTheSendAndLeavesTheStateToTheCardsNewStatus) {
  Send(QString(141, QLatin1Char('b')), QStringLiteral("10086\n10010"));
  app_.clock.Advance(1000);  // in the pause after the first recipient
  ASSERT_EQ(card_.sends.size(), 2u);
  // Stop must drop kModemSending at once, before the outcome arrives.
  engine_.Stop();
  EXPECT_NE(app_.state.modemState, kModemSending) << "the card's status read must not find it busy";
  app_.state.modemState = kModemPinNeeded;  // what the card said after its restart
  // The outcome must not overwrite the state the card reported after its restart; the second
  // recipient's two parts are recorded failed, giving four rows.
  app_.clock.Advance(200);
  ASSERT_TRUE(outcome_.has_value());
  EXPECT_FALSE(engine_.Running());
  EXPECT_EQ(card_.sends.size(), 2u);
  EXPECT_EQ(outcome_->failed, 2);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(app_.state.modemState, kModemPinNeeded);

  // Resets the state and the outcome so a fresh send can show that Stop did not stick.
  app_.state.modemState = kModemReady;
  outcome_.reset();
  Send(QStringLiteral("again"), QStringLiteral("10086"));
  RunToEnd();
  EXPECT_EQ(outcome_->sent, 1) << "a later send is not stopped";
}

TEST_F(SendEngineTest, BusyNetworkSendsAndRecordsNothing) {
  // Neither 0 nor 1 counts as in service; three asks answered 0, 1 and 0 end the send before any
  // part goes out or is recorded.
  card_.services = {0, 1, 0};
  Send(QStringLiteral("hello"), QStringLiteral("10086"));
  RunToEnd();
  EXPECT_EQ(card_.networkChecks, 3);
  EXPECT_TRUE(card_.sends.empty());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(outcome_->kind, SendOutcome::Kind::kFailed);
  EXPECT_EQ(outcome_->message, QStringLiteral("Net is busy,send false!"));
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

TEST_F(SendEngineTest, NetworkInServiceOnTheThirdAskSends) {
  // The engine asks up to three times before giving up on the network.
  card_.services = {0, 0, 2};
  Send(QStringLiteral("hello"), QStringLiteral("10086"));
  RunToEnd();
  EXPECT_EQ(card_.sends.size(), 1u);
}

TEST_F(SendEngineTest, SameNumberTwiceIsSentOnceAndShortLinesArePassedOver) {
  // Lines are trimmed before comparing, so " 10086 " repeats 10086; "12" and the empty line are
  // passed over without refusing the send, because a valid number remains.
  Send(QStringLiteral("hi"), QStringLiteral("10086\n 10086 \n12\n\n10086"));
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 1u);
  EXPECT_EQ(card_.sends[0].number, "10086");
}

TEST_F(SendEngineTest, LineEndsGoToTheCardAsLineFeeds) {
  // CRLF and a lone CR both become LF.
  Send(QStringLiteral("one\r\ntwo\rthree"), QStringLiteral("10086"));
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 1u);
  EXPECT_EQ(card_.sends[0].text, QByteArray("one\ntwo\nthree"));
}

TEST_F(SendEngineTest, ChineseTextOf280CharactersGoesAsFiveWholeCharacterParts) {
  // 280 Chinese characters go out in parts of 69 characters: 4 × 69 = 276, leaving 4 for a fifth
  // part; each character is two bytes on the card, and the parts rejoin to the original text.
  const QString text = QStringLiteral("短信").repeated(140);
  Send(text, QStringLiteral("10086"));
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 5u);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  QString joined;
  const std::vector<int> lengths = {69, 69, 69, 69, 4};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].content.size(), lengths[i]);
    EXPECT_EQ(card_.sends[i].text.size(), 2 * lengths[i]);
    joined += rows[i].content;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(SendEngineTest, SecondSendWhileOneRunsIsRefused) {
  Send(QStringLiteral("first"), QStringLiteral("10086"));
  std::optional<SendOutcome> second;
  // The second send is refused at once, before the clock moves, and does not disturb the first.
  engine_.Send(QStringLiteral("second"), QStringLiteral("10010"),
               [&](const SendOutcome& outcome) { second = outcome; });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->kind, SendOutcome::Kind::kRefused);
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 1u);
  EXPECT_EQ(card_.sends[0].number, "10086");
}

TEST_F(SendEngineTest, RowsAreDatedByTheCardClock) {
  testing::ScopedTimeZone zone("UTC");
  const QDateTime cardNow(QDate(2025, 12, 5), QTime(19, 8, 7), Qt::UTC);
  // Sets the card clock to the card's time at the current elapsed ms; rows take their date from it
  // rather than from the manual clock's date.
  app_.state.cardClock.Set(cardNow.toSecsSinceEpoch(), app_.clock.ElapsedMs());
  Send(QStringLiteral("hello"), QStringLiteral("10086"));
  RunToEnd();
  std::unique_ptr<Recordset> row = app_.database.Query("SELECT dtDate FROM SmsLog");
  ASSERT_TRUE(row && !row->IsEof());
  EXPECT_EQ(row->GetValue(0).toString(), QStringLiteral("25-12-05 19:08:07"));
}

// One refused send: the starting modem state, the composer's fields, the single prompt expected
// and the field the composer should focus.
struct Refusal {
  const char* name;
  ModemStateValue modemState;
  QString content;
  QString recipients;
  QString message;
  SendOutcome::Field focus;
};

// Lets gtest print a parameter by its name instead of as raw bytes.
void PrintTo(const Refusal& value, std::ostream* out) { *out << value.name; }

// Same fixture as SendEngineTest, run once per Refusal value.
class SendRefusalTest : public SendEngineTest, public ::testing::WithParamInterface<Refusal> {};

// A refused send reaches neither the card nor the database, and the composer keeps its fields.
TEST_P(SendRefusalTest, NothingIsSentRecordedOrLost) {
  const Refusal& refusal = GetParam();
  app_.state.modemState = refusal.modemState;
  const Mailbox mailbox(app_.database);
  // Sends through the composer so the prompt, the focus request and the kept fields can all be
  // checked.
  Composer composer(app_.context, engine_, mailbox);
  composer.SetContent(refusal.content);
  composer.SetRecipients(refusal.recipients);
  std::optional<SendOutcome::Field> focus;
  QObject::connect(&composer, &Composer::focusRequested,
                   [&](SendOutcome::Field field) { focus = field; });
  composer.Send();
  // Exactly one prompt, holding the refusal's text.
  ASSERT_EQ(app_.prompter.messages.size(), 1);
  EXPECT_EQ(app_.prompter.messages.first(), refusal.message);
  // A state refusal asks for no focus, which reads as kNone.
  EXPECT_EQ(focus.value_or(SendOutcome::Field::kNone), refusal.focus);
  // Twenty seconds covers any network checks, sends and pauses a started send would make, so their
  // absence is meaningful.
  app_.clock.Advance(20'000);
  EXPECT_EQ(card_.networkChecks, 0);
  EXPECT_TRUE(card_.sends.empty());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(composer.Content(), refusal.content);
  EXPECT_EQ(composer.Recipients(), refusal.recipients);
  EXPECT_EQ(app_.state.modemState, refusal.modemState);
}

const QString kText = QStringLiteral("hello");
const QString kTo = QStringLiteral("13800138000");
using Field = SendOutcome::Field;

// Each case's name becomes the suffix of its test name through the lambda at the end.
// EmptyContentFirst leaves both fields empty to show content is checked before recipients;
// NumberOf21 shows one bad number refuses the whole send even with a good one before it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SendRefusalTest,
    ::testing::Values(
        Refusal{"Online", kModemOnline, kText, kTo, "Please disconnect to the internet first!",
                Field::kNone},
        Refusal{"PinNeeded", kModemPinNeeded, kText, kTo, "PIN locked.Please open PIN first!",
                Field::kNone},
        Refusal{"PukNeeded", kModemPukNeeded, kText, kTo, "PIN locked.Please open PIN first!",
                Field::kNone},
        Refusal{"InCall", kModemInCall, kText, kTo, "A call is in progress.", Field::kNone},
        Refusal{"NoCard", kModemNoCard, kText, kTo, "The card is not ready.", Field::kNone},
        Refusal{"EmptyContentFirst", kModemReady, "", "", "Please input content before send!",
                Field::kContent},
        Refusal{"NoRecipients", kModemReady, kText, "",
                "Please input phone number to receive message!", Field::kRecipients},
        Refusal{"OnlyShortLines", kModemReady, kText, "12\n\n 1 ",
                "Please input phone number to receive message!", Field::kRecipients},
        Refusal{"Characters281", kModemReady, QString(281, QLatin1Char('x')), kTo,
                "The content is longer than 280 characters.", Field::kContent},
        Refusal{"Emoji", kModemReady, QStringLiteral("ok \U0001F600 then"), kTo,
                QStringLiteral("The character \"\U0001F600\" cannot be sent in a short message."),
                Field::kContent},
        Refusal{"TradeMark", kModemReady, QStringLiteral("brand\u2122"), kTo,
                QStringLiteral("The character \"\u2122\" cannot be sent in a short message."),
                Field::kContent},
        Refusal{"Copyright", kModemReady, QStringLiteral("\u00a9 2024"), kTo,
                QStringLiteral("The character \"\u00a9\" cannot be sent in a short message."),
                Field::kContent},
        Refusal{"NoBreakSpace", kModemReady, QStringLiteral("a\u00a0b"), kTo,
                QStringLiteral("The character \"\u00a0\" cannot be sent in a short message."),
                Field::kContent},
        Refusal{"Hangul", kModemReady, QStringLiteral("\uc548\ub155"), kTo,
                QStringLiteral("The character \"\uc548\" cannot be sent in a short message."),
                Field::kContent},
        Refusal{"NumberOf21", kModemReady, kText, "10086\n123456789012345678901",
                "Not a phone number: 123456789012345678901 (at most 20 digits, may begin with +)",
                Field::kRecipients},
        Refusal{"Letters", kModemReady, kText, "1380013800a",
                "Not a phone number: 1380013800a (at most 20 digits, may begin with +)",
                Field::kRecipients},
        Refusal{"PlusInside", kModemReady, kText, "138+0013800",
                "Not a phone number: 138+0013800 (at most 20 digits, may begin with +)",
                Field::kRecipients}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(SendEngineTest, InternationalNumberOf20CharactersIsSentWhole) {
  // A plus and 19 digits, 20 characters in all, pass the number check and reach the card
  // unchanged.
  Send(kText, QStringLiteral("+8613800138000123456"));
  RunToEnd();
  ASSERT_EQ(card_.sends.size(), 1u);
  EXPECT_EQ(card_.sends[0].number, "+8613800138000123456");
}

}  // namespace
}  // namespace k2760
