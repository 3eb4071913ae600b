// The help: an HTML page in the language in force, written into the working directory from
// the program's resources (so it always matches this version) and opened in the browser at its
// first chapter.
#pragma once

#include <QString>
#include <QUrl>

namespace k2760 {

// Writes <workDir>/help/k2760-help-<en|zh>.html and returns the address of its first chapter;
// an empty address when the file cannot be written.
QUrl WriteHelpPage(const QString& workDir, bool english);

// WriteHelpPage, then hands the address to the desktop. False when either fails.
bool OpenHelpPage(const QString& workDir, bool english);

}  // namespace k2760
