// What the page area shows while the program waits for the card's clock: the program's mark
// and a running progress bar. It goes away when the page buttons come up.
#pragma once

#include <QWidget>

namespace k2760 {

class StartupBackdrop : public QWidget {
  Q_OBJECT

 public:
  StartupBackdrop(const QString& text, QWidget* parent = nullptr);
};

}  // namespace k2760
