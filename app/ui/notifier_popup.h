// The taskbar notifier: a small window that slides up out of the bottom-right corner of the
// desktop, stays a moment and slides back down. A click on it sends it away early. Its timetable
// runs on the program's clock, so tests walk through it without waiting.
#pragma once

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

namespace k2760 {

class Clock;
class Timer;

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
  NotifierPopup(const QString& title, const QIcon& icon, Clock& clock, NotifierTiming timing = {},
                QWidget* parent = nullptr);
  ~NotifierPopup() override;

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

 signals:
  // The user clicked the popup while it was up.
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Keeps it up for the full showing time from now.
  void StartHold();
  void SlideTo(int targetHeight, int fullDurationMs);
  void SlideStep();
  void SetVisibleHeight(int height);
  void OnSlideFinished();

  Clock& clock_;
  NotifierTiming timing_;
  QWidget* card_;
  QLabel* text_;
  std::unique_ptr<Timer> frame_;  // one slide step a frame
  std::unique_ptr<Timer> hold_;   // the time it stays up
  int slideFrom_ = 0;
  int slideTarget_ = 0;
  std::int64_t slideStartMs_ = 0;
  int slideDurationMs_ = 0;
  Phase phase_ = Phase::kHidden;
  int visibleHeight_ = 0;
};

}  // namespace k2760
