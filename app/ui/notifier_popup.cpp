/*
 * Runs the slide-up notice as a state machine over Phase, driven by two timers from the injected
 * Clock. Popup starts a slide in, or restarts the hold when the popup is already shown. SlideTo
 * fixes the start, target and duration, and SlideStep moves one eased frame at a time.
 * OnSlideFinished turns a finished slide in into the shown phase and a finished slide out into
 * hidden. The hold ends in a slide out; a click or Dismiss cuts it short. Only the window's height
 * changes, anchored to the bottom-right of the primary screen's available area.
 */
#include "ui/notifier_popup.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/clock.h"
#include "ui/icons.h"

namespace k2760 {

namespace {
constexpr int kWidth = 250;
constexpr int kHeight = 112;
constexpr int kScreenMargin = 8;
constexpr int kFrameMs = 16;  // about sixty steps a second: a smooth slide
}  // namespace

NotifierPopup::NotifierPopup(const QString& title, const QIcon& icon, Clock& clock,
                             NotifierTiming timing, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      clock_(clock),
      timing_(timing),
      frame_(clock.CreateTimer()),
      hold_(clock.CreateTimer()) {
  setObjectName(QStringLiteral("notifier"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setCursor(Qt::PointingHandCursor);

  // The card keeps its full size while the window around it grows and shrinks, so the popup
  // looks like it rises out of the desktop's edge instead of being squeezed.
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("notifierCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  // The card stays at full size at the top of the window, so while the window is shorter than
  // kHeight the card's lower part is cut off.
  card_->setGeometry(0, 0, kWidth, kHeight);

  auto* header = new QWidget(card_);
  header->setObjectName(QStringLiteral("notifierHeader"));
  header->setAttribute(Qt::WA_StyledBackground);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(8, 4, 8, 4);
  headerLayout->setSpacing(6);
  auto* logo = new QLabel(header);
  logo->setPixmap(AppIcon().pixmap(16, 16));
  auto* caption = new QLabel(title, header);
  caption->setObjectName(QStringLiteral("notifierTitle"));
  headerLayout->addWidget(logo);
  headerLayout->addWidget(caption, 1);

  text_ = new QLabel(card_);
  text_->setObjectName(QStringLiteral("notifierText"));
  // Plain text, so any markup in a message is shown as typed.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(12, 8, 12, 10);
  body->setSpacing(10);
  // Without an icon the text takes the whole width of the body.
  if (!icon.isNull()) {
    auto* picture = new QLabel(card_);
    picture->setPixmap(icon.pixmap(32, 32));
    body->addWidget(picture, 0, Qt::AlignVCenter);
  }
  body->addWidget(text_, 1);

  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header);
  layout->addLayout(body, 1);

}

NotifierPopup::~NotifierPopup() = default;

int NotifierPopup::FullHeight() const { return kHeight; }

QString NotifierPopup::Text() const { return text_->text(); }

void NotifierPopup::Popup(const QString& text) {
  // \r\n becomes \n before splitting, so Windows line ends leave no stray \r; the replace works on
  // a copy of text.
  QStringList lines =
      QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
  for (QString& line : lines) line = line.trimmed();
  text_->setText(lines.join(QLatin1Char('\n')).trimmed());
  // While shown, only the hold restarts. During a slide in or out, the popup slides up again from
  // its current height.
  if (phase_ == Phase::kShown) {
    StartHold();
    return;
  }
  phase_ = Phase::kSlidingIn;
  // For example, caught at height 56 while sliding out with slideInMs 500, it rises the remaining
  // 56 pixels in 500*56/112 = 250 ms.
  SlideTo(kHeight, timing_.slideInMs);
}

void NotifierPopup::Dismiss() {
  // Both timers stop, so no pending step or hold can bring the popup back; no clicked signal is
  // sent.
  hold_->Stop();
  frame_->Stop();
  phase_ = Phase::kHidden;
  SetVisibleHeight(0);
}

void NotifierPopup::mousePressEvent(QMouseEvent*) {
  // Clicks while hidden or already leaving are ignored, so a second click during the slide out
  // does not emit clicked again.
  if (phase_ == Phase::kHidden || phase_ == Phase::kSlidingOut) return;
  hold_->Stop();
  phase_ = Phase::kSlidingOut;
  SlideTo(0, timing_.slideOutMs);
  emit clicked();
}

void NotifierPopup::StartHold() {
  // When the hold ends, a slide out begins from the current height, taking the full slideOutMs
  // from full height.
  hold_->StartSingleShot(timing_.shownMs, [this] {
    phase_ = Phase::kSlidingOut;
    SlideTo(0, timing_.slideOutMs);
  });
}

void NotifierPopup::SlideTo(int targetHeight, int fullDurationMs) {
  // Stopping both timers first lets a new slide replace one in progress without two step chains
  // running.
  hold_->Stop();
  frame_->Stop();
  // A slide that starts part of the way (a new notice while sliding out) takes only its share
  // of the time, so the speed stays the same.
  const int distance = std::abs(targetHeight - visibleHeight_);
  // Integer arithmetic. With slideOutMs 500, a popup at 112 takes the full 500 ms, and at 1 pixel
  // 500*1/112 = 4 ms. A distance of zero gives 0 and finishes at once below.
  slideDurationMs_ = fullDurationMs * distance / kHeight;
  slideFrom_ = visibleHeight_;
  slideTarget_ = targetHeight;
  slideStartMs_ = clock_.ElapsedMs();
  // A zero or negative duration, from a zero distance or a zero timing, sets the target and
  // finishes in this same call, with no timer.
  if (slideDurationMs_ <= 0) {
    SetVisibleHeight(targetHeight);
    OnSlideFinished();
    return;
  }
  SlideStep();
}

void NotifierPopup::SlideStep() {
  // Progress comes from the clock rather than a frame count, so a late timer shot jumps ahead
  // instead of slowing the slide.
  const std::int64_t passed = clock_.ElapsedMs() - slideStartMs_;
  if (passed >= slideDurationMs_) {
    SetVisibleHeight(slideTarget_);
    OnSlideFinished();
    return;
  }
  static const QEasingCurve kEasing(QEasingCurve::OutCubic);
  // OutCubic is fast at first and slows near the target. For example, going from 0 to 112 over 500
  // ms, at 250 ms the linear 0.5 eases to 0.875, giving a height of 98.
  const double progress = kEasing.valueForProgress(static_cast<double>(passed) / slideDurationMs_);
  SetVisibleHeight(slideFrom_ + static_cast<int>((slideTarget_ - slideFrom_) * progress));
  // The last step lands on the slide's end, not a frame after it.
  const int next = static_cast<int>(std::min<std::int64_t>(kFrameMs, slideDurationMs_ - passed));
  frame_->StartSingleShot(next, [this] { SlideStep(); });
}

void NotifierPopup::SetVisibleHeight(int height) {
  visibleHeight_ = height;
  // A zero height hides the window instead of giving it an empty geometry.
  if (height <= 0) {
    hide();
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a fixed 1024x768 area is used.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // QRect::right and bottom are the last pixel, hence the +1. On a 1920-wide area starting at x 0,
  // x = 1920 - 250 - 8 = 1662.
  const int x = area.right() + 1 - kWidth - kScreenMargin;
  const int bottom = area.bottom() + 1 - kScreenMargin;
  // The top moves up as the height grows, while the bottom stays kScreenMargin above the area's
  // edge.
  setGeometry(x, bottom - height, kWidth, height);
  if (!isVisible()) show();
}

void NotifierPopup::OnSlideFinished() {
  // A finished slide in starts the hold and a finished slide out hides the window; in any other
  // phase nothing happens.
  if (phase_ == Phase::kSlidingIn) {
    phase_ = Phase::kShown;
    StartHold();
  } else if (phase_ == Phase::kSlidingOut) {
    phase_ = Phase::kHidden;
    SetVisibleHeight(0);
  }
}

}  // namespace k2760
