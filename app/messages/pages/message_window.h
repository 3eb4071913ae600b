// The Message window (page 2): the group menu "Inbox", "Create", "Outbox", "Draft" over the page
// chosen. Rebuilt on every visit; which page is chosen, the composer's fields and a running send
// live in the feature's logic, so nothing is lost by leaving it.
#pragma once

#include "messages/mailbox_model.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QToolButton;

namespace k2760 {

class Composer;
class MailboxActions;
class SendEngine;
struct AppContext;
struct FeatureLinks;

enum class MessageTab { kInbox, kCreate, kOutbox, kDraft };
inline constexpr int kMessageTabCount = 4;

// What the Message window's pages work with; owned by the messages feature.
struct MessagePageParts {
  AppContext& context;
  const FeatureLinks& links;
  Composer& composer;
  SendEngine& engine;
  MailboxActions& actions;
  MessageTab& tab;  // the page chosen, kept across visits
  // The names the boxes show, looked up now (never asking the card).
  std::function<MailboxModel::Names()> names;
};

class MessageWindow : public QWidget {
  Q_OBJECT

 public:
  MessageWindow(MessagePageParts parts, QWidget* parent = nullptr);

  void ShowTab(MessageTab tab);
  QWidget* CurrentPage() const { return page_; }
  QToolButton* TabButton(MessageTab tab) const { return tabs_[static_cast<std::size_t>(tab)]; }

 private:
  MessagePageParts parts_;
  std::array<QToolButton*, kMessageTabCount> tabs_{};
  QWidget* page_ = nullptr;
};

}  // namespace k2760
