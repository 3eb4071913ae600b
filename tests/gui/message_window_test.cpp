// The Message window over a real database and the program's feature set: the new-message
// notifier opening a fresh Inbox, marking read, the composer keeping its fields across visits
// and pages, Reply and Create from the boxes, deleting with its question, and both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "gui_test_support.h"
#include "messages/mailbox_model.h"
#include "messages/pages/composer_page.h"
#include "messages/pages/mailbox_page.h"
#include "ui/notifier_popup.h"
#include "messages/pages/message_window.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

class MessageWindowTest : public ::testing::TestWithParam<int> {
 protected:
  // The database is opened before the harness opens the main window, so the pages built by Open
  // can already read the tables.
  void SetUp() override {
    ASSERT_EQ(h_.database.Open(h_.workDir.filePath(QStringLiteral("k2760.db"))), 0);
    h_.Open();
  }
  bool English() const { return GetParam() == 1; }
  // Inserts one incoming SmsLog row (iAction 0) with the given date, number and text. The tests
  // use operateType 2 for an unread message and 1 for one already read.
  void Received(const char* date, const char* tel, const QString& text, int operateType = 2) {
    ASSERT_EQ(h_.database.Execute(
                  QStringLiteral("INSERT INTO SmsLog (dtDate,cTel,iAction,iType,iOperateType,"
                                 "iStatus,iErrCode,cContent) VALUES (?,?,0,0,?,0,0,?)"),
                  {QString::fromLatin1(date), QString::fromLatin1(tel), operateType, text}),
              0);
  }
  // Pending events are handled first, so anything posted to the event loop by earlier calls takes
  // effect before the lookup. The result is the newest MessageWindow child of the main window, or
  // null when none exists yet.
  MessageWindow* Window() {
    MainWindowHarness::ProcessEvents();
    const auto windows = h_.window.findChildren<MessageWindow*>();
    return windows.isEmpty() ? nullptr : windows.last();
  }
  // qobject_cast gives null when the current page is of the other kind, which is how the tests
  // check with ASSERT_NE which page is showing.
  MailboxPage* Box() { return qobject_cast<MailboxPage*>(Window()->CurrentPage()); }
  ComposerPage* Composer() { return qobject_cast<ComposerPage*>(Window()->CurrentPage()); }
  // ClearAndSelect with Rows makes the chosen row the only selected one and the current index.
  // Showing the text and marking read both follow from this change of selection.
  void Select(int row) {
    MailboxPage* box = Box();
    box->List()->selectionModel()->setCurrentIndex(
        box->Model()->index(row, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // The harness takes the language parameter; as a member it is built before SetUp runs.
  MainWindowHarness h_{GetParam()};
};

// The window is left on Outbox and the page switched away before both messages arrive, so the
// click must reopen the Message page on Inbox and query its rows again.
TEST_P(MessageWindowTest, NotifierClickOpensTheInboxLoadedAfresh) {
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kOutbox);
  h_.controller.ShowPage(kConnectPage);
  Received("26-12-13 09:00:00", "10086", QStringLiteral("older"));
  // The newer message carries a comma and quotes, so the content check also proves the text comes
  // back unchanged; being later, it is row 0, so the list runs newest first.
  Received("26-12-13 09:30:00", "13800138000", QStringLiteral("你好, \"Bob\""));
  h_.MakeCardClockKnown();  // the window is up: its notifier is watched
  h_.controller.ShowNotifier(MainWindowController::Notifier::NewMessage,
                             QStringLiteral("Recv a New Sms!"));
  NotifierPopup* notifier = h_.window.MessageNotifier();
  EXPECT_EQ(notifier->Text(), QStringLiteral("Recv a New Sms!"));
  // A left press at (5,5) inside the popup. sendEvent delivers it synchronously, so the page
  // switch has already happened by the next check.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(notifier, &press);
  EXPECT_EQ(h_.controller.CurrentPage(), kMessagePage);
  MailboxPage* box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Model()->Kind(), MailboxKind::kInbox);
  // Two rows prove the Inbox was read after the inserts, since both arrived while the window
  // showed another page.
  ASSERT_EQ(box->Model()->rowCount(), 2);
  EXPECT_EQ(box->Model()->data(box->Model()->index(0, MailboxModel::kContentColumn)).toString(),
            QStringLiteral("你好, \"Bob\""));
  EXPECT_TRUE(Window()->TabButton(MessageTab::kInbox)->isChecked());
  EXPECT_EQ(Window()->TabButton(MessageTab::kInbox)->text(), English() ? "Inbox" : "收件箱");
}

// Starting the counter at 5 shows that it is recomputed from the Inbox, not decremented: one
// unread row read gives 0, not 4.
TEST_P(MessageWindowTest, SelectingAnUnreadMessageShowsItAndMarksItRead) {
  Received("26-12-13 09:00:00", "10086", QStringLiteral("line one\nline two"));
  // Already read (operateType 1), so it must not count as unread.
  Received("26-12-13 08:00:00", "10010", QStringLiteral("read before"), 1);
  h_.state.unreadCount = 5;
  h_.controller.ShowPage(kMessagePage);
  Select(0);
  EXPECT_EQ(Box()->ContentView()->toPlainText(), QStringLiteral("line one\nline two"));
  EXPECT_EQ(h_.state.unreadCount, 0) << "the count is what the Inbox holds unread";
  // StateRole 1 is the read state the selected row takes on.
  EXPECT_EQ(Box()->Model()->data(Box()->Model()->index(0, 0), MailboxModel::StateRole).toInt(), 1);
  // In the Inbox the party column is headed with the sender.
  EXPECT_EQ(Box()->Model()->headerData(MailboxModel::kPartyColumn, Qt::Horizontal).toString(),
            English() ? "From" : "发件人");
}

TEST_P(MessageWindowTest, ComposerKeepsItsFieldsAcrossPagesAndVisits) {
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kCreate);
  Composer()->ContentBox()->setPlainText(QStringLiteral("明天见 at 8"));
  Composer()->RecipientBox()->setPlainText(QStringLiteral("10086\n10010"));
  // The length counts each Chinese character as two and every other character as one: three
  // Chinese characters and five others give 3×2 + 5 = 11.
  EXPECT_EQ(Composer()->LengthLabel()->text(), English() ? "Length:11/ byte" : "长度:11/ 字节");
  // Each line of the recipient box counts as one phone.
  EXPECT_EQ(Composer()->CountLabel()->text(), English() ? "2 phone" : "2 个电话");
  // Switching tabs away and back must keep the typed text, so the composer is not rebuilt on each
  // visit.
  Window()->ShowTab(MessageTab::kInbox);
  Window()->ShowTab(MessageTab::kCreate);
  EXPECT_EQ(Composer()->ContentBox()->toPlainText(), QStringLiteral("明天见 at 8"));
  // Leaving for the Call page and returning must restore the Create tab and both fields.
  h_.controller.ShowPage(kCallPage);
  h_.controller.ShowPage(kMessagePage);
  ASSERT_NE(Composer(), nullptr) << "the Message window comes back on the page left";
  EXPECT_EQ(Composer()->ContentBox()->toPlainText(), QStringLiteral("明天见 at 8"));
  EXPECT_EQ(Composer()->RecipientBox()->toPlainText(), QStringLiteral("10086\n10010"));
}

TEST_P(MessageWindowTest, ContentBoxTakesAtMost280Characters) {
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kCreate);
  // The text is set programmatically, so the 280 limit also holds for text not typed by the user.
  Composer()->ContentBox()->setPlainText(QString(300, QLatin1Char('x')));
  EXPECT_EQ(Composer()->ContentBox()->toPlainText().size(), 280);
}

TEST_P(MessageWindowTest, ComposerLinkAddsARecipientOnceAndShowsTheComposer) {
  ASSERT_NE(h_.links.composer, nullptr);
  // The same number is added twice but must appear once; the call also brings up the Message page
  // with the composer.
  h_.links.composer->AddRecipient(QStringLiteral("13800138000"));
  h_.links.composer->AddRecipient(QStringLiteral("13800138000"));
  EXPECT_EQ(h_.controller.CurrentPage(), kMessagePage);
  ASSERT_NE(Composer(), nullptr);
  EXPECT_EQ(Composer()->RecipientBox()->toPlainText(), QStringLiteral("13800138000"));
}

TEST_P(MessageWindowTest, ReplyUsesTheRowsNumberAndSwitchesToCreate) {
  Received("26-12-13 09:00:00", "10086", QStringLiteral("hello"));
  h_.controller.ShowPage(kMessagePage);
  Select(0);
  // Reply takes the selected Inbox row's number as the only recipient and switches to Create.
  Box()->Reply();
  ASSERT_NE(Composer(), nullptr);
  EXPECT_EQ(Composer()->RecipientBox()->toPlainText(), QStringLiteral("10086"));
}

TEST_P(MessageWindowTest, CreateOnADraftOpensItsText) {
  // The draft is stored with two trailing spaces and no number; opened in the composer, its text
  // comes back trimmed.
  ASSERT_EQ(h_.database.Execute("INSERT INTO DrafSmsLog (dtDate,iType,cContent) VALUES ('26-12-13 "
                                "09:00:00',0,'draft text  ')"),
            0);
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kDraft);
  // On the Draft tab there is no party to reply to or save, so both buttons are off.
  EXPECT_FALSE(Box()->ReplyButton()->isEnabled());
  EXPECT_FALSE(Box()->SavePhoneButton()->isEnabled());
  Select(0);
  Box()->CreateMessage();
  ASSERT_NE(Composer(), nullptr);
  EXPECT_EQ(Composer()->ContentBox()->toPlainText(), QStringLiteral("draft text"));
}

TEST_P(MessageWindowTest, DeleteAsksThenDeletesTheSelectedRowOnly) {
  Received("26-12-13 09:00:00", "10086", QStringLiteral("keep"));
  Received("26-12-13 10:00:00", "10010", QStringLiteral("remove"));
  h_.controller.ShowPage(kMessagePage);
  // With nothing selected only a message is shown and nothing is deleted.
  Box()->DeleteSelected();
  EXPECT_EQ(h_.prompter.messages.last(),
            English() ? "Please choose one record to delete!" : "请选择要删除的记录!");
  // Rows run newest first, so row 0 is the 10:00 "remove" message and "keep" must survive.
  Select(0);
  // The prompter answers one question per queued value; false answers No.
  h_.prompter.answers = {false};
  Box()->DeleteSelected();
  EXPECT_EQ(Box()->Model()->rowCount(), 2);
  h_.prompter.answers = {true};
  Box()->DeleteSelected();
  EXPECT_EQ(h_.prompter.questions.last(),
            English() ? "Are you sure to delete this record?" : "确定要删除该记录吗?");
  ASSERT_EQ(Box()->Model()->rowCount(), 1);
  EXPECT_EQ(Box()->Model()->RowAt(0)->content, QStringLiteral("keep"));
  h_.prompter.answers = {true};
  // DeleteAll asks once; after Yes the box is empty, and the unread count, taken from the Inbox,
  // falls to 0.
  Box()->DeleteAll();
  EXPECT_EQ(Box()->Model()->rowCount(), 0);
  EXPECT_EQ(h_.state.unreadCount, 0);
}

// Close during a send: the user agrees to stop it; the parts not yet sent are recorded failed
// and the program ends once the send is through.
TEST_P(MessageWindowTest, CloseDuringASendEndsItAndThenTheProgram) {
  int sends = 0;
  // The fake card send counts its calls and reports 1, the status the first outgoing row later
  // shows.
  h_.card.At_CMGS = [&sends](const char*, const char*, const char*) -> int32_t {
    ++sends;
    return 1;
  };
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kCreate);
  Composer()->ContentBox()->setPlainText(QStringLiteral("hello"));
  Composer()->RecipientBox()->setPlainText(QStringLiteral("10086\n10010\n10000"));
  Composer()->SendButton()->click();
  EXPECT_EQ(h_.state.modemState, kModemSending);
  EXPECT_FALSE(Composer()->SendButton()->isEnabled());
  EXPECT_EQ(Composer()->ProgressLabel()->text(), English() ? "Sending......" : "正在发送......");
  // With a send running, Exit asks two questions, so two Yes answers are queued in the order they
  // are asked.
  h_.prompter.answers = {true, true};  // close the program; stop sending
  h_.controller.Exit().RequestClose();
  EXPECT_TRUE(h_.state.exitRequested);
  // The program's close waits for the send to finish.
  EXPECT_EQ(h_.closeRequests, 0) << "not before the send is through";
  // After 200 ms of test clock and an event pass, exactly one card send has happened and the close
  // has been requested once.
  h_.clock.Advance(200);
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(h_.closeRequests, 1);
  // Outgoing rows (iAction 1) in id order: the first recipient was sent, and the two never sent
  // are recorded with status -1.
  std::unique_ptr<Recordset> rows =
      h_.database.Query("SELECT iStatus FROM SmsLog WHERE iAction=1 ORDER BY id");
  QStringList statuses;
  for (; rows && !rows->IsEof(); rows->MoveNext()) statuses << rows->GetRow(1).first();
  EXPECT_EQ(statuses, (QStringList{"1", "-1", "-1"}));
}

// "Add phone from phone list": the directory gets the numbers already listed and hands back the
// ones chosen; they join the recipients and the composer is shown again.
TEST_P(MessageWindowTest, NumbersPickedFromTheDirectoryJoinTheRecipients) {
  // The stub keeps the listed numbers and the callback, so the test can answer later, as a real
  // picker would once the user chooses. PickNumber is not used here.
  struct Directory final : ContactDirectory {
    void PickNumber(std::function<void(const QString&)>) override {}
    void PickNumbers(const QStringList& listed,
                     std::function<void(const QStringList&)> done) override {
      given = listed;
      picked = std::move(done);
    }
    QStringList given;
    std::function<void(const QStringList&)> picked;
  } directory;
  // The harness's directory is saved and restored at the end, since the stub lives only for this
  // test.
  ContactDirectory* const provided = h_.links.directory;
  h_.links.directory = &directory;
  h_.controller.ShowPage(kMessagePage);
  Window()->ShowTab(MessageTab::kCreate);
  Composer()->RecipientBox()->setPlainText(QStringLiteral("10086"));
  ASSERT_TRUE(Composer()->AddPhoneButton()->isEnabled());
  Composer()->AddPhoneButton()->click();
  EXPECT_EQ(directory.given, QStringList{"10086"});
  h_.controller.ShowPage(kContactPage);  // as the picker shows the contacts
  ASSERT_TRUE(directory.picked);
  // The picked numbers are appended after the existing one in the order given, which makes three
  // phones.
  directory.picked({QStringLiteral("10010"), QStringLiteral("13800138000")});
  EXPECT_EQ(h_.controller.CurrentPage(), kMessagePage);
  ASSERT_NE(Composer(), nullptr);
  EXPECT_EQ(Composer()->RecipientBox()->toPlainText(), QStringLiteral("10086\n10010\n13800138000"));
  EXPECT_EQ(Composer()->CountLabel()->text(), English() ? "3 phone" : "3 个电话");
  h_.links.directory = provided;
}

// The card's event 1 through the window's dispatch: the message is read, stored and deleted from
// the card, and announced with the sound, the status icon, the panel text and the notifier,
// which names the sender as the contacts keep him.
TEST_P(MessageWindowTest, NewMessageEventIsStoredAndAnnounced) {
  // Value-initialized so the unset fields are zero; strcpy fills the fixed character arrays.
  CardMessage onCard{};
  onCard.indexOrCount = 3;
  std::strcpy(onCard.number, "13800138000");
  std::strcpy(onCard.date, "12/13");
  std::strcpy(onCard.time, "09:30");
  std::strcpy(onCard.text, "See you at 8, \"gate\" B\n\xc3\xf7\xcc\xec\xbc\xfb");  // ... 明天见
  std::vector<int> deleted;
  // The fake read answers only for index 3 and reports K2760_NO_MESSAGE otherwise, so the dispatch
  // must read the index carried by the event.
  h_.card.At_RDRECMS = [&onCard](int32_t index, CardMessage* message) -> int32_t {
    if (index != onCard.indexOrCount) return K2760_NO_MESSAGE;
    *message = onCard;
    return K2760_OK;
  };
  // Each delete on the card is recorded, so the test can check the message was removed once, at
  // its own index.
  h_.card.At_DELRECMS = [&deleted](int32_t index) -> int32_t {
    deleted.push_back(index);
    return K2760_OK;
  };
  // A contact with the sender's number, so the notifier names the contact instead of the number.
  ASSERT_EQ(h_.database.Execute(
                "INSERT INTO Wab (iSqn, cName, cMobiTel) VALUES (1, 'Li Lei', '13800138000')"),
            0);
  // An empty file is created at the configured sound path; every path emitted through
  // soundRequested is collected.
  QFile sound(h_.workDir.filePath(QStringLiteral("notify.wav")));
  ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
  sound.close();
  h_.settings.smsVoice = sound.fileName();
  QStringList played;
  QObject::connect(&h_.controller, &MainWindowController::soundRequested,
                   [&](const QString& path) { played << path; });

  // The stored-message event for index 3 goes through the window's dispatch, then the event loop
  // runs so queued effects complete.
  h_.controller.Dispatch().OnCardEvent(K2760_EV_MESSAGE_STORED, 3);
  MainWindowHarness::ProcessEvents();

  std::unique_ptr<Recordset> row =
      h_.database.Query("SELECT cTel, cContent, iOperateType FROM SmsLog WHERE iAction=0");
  ASSERT_TRUE(row && !row->IsEof());
  // The number, the text with its quotes and newline, and iOperateType 2 (unread) are stored,
  // which makes the unread count 1.
  EXPECT_EQ(row->GetRow(3),
            (QStringList{"13800138000", QStringLiteral("See you at 8, \"gate\" B\n明天见"), "2"}));
  EXPECT_EQ(deleted, std::vector<int>{3});
  EXPECT_EQ(h_.state.unreadCount, 1);
  EXPECT_EQ(played, QStringList{sound.fileName()});
  const std::vector<int> icons = h_.controller.Status().StatusIcons();
  EXPECT_NE(std::find(icons.begin(), icons.end(), kNewMessageIcon), icons.end());
  EXPECT_EQ(h_.controller.Status().PanelText(), English() ? "New message!" : "有一条未读短信!");
  // The first line is the notice and the second names the sender as the contacts keep him.
  EXPECT_EQ(h_.window.MessageNotifier()->Text(),
            English() ? "Recv a New Sms!\nFrom :Li Lei" : "收到新短信!\n来自 :Li Lei");
}

// The parameter values 1 and 0 become the English and Chinese test names.
INSTANTIATE_TEST_SUITE_P(Languages, MessageWindowTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "English" : "Chinese");
                         });

}  // namespace
}  // namespace k2760
