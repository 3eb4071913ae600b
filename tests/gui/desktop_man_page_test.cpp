// The man page keeps up with the program: every command `k2760 --help` lists has its entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "feature_set.h"

namespace k2760 {
namespace {

TEST(DesktopManPage, DescribesEveryCommandOfTheSocket) {
  const QString path =
      QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../data/man/k2760.1"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QString page = QString::fromUtf8(file.readAll());
  for (const CommandUsage& usage : FeatureSet::CommandUsages()) {
    // An entry starts ".B name" or ".BI name ..." (quoted when the name has words after it).
    const QRegularExpression entry(
        QStringLiteral("^\\.BI? \"?%1\\b").arg(QRegularExpression::escape(usage.name)),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(entry.match(page).hasMatch()) << "no entry for " << usage.name;
  }
}

}  // namespace
}  // namespace k2760
