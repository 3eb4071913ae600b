// The logic tests run inside a QCoreApplication: card events arrive as queued calls, and
// QTimer and QProcess need one.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
