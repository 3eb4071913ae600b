// The taskbar notifier: a small window that slides up out of the bottom-right corner of the
// desktop, stays a moment and slides back down. A click on it sends it away early.
#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace k2760 {

struct NotifierTiming {
  int slideInMs = 500;
  int shownMs = 3000;
  int slideOutMs = 500;
};

class NotifierPopup : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { kHidden, kSlidingIn, kShown, kSlidingOut };

  // icon: the picture beside the text (none when null).
  NotifierPopup(const QString& title, const QIcon& icon, NotifierTiming timing = {},
                QWidget* parent = nullptr);

  // Shows TEXT (line breaks as "\r\n" or "\n"; each line is shown without its surrounding
  // blanks). While already up, the text is replaced and the popup stays for a full showing
  // time again.
  void Popup(const QString& text);
  // Takes the popup away at once.
  void Dismiss();

  Phase CurrentPhase() const { return phase_; }
  QString Text() const;
  // How much of the popup has risen above the desktop's bottom edge, in pixels.
  int VisibleHeight() const { return visibleHeight_; }
  int FullHeight() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void SlideTo(int targetHeight, int fullDurationMs);
  void SetVisibleHeight(int height);
  void OnSlideFinished();

  NotifierTiming timing_;
  QWidget* card_;
  QLabel* text_;
  QVariantAnimation* slide_;
  QTimer* hold_;
  Phase phase_ = Phase::kHidden;
  int visibleHeight_ = 0;
};

}  // namespace k2760
