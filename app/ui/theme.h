// The program's look: the Fusion style with the program's palette, font and style sheet.
#pragma once

class QApplication;

namespace k2760 {

// Makes the program's resources (pictures, style sheet, help pages) available; the resources
// live in a static library, so the program and its tests call this before using them.
void LoadUiResources();

// LoadUiResources, then sets the style, palette, font and style sheet of the application.
void ApplyTheme(QApplication& application);

}  // namespace k2760
