#include "messages/pages/notifier_click.h"

#include "core/pages/main_window.h"
#include "ui/notifier_popup.h"

#include <QApplication>
#include <QEvent>

namespace k2760 {

NotifierClickWatch::NotifierClickWatch(std::function<void()> onClick, QObject* parent)
    : QObject(parent), onClick_(std::move(onClick)) {}

void NotifierClickWatch::Attach() {
  if (notifier_) return;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<MainWindow*>(widget);
    if (window == nullptr || window->MessageNotifier() == nullptr) continue;
    notifier_ = window->MessageNotifier();
    notifier_->installEventFilter(this);
    return;
  }
}

bool NotifierClickWatch::eventFilter(QObject* watched, QEvent* event) {
  // The notifier itself still takes the click (it goes away).
  if (watched == notifier_ && event->type() == QEvent::MouseButtonPress && onClick_) onClick_();
  return false;
}

}  // namespace k2760
