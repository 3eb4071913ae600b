/*
 * Paints a bar chart of traffic samples on a dark grid. SetSamples replaces the stored samples and
 * asks for a repaint.
 */
#include "ui/traffic_graph.h"

#include <QPainter>

#include <algorithm>

namespace k2760 {
namespace {

constexpr int kBarWidth = 3;
constexpr int kGridLines = 4;

}  // namespace

TrafficGraph::TrafficGraph(QColor bars, QWidget* parent) : QWidget(parent), bars_(bars) {
  setMinimumSize(120, 60);
  // Every pixel is painted by the fillRect below, so Qt may skip clearing the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrafficGraph::SetSamples(const std::deque<std::uint64_t>& samples) {
  samples_ = samples;
  update();
}

void TrafficGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x10, 0x24, 0x3e));
  painter.setPen(QColor(0x2a, 0x46, 0x6a));
  for (int line = 1; line < kGridLines; ++line) {
    const int y = height() * line / kGridLines;
    painter.drawLine(0, y, width(), y);
  }
  // The first sample is drawn at the right edge and each following one 3 pixels further left;
  // samples past the left edge are not drawn.
  int x = width() - kBarWidth;
  for (std::uint64_t bytes : samples_) {
    if (x < 0) break;
    // Samples at or above kScaleBytes fill the full height; a sample of half that size gives a
    // 60-pixel graph a 30-pixel bar.
    const double share = static_cast<double>(std::min(bytes, kScaleBytes)) / kScaleBytes;
    const int bar = static_cast<int>(share * height());
    // Each bar is 2 pixels wide, leaving a 1-pixel gap to the next.
    painter.fillRect(x, height() - bar, kBarWidth - 1, bar, bars_);
    x -= kBarWidth;
  }
}

}  // namespace k2760
