#include "core/card_library.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/startup_sweep.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace k2760 {
namespace {

using testing::SimulatedCardRoot;

// The sweep against the simulated card through the real library.
class StartupSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card_.Start());
    const int32_t params[2] = {3, 2000};
    library_.InitComParam(params);
    ASSERT_EQ(library_.InitPort(card_.PortPath().toUtf8().constData(), 115200, 8, 1, 0), 1);
    ASSERT_EQ(library_.AtEx(0), 1);
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
  }
  void TearDown() override { library_.ClosePort(); }

  void Receive(const std::string& number, const std::string& text) {
    ASSERT_EQ(card_.Control("sms " + number + " " + text).rfind("OK", 0), 0u);
  }
  int MessagesOnCard() {
    int32_t count = -1;
    EXPECT_EQ(library_.At_RECMSCNT(&count), 1);
    return count;
  }
  QStringList StoredTexts() {
    QStringList texts;
    std::unique_ptr<Recordset> rows =
        db_.Query("SELECT cContent FROM SmsLog WHERE iAction=0 AND iOperateType=2 ORDER BY id");
    for (; rows && !rows->IsEof(); rows->MoveNext()) texts << rows->GetRow(1).first();
    return texts;
  }

  SimulatedCardRoot card_;
  const CardLibrary& library_ = ProgramCardLibrary();
  QTemporaryDir dir_;
  Database db_;
  ManualClock clock_;
};

TEST_F(StartupSweepTest, StopsAfterTheExpectedCount) {
  for (const char* text : {"one", "two", "three", "four", "five"}) Receive("13800138000", text);
  const SweepResult result = RunStartupSweep(3, db_, library_, clock_);
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(result.stored, 3);
  EXPECT_EQ(StoredTexts(), (QStringList{"one", "two", "three"}));
  EXPECT_EQ(MessagesOnCard(), 2);
}

TEST_F(StartupSweepTest, ReadsEverySlotWhenTheCountIsHigher) {
  Receive("13800138000", "only");
  const SweepResult result = RunStartupSweep(30, db_, library_, clock_);
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(StoredTexts(), QStringList{"only"});
  EXPECT_EQ(MessagesOnCard(), 0);
}

TEST_F(StartupSweepTest, MessageWhoseRowFailsStaysOnTheCard) {
  ASSERT_EQ(db_.Execute("CREATE TRIGGER refuse BEFORE INSERT ON SmsLog WHEN NEW.cContent='keep me' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  Receive("13800138000", "first");
  Receive("13800138001", "keep me");
  Receive("13800138002", "third");
  const SweepResult result = RunStartupSweep(3, db_, library_, clock_);
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(result.stored, 2);
  EXPECT_EQ(StoredTexts(), (QStringList{"first", "third"}));
  ASSERT_EQ(MessagesOnCard(), 1);
  CardMessage left{};
  ASSERT_EQ(library_.At_RDRECMS(1, &left), 1);
  EXPECT_STREQ(left.text, "keep me");
  EXPECT_STREQ(left.number, "13800138001");
}

TEST_F(StartupSweepTest, StoresSenderTextAndCardTimestamp) {
  ASSERT_EQ(card_.Control("time 20240315093000").rfind("OK", 0), 0u);
  Receive("13800138000", "It's \\xe4\\xbd\\xa0\\xe5\\xa5\\xbd 'quoted'");
  testing::ScopedTimeZone zone("UTC");
  ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 42), Qt::UTC));
  CardMessage message{};
  ASSERT_EQ(library_.At_RDRECMS(0, &message), 1);
  ASSERT_TRUE(StoreReceivedMessage(message, 0, 2, db_, library_, clock));
  std::unique_ptr<Recordset> row =
      db_.Query("SELECT dtDate,cTel,cContent,iAction,iType,iOperateType,iStatus,iErrCode FROM SmsLog");
  ASSERT_TRUE(row && !row->IsEof());
  EXPECT_EQ(row->GetRow(8), (QStringList{"24-03-15 09:30:42", "13800138000", QStringLiteral("It's \u4f60\u597d 'quoted'"),
                                         "0", "0", "2", "0", "0"}));
  EXPECT_EQ(MessagesOnCard(), 0);
}

}  // namespace
}  // namespace k2760
