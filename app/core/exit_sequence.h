// How the program ends: the Close button with its questions, the system going to sleep, the
// card pulled out and a request from outside. Each ends a data connection first (through the
// dial-up feature's ConnectionCloser), releases the card and has the window closed.
#pragma once

#include "core/feature_links.h"

#include <QObject>

#include <functional>

namespace k2760 {

struct AppContext;

class ExitSequence : public QObject {
  Q_OBJECT

 public:
  explicit ExitSequence(AppContext& context, QObject* parent = nullptr);

  void SetConnectionCloser(ConnectionCloser* closer) { connectionCloser_ = closer; }
  // Runs once, just before closeRequested: the window's owner stops its timers and sounds.
  void SetBeforeClose(std::function<void()> beforeClose) { beforeClose_ = std::move(beforeClose); }

  // The close sequence (Close button or the window's close): asks, refuses or ends.
  void RequestClose();
  // The system is about to sleep: end a connection, release the card, close.
  void OnSystemSuspend();
  // Releases the card and closes, without asking.
  void ShutdownAndClose();
  // The card was pulled out: end a data connection that is up or being dialled.
  void EndConnectionForRemovedCard();
  // The card was pulled out and released: close, once a connection being ended has ended.
  void CloseForRemovedCard();
  bool IsClosed() const { return closed_; }

 signals:
  // The window must close now; the program ends.
  void closeRequested();

 private:
  bool ConnectionUp() const;
  // Ends a connection that is up or being dialled, then runs next.
  void EndConnectionThen(std::function<void()> next);
  void FinishClose();
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  ConnectionCloser* connectionCloser_ = nullptr;
  std::function<void()> beforeClose_;
  bool endingConnection_ = false;          // a hang-up runs before the program ends
  bool closeWhenConnectionEnded_ = false;  // the unplugged card's close waits for it
  bool closed_ = false;
};

}  // namespace k2760
