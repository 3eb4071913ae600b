#include "messages/messages_feature.h"

#include "core/app_context.h"
#include "core/card_startup.h"
#include "core/clock.h"
#include "core/event_dispatch.h"
#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"
#include "core/startup_steps.h"
#include "core/twin_text.h"
#include "messages/send_command.h"

#include <k2760.h>

namespace k2760 {
namespace {

constexpr TwinText kNewMessagePanel{"New message!", "有一条未读短信!"};
constexpr TwinText kNewMessageNotice{"Recv a New Sms!\r\n From :%1", "收到新短信!\r\n 来自 :%1"};
// The message sound plays this long at most.
constexpr int kMessageSoundMs = 15000;

}  // namespace

MessagesFeature::MessagesFeature(FeatureHost& host)
    : context_(host.context),
      links_(host.links),
      window_(host.window),
      sweep_(host.context),
      engine_(host.context),
      actions_(host.context),
      composer_(host.context, engine_, actions_.Box()),
      receiver_(host.context) {
  host.startup.Add(SweepStartupStep(sweep_));
  // After the sweep the count is what the Inbox holds unread, not what the card said.
  host.startup.Add([this](const CardStartupResult&, std::function<void(StepOutcome)> done) {
    actions_.RecountUnread();
    done(StepOutcome::Continue);
  });
  host.links.composer = this;
  host.links.arrivals = this;
  RegisterSendCommand(host.commands, engine_);
  host.events.AddRestartHandler([this] { engine_.Stop(); });
  host.events.Route(K2760_EV_MESSAGE_STORED,
                    [this](qintptr slot) { receiver_.OnMessageStored(static_cast<int>(slot)); });
  host.pages.SetCreator(kMessagePage, [this](QWidget* parent) {
    if (!watchingNames_ && links_.names != nullptr) {
      watchingNames_ = true;
      links_.names->WatchNames([this] { actions_.NamesChanged(); });
    }
    return new MessageWindow(MessagePageParts{context_, links_, composer_, engine_, actions_, tab_,
                                              [this] { return Names(); }},
                             parent);
  });

  window_.SetNoticeOpener(MainWindowController::Notifier::NewMessage,
                          [this] { ShowTab(MessageTab::kInbox); });
  // Messages that came while the card's events were not yet heard are still on the card.
  QObject::connect(&window_, &MainWindowController::ready, &receiver_,
                   [this] { receiver_.SweepCard(); });
  QObject::connect(&receiver_, &MessageReceiver::messageStored, &receiver_,
                   [this](const QString& number, const QString&) { MessageStored(number); });
  QObject::connect(&actions_, &MailboxActions::unreadChanged, &actions_,
                   [this](int unread) { ShowUnreadIcon(unread); });
  // The send ends the program when Close asked it to stop.
  QObject::connect(&engine_, &SendEngine::runningChanged, &engine_, [this](bool running) {
    if (!running && context_.state.exitRequested) window_.Exit().ShutdownAndClose();
  });
}

MessagesFeature::~MessagesFeature() = default;

MailboxModel::Names MessagesFeature::Names() {
  if (links_.names == nullptr) return nullptr;
  return links_.names->NameTable();
}

void MessagesFeature::AddRecipient(const QString& number, const QString& text) {
  composer_.AppendRecipient(number);
  if (!text.isEmpty()) composer_.OpenText(text);
  ShowTab(MessageTab::kCreate);
}

void MessagesFeature::ShowTab(MessageTab tab) {
  tab_ = tab;
  // The page is built afresh, so a mailbox shows what the database holds now.
  window_.ShowPage(kMessagePage);
}

void MessagesFeature::MessageStored(const QString& number) {
  actions_.RecountUnread();
  window_.PlaySoundFile(context_.settings.smsVoice);
  window_.StopSoundAfter(kMessageSoundMs);
  window_.Status().SetPanelText(context_.Text(kNewMessagePanel.english, kNewMessagePanel.chinese));
  const MailboxModel::Names names = Names();
  const QString name = names ? names(number) : QString();
  window_.ShowNotifier(MainWindowController::Notifier::NewMessage,
                       context_.Text(kNewMessageNotice.english, kNewMessageNotice.chinese)
                           .arg(name.isEmpty() ? number : name));
}

void MessagesFeature::ShowUnreadIcon(int unread) {
  if (unread > 0) {
    window_.Status().AddStatusIcon(kNewMessageIcon);
  } else {
    window_.Status().RemoveStatusIcon(kNewMessageIcon);
  }
}

}  // namespace k2760
