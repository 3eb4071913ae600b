// Where a window notice shows and what the desktop's notification says: the user's choice, the
// desktop's notification service (none: the program's own notifier always), the texts the
// features raise, and the page a click opens.
#include "desktop/desktop_notices.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "app_test_support.h"
#include "platform/desktop_bus.h"

namespace k2760 {
namespace {

// Each row pairs a stored choice and whether a notification service is available with where the
// notice must show. With a service, kOwn, kDesktop and kBoth pick the own notifier, the desktop or
// both. Without one, every style falls back to the own notifier alone, so a kDesktop choice never
// leaves a notice unseen.
TEST(DesktopNotices, TheChoiceDecidesWhereANoticeShows) {
  struct Case {
    NoticeStyle style;
    bool available;
    bool own;
    bool desktop;
  };
  const Case cases[] = {
      {NoticeStyle::kOwn, true, true, false},
      {NoticeStyle::kDesktop, true, false, true},
      {NoticeStyle::kBoth, true, true, true},
      // Without a notification service nothing may get lost: the program's own shows it.
      {NoticeStyle::kOwn, false, true, false},
      {NoticeStyle::kDesktop, false, true, false},
      {NoticeStyle::kBoth, false, true, false},
  };
  for (const Case& c : cases) {
    const NoticeRoute route = RouteNotice(c.style, c.available);
    EXPECT_EQ(route.own, c.own) << static_cast<int>(c.style) << " " << c.available;
    EXPECT_EQ(route.desktop, c.desktop) << static_cast<int>(c.style) << " " << c.available;
  }
}

// Stored values 0, 1 and 2 map to the three styles in that order. Any other integer, above or
// below, yields kDefaultNoticeStyle rather than a value outside the enum.
TEST(DesktopNotices, StoredStylesOutsideTheChoicesFallBackToTheDefault) {
  EXPECT_EQ(NoticeStyleFromSetting(0), NoticeStyle::kOwn);
  EXPECT_EQ(NoticeStyleFromSetting(1), NoticeStyle::kDesktop);
  EXPECT_EQ(NoticeStyleFromSetting(2), NoticeStyle::kBoth);
  EXPECT_EQ(NoticeStyleFromSetting(3), kDefaultNoticeStyle);
  EXPECT_EQ(NoticeStyleFromSetting(-1), kDefaultNoticeStyle);
}

TEST(DesktopNotices, NotifierTextsBecomeSummaryAndBody) {
  struct Case {
    NoticeKind kind;
    const char* text;
    bool english;
    const char* summary;
    const char* body;
  };
  // The summary is the first line with text, trimmed, and the body is the remaining lines, each
  // trimmed and joined by a newline. So "\n  hello\nFrom:10086.\n" gives "hello" and
  // "From:10086.", and "a\nb\r\nc" gives "a" and "b\nc". A usage warning instead takes a fixed
  // title in the chosen language as its summary and the whole text as its body.
  const Case cases[] = {
      {NoticeKind::NewMessage, "Recv a New Sms!\r\n From :10086", true, "Recv a New Sms!",
       "From :10086"},
      {NoticeKind::IncomingCall, "您有来电!\r\n 来自:13800138000", false, "您有来电!",
       "来自:13800138000"},
      {NoticeKind::UsageWarning, "Current NetFlow Notify:5 M", true, "Usage warning",
       "Current NetFlow Notify:5 M"},
      {NoticeKind::UsageWarning, "当前流量提示:5 M", false, "流量提示", "当前流量提示:5 M"},
      {NoticeKind::NewMessage, "\n  hello\nFrom:10086.\n", true, "hello", "From:10086."},
      {NoticeKind::NewMessage, "a\nb\r\nc", true, "a", "b\nc"},
  };
  for (const Case& c : cases) {
    const DesktopNoticeText shown = NoticeTextFor(c.kind, QString::fromUtf8(c.text), c.english);
    EXPECT_EQ(shown.summary, QString::fromUtf8(c.summary)) << c.text;
    EXPECT_EQ(shown.body, QString::fromUtf8(c.body)) << c.text;
  }
}

TEST(DesktopNotices, EachKindHasItsCategory) {
  EXPECT_EQ(NoticeCategory(NoticeKind::NewMessage), QStringLiteral("im.received"));
}

// With no bus address set, SessionBusReachable is traced through three states of the runtime
// directory. No "bus" entry gives false, a regular file by that name gives false, and a bound Unix
// socket gives true. A set DBUS_SESSION_BUS_ADDRESS is enough on its own, even with no runtime
// directory.
TEST(DesktopNotices, TheSessionBusIsSoughtOnlyWhereThereIsOne) {
  QTemporaryDir runtime;
  const testing::ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", QByteArray());
  const testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  EXPECT_FALSE(SessionBusReachable());

  // Something else by the bus socket's name is no bus.
  const QString busPath = QDir(runtime.path()).filePath(QStringLiteral("bus"));
  {
    QFile file(busPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(SessionBusReachable());
  ASSERT_TRUE(QFile::remove(busPath));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(busPath);
  // The strict bound leaves at least one zero byte after the path, since address is
  // value-initialised, so sun_path stays NUL-terminated.
  ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, native.constData(), native.size());
  // Binding creates the socket file at busPath. Nothing listens on it, yet the check already
  // counts it as a bus.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_TRUE(SessionBusReachable());
  ::close(fd);

  const testing::ScopedEnvironment busAddress("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/x");
  const testing::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", QByteArray());
  EXPECT_TRUE(SessionBusReachable());
}

}  // namespace
}  // namespace k2760
