// The desktop feature in the main window over a fake card: `open` with tel: and sms: links (the
// call page filled in and nothing dialled, the composer filled in and nothing sent, junk refused
// with nothing opened), the Desktop page's Save, and the window's notices going to a
// notification service on a private D-Bus daemon, a click on one opening its page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <algorithm>
#include <memory>
#include <vector>

#include "calls/call_number.h"
#include "calls/pages/call_page.h"
#include "desktop/desktop_notices.h"
#include "desktop/pages/desktop_settings_page.h"
#include "gui_test_support.h"
#include "ui/notifier_popup.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// Ten seconds, the longest WaitFor and the private bus start-up wait before giving up.
constexpr int kWaitMs = 10000;

// Runs the event loop until `condition` holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition) {
  // The condition is checked before the clock, so one that already holds returns true at once.
  // Otherwise each pass runs events for up to 20 ms and checks again, giving false once the
  // deadline has passed.
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > kWaitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

CommandReply RunOpen(MainWindowHarness& h, const QStringList& arguments) {
  // Calls the registered handler directly instead of going through a command line.
  const CommandEntry* open = h.commands.Find(QStringLiteral("open"));
  EXPECT_NE(open, nullptr);
  // Status -1 marks a handler that never replied, which no expected status equals.
  CommandReply reply{-1, {}, {}};
  // The reply callback writes into the local reply by reference. The events processed after it let
  // queued page changes run before the caller checks them.
  if (open != nullptr) open->handler({arguments, {}, {}}, [&](const CommandReply& r) { reply = r; });
  MainWindowHarness::ProcessEvents();
  return reply;
}

class RecordingComposer final : public ComposerRecipients {
 public:
  void AddRecipient(const QString& number, const QString& text) override {
    // Each recipient becomes "number|text", so a whole call can be compared as one list entry.
    added << number + QLatin1Char('|') + text;
  }
  QStringList added;
};

// An environment variable set (or unset, for a null value) while the object lives.
class EnvironmentValue {
 public:
  // Records whether the variable was set and its old value, and the destructor puts back exactly
  // that. A null QByteArray unsets the variable, while an empty but non-null one would set it to
  // empty. Only the pointer to name is kept, so it must outlive the object; string literals do.
  EnvironmentValue(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~EnvironmentValue() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(DesktopFeature, TelLinkShowsTheCallPageWithTheNumberAndDialsNothing) {
  MainWindowHarness h(1);
  h.Open();
  h.MakeCardClockKnown();
  // Spaces and dashes are dropped and the leading plus kept, so "+86 138-0013-8000" becomes
  // "+8613800138000".
  const CommandReply reply = RunOpen(h, {QStringLiteral("tel:+86 138-0013-8000")});
  EXPECT_EQ(reply.status, kCommandDone);
  EXPECT_EQ(reply.output, QStringLiteral("Call page: +8613800138000"));
  EXPECT_EQ(h.controller.CurrentPage(), kCallPage);
  auto* page = qobject_cast<CallPage*>(h.window.CurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->NumberDisplay()->text(), DisplayedNumber(QStringLiteral("+8613800138000")));
  // Opening a tel: link only fills in the call page; nothing is dialled.
  EXPECT_TRUE(h.fake.dialled.empty());
}

TEST(DesktopFeature, ALinkBeforeTheCardIsReadyOpensOnceItIs) {
  MainWindowHarness h(1);
  h.Open();
  // Before the card clock is known, the link is held and the reply says so, leaving the current
  // page alone.
  const CommandReply reply = RunOpen(h, {QStringLiteral("tel:10086")});
  EXPECT_EQ(reply.status, kCommandDone);
  EXPECT_EQ(reply.output, QStringLiteral("Call page: 10086 (once the card is ready)"));
  EXPECT_NE(h.controller.CurrentPage(), kCallPage);
  // The held link is shown when the card becomes ready, with no event processing needed before the
  // checks below.
  h.MakeCardClockKnown();
  // Start-up shows its first page, then the link's page comes up over it.
  EXPECT_EQ(h.controller.CurrentPage(), kCallPage);
  auto* page = qobject_cast<CallPage*>(h.window.CurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->NumberDisplay()->text(), DisplayedNumber(QStringLiteral("10086")));
  EXPECT_TRUE(h.fake.dialled.empty());
}

TEST(DesktopFeature, SmsLinkFillsTheComposerAndSendsNothing) {
  MainWindowHarness h(1);
  RecordingComposer composer;
  h.links.composer = &composer;
  h.Open();
  h.MakeCardClockKnown();
  // "%20" in the body is decoded, so the composer gets the text "hi there".
  const CommandReply reply = RunOpen(h, {QStringLiteral("sms:123?body=hi%20there")});
  EXPECT_EQ(reply.status, kCommandDone);
  EXPECT_EQ(reply.output, QStringLiteral("Composer: 123"));
  EXPECT_EQ(composer.added, QStringList{QStringLiteral("123|hi there")});
}

TEST(DesktopFeature, RefusedLinksOpenNothing) {
  MainWindowHarness h(1);
  RecordingComposer composer;
  h.links.composer = &composer;
  h.Open();
  h.MakeCardClockKnown();
  const int pageBefore = h.controller.CurrentPage();
  struct Case {
    QStringList arguments;
    QString error;
  };
  // Other schemes are refused with the link echoed. Control characters are refused even when
  // percent-encoded, in the number or in the body. A body one character over
  // kMaxLinkTextCharacters is refused, and so is an argument count other than one.
  const Case cases[] = {
      {{QStringLiteral("mailto:li@example.com")},
       QStringLiteral("Not a tel: or sms: link: mailto:li@example.com")},
      {{QStringLiteral("tel:10086%0AATD110")},
       QStringLiteral("The link holds a control character.")},
      {{QStringLiteral("sms:10086?body=a%1Ab")},
       QStringLiteral("The link holds a control character.")},
      {{QStringLiteral("sms:10086?body=") + QString(kMaxLinkTextCharacters + 1, u'x')},
       QStringLiteral("The message text is longer than 280 characters.")},
      {{}, QStringLiteral("usage: k2760 open URL")},
      {{QStringLiteral("tel:1"), QStringLiteral("tel:2")}, QStringLiteral("usage: k2760 open URL")},
  };
  for (const Case& c : cases) {
    const CommandReply reply = RunOpen(h, c.arguments);
    // The failure note cuts the arguments to 40 characters, since the long-body case would flood
    // it.
    EXPECT_EQ(reply.status, kCommandRefused) << c.arguments.join(' ').left(40).toStdString();
    EXPECT_EQ(reply.errors, QStringList{c.error});
  }
  // After every refused case the page is the one shown before the loop.
  EXPECT_EQ(h.controller.CurrentPage(), pageBefore);
  EXPECT_TRUE(h.fake.dialled.empty());
  EXPECT_TRUE(composer.added.isEmpty());
}

TEST(DesktopFeature, SmsLinkIsRefusedWhileNoFeatureWritesMessages) {
  MainWindowHarness h(1);
  // Without a composer there is nothing to fill, so sms: links are refused even when well formed.
  h.links.composer = nullptr;
  h.Open();
  h.MakeCardClockKnown();
  const CommandReply reply = RunOpen(h, {QStringLiteral("sms:123?body=hi")});
  EXPECT_EQ(reply.status, kCommandRefused);
  EXPECT_EQ(reply.errors, QStringList{QStringLiteral("This k2760 cannot write messages yet.")});
}

// Finds the settings entry titled "Desktop" in English and builds its page with no parent, so the
// caller owns it. The cast gives null if the entry builds another type; no matching entry also
// gives null.
DesktopSettingsPage* CreateDesktopPage(MainWindowHarness& h) {
  for (const SettingsPageEntry& entry : h.links.settingsPages) {
    if (QString::fromUtf8(entry.title.english) == QLatin1String("Desktop")) {
      return qobject_cast<DesktopSettingsPage*>(entry.create(nullptr));
    }
  }
  return nullptr;
}

TEST(DesktopFeature, TheDesktopPageSavesOnlyWhenConfirmed) {
  QTemporaryDir config;
  // Pointing XDG_CONFIG_HOME at the temporary directory sends the autostart file there; the
  // settings file is pointed there as well.
  const EnvironmentValue configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  MainWindowHarness h(1);
  h.settings.settingsFile = config.filePath(QStringLiteral("k2760/settings.ini"));
  std::unique_ptr<DesktopSettingsPage> page(CreateDesktopPage(h));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->BothRadio()->isChecked());
  EXPECT_FALSE(page->StartInTrayBox()->isChecked());

  page->StartInTrayBox()->setChecked(true);
  page->OwnRadio()->setChecked(true);
  // A declined confirmation writes nothing: neither the settings file nor the autostart entry
  // exists afterwards.
  h.prompter.answers = {false};
  page->Save();
  EXPECT_FALSE(QFile::exists(h.settings.settingsFile));
  EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("autostart/k2760.desktop"))));

  h.prompter.answers = {true};
  page->Save();
  // The own notifier is stored as "0" under NOTICE_STYLE.
  EXPECT_EQ(
      QSettings(h.settings.settingsFile, QSettings::IniFormat).value("NOTICE_STYLE").toString(),
      QStringLiteral("0"));
  EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("autostart/k2760.desktop"))));
  EXPECT_TRUE(h.prompter.messages.isEmpty()) << h.prompter.messages.join('\n').toStdString();

  // Shown again as saved; Cancel goes back to what is stored.
  std::unique_ptr<DesktopSettingsPage> again(CreateDesktopPage(h));
  EXPECT_TRUE(again->OwnRadio()->isChecked());
  EXPECT_TRUE(again->StartInTrayBox()->isChecked());
  again->DesktopRadio()->setChecked(true);
  again->StartInTrayBox()->setChecked(false);
  again->CancelButton()->click();
  EXPECT_TRUE(again->OwnRadio()->isChecked());
  EXPECT_TRUE(again->StartInTrayBox()->isChecked());
}

TEST(DesktopFeature, WithoutANotificationServiceTheOwnNotifierShowsEveryNotice) {
  // With no session bus address and no runtime directory, no notification service can be reached.
  // The page shows its note, and although desktop notices were chosen, the window's own notifier
  // slides in.
  const EnvironmentValue bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
  const EnvironmentValue runtime("XDG_RUNTIME_DIR", QByteArray());
  MainWindowHarness h(1);
  h.settings.noticeStyle = static_cast<int>(NoticeStyle::kDesktop);
  h.Open();
  std::unique_ptr<DesktopSettingsPage> page(CreateDesktopPage(h));
  EXPECT_FALSE(page->NoServiceNote()->isHidden());
  h.controller.ShowNotifier(MainWindowController::Notifier::NewMessage,
                            QStringLiteral("Recv a New Sms!\r\n From :10086"));
  EXPECT_EQ(h.window.MessageNotifier()->CurrentPhase(), NotifierPopup::Phase::kSlidingIn);
}

// A notification service of our own on the private bus: records the Notify and
// CloseNotification calls.
class FakeNotificationServer final : public QDBusVirtualObject {
 public:
  // Introspection is left empty. Only Notify, CloseNotification and GetCapabilities are answered;
  // any other call is left unhandled.
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Notify")) {
      calls.push_back(message.arguments());
      // Ids are handed out from 41 upward, so nextId - 1 is always the id of the latest notice.
      connection.send(message.createReply(QVariant::fromValue(nextId++)));
      return true;
    }
    if (message.member() == QLatin1String("CloseNotification")) {
      // The first argument of CloseNotification is the id being closed.
      closed.push_back(message.arguments().value(0).toUInt());
      connection.send(message.createReply());
      return true;
    }
    if (message.member() == QLatin1String("GetCapabilities")) {
      // Advertising body-markup is what makes the window escape "<" and "&" in bodies, as the
      // usage warning checks.
      connection.send(message.createReply(QStringList{
          QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("body-markup")}));
      return true;
    }
    return false;
  }
  std::vector<QList<QVariant>> calls;
  std::vector<uint> closed;
  uint nextId = 41;
};

// A D-Bus daemon of the test's own, with nothing on it but what the test puts there.
class PrivateBus {
 public:
  // Returns false, and the test skips, when dbus-daemon is missing, the directory is not usable,
  // the config cannot be written, or no address line arrives within kWaitMs. The config listens on
  // a unix socket in the temporary directory and allows every send and name.
  bool Start() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !dir_.isValid()) return false;
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral(
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>")
                   .arg(dir_.path())
                   .toUtf8());
    file.close();
    process_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    // Waiting also ends if the daemon exits; readLine then gives an empty address, and Start
    // fails.
    if (!WaitFor(
            [this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }))
      return false;
    address_ = QString::fromUtf8(process_.readLine().trimmed());
    return !address_.isEmpty();
  }
  ~PrivateBus() {
    // Stops the daemon and waits for it, so no bus process outlives the test.
    process_.terminate();
    process_.waitForFinished();
  }
  QString Address() const { return address_; }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  QString address_;
};

TEST(DesktopFeature, NoticesGoToTheDesktopAsChosenAndAClickOpensTheirPage) {
  PrivateBus bus;
  if (!bus.Start()) GTEST_SKIP() << "no dbus-daemon here (Debian package dbus)";
  // Set before the harness is built, so the window's session bus is the private one.
  const EnvironmentValue address("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
  // A second, named connection plays the notification service on that bus.
  QDBusConnection server =
      QDBusConnection::connectToBus(bus.Address(), QStringLiteral("fake-notification-server"));
  ASSERT_TRUE(server.isConnected());
  FakeNotificationServer notifications;
  ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &notifications));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

  MainWindowHarness h(1);
  h.Open();
  h.MakeCardClockKnown();
  std::unique_ptr<DesktopSettingsPage> page(CreateDesktopPage(h));
  // The note hides once the page finds the service, which it learns asynchronously.
  ASSERT_TRUE(WaitFor([&] { return page->NoServiceNote()->isHidden(); }));

  h.settings.noticeStyle = static_cast<int>(NoticeStyle::kDesktop);
  h.controller.ShowNotifier(MainWindowController::Notifier::NewMessage,
                            QStringLiteral("Recv a New Sms!\r\n From :10086"));
  ASSERT_TRUE(WaitFor([&] { return notifications.calls.size() == 1; }));
  // The eight Notify arguments are app name, replaces id, icon, summary, body, actions, hints and
  // timeout. The notice's text is split at its line break into summary and body, and the space
  // after the break is dropped.
  const QList<QVariant> call = notifications.calls.front();
  ASSERT_EQ(call.size(), 8);
  EXPECT_EQ(call[3].toString(), QStringLiteral("Recv a New Sms!"));
  EXPECT_EQ(call[4].toString(), QStringLiteral("From :10086"));
  EXPECT_TRUE(call[5].toStringList().contains(QStringLiteral("default")));
  const QVariantMap hints = qdbus_cast<QVariantMap>(call[6]);
  EXPECT_EQ(hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("k2760"));
  // The desktop's alone: the slide-up notifier stays down.
  EXPECT_EQ(h.window.MessageNotifier()->CurrentPhase(), NotifierPopup::Phase::kHidden);

  // Both: the ringing call goes to both.
  h.settings.noticeStyle = static_cast<int>(NoticeStyle::kBoth);
  h.controller.ShowNotifier(MainWindowController::Notifier::IncomingCall,
                            QStringLiteral("You have a coming call!\r\n From :13800138000"));
  ASSERT_TRUE(WaitFor([&] { return notifications.calls.size() == 2; }));
  EXPECT_EQ(h.window.CallNotifier()->CurrentPhase(), NotifierPopup::Phase::kSlidingIn);
  // The two Notify calls got consecutive ids, so the message notice's id is one below the call
  // notice's.
  const uint callNotice = notifications.nextId - 1;
  const uint messageNotice = callNotice - 1;

  // Clicks: the service names the notification; each opens its own page.
  const auto click = [&](uint id, const QString& action) {
    // Emits ActionInvoked with the id and action key, as a notification service does when a notice
    // is clicked.
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    server.send(signal);
  };
  // Starting from the Connect page makes each click's page change visible.
  h.controller.ShowPage(kConnectPage);
  click(messageNotice, QStringLiteral("default"));
  EXPECT_TRUE(WaitFor([&] { return h.controller.CurrentPage() == kMessagePage; }));
  click(callNotice, QStringLiteral("default"));
  EXPECT_TRUE(WaitFor([&] { return h.controller.CurrentPage() == kCallPage; }));
  // A notification of another program, and another action, open nothing: once the click after
  // them has come in, it is the only page shown.
  h.controller.ShowPage(kConnectPage);
  // Only pages shown from here on are recorded. The unknown id and the "dismiss" action show
  // nothing. Signals come in order, so once anything is recorded the first two clicks have been
  // handled, and only the call page may be there.
  std::vector<int> shown;
  QObject::connect(&h.controller, &MainWindowController::pageShown, &h.controller,
                   [&shown](int page) { shown.push_back(page); });
  click(messageNotice + 100, QStringLiteral("default"));
  click(messageNotice, QStringLiteral("dismiss"));
  click(callNotice, QStringLiteral("default"));
  ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
  EXPECT_EQ(shown, std::vector<int>{kCallPage});

  // This service reads markup in the body: a text holding "<" or "&" reaches it escaped.
  h.settings.noticeStyle = static_cast<int>(NoticeStyle::kDesktop);
  // With desktop notices alone, the usage warning gets the summary "Usage warning", and its body
  // is escaped because the service reads markup.
  h.controller.ShowNotifier(MainWindowController::Notifier::UsageWarning,
                            QStringLiteral("Current NetFlow Notify:5 M <b>&"));
  ASSERT_TRUE(WaitFor([&] { return notifications.calls.size() == 3; }));
  EXPECT_EQ(notifications.calls.back()[3].toString(), QStringLiteral("Usage warning"));
  EXPECT_EQ(notifications.calls.back()[4].toString(),
            QStringLiteral("Current NetFlow Notify:5 M &lt;b&gt;&amp;"));

  // A ring that stopped takes its notification back, the usage warning stays.
  h.controller.ShowNotifier(MainWindowController::Notifier::IncomingCall,
                            QStringLiteral("You have a coming call!\r\n From :10086"));
  ASSERT_TRUE(WaitFor([&] { return notifications.calls.size() == 4; }));
  const uint ringNotice = notifications.nextId - 1;
  // Withdrawing the incoming call closes both call notices, the ring's and the earlier callNotice,
  // once each. The usage warning's id, just below the ring's, is never closed.
  h.controller.WithdrawNotifier(MainWindowController::Notifier::IncomingCall);
  EXPECT_TRUE(WaitFor([&] {
    return std::count(notifications.closed.begin(), notifications.closed.end(), ringNotice) == 1 &&
           std::count(notifications.closed.begin(), notifications.closed.end(), callNotice) == 1;
  }));
  EXPECT_EQ(std::count(notifications.closed.begin(), notifications.closed.end(), ringNotice - 1), 0)
      << "the usage warning is not a ring";
  // Removes the service and drops the named connection, so nothing of it stays registered in this
  // process.
  server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
}

}  // namespace
}  // namespace k2760
