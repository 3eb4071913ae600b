/*
 * Draws a five-bar signal meter whose lit count comes from a clamped percentage. SetLevel stores
 * the level and its tooltip and repaints only on a change. paintEvent colours the bars from the
 * palette.
 */
#include "ui/signal_bar.h"

#include <QPainter>
#include <algorithm>

namespace k2760 {

namespace {
constexpr int kBars = 5;
constexpr int kBarWidth = 4;
constexpr int kGap = 2;
}  // namespace

SignalBar::SignalBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("signal"));
}

void SignalBar::SetLevel(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  // A repeated level causes no repaint and no tooltip update. The level starts at 0, so a first
  // SetLevel of 0 or less sets no tooltip.
  if (clamped == level_) return;
  level_ = clamped;
  setToolTip(QStringLiteral("%1 %").arg(level_));
  update();
}

// Integer division rounds down: 59 % gives 5*59/100 = 2 bars, 100 % lights all five, and anything
// under 20 % lights none.
int SignalBar::LitBars() const { return level_ * kBars / 100; }

// Five 4-pixel bars and four 2-pixel gaps make 28 by 16.
QSize SignalBar::sizeHint() const { return {kBars * kBarWidth + (kBars - 1) * kGap, 16}; }

void SignalBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor lit = palette().color(QPalette::Highlight);
  const QColor dark = palette().color(QPalette::Mid);
  const int litBars = LitBars();
  const int fullHeight = height();
  for (int bar = 0; bar < kBars; ++bar) {
    // Bar heights rise by a fifth of the widget height each; at 16 pixels they are 3, 6, 9, 12 and
    // 16.
    const int barHeight = fullHeight * (bar + 1) / kBars;
    const QRectF rect(bar * (kBarWidth + kGap), fullHeight - barHeight, kBarWidth, barHeight);
    painter.setBrush(bar < litBars ? lit : dark);
    painter.drawRoundedRect(rect, 1.0, 1.0);
  }
}

}  // namespace k2760
