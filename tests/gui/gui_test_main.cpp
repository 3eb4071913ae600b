// The GUI tests run inside a QApplication on the offscreen platform (unless the caller chose
// another one, such as xcb under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/theme.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  k2760::ApplyTheme(application);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
