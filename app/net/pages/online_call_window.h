// The small window that asks, while the data connection holds the card, whether to take a call
// that rings: who calls, Accept and Refuse, then Hangup while the call is on. It shows what the
// online listener asks and hands the answer back; the listener keeps the call and its record.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace k2760 {

class OnlineListener;
struct AppContext;

class OnlineCallWindow : public QWidget {
  Q_OBJECT

 public:
  OnlineCallWindow(AppContext& context, OnlineListener& listener, QWidget* parent = nullptr);

  QLabel* Status() const { return status_; }
  QPushButton* AcceptButton() const { return accept_; }
  QPushButton* RefuseButton() const { return refuse_; }
  QPushButton* HangupButton() const { return hangup_; }

 private:
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  QLabel* status_;
  QPushButton* accept_;
  QPushButton* refuse_;
  QPushButton* hangup_;
};

}  // namespace k2760
