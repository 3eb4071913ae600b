// A mailbox page of the Message window (Inbox, Outbox or Draft): the list, newest first and read
// as it scrolls, the selected message's text under it, and Create, Reply, Ring Back, Save Phone,
// Delete and Delete All. Selecting an unread Inbox row marks it read. The page never talks to
// the card; Reply, Ring Back and Save Phone use the number the row keeps, not the name shown.
#pragma once

#include "messages/pages/message_window.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace k2760 {

class MailboxPage : public QWidget {
  Q_OBJECT

 public:
  MailboxPage(MessagePageParts parts, MailboxKind kind, std::function<void(MessageTab)> switchTo,
              QWidget* parent = nullptr);

  QTableView* List() const { return list_; }
  MailboxModel* Model() const { return model_; }
  QPlainTextEdit* ContentView() const { return view_; }
  QPushButton* CreateButton() const { return create_; }
  QPushButton* ReplyButton() const { return reply_; }
  QPushButton* RingBackButton() const { return ringBack_; }
  QPushButton* SavePhoneButton() const { return savePhone_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* DeleteAllButton() const { return deleteAll_; }

  void CreateMessage();
  void Reply();
  void RingBack();
  void SavePhone();
  void DeleteSelected();
  void DeleteAll();

 private:
  void OnCurrentRow(int row);
  std::vector<int> SelectedRows() const;
  // The number of the last selected row; empty when none.
  QString SelectedNumber() const;
  QString Text(const char* english, const char* chinese) const;

  MessagePageParts parts_;
  const MailboxKind kind_;
  std::function<void(MessageTab)> switchTo_;
  MailboxModel* model_;
  QTableView* list_;
  QPlainTextEdit* view_;
  QPushButton* create_;
  QPushButton* reply_;
  QPushButton* ringBack_;
  QPushButton* savePhone_;
  QPushButton* delete_;
  QPushButton* deleteAll_;
};

}  // namespace k2760
