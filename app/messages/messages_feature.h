// The short-message feature's one way in: receiving, the composer and send engine, and the
// Message window (page 2) with its Inbox, Create, Outbox and Draft. It sweeps the messages
// waiting on the card at start-up, routes the card's new-message event (stored, announced by the
// notifier, whose click opens the Inbox), keeps the unread count to the database's, registers
// the socket command `send` and offers the other features "add this recipient to the composer".
#pragma once

#include "core/feature_links.h"
#include "messages/composer.h"
#include "messages/mailbox_actions.h"
#include "messages/message_receiver.h"
#include "messages/pages/message_window.h"
#include "messages/send_engine.h"
#include "messages/startup_sweep.h"


namespace k2760 {

class MainWindowController;
struct FeatureHost;

class MessagesFeature final : public ComposerRecipients, public MessageArrivals {
 public:
  explicit MessagesFeature(FeatureHost& host);
  ~MessagesFeature() override;

  // ComposerRecipients: the number into the recipient box (once), the text (when given) into
  // the content, and the composer shown.
  void AddRecipient(const QString& number, const QString& text = {}) override;

  // MessageArrivals: announced as a message the card's event brought.
  void MessageStored(const QString& number) override;

  // The Message window on a page, loaded afresh.
  void ShowTab(MessageTab tab);

 private:
  void ShowUnreadIcon(int unread);
  MailboxModel::Names Names();

  AppContext& context_;
  const FeatureLinks& links_;
  MainWindowController& window_;
  StartupSweep sweep_;
  SendEngine engine_;
  MailboxActions actions_;
  Composer composer_;
  MessageReceiver receiver_;
  MessageTab tab_ = MessageTab::kInbox;
  bool watchingNames_ = false;
};

}  // namespace k2760
