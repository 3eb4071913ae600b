// New messages while the program runs. Against the simulated card over a real pty, through the
// library's reader thread, the event bridge and dispatch and the card thread: a message is
// stored whole and leaves the card as it arrives (a burst of them never fills the card), the
// hold-off leaves it on the card until it ends, and a sweep takes in what waited there. Over a
// scripted card: a message whose card copy could not be deleted is not stored twice.
#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "messages/mailbox.h"
#include "messages/message_receiver.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace k2760 {
namespace {

using testing::SpinUntil;

class MessageReceiverCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(sim_.OpenPort(library_, 5000));
    ASSERT_TRUE(app_.OpenDatabase());
    app_.state.modemState = kModemReady;
    ASSERT_EQ(bridge_.Register(library_), 1);
    dispatch_.Attach(bridge_);
    dispatch_.Route(K2760_EV_MESSAGE_STORED,
                    [this](qintptr slot) { receiver_.OnMessageStored(static_cast<int>(slot)); });
    QObject::connect(
        &receiver_, &MessageReceiver::messageStored,
        [this](const QString& number, const QString& text) { stored_ << number + "|" + text; });
  }
  void TearDown() override {
    app_.queue.Stop();
    bridge_.Unregister();
    library_.ClosePort();
  }

  std::string Control(const std::string& line) {
    const std::string answer = sim_.Control(line);
    EXPECT_EQ(answer.rfind("OK", 0), 0u) << line << " -> " << answer;
    return answer;
  }
  bool CardEmpty() { return sim_.Control("state").find("\"received\":[]") != std::string::npos; }
  QStringList Rows() {
    QStringList rows;
    std::unique_ptr<Recordset> records = app_.database.Query(
        "SELECT cTel, cContent, iOperateType FROM SmsLog WHERE iAction=0 ORDER BY id");
    for (; records && !records->IsEof(); records->MoveNext()) rows << records->GetRow(3).join('|');
    return rows;
  }

  testing::ScopedTimeZone zone_{"UTC"};
  testing::SimulatedCardRoot sim_;
  const CardLibrary& library_ = ProgramCardLibrary();
  testing::BasicLogicContext<ThreadCardQueue> app_{library_};
  testing::RecordingDispatchHost host_;
  EventDispatch dispatch_{app_.context, host_};
  CardEventBridge bridge_;
  MessageReceiver receiver_{app_.context};
  QStringList stored_;
};

TEST_F(MessageReceiverCardTest, NewMessageIsStoredWholeAndLeavesTheCard) {
  Control("sms 13800138000 Hi, it's \"Bob\"\\nsee you at 8, ok? 明天见");
  ASSERT_TRUE(SpinUntil([&] { return !stored_.isEmpty(); }));
  const QString text = QStringLiteral("Hi, it's \"Bob\"\nsee you at 8, ok? 明天见");
  EXPECT_EQ(stored_, QStringList{"13800138000|" + text});
  EXPECT_EQ(Rows(), QStringList{"13800138000|" + text + "|2"});
  EXPECT_TRUE(SpinUntil([&] { return CardEmpty(); }));
  EXPECT_EQ(Mailbox(app_.database).UnreadCount(), 1);
}

TEST_F(MessageReceiverCardTest, BurstOfMessagesNeverFillsTheCard) {
  constexpr int kMessages = 40;  // more than the card's 23 slots
  for (int i = 0; i < kMessages; ++i) {
    // The network delivers when the card has room; the program must keep making it.
    std::string answer;
    ASSERT_TRUE(SpinUntil([&] {
      if (answer.rfind("OK", 0) != 0) answer = sim_.Control("sms 10086 note " + std::to_string(i));
      return answer.rfind("OK", 0) == 0;
    })) << "message "
        << i << ": " << answer;
  }
  ASSERT_TRUE(SpinUntil([&] { return stored_.size() == kMessages; }));
  EXPECT_TRUE(SpinUntil([&] { return CardEmpty(); }));
  EXPECT_EQ(Rows().size(), kMessages);
}

TEST_F(MessageReceiverCardTest, MessageDuringTheHoldOffIsSweptInWhenItEnds) {
  app_.state.messageHoldOff = true;
  Control("sms 10086 during the hold-off");
  // The event arrives and is ignored: the message stays on the card.
  ASSERT_TRUE(SpinUntil([&] { return !CardEmpty(); }));
  app_.clock.Advance(5000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(stored_.isEmpty());
  app_.state.messageHoldOff = false;
  app_.clock.Advance(1000);
  ASSERT_TRUE(SpinUntil([&] { return !stored_.isEmpty(); }));
  EXPECT_EQ(Rows(), QStringList{"10086|during the hold-off|2"});
  EXPECT_TRUE(SpinUntil([&] { return CardEmpty(); }));
}

TEST_F(MessageReceiverCardTest, SweepTakesInWhatWaitedOnTheCard) {
  bridge_.Unregister();  // as before the window registered for events
  Control("sms 10086 first");
  Control("sms 10010 second");
  receiver_.SweepCard();
  ASSERT_TRUE(SpinUntil([&] { return stored_.size() == 2; }));
  EXPECT_EQ(Rows(), (QStringList{"10086|first|2", "10010|second|2"}));
  EXPECT_TRUE(SpinUntil([&] { return CardEmpty(); }));
}

// A card that will not delete: the message is stored once however often it is read again.
TEST(MessageReceiverTest, CopyWhoseDeleteFailedIsNotStoredAgain) {
  testing::ScopedTimeZone zone("UTC");
  bool deleteWorks = false;
  int deletes = 0;
  CardMessage onCard{};
  onCard.indexOrCount = 4;
  std::strcpy(onCard.number, "10086");
  std::strcpy(onCard.date, "03/15");
  std::strcpy(onCard.time, "09:30");
  std::strcpy(onCard.text, "balance");
  bool present = true;
  CardLibrary library;
  library.At_RDRECMS = [&](int32_t index, CardMessage* message) -> int32_t {
    if (index != 4 || !present) return K2760_NO_MESSAGE;
    *message = onCard;
    return K2760_OK;
  };
  library.At_RECMSCNT = [&](int32_t* count) -> int32_t {
    *count = present ? 1 : 0;
    return K2760_OK;
  };
  library.At_DELRECMS = [&](int32_t) -> int32_t {
    ++deletes;
    if (!deleteWorks) return K2760_CARD_ERROR;
    present = false;
    return K2760_OK;
  };
  testing::LogicContext app(library);
  ASSERT_TRUE(app.OpenDatabase());
  MessageReceiver receiver(app.context);
  int announced = 0;
  QObject::connect(&receiver, &MessageReceiver::messageStored, [&] { ++announced; });

  receiver.OnMessageStored(4);
  receiver.OnMessageStored(4);
  receiver.SweepCard();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(deletes, 3) << "each read of the stored copy tries the delete again";
  deleteWorks = true;
  receiver.SweepCard();
  EXPECT_FALSE(present);
  EXPECT_EQ(Mailbox(app.database).UnreadCount(), 1);
}

}  // namespace
}  // namespace k2760
