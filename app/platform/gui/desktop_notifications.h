// The desktop's notifications: the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus. The window never waits on the bus: whether
// the service is there is learnt from asynchronous calls and a watch on its name, and a
// notification goes out without waiting for its id, which comes back later.
//
//   ---> Notify("K2760", 0, "k2760", "Recv a New Sms!", "From :10086", ["default", "Open"],
//               {desktop-entry: "k2760", category: "im.received", suppress-sound: true}, -1)
//   <--- 7
//   <--- signal ActionInvoked(7, "default")        the user clicked it: activated(tag)
//   <--- signal NotificationClosed(7, reason)
//   ---> CloseNotification(7)                      withdrawn: the news no longer holds
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>

class QDBusServiceWatcher;

namespace k2760 {

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  // Over the session bus when this session has one (else nothing is ever available).
  explicit DesktopNotifications(QObject* parent = nullptr);
  // Over the given bus (tests bring their own).
  explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);
  ~DesktopNotifications() override;

  // The service is running or the bus can start it.
  bool Available() const { return running_ || activatable_; }

  // Sends a notification; a click on it emits activated(tag) later. `category` may be empty.
  void Show(int tag, const QString& summary, const QString& body, const QString& category);
  // Closes the notifications of this tag still up, also one whose id has not come back yet.
  void Withdraw(int tag);

 signals:
  void availabilityChanged(bool available);
  void activated(int tag);

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  void Probe();
  void SetRunning(bool running);
  void AskCapabilities();
  void Close(uint id);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  bool running_ = false;
  bool activatable_ = false;
  bool markup_ = false;        // the service reads the body as markup: escape it
  std::map<uint, int> shown_;  // notification id -> the caller's tag
  std::map<int, int> withdrawals_;  // tag -> how often it was withdrawn
};

}  // namespace k2760
