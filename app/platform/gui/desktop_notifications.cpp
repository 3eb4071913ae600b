/*
 * Sends desktop notifications over D-Bus and maps clicks on them back to the caller's tags. The
 * constructor watches the service's name and its ActionInvoked and NotificationClosed signals,
 * then Probe asks the bus asynchronously whether the service is running or can be started.
 * SetRunning and the activatable answer keep running_ and activatable_, and each change of
 * Available() emits availabilityChanged. Show sends Notify without waiting; when the id comes back
 * it is stored in shown_ against the tag, unless Withdraw ran meanwhile, which the per-tag counter
 * in withdrawals_ reveals. On a bus that is not connected the constructor sets up no watch and
 * Show sends nothing.
 */
#include "platform/gui/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include "platform/desktop_bus.h"

namespace k2760 {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");
const QString kMarkupCapability = QStringLiteral("body-markup");
// Let the server keep the notification up for its own usual time.
constexpr int kServerTimeout = -1;
// Ids of notifications not yet closed that a click may still come for; a server that never says
// "closed" must not make the list grow without end.
constexpr std::size_t kRememberedNotifications = 64;

// Without a reachable session bus this returns a connection under a name that was never opened, so
// isConnected() is false and the object does nothing.
QDBusConnection SessionBusIfAny() {
  if (SessionBusReachable()) return QDBusConnection::sessionBus();
  return QDBusConnection(QStringLiteral("k2760-no-session-bus"));
}

// Runs `done` with the call's reply once it comes, on this thread.
template <class Reply, class Done>
void WhenAnswered(QObject* context, const QDBusPendingCall& call, Done done) {
  // The watcher is a child of context, so a reply that comes after context is gone runs nothing; a
  // failed or malformed reply is dropped without calling done.
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<Reply> reply = *finished;
                     if (reply.isValid()) done(reply.value());
                     finished->deleteLater();
                   });
}

}  // namespace

DesktopNotifications::DesktopNotifications(QObject* parent)
    : DesktopNotifications(SessionBusIfAny(), parent) {}

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  // No watcher and no probe on a dead bus, so Available() stays false for good.
  if (!bus_.isConnected()) return;
  watcher_ = new QDBusServiceWatcher(
      kService, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
      this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { SetRunning(true); });
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { SetRunning(false); });
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(OnActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(OnClosed(uint, uint)));
  // Asks for the current state, since the watcher only reports later changes.
  Probe();
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::Probe() {
  QDBusMessage owner = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                      QStringLiteral("NameHasOwner"));
  owner << kService;
  // A false answer is ignored: running_ already starts false, and the watcher reports a later
  // start.
  WhenAnswered<bool>(this, bus_.asyncCall(owner), [this](bool running) {
    if (running) SetRunning(true);
  });
  const QDBusMessage activatable = QDBusMessage::createMethodCall(
      kBusService, kBusPath, kBusService, QStringLiteral("ListActivatableNames"));
  WhenAnswered<QStringList>(this, bus_.asyncCall(activatable), [this](const QStringList& names) {
    // Once activatable, always activatable here; only the first positive answer changes anything.
    if (!names.contains(kService) || activatable_) return;
    const bool before = Available();
    activatable_ = true;
    // Capabilities are asked here because SetRunning asks only when the service is seen running.
    if (!before) {
      AskCapabilities();
      emit availabilityChanged(true);
    }
  });
}

void DesktopNotifications::SetRunning(bool running) {
  if (running == running_) return;
  const bool before = Available();
  running_ = running;
  // A newly started server may read the body otherwise than the one before.
  if (running) AskCapabilities();
  if (Available() != before) emit availabilityChanged(Available());
}

void DesktopNotifications::AskCapabilities() {
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("GetCapabilities"));
  WhenAnswered<QStringList>(this, bus_.asyncCall(call), [this](const QStringList& capabilities) {
    markup_ = capabilities.contains(kMarkupCapability);
  });
}

void DesktopNotifications::Show(int tag, const QString& summary, const QString& body,
                                const QString& category) {
  if (!bus_.isConnected()) return;
  QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("k2760")},
                    // The program plays its own sounds.
                    {QStringLiteral("suppress-sound"), true}};
  if (!category.isEmpty()) hints.insert(QStringLiteral("category"), category);
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Notify takes the application name, a replaced id of 0 for a new notification, an icon name,
  // summary, body, the actions as key and label pairs, the hints and the timeout.
  call << QStringLiteral("K2760") << 0u << QStringLiteral("k2760") << summary
       << (markup_ ? body.toHtmlEscaped() : body)
       << QStringList{kDefaultAction, QStringLiteral("Open")} << hints << kServerTimeout;
  // The withdrawals so far (operator[] starts a new tag at 0); e.g. Show at count 0, then Withdraw
  // makes it 1 before the id arrives, so the reply closes that notification instead of remembering
  // it.
  const int withdrawals = withdrawals_[tag];
  WhenAnswered<uint>(this, bus_.asyncCall(call), [this, tag, withdrawals](uint id) {
    if (withdrawals_[tag] != withdrawals) {
      Close(id);
      return;
    }
    // std::map is ordered by id, so the lowest id is dropped to make room.
    if (shown_.size() >= kRememberedNotifications) shown_.erase(shown_.begin());
    shown_[id] = tag;
  });
}

void DesktopNotifications::Withdraw(int tag) {
  // Bumped first, so a notification whose id is still on its way is closed when the id comes back.
  ++withdrawals_[tag];
  for (auto shown = shown_.begin(); shown != shown_.end();) {
    if (shown->second == tag) {
      Close(shown->first);
      shown = shown_.erase(shown);
    } else {
      ++shown;
    }
  }
}

void DesktopNotifications::Close(uint id) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << id;
  // No reply is awaited.
  bus_.send(call);
}

void DesktopNotifications::OnActionInvoked(uint id, const QString& action) {
  const auto shown = shown_.find(id);
  // Unknown ids are other programs' notifications or ones already forgotten; other action keys are
  // ignored.
  if (shown == shown_.end() || action != kDefaultAction) return;
  emit activated(shown->second);
}

// Forgets the id whatever the reason, since no click can come for it any more.
void DesktopNotifications::OnClosed(uint id, uint) { shown_.erase(id); }

}  // namespace k2760
