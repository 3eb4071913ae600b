// The strip along the bottom of the main window: a status text, up to four status icons
// (new message, incoming call) and the signal bar.
#pragma once

#include <QFrame>
#include <vector>

class QLabel;

namespace k2760 {

class SignalBar;

class StatusPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMaxIcons = 4;

  explicit StatusPanel(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const;
  void SetSignalLevel(int percent);
  int SignalLevel() const;
  // Shows the icons with these resource numbers, in order; numbers beyond the fourth and
  // numbers without a picture are not shown.
  void SetIcons(const std::vector<int>& iconIds);
  std::vector<int> ShownIcons() const { return shownIcons_; }

 private:
  QLabel* text_;
  std::vector<QLabel*> iconSlots_;
  std::vector<int> shownIcons_;
  SignalBar* signal_;
};

}  // namespace k2760
