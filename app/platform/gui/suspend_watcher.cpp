/*
 * Watches logind's PrepareForSleep signal on the system bus and holds a delay inhibitor between
 * sleeps. Start connects the signal and takes the inhibitor; the owner releases it with
 * ReleaseSleepDelay once the card is freed, and on wake-up OnPrepareForSleep takes a new one.
 */
#include "platform/gui/suspend_watcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace k2760 {

namespace {
const char* const kLogindService = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";
}  // namespace

SuspendWatcher::SuspendWatcher(QObject* parent) : QObject(parent) {}

bool SuspendWatcher::Start() {
  QDBusConnection bus = QDBusConnection::systemBus();
  // These checks are synchronous calls; without logind on the bus nothing is watched.
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kLogindService)).value())
    return false;
  watching_ = bus.connect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                          QString::fromLatin1(kLogindManager), QStringLiteral("PrepareForSleep"),
                          this, SLOT(OnPrepareForSleep(bool)));
  if (watching_) TakeSleepDelay();
  return watching_;
}

void SuspendWatcher::TakeSleepDelay() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
      QString::fromLatin1(kLogindManager), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("K2760")
       << QStringLiteral("Releasing the wireless card") << QStringLiteral("delay");
  // A blocking call; the inhibitor lasts as long as the returned descriptor stays open, and a
  // failed call leaves sleepDelay_ as it was.
  const QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(call);
  if (reply.isValid()) sleepDelay_ = reply.value();
}

// Replacing the descriptor closes it, which lets the pending sleep go ahead.
void SuspendWatcher::ReleaseSleepDelay() { sleepDelay_ = QDBusUnixFileDescriptor(); }

void SuspendWatcher::OnPrepareForSleep(bool goingToSleep) {
  if (goingToSleep) {
    emit suspending();
  } else if (!sleepDelay_.isValid()) {
    TakeSleepDelay();  // back from sleep: be ready for the next one
  }
}

}  // namespace k2760
