/*
 * Builds the call page. The left side holds a keypad with the number display, the call, delete and
 * hang-up keys, audio toggles and a volume slider. The right side holds a tab per call kind over
 * the ten most recent calls of that kind, with actions on the selected rows. Buttons and
 * keystrokes go to the call controller, and the page redraws from its signals: the number display
 * on number or phase changes, the recent list on each recorded call, and the audio controls on
 * each audio change. Actions of other features are offered only when their links are present, and
 * lookups that answer later first check that the page or list still exists.
 */
#include "calls/pages/call_page.h"

#include "calls/call_audio.h"
#include "calls/call_controller.h"
#include "calls/call_records_model.h"
#include "core/app_context.h"
#include "core/card_state_texts.h"
#include "core/feature_links.h"
#include "core/prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace k2760 {
namespace {

// The keypad as it stands: "#" left of 0, "*" right of it.
constexpr char kKeys[] = "123456789#0*";
// kKeys fills a grid of three columns in four rows; the call, delete and hang-up buttons sit on
// row 4 below them.
constexpr int kKeyColumns = 3;
constexpr int kRecentRows = 10;
constexpr CallKind kTabKinds[] = {CallKind::Received, CallKind::Dialled, CallKind::Missed};
// Column indices of the recent list; kRecentColumns is their count.
enum RecentColumn { kUserColumn, kTimeColumn, kRecentColumns };

// A key's character: digits of either row, and with Shift "3" is "#" and "8" is "*".
QChar KeyCharacter(const QKeyEvent& event) {
  // Keys that carry "#" or "*" themselves are taken first, whatever the modifiers.
  const int key = event.key();
  if (key == Qt::Key_NumberSign) return QLatin1Char('#');
  if (key == Qt::Key_Asterisk) return QLatin1Char('*');
  if (key < Qt::Key_0 || key > Qt::Key_9) return {};
  // Shift on the numeric keypad leaves the digit as it is, so only main-row Shift+3 and Shift+8
  // give symbols.
  const bool shifted = event.modifiers().testFlag(Qt::ShiftModifier) &&
                       !event.modifiers().testFlag(Qt::KeypadModifier);
  if (shifted && key == Qt::Key_3) return QLatin1Char('#');
  if (shifted && key == Qt::Key_8) return QLatin1Char('*');
  return QChar(u'0' + (key - Qt::Key_0));
}

}  // namespace

CallPage::CallPage(AppContext& context, const FeatureLinks& links, CallController& calls,
                   CallAudio& audio, const CallRecords& records, std::function<void()> keyClick,
                   QWidget* parent)
    : QWidget(parent),
      context_(context),
      links_(links),
      calls_(calls),
      audio_(audio),
      records_(records),
      keyClick_(std::move(keyClick)) {
  setObjectName(QStringLiteral("callPage"));
  // The page takes keyboard focus and its buttons never do, so typed keys reach keyPressEvent
  // instead of activating a button.
  setFocusPolicy(Qt::StrongFocus);

  number_ = new QLabel(this);
  number_->setObjectName(QStringLiteral("numberDisplay"));
  number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_ = new QLabel(calls_.Label(), this);
  label_->setObjectName(QStringLiteral("callLabel"));
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* keypad = new QGridLayout;
  keypad->setSpacing(4);
  // Button i takes the character kKeys[i] and sits at row i / 3, column i % 3: "0" is index 10, so
  // row 3, column 1.
  for (int i = 0; i < static_cast<int>(keys_.size()); ++i) {
    const QChar key = QLatin1Char(kKeys[i]);
    auto* button = new QToolButton(this);
    button->setText(QString(key));
    button->setObjectName(QStringLiteral("key"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(44, 30);
    // key is captured by value, so each button presses its own character.
    connect(button, &QToolButton::clicked, this, [this, key] { Press(key); });
    keypad->addWidget(button, i / kKeyColumns, i % kKeyColumns);
    keys_[static_cast<std::size_t>(i)] = button;
  }
  call_ = new QPushButton(Text("Call", "呼叫"), this);
  call_->setObjectName(QStringLiteral("callButton"));
  hangup_ = new QPushButton(Text("Hangup", "挂断"), this);
  hangup_->setObjectName(QStringLiteral("hangupButton"));
  delete_ = new QPushButton(Text("Delete", "删除"), this);
  for (QPushButton* button : {call_, hangup_, delete_}) button->setFocusPolicy(Qt::NoFocus);
  keypad->addWidget(call_, 4, 0);
  keypad->addWidget(delete_, 4, 1);
  keypad->addWidget(hangup_, 4, 2);
  find_ = new QPushButton(Text("Find in directory", "从电话本查找"), this);
  // Without a directory link the search button stays disabled, and the click handler checks the
  // link again.
  find_->setEnabled(links_.directory != nullptr);

  auto* speaker = new QToolButton(this);
  speaker->setText(Text("Volume", "音量"));
  speaker_ = speaker;
  auto* microphone = new QToolButton(this);
  microphone->setText(Text("Microphone", "麦克风"));
  microphone_ = microphone;
  for (QAbstractButton* button : {speaker_, microphone_}) {
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  volume_ = new QSlider(Qt::Horizontal, this);
  // ShowAudio converts the audio level to a slider position, and the valueChanged handler converts
  // a position back to a level.
  volume_->setRange(0, CallAudio::kSliderMaximum);
  volume_->setFocusPolicy(Qt::NoFocus);
  auto* audioRow = new QHBoxLayout;
  audioRow->addWidget(speaker_);
  audioRow->addWidget(microphone_);
  audioRow->addWidget(volume_, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(number_);
  left->addWidget(label_);
  left->addLayout(keypad);
  left->addWidget(find_);
  left->addLayout(audioRow);
  left->addStretch(1);

  tabs_ = new QTabBar(this);
  for (CallKind kind : kTabKinds) {
    tabs_->addTab(CallRecordsModel::KindName(kind, context_.settings.English()));
  }
  tabs_->setFocusPolicy(Qt::NoFocus);
  recent_ = new QTableWidget(0, kRecentColumns, this);
  recent_->setHorizontalHeaderLabels({Text("USER", "用户"), Text("TIME", "时间")});
  recent_->setSelectionBehavior(QAbstractItemView::SelectRows);
  recent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  recent_->verticalHeader()->hide();
  recent_->setColumnWidth(kUserColumn, 85);
  recent_->horizontalHeader()->setStretchLastSection(true);
  // The list takes focus only on a click, so typing reaches the page until the user clicks the
  // list.
  recent_->setFocusPolicy(Qt::ClickFocus);

  ringBack_ = new QPushButton(Text("Ring back", "回拨"), this);
  reply_ = new QPushButton(Text("Reply message", "回复短信"), this);
  savePhone_ = new QPushButton(Text("Save phone", "保存号码"), this);
  deleteRecord_ = new QPushButton(Text("Delete", "删除"), this);
  deleteAll_ = new QPushButton(Text("Delete all", "全部删除"), this);
  // What another feature does is offered only when that feature is there.
  reply_->setEnabled(links_.composer != nullptr);
  savePhone_->setEnabled(links_.contactEditor != nullptr);
  // Two a row: the page is narrow and the captions are whole words.
  auto* actions = new QGridLayout;
  actions->setSpacing(4);
  actions->addWidget(ringBack_, 0, 0);
  actions->addWidget(reply_, 0, 1);
  actions->addWidget(savePhone_, 1, 0);
  actions->addWidget(deleteRecord_, 1, 1);
  actions->addWidget(deleteAll_, 2, 1);
  for (QPushButton* button : {ringBack_, reply_, savePhone_, deleteRecord_, deleteAll_}) {
    button->setFocusPolicy(Qt::NoFocus);
  }

  auto* right = new QVBoxLayout;
  right->addWidget(tabs_);
  right->addWidget(recent_, 1);
  right->addLayout(actions);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The keypad side gets 5 parts of the width and the recent list 6.
  layout->addLayout(left, 5);
  layout->addLayout(right, 6);

  connect(call_, &QPushButton::clicked, this, &CallPage::OnCallButton);
  connect(hangup_, &QPushButton::clicked, this, &CallPage::OnHangupButton);
  connect(delete_, &QPushButton::clicked, this, [this] { calls_.DeleteLastDigit(); });
  connect(find_, &QPushButton::clicked, this, [this] {
    if (links_.directory == nullptr) return;
    // The directory answers later; the guard drops the number if the page is gone by then.
    QPointer<CallPage> page(this);
    links_.directory->PickNumber([page](const QString& number) {
      if (page && !number.isEmpty()) page->calls_.EnterNumber(number);
    });
  });
  connect(&calls_, &CallController::numberDisplayChanged, this, &CallPage::ShowNumber);
  // A phase change can switch the display between the typed digits and the ringing caller.
  connect(&calls_, &CallController::phaseChanged, this, &CallPage::ShowNumber);
  connect(&calls_, &CallController::labelChanged, label_, &QLabel::setText);
  // Each recorded call refills the list, so a finished call appears at once.
  connect(&calls_, &CallController::callRecorded, this, &CallPage::FillRecentList);
  connect(speaker_, &QAbstractButton::clicked, this, [this](bool on) { audio_.SetSpeaker(on); });
  connect(microphone_, &QAbstractButton::clicked, this,
          [this](bool on) { audio_.SetMicrophone(on); });
  connect(volume_, &QSlider::valueChanged, this,
          [this](int position) { audio_.SetLevelFromSlider(position); });
  connect(&audio_, &CallAudio::changed, this, &CallPage::ShowAudio);
  // A tab change reloads the list for that tab's kind.
  connect(tabs_, &QTabBar::currentChanged, this, &CallPage::FillRecentList);
  connect(ringBack_, &QPushButton::clicked, this, &CallPage::RingBack);
  connect(reply_, &QPushButton::clicked, this, &CallPage::ReplyMessage);
  connect(savePhone_, &QPushButton::clicked, this, &CallPage::SavePhone);
  connect(deleteRecord_, &QPushButton::clicked, this, &CallPage::DeleteSelected);
  connect(deleteAll_, &QPushButton::clicked, this, &CallPage::DeleteAll);

  // The widgets are filled from the controller's and the audio's state before any signal arrives.
  ShowNumber();
  ShowAudio();
  // What the card really has, not what the page would like it to have.
  audio_.Read();
  FillRecentList();
}

QString CallPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void CallPage::Press(QChar key) {
  // The click sound plays only for keys the controller accepted.
  if (calls_.KeyPress(key) && keyClick_) keyClick_();
}

QAbstractButton* CallPage::Key(QChar key) const {
  const char* found = std::strchr(kKeys, key.toLatin1());
  if (found == nullptr || key.isNull()) return nullptr;
  // A character's place in kKeys is its button's index, the order in which the constructor filled
  // keys_.
  return keys_[static_cast<std::size_t>(found - kKeys)];
}

void CallPage::ShowNumber() {
  // While a call rings the display shows who calls, not the digits typed before.
  if (calls_.CurrentPhase() != CallController::Phase::kRinging) {
    number_->setText(calls_.NumberDisplay());
    return;
  }
  const QString caller = calls_.Caller();
  // A hidden caller, whose number is empty, shows the unknown-call text.
  number_->setText(caller.isEmpty() ? CallRecordsModel::UnknownCallText(context_.settings.English())
                                    : caller);
}

void CallPage::ShowAudio() {
  const CallAudioState& state = audio_.State();
  // Moving the slider to where its level shows must not pick a level again (66 reads as 3).
  const QSignalBlocker sliderQuiet(volume_);
  speaker_->setChecked(state.speakerOn);
  microphone_->setChecked(state.microphoneOn);
  volume_->setValue(CallAudio::SliderPosition(state.level));
}

void CallPage::ShowOutcomeMessage(const QString& message) {
  if (message.isEmpty()) return;
  context_.prompter.ShowMessage(message, Text("Tip message", "提示信息"), Prompter::Icon::Warning);
}

bool CallPage::RefusedWhileOnline() {
  // While the modem is online, call actions are refused with a message telling the user to
  // disconnect first.
  if (context_.state.modemState != kModemOnline) return false;
  ShowOutcomeMessage(Text(kDisconnectFirstText.english, kDisconnectFirstText.chinese));
  return true;
}

void CallPage::OnCallButton() {
  if (RefusedWhileOnline()) return;
  // Call answers a ringing call, or dials the typed digits when no call is under way; in any other
  // phase it does nothing.
  if (calls_.CurrentPhase() == CallController::Phase::kRinging) {
    calls_.Answer();
  } else if (calls_.CurrentPhase() == CallController::Phase::kEntering && !calls_.HasCall()) {
    calls_.Dial(calls_.Digits());
  }
}

void CallPage::OnHangupButton() {
  if (RefusedWhileOnline()) return;
  if (calls_.HasCall()) {
    calls_.HangUp();
  } else {
    calls_.ClearNumber();
  }
}

void CallPage::keyPressEvent(QKeyEvent* event) {
  const CallController::Phase phase = calls_.CurrentPhase();
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool escape = event->key() == Qt::Key_Escape;
  // While ringing, every key is taken: Escape rejects the call and Enter answers. With the any-key
  // setting on, every other key answers too; without it, other keys are ignored.
  if (phase == CallController::Phase::kRinging) {
    if (escape) {
      calls_.HangUp();
    } else if (enter || context_.settings.anyKeyAnswerCall != 0) {
      calls_.Answer();
    }
    return;
  }
  if (enter) {
    if (phase == CallController::Phase::kEntering && !calls_.HasCall()) calls_.Dial(calls_.Digits());
    return;
  }
  if (escape) {
    // Escape acts as the hang-up button: it ends a call or clears the number.
    OnHangupButton();
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    calls_.DeleteLastDigit();
    return;
  }
  const QChar key = KeyCharacter(*event);
  if (!key.isNull()) {
    Press(key);
    return;
  }
  // Keys the page does not use go to the base class, so they can pass on to the parent.
  QWidget::keyPressEvent(event);
}

void CallPage::FillRecentList() {
  // currentIndex is -1 when no tab is current; clamping keeps the index inside kTabKinds.
  const CallKind kind = kTabKinds[std::clamp(tabs_->currentIndex(), 0, 2)];
  // rows_ keeps the records behind the list rows, so actions read numbers and ids from it rather
  // than from the cells, which may show names.
  rows_ = records_.Recent(kind, kRecentRows);
  recent_->setRowCount(static_cast<int>(rows_.size()));
  const QString unknown = CallRecordsModel::UnknownCallText(context_.settings.English());
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const CallRecordRow& record = rows_[static_cast<std::size_t>(row)];
    auto* user = new QTableWidgetItem(record.number.isEmpty() ? unknown : record.number);
    recent_->setItem(row, kUserColumn, user);
    recent_->setItem(row, kTimeColumn, new QTableWidgetItem(record.begin));
    if (record.number.isEmpty() || links_.names == nullptr) continue;
    // The name when a contact keeps this number; the row keeps its number either way.
    QPointer<QTableWidget> list(recent_);
    const std::int64_t id = record.id;
    // The name arrives later, and by then the list may be gone or refilled, so the text is set
    // only if the same record still sits in this row.
    links_.names->FindName(record.number, [this, list, row, id](const QString& name) {
      if (!list || name.isEmpty() || row >= static_cast<int>(rows_.size()) ||
          rows_[static_cast<std::size_t>(row)].id != id) {
        return;
      }
      list->item(row, kUserColumn)->setText(name);
    });
  }
}

// Sorted ascending, so front is the topmost selected row and back the bottom-most.
std::vector<int> CallPage::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : recent_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString CallPage::RowNumber(int row) const {
  // A row outside the list gives an empty number, which the actions treat like a hidden caller.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(row)].number;
}

void CallPage::RingBack() {
  const std::vector<int> rows = SelectedRows();
  // Nothing happens during a call or while online; the number goes into the digits and is not
  // dialled.
  if (rows.empty() || context_.state.modemState == kModemInCall || RefusedWhileOnline()) return;
  // With several rows selected, the bottom-most one is used.
  const QString number = RowNumber(rows.back());
  // A hidden caller has no number to call back.
  if (!number.isEmpty()) calls_.EnterNumber(number);
}

void CallPage::ReplyMessage() {
  const std::vector<int> rows = SelectedRows();
  // No reply is started while a message is being sent.
  if (rows.empty() || links_.composer == nullptr || context_.state.modemState == kModemSending ||
      RefusedWhileOnline()) {
    return;
  }
  const QString number = RowNumber(rows.back());
  if (!number.isEmpty()) links_.composer->AddRecipient(number);
}

void CallPage::SavePhone() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || links_.contactEditor == nullptr) return;
  // Saving takes the topmost selected row.
  const QString number = RowNumber(rows.front());
  if (number.isEmpty()) return;
  if (links_.names == nullptr) {
    links_.contactEditor->NewContact(number);
    return;
  }
  QPointer<CallPage> page(this);
  // The lookup answers later: a number a contact already has gets a notice, and any other number
  // opens a new contact with it.
  links_.names->FindName(number, [page, number](const QString& name) {
    if (!page) return;
    if (!name.isEmpty()) {
      page->context_.prompter.ShowMessage(
          page->Text("This user is already in the Phonebook", "该用户已在电话本中"),
          page->Text("Tip message", "提示信息"), Prompter::Icon::Information);
      return;
    }
    page->links_.contactEditor->NewContact(number);
  });
}

void CallPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  const QString caption = Text("Tip message", "提示信息");
  if (rows.empty()) {
    context_.prompter.ShowMessage(Text("Please choose one record to delete!", "请选择要删除的记录!"),
                                  caption, Prompter::Icon::Information);
    return;
  }
  if (!context_.prompter.AskOkCancel(Text("Are you sure to delete this record?", "确定要删除该记录吗?"),
                                     caption, Prompter::Icon::Question)) {
    return;
  }
  std::vector<std::int64_t> ids;
  // Deletion goes by id, and the list is then reloaded from the database rather than edited, so it
  // shows whatever remains.
  for (int row : rows) ids.push_back(rows_[static_cast<std::size_t>(row)].id);
  records_.Delete(ids);
  FillRecentList();
}

void CallPage::DeleteAll() {
  if (!context_.prompter.AskOkCancel(Text("Are you sure to delete all records?", "确定要删除全部记录吗?"),
                                     Text("Tip message", "提示信息"), Prompter::Icon::Question)) {
    return;
  }
  // Deletes every stored call of the current tab's kind, not only the ten shown.
  records_.DeleteAll(kTabKinds[std::clamp(tabs_->currentIndex(), 0, 2)]);
  FillRecentList();
}

}  // namespace k2760
