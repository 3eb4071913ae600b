// A traffic graph: the bytes of each sample as a bar, newest on the right, on a fixed scale of
// 0 to 10,000 bytes a sample (a busier sample fills the bar).
#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <deque>

namespace k2760 {

class TrafficGraph : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::uint64_t kScaleBytes = 10'000;

  explicit TrafficGraph(QColor bars, QWidget* parent = nullptr);

  // Newest first, as the meter keeps them.
  void SetSamples(const std::deque<std::uint64_t>& samples);
  const std::deque<std::uint64_t>& Samples() const { return samples_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor bars_;
  std::deque<std::uint64_t> samples_;
};

}  // namespace k2760
