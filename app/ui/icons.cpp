/*
 * Loads the program's icons from the compiled-in resources by name and maps status icon numbers to
 * their pictures.
 */
#include "ui/icons.h"

#include <QFile>

#include "core/app_state.h"

namespace k2760 {

QIcon NamedIcon(const QString& name) {
  const QString base = QStringLiteral(":/ui/icons/") + name;
  QIcon icon(base + QStringLiteral(".png"));
  const QString checked = base + QStringLiteral("-on.png");
  // The -on picture serves both Normal and Active modes in the On state, so a checked button keeps
  // it under the mouse. Without that file the base picture serves every state.
  if (QFile::exists(checked)) {
    icon.addFile(checked, {}, QIcon::Normal, QIcon::On);
    icon.addFile(checked, {}, QIcon::Active, QIcon::On);
  }
  return icon;
}

QIcon AppIcon() { return NamedIcon(QStringLiteral("k2760")); }

QIcon StatusIcon(int iconId) {
  switch (iconId) {
    case kNewMessageIcon: return NamedIcon(QStringLiteral("status-new-message"));
    case kIncomingCallIcon: return NamedIcon(QStringLiteral("status-incoming-call"));
    // Any other number gives a null icon, which StatusPanel::SetIcons skips.
    default: return {};
  }
}

}  // namespace k2760
