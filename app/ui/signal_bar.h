// Five rising bars showing the card's signal strength as a percentage.
#pragma once

#include <QWidget>

namespace k2760 {

class SignalBar : public QWidget {
  Q_OBJECT

 public:
  explicit SignalBar(QWidget* parent = nullptr);

  // percent is clamped to 0..100; every 20 % lights one more bar.
  void SetLevel(int percent);
  int Level() const { return level_; }
  int LitBars() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int level_ = 0;
};

}  // namespace k2760
