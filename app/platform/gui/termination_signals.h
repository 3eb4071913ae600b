// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP: logout, Ctrl+C, kill)
// into a Qt signal on the GUI thread, so the program ends through its own shutdown and releases
// the card (and stops a simulated one) instead of dying on the spot.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace k2760 {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // One object per process: it installs the handlers and restores the defaults when it goes.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminationRequested(int signalNumber);

 private:
  void OnReadable();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace k2760
