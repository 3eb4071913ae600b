// The slide-up notifier on a shortened timetable: rises out of the bottom-right corner, stays,
// sinks back; a new notice or a click changes the course.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <functional>

#include "ui/notifier_popup.h"

namespace k2760 {
namespace {

// 1/10 of the real timetable (500 ms in, 3000 ms shown, 500 ms out).
constexpr NotifierTiming kQuick{50, 300, 50};

// Runs the event loop until the condition holds or a generous time has passed.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

TEST(NotifierPopupTest, RisesStaysAndSinks) {
  NotifierPopup popup(QStringLiteral("Tarvo K2760"), QIcon(), kQuick);
  EXPECT_EQ(popup.CurrentPhase(), NotifierPopup::Phase::kHidden);
  popup.Popup(QStringLiteral("Recv a New Sms!\r\n From :10086"));
  EXPECT_EQ(popup.Text(), QStringLiteral("Recv a New Sms!\nFrom :10086"));
  EXPECT_EQ(popup.CurrentPhase(), NotifierPopup::Phase::kSlidingIn);

  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kShown; }));
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.VisibleHeight(), popup.FullHeight());
  // Fully risen, its bottom-right corner sits in the desktop's bottom-right corner.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(popup.geometry().right(), area.right());
  EXPECT_GE(popup.geometry().right(), area.right() - 20);
  EXPECT_LE(popup.geometry().bottom(), area.bottom());
  EXPECT_GE(popup.geometry().bottom(), area.bottom() - 20);

  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kSlidingOut; }));
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kHidden; }));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(popup.VisibleHeight(), 0);
}

TEST(NotifierPopupTest, ShowsForItsFullTimeBeforeSinking) {
  NotifierPopup popup(QStringLiteral("Tarvo K2760"), QIcon(), kQuick);
  QElapsedTimer shown;
  popup.Popup(QStringLiteral("one"));
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kShown; }));
  shown.start();
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kSlidingOut; }));
  // Qt's ordinary timers may fire up to 5 % early.
  EXPECT_GE(shown.elapsed(), kQuick.shownMs * 9 / 10);
}

TEST(NotifierPopupTest, NewNoticeWhileSinkingRisesAgain) {
  NotifierPopup popup(QStringLiteral("Tarvo K2760"), QIcon(), NotifierTiming{50, 50, 400});
  popup.Popup(QStringLiteral("first"));
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kSlidingOut; }));
  ASSERT_TRUE(WaitFor([&] { return popup.VisibleHeight() < popup.FullHeight(); }));
  popup.Popup(QStringLiteral("second"));
  EXPECT_EQ(popup.CurrentPhase(), NotifierPopup::Phase::kSlidingIn);
  EXPECT_EQ(popup.Text(), QStringLiteral("second"));
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kShown; }));
  EXPECT_EQ(popup.VisibleHeight(), popup.FullHeight());
}

TEST(NotifierPopupTest, ClickSendsItAway) {
  NotifierPopup popup(QStringLiteral("Tarvo K2760"), QIcon(), NotifierTiming{50, 60000, 50});
  popup.Popup(QStringLiteral("call"));
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kShown; }));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), popup.mapToGlobal(QPointF(10, 10)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&popup, &press);
  EXPECT_EQ(popup.CurrentPhase(), NotifierPopup::Phase::kSlidingOut);
  ASSERT_TRUE(WaitFor([&] { return popup.CurrentPhase() == NotifierPopup::Phase::kHidden; }));
  EXPECT_FALSE(popup.isVisible());
}

}  // namespace
}  // namespace k2760
