// A click on the main window's new-message notifier opens the Inbox. The notifier belongs to the
// main window, which is built after the features: it is looked for when a notice is about to be
// shown and once the window is up, and watched from then on.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace k2760 {

class NotifierPopup;

class NotifierClickWatch final : public QObject {
  Q_OBJECT

 public:
  explicit NotifierClickWatch(std::function<void()> onClick, QObject* parent = nullptr);

  // Starts watching the main window's new-message notifier when it exists; once.
  void Attach();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onClick_;
  QPointer<NotifierPopup> notifier_;
};

}  // namespace k2760
