/*
 * Builds the Desktop page's widgets, fills them from the stored choices and stores the edited ones
 * on Save. The three radio buttons map one to one onto NoticeStyle. The note under them follows
 * the notification service's availability as it changes. The constructor and Cancel both go
 * through ShowStored, so the page starts from, and can return to, what LoadDesktopPreferences
 * reads.
 */
#include "desktop/pages/desktop_settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "desktop/desktop_preferences.h"
#include "platform/desktop_autostart.h"
#include "platform/gui/desktop_notifications.h"

namespace k2760 {

DesktopSettingsPage::DesktopSettingsPage(AppContext& context, DesktopNotifications& notifications,
                                         QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("desktopSettingsPage"));

  auto* start = new QGroupBox(Text("Start", "启动"), this);
  startInTray_ =
      new QCheckBox(Text("Start in the tray when I log in", "登录时启动, 窗口留在托盘中"), start);
  auto* startLayout = new QVBoxLayout(start);
  startLayout->addWidget(startInTray_);

  auto* notices = new QGroupBox(Text("Notices", "提示"), this);
  own_ = new QRadioButton(Text("The program's own notifier", "程序自己的提示窗"), notices);
  desktop_ = new QRadioButton(Text("The desktop's notifications", "桌面的通知"), notices);
  both_ = new QRadioButton(Text("Both", "两者都用"), notices);
  // The group keeps the three radios exclusive. No button gets an id, since the chosen style is
  // read from each radio's checked state.
  auto* group = new QButtonGroup(this);
  for (QRadioButton* radio : {own_, desktop_, both_}) group->addButton(radio);
  noService_ = new QLabel(Text("This desktop shows no notifications: the program's own notifier "
                               "shows every notice.",
                               "此桌面没有通知服务: 所有提示都由程序自己的提示窗显示。"),
                          notices);
  noService_->setWordWrap(true);
  auto* noticeLayout = new QVBoxLayout(notices);
  noticeLayout->addWidget(own_);
  noticeLayout->addWidget(desktop_);
  noticeLayout->addWidget(both_);
  noticeLayout->addWidget(noService_);

  save_ = new QPushButton(Text("Save", "保存"), this);
  cancel_ = new QPushButton(Text("Cancel", "取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(start);
  layout->addWidget(notices);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(save_, &QPushButton::clicked, this, &DesktopSettingsPage::Save);
  connect(cancel_, &QPushButton::clicked, this, &DesktopSettingsPage::ShowStored);
  noService_->setVisible(!notifications.Available());
  // The label is the connection's context, so the lambda is no longer called once the label is
  // gone.
  connect(&notifications, &DesktopNotifications::availabilityChanged, noService_,
          [this](bool available) { noService_->setVisible(!available); });

  // Runs last, after every widget exists, because it sets the checkbox and one radio.
  ShowStored();
}

QString DesktopSettingsPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void DesktopSettingsPage::ShowStored() {
  const DesktopPreferences stored = LoadDesktopPreferences(context_.settings, AutostartEntryPath());
  startInTray_->setChecked(stored.startInTray);
  // According to NoticeStyleFromSetting's contract, an unknown stored number arrives as the
  // default, so one radio gets checked.
  switch (stored.notices) {
    case NoticeStyle::kOwn:
      own_->setChecked(true);
      break;
    case NoticeStyle::kDesktop:
      desktop_->setChecked(true);
      break;
    case NoticeStyle::kBoth:
      both_->setChecked(true);
      break;
  }
}

void DesktopSettingsPage::Save() {
  const QString caption = Text("Tip message", "提示信息");
  if (!context_.prompter.AskOkCancel(
          Text("Do you want to Save Change?", "您是否要保存当前的设置值?"), caption,
          Prompter::Icon::Question)) {
    // Declining stores nothing and leaves the edited widgets as they are.
    return;
  }
  DesktopPreferences chosen;
  chosen.startInTray = startInTray_->isChecked();
  // If neither of the first two radios is checked, the choice is kBoth.
  chosen.notices = own_->isChecked()       ? NoticeStyle::kOwn
                   : desktop_->isChecked() ? NoticeStyle::kDesktop
                                           : NoticeStyle::kBoth;
  // The autostart entry starts this program's own executable as Qt finds it. On success nothing is
  // shown; on failure the reason appears as a warning and the widgets keep the user's choices.
  if (const std::optional<QString> problem =
          StoreDesktopPreferences(context_.settings, chosen, AutostartEntryPath(),
                                  QCoreApplication::applicationFilePath())) {
    context_.prompter.ShowMessage(*problem, caption, Prompter::Icon::Warning);
  }
}

}  // namespace k2760
