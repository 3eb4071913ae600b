#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <ctime>

namespace k2760::testing {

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
  sysroot_ = std::make_unique<ScopedEnvironment>("K2760_SYSROOT", dir_.path().toUtf8());
  return true;
}

std::string SimulatedCardRoot::Control(const std::string& line) { return card_->Control(line); }

QString SimulatedCardRoot::PortPath() const { return QString::fromStdString(card_->PortPath()); }

int ModeOf(const QString& path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 0777);
}

void WriteIniFile(const QString& path, const QStringList& lines) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // As the program itself writes it: readable by its owner only.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write("[General]\n");
  for (const QString& line : lines) file.write(line.toUtf8() + "\n");
}

}  // namespace k2760::testing
