/*
 * RAII helpers that the logic tests build on. ScopedEnvironment saves a variable's prior state and
 * restores or unsets it on destruction. ScopedTimeZone switches TZ through one and reruns tzset on
 * both sides. SimulatedCardRoot runs a simulated card rooted in a temporary folder and exports
 * K2760_SYSROOT only once the card has started; OpenPort sets the command parameters before
 * opening the port, then turns echo off.
 */
#include "app_test_support.h"

#include "core/card_library.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <ctime>

namespace k2760::testing {

// hadValue_ is kept apart from oldValue_ so that a variable that was set to an empty string comes
// back as empty rather than unset.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name)) {
  if (value.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (hadValue_) {
    qputenv(name_, oldValue_);
  } else {
    qunsetenv(name_);
  }
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : tz_(std::make_unique<ScopedEnvironment>("TZ", QByteArray(zone))) {
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  // The variable must be restored before tzset; otherwise the C library would reload the test's
  // zone instead of the previous one.
  tz_.reset();
  tzset();
}

SimulatedCardRoot::SimulatedCardRoot(int baud) {
  k2760sim::SimOptions options;
  options.root = dir_.path().toStdString();
  options.baud = baud;
  card_ = std::make_unique<k2760sim::SimulatedCard>(options);
}

SimulatedCardRoot::~SimulatedCardRoot() {
  card_->Stop();
  sysroot_.reset();
}

bool SimulatedCardRoot::Start() {
  if (!card_->Start()) return false;
  // Set only after a successful start, so a failed Start leaves the environment untouched and
  // sysroot_ null.
  sysroot_ = std::make_unique<ScopedEnvironment>("K2760_SYSROOT", dir_.path().toUtf8());
  return true;
}

::testing::AssertionResult SimulatedCardRoot::OpenPort(const CardLibrary& library,
                                                       int answerTimeoutMs) const {
  constexpr int32_t kCommandTries = 3;
  constexpr int32_t kBaud = 115200, kByteSize = 8, kStopBits = 1, kNoParity = 0;
  const int32_t params[2] = {kCommandTries, answerTimeoutMs};
  library.InitComParam(params);
  const int32_t opened =
      library.InitPort(PortPath().toUtf8().constData(), kBaud, kByteSize, kStopBits, kNoParity);
  if (opened != K2760_OK) return ::testing::AssertionFailure() << "InitPort gave " << opened;
  const int32_t echoOff = library.AtEx(0);
  if (echoOff != K2760_OK) return ::testing::AssertionFailure() << "AtEx(0) gave " << echoOff;
  return ::testing::AssertionSuccess();
}

std::string SimulatedCardRoot::Control(const std::string& line) { return card_->Control(line); }

QString SimulatedCardRoot::PortPath() const { return QString::fromStdString(card_->PortPath()); }

int ModeOf(const QString& path) {
  struct stat info {};
  // lstat reports a link's own mode, and the mask drops the file-type bits, so a regular file
  // created 0600 gives 384 (octal 600).
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 0777);
}

void WriteIniFile(const QString& path, const QStringList& lines) {
  QFile file(path);
  // On failure ASSERT_TRUE returns from this function, leaving the file unwritten.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // As the program itself writes it: readable by its owner only.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write("[General]\n");
  for (const QString& line : lines) file.write(line.toUtf8() + "\n");
}

}  // namespace k2760::testing
