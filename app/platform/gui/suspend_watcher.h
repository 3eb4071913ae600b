// Tells the program when the system is about to sleep: logind's PrepareForSleep signal on the
// system D-Bus. While watching, a "delay" sleep inhibitor is held, so the program gets the
// moment it needs to release the card; without a system bus or logind nothing is watched.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace k2760 {

class SuspendWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SuspendWatcher(QObject* parent = nullptr);

  // Starts watching; false when there is no system bus or no logind on it.
  bool Start();
  bool IsWatching() const { return watching_; }
  // Lets a pending sleep go ahead (the card has been released).
  void ReleaseSleepDelay();

 signals:
  void suspending();

 private slots:
  void OnPrepareForSleep(bool goingToSleep);

 private:
  void TakeSleepDelay();

  bool watching_ = false;
  QDBusUnixFileDescriptor sleepDelay_;
};

}  // namespace k2760
