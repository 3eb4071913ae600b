/*
 * Tests StartupSweep, which reads received messages from the simulated card, stores each as a
 * SmsLog row and deletes from the card only the ones it stored. The fixture starts the simulated
 * card, opens its port through the program's card library and opens a database. Messages are
 * planted through the simulator's control channel, and the tests check the sweep's counts, the
 * stored rows and what is left on the card. Further cases check a row the database refuses, an
 * answer that belongs to another slot, and texts read at 115200 baud that contain the card's own
 * result words and line ends.
 */
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/startup_sweep.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace k2760 {
namespace {

using testing::SimulatedCardRoot;

// The sweep against the simulated card through the real library; the card's requests run at once
// on the test's thread.
class StartupSweepTest : public ::testing::Test {
 protected:
  // The baud value is handed to the simulated card; the wire-speed fixture passes 115200.
  explicit StartupSweepTest(int baud = 0) : card_(baud) {}

  void SetUp() override {
    ASSERT_TRUE(card_.Start());
    ASSERT_TRUE(card_.OpenPort(library_, 2000));
    ASSERT_TRUE(app_.OpenDatabase());
  }
  void TearDown() override { library_.ClosePort(); }

  void Receive(const std::string& number, const std::string& text) {
    // The simulator's control reply must start with "OK"; rfind from position 0 checks only the
    // prefix.
    ASSERT_EQ(card_.Control("sms " + number + " " + text).rfind("OK", 0), 0u);
  }
  int MessagesOnCard() {
    int32_t count = -1;
    // The library call returns 1 on success, and only then is count meaningful; otherwise -1 is
    // returned.
    EXPECT_EQ(library_.At_RECMSCNT(&count), 1);
    return count;
  }
  SweepResult Sweep(int expectedCount) {
    std::optional<SweepResult> result;
    StartupSweep sweep(app_.context);
    sweep.Run(expectedCount, [&](SweepResult done) { result = done; });
    // The card's requests run on this thread, so Run must have reported before it returns; an
    // unset result means the sweep never finished.
    EXPECT_TRUE(result.has_value());
    return result.value_or(SweepResult{});
  }
  QStringList StoredTexts() {
    QStringList texts;
    std::unique_ptr<Recordset> rows = app_.database.Query(
        "SELECT cContent FROM SmsLog WHERE iAction=0 AND iOperateType=2 ORDER BY id");
    for (; rows && !rows->IsEof(); rows->MoveNext()) texts << rows->GetRow(1).first();
    return texts;
  }

  SimulatedCardRoot card_;
  const CardLibrary& library_ = ProgramCardLibrary();
  testing::LogicContext app_{library_};
};

TEST_F(StartupSweepTest, StopsAfterTheExpectedCount) {
  for (const char* text : {"one", "two", "three", "four", "five"}) Receive("13800138000", text);
  // Five messages but a count of 3: the sweep stops after three, stores them, and leaves the other
  // two on the card.
  const SweepResult result = Sweep(3);
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(result.stored, 3);
  EXPECT_EQ(StoredTexts(), (QStringList{"one", "two", "three"}));
  EXPECT_EQ(MessagesOnCard(), 2);
}

TEST_F(StartupSweepTest, ReadsEverySlotWhenTheCountIsHigher) {
  Receive("13800138000", "only");
  const SweepResult result = Sweep(30);
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(StoredTexts(), QStringList{"only"});
  EXPECT_EQ(MessagesOnCard(), 0);
}

TEST_F(StartupSweepTest, MessageWhoseRowFailsStaysOnTheCard) {
  // The trigger aborts the insert of the one text "keep me", so storing that row fails while the
  // others succeed.
  ASSERT_EQ(app_.database.Execute(
                "CREATE TRIGGER refuse BEFORE INSERT ON SmsLog WHEN NEW.cContent='keep me' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  Receive("13800138000", "first");
  Receive("13800138001", "keep me");
  Receive("13800138002", "third");
  const SweepResult result = Sweep(3);
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(result.stored, 2);
  EXPECT_EQ(StoredTexts(), (QStringList{"first", "third"}));
  // The refused message must not be deleted, so it is the only one left, and it stays in its slot
  // 1.
  ASSERT_EQ(MessagesOnCard(), 1);
  CardMessage left{};
  ASSERT_EQ(library_.At_RDRECMS(1, &left), 1);
  EXPECT_STREQ(left.text, "keep me");
  EXPECT_STREQ(left.number, "13800138001");
}

TEST_F(StartupSweepTest, StoresSenderTextAndCardTimestamp) {
  ASSERT_EQ(card_.Control("time 20240315093000").rfind("OK", 0), 0u);
  // The double backslashes reach the simulator as literal escape sequences; the expected stored
  // text below holds the characters they stand for.
  Receive("13800138000", "It's \\xe4\\xbd\\xa0\\xe5\\xa5\\xbd 'quoted'");
  testing::ScopedTimeZone zone("UTC");
  // The local clock is passed to StoreReceivedMessage directly; the expected dtDate uses the
  // format yy-MM-dd HH:mm:ss.
  ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 42), Qt::UTC));
  CardMessage message{};
  ASSERT_EQ(library_.At_RDRECMS(0, &message), 1);
  ASSERT_TRUE(StoreReceivedMessage(message, 2, app_.database, clock));
  std::unique_ptr<Recordset> row = app_.database.Query(
      "SELECT dtDate,cTel,cContent,iAction,iType,iOperateType,iStatus,iErrCode FROM SmsLog");
  ASSERT_TRUE(row && !row->IsEof());
  EXPECT_EQ(row->GetRow(8), (QStringList{"24-03-15 09:30:42", "13800138000", QStringLiteral("It's \u4f60\u597d 'quoted'"),
                                         "0", "0", "2", "0", "0"}));
  EXPECT_EQ(MessagesOnCard(), 1) << "storing a row leaves the card copy to the caller";
}

// Only an answer for the slot asked for is stored and deleted: a card whose answer belongs to
// another slot (as an answer left over from an earlier command would) must not make the sweep
// store a message twice and delete one it never stored.
TEST_F(StartupSweepTest, AnswerForAnotherSlotIsNeitherStoredNorDeleted) {
  Receive("13800138000", "zero");
  Receive("13800138001", "one");
  Receive("13800138002", "two");
  // A copy of the library whose read of slot 1 returns slot 0's answer; every other call goes to
  // the real card.
  CardLibrary shifted = library_;
  shifted.At_RDRECMS = [this](int32_t index, CardMessage* message) {
    return library_.At_RDRECMS(index == 1 ? 0 : index, message);
  };
  SyncCardQueue queue(shifted);
  // The sweep gets a context built around the shifted library and a queue over it, while the
  // settings, state and database are shared with the fixture.
  AppContext context{app_.settings, app_.facts, app_.state, app_.database,
                     shifted, queue, app_.clock, app_.prompter};
  std::optional<SweepResult> result;
  StartupSweep sweep(context);
  sweep.Run(3, [&](SweepResult done) { result = done; });

  ASSERT_TRUE(result.has_value());
  // Slots 0 and 2 are found and stored; slot 1's answer names slot 0, so it is neither counted,
  // stored a second time, nor deleted.
  EXPECT_EQ(result->found, 2);
  EXPECT_EQ(StoredTexts(), (QStringList{"zero", "two"}));
  ASSERT_EQ(MessagesOnCard(), 1);
  CardMessage left{};
  ASSERT_EQ(library_.At_RDRECMS(1, &left), 1);
  EXPECT_STREQ(left.text, "one");
}

// Texts holding the card's result words and line ends, read at the real wire speed: each is
// stored whole, once, and the card is emptied.
class StartupSweepAtWireSpeedTest : public StartupSweepTest {
 protected:
  StartupSweepAtWireSpeedTest() : StartupSweepTest(kWireBaud) {}
  static constexpr int kWireBaud = 115200;
};

TEST_F(StartupSweepAtWireSpeedTest, TextsHoldingResultWordsAreStoredWholeOnce) {
  const QStringList texts = {
      "Payment ERROR: card declined, please call 95555",
      "Is that OK\\rwith you? see you at 8",
      "line one\\r\\nOK\\r\\nline three",
      "ERROR\\r\\nnot really",
      "I said NO!\\r\\nreally",
  };
  for (const QString& text : texts) Receive("13800138000", text.toStdString());
  const SweepResult result = Sweep(static_cast<int>(texts.size()));
  EXPECT_EQ(result.found, texts.size());
  EXPECT_EQ(result.stored, texts.size());
  QStringList expected;
  // The stored texts hold real carriage returns and line feeds where the planted text had the
  // two-character escapes.
  for (QString text : texts) expected << text.replace("\\r", "\r").replace("\\n", "\n");
  EXPECT_EQ(StoredTexts(), expected);
  EXPECT_EQ(MessagesOnCard(), 0);
}

}  // namespace
}  // namespace k2760
