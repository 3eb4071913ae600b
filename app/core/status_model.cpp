/*
 * Holds what the status panel shows and emits a change signal after each update. Signal level and
 * icons emit nothing when nothing changed; panel and clock text always emit.
 */
#include "core/status_model.h"

#include <QDateTime>

#include <algorithm>

namespace k2760 {

void StatusModel::SetPanelText(const QString& text) {
  panelText_ = text;
  emit panelTextChanged(text);
}

void StatusModel::SetSignalLevel(int percent) {
  // Because clamping comes first, an input of 130 equals a stored 100, so nothing is emitted.
  const int level = std::clamp(percent, 0, 100);
  if (level == signalLevel_) return;
  signalLevel_ = level;
  emit signalLevelChanged(level);
}

QString StatusModel::FormatClock(std::int64_t cardClock) {
  return QDateTime::fromSecsSinceEpoch(cardClock, Qt::LocalTime)
      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void StatusModel::ShowCardClock(std::int64_t cardClock) {
  clockText_ = FormatClock(cardClock);
  emit clockTextChanged(clockText_);
}

void StatusModel::AddStatusIcon(int icon) {
  if (std::find(statusIcons_.begin(), statusIcons_.end(), icon) != statusIcons_.end()) return;
  // The duplicate check comes before the cap, so adding an icon that is already shown changes
  // nothing, even with four present.
  if (static_cast<int>(statusIcons_.size()) >= kMaxStatusIcons) return;
  statusIcons_.push_back(icon);
  emit statusIconsChanged(statusIcons_);
}

void StatusModel::RemoveStatusIcon(int icon) {
  const auto found = std::find(statusIcons_.begin(), statusIcons_.end(), icon);
  if (found == statusIcons_.end()) return;
  statusIcons_.erase(found);
  emit statusIconsChanged(statusIcons_);
}

}  // namespace k2760
