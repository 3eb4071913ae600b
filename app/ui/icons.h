// The program's pictures, drawn for it and kept in the resources as PNG renders of SVG
// sources (app/resources/icons).
#pragma once

#include <QIcon>

namespace k2760 {

// The icon named NAME (":/ui/icons/NAME.png"); when a white "NAME-on.png" exists it becomes
// the picture for the checked state, so it reads on the accent background.
QIcon NamedIcon(const QString& name);
QIcon AppIcon();
// The status-panel picture of a status icon resource number (264 new message, 263 incoming
// call); a null icon for any other number.
QIcon StatusIcon(int iconId);

}  // namespace k2760
