// New messages from the card into the Inbox while the program runs: each message the card
// reports (event 1) is read, stored as an unread SmsLog row and only then deleted from the card,
// at once, so a burst never fills the card's 23 slots. A message reported during the 30-second
// hold-off is left on the card until the hold-off ends and then swept in with any others waiting
// there; the same sweep runs once the card's clock is known, for messages that arrived between
// the start-up sweep and the registration for events. A message whose card copy could not be
// deleted is not stored a second time in this run.
//
//   event 1 (slot 4)  ---> AT$HTRDRM=4   <--- $HTRDRM:4,13800138000,03/15,09:30,text
//                     row stored        ---> AT$HTDLRM=4   <--- OK
#pragma once

#include "messages/startup_sweep.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace k2760 {

class Timer;
struct AppContext;

class MessageReceiver : public QObject {
  Q_OBJECT

 public:
  explicit MessageReceiver(AppContext& context, QObject* parent = nullptr);
  ~MessageReceiver() override;

  // Event 1: the card holds a new message in `slot`.
  void OnMessageStored(int slot);
  // Reads every message waiting on the card, stores and deletes each.
  void SweepCard();

 signals:
  // A received message's row was written.
  void messageStored(const QString& number, const QString& text);

 private:
  void Store(const CardMessages& read);
  void OnDeleted(const std::vector<QByteArray>& keys, const std::vector<bool>& deleted);
  void SweepWhenHoldOffEnds();

  AppContext& context_;
  // Messages stored in this run whose card copy is not known to be deleted, by content.
  std::vector<QByteArray> storedOnCard_;
  std::unique_ptr<Timer> holdOffWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
