// The slide-up notifier on the test clock: rises out of the bottom-right corner, stays, sinks
// back; a new notice or a click changes the course.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "core/manual_clock.h"
#include "ui/notifier_popup.h"

namespace k2760 {
namespace {

using Phase = NotifierPopup::Phase;

// The test reads these values back as slideInMs, shownMs and slideOutMs: 500 ms to rise, 3000 ms
// shown, 500 ms to sink.
constexpr NotifierTiming kTiming{500, 3000, 500};

class NotifierPopupTest : public ::testing::Test {
 protected:
  ManualClock clock_;
  // The popup runs on the manual clock, so only Advance moves it through its phases.
  NotifierPopup popup_{QStringLiteral("Tarvo K2760"), QIcon(), clock_, kTiming};
};

TEST_F(NotifierPopupTest, RisesStaysForItsFullTimeAndSinks) {
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kHidden);
  // The text is normalized: the CR/LF becomes one newline and the leading space of the second line
  // is dropped.
  popup_.Popup(QStringLiteral("Recv a New Sms!\r\n From :10086"));
  EXPECT_EQ(popup_.Text(), QStringLiteral("Recv a New Sms!\nFrom :10086"));
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingIn);

  // Halfway through the rise, only part of the popup's height is visible.
  clock_.Advance(250);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingIn);
  EXPECT_GT(popup_.VisibleHeight(), 0);
  EXPECT_LT(popup_.VisibleHeight(), popup_.FullHeight());
  clock_.Advance(250);
  ASSERT_EQ(popup_.CurrentPhase(), Phase::kShown);
  EXPECT_TRUE(popup_.isVisible());
  EXPECT_EQ(popup_.VisibleHeight(), popup_.FullHeight());
  // Fully risen, its bottom-right corner sits in the desktop's bottom-right corner.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // A margin of 20 px is allowed between the popup and the desktop's right and bottom edges.
  EXPECT_LE(popup_.geometry().right(), area.right());
  EXPECT_GE(popup_.geometry().right(), area.right() - 20);
  EXPECT_LE(popup_.geometry().bottom(), area.bottom());
  EXPECT_GE(popup_.geometry().bottom(), area.bottom() - 20);

  // It stays exactly shownMs: one ms short it is still shown, and the next ms starts the sink.
  clock_.Advance(kTiming.shownMs - 1);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kShown) << "stays its full time";
  clock_.Advance(1);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingOut);
  clock_.Advance(kTiming.slideOutMs);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kHidden);
  EXPECT_FALSE(popup_.isVisible());
  EXPECT_EQ(popup_.VisibleHeight(), 0);
}

TEST_F(NotifierPopupTest, NewNoticeWhileUpStaysAFullTimeAgain) {
  popup_.Popup(QStringLiteral("first"));
  clock_.Advance(kTiming.slideInMs + 2000);
  // The second notice arrives 2000 ms into the shown time, and the full shownMs is counted again
  // from then.
  popup_.Popup(QStringLiteral("second"));
  EXPECT_EQ(popup_.Text(), QStringLiteral("second"));
  clock_.Advance(kTiming.shownMs - 1);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kShown);
  clock_.Advance(1);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingOut);
}

TEST_F(NotifierPopupTest, NewNoticeWhileSinkingRisesAgainAtTheSameSpeed) {
  popup_.Popup(QStringLiteral("first"));
  clock_.Advance(kTiming.slideInMs + kTiming.shownMs + 100);
  ASSERT_EQ(popup_.CurrentPhase(), Phase::kSlidingOut);
  ASSERT_LT(popup_.VisibleHeight(), popup_.FullHeight());
  popup_.Popup(QStringLiteral("second"));
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingIn);
  // Only the part of the way back takes time: 100 ms of sinking needs less than a full rise.
  clock_.Advance(kTiming.slideInMs - 1);
  // Fully risen again in under slideInMs after 100 ms of sinking, so only the lost height is made
  // up.
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kShown);
  EXPECT_EQ(popup_.VisibleHeight(), popup_.FullHeight());
}

TEST_F(NotifierPopupTest, ClickSendsItAway) {
  popup_.Popup(QStringLiteral("call"));
  clock_.Advance(kTiming.slideInMs);
  ASSERT_EQ(popup_.CurrentPhase(), Phase::kShown);
  // The press is at (10,10) in the popup, with its global position mapped from the popup.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), popup_.mapToGlobal(QPointF(10, 10)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&popup_, &press);
  // A click starts the sink instead of hiding the popup at once.
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kSlidingOut);
  clock_.Advance(kTiming.slideOutMs);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kHidden);
  EXPECT_FALSE(popup_.isVisible());
}

TEST_F(NotifierPopupTest, DismissTakesItAwayAtOnce) {
  popup_.Popup(QStringLiteral("gone"));
  clock_.Advance(100);
  // Dismiss hides at once and stops the timer, so no later Advance brings it back.
  popup_.Dismiss();
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kHidden);
  EXPECT_FALSE(popup_.isVisible());
  clock_.Advance(10'000);
  EXPECT_EQ(popup_.CurrentPhase(), Phase::kHidden) << "no timer left running";
}

}  // namespace
}  // namespace k2760
