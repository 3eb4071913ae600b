/*
 * Tests how the work directory is chosen, created and filled. The order checked is a command-line
 * path, then K2760_HOME, then XDG_DATA_HOME/k2760, then ~/.local/share/k2760. PrepareWorkDirectory
 * copies the default sounds without overwriting the user's own files, fails where a folder can't
 * be made, and creates owner-only folders. ScopedEnvironment sets a variable for one scope and
 * puts it back when the scope ends.
 */
#include "core/work_directory.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace k2760 {
namespace {

using testing::ModeOf;

using testing::ScopedEnvironment;

TEST(WorkDirectory, ChosenByCommandLineThenK2760HomeThenXdgDataHome) {
  QTemporaryDir dir;
  ScopedEnvironment home("K2760_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
  ScopedEnvironment data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
  EXPECT_EQ(ResolveWorkDirectory(dir.filePath(QStringLiteral("cli"))), dir.filePath(QStringLiteral("cli")));
  EXPECT_EQ(ResolveWorkDirectory(QString()), dir.filePath(QStringLiteral("home")));
  {
    // An empty value counts as unset, so the choice falls through to XDG_DATA_HOME.
    ScopedEnvironment noHome("K2760_HOME", QByteArray());
    EXPECT_EQ(ResolveWorkDirectory(QString()), dir.filePath(QStringLiteral("data/k2760")));
    ScopedEnvironment noData("XDG_DATA_HOME", QByteArray());
    EXPECT_EQ(ResolveWorkDirectory(QString()),
              QDir::home().filePath(QStringLiteral(".local/share/k2760")));
  }
}

TEST(WorkDirectory, FirstStartGetsTheDefaultSoundsAndUserFilesAreKept) {
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("a/b/k2760"));
  ASSERT_TRUE(PrepareWorkDirectory(work));
  // A first start writes five default sounds into wav/.
  ASSERT_EQ(DefaultSoundFiles().size(), 5);
  for (const QString& name : DefaultSoundFiles()) {
    QFile sound(QDir(work).filePath("wav/" + name));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly)) << name.toStdString();
    // The 12 bytes hold "RIFF" at offset 0 and "WAVE" at offset 8, the standard WAV header.
    const QByteArray header = sound.read(12);
    EXPECT_TRUE(header.startsWith("RIFF") && header.endsWith("WAVE")) << name.toStdString();
    // The copies are writable by their owner, so the user can replace them.
    EXPECT_TRUE(sound.permissions() & QFileDevice::WriteOwner);
  }
  const QString ring = QDir(work).filePath(QStringLiteral("wav/Marimba.wav"));
  {
    QFile mine(ring);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("mine");
  }
  // A second prepare keeps the user's replaced file rather than writing the default again.
  ASSERT_TRUE(PrepareWorkDirectory(work));
  QFile kept(ring);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("mine"));
  EXPECT_EQ(DatabasePath(work), QDir(work).filePath(QStringLiteral("k2760.db")));
}

TEST(WorkDirectory, UnwritablePlaceFails) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("plain-file"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Nothing can be created under a plain file, so preparing fails.
  EXPECT_FALSE(PrepareWorkDirectory(file + "/k2760"));
}

TEST(WorkDirectory, NewFoldersAreTheOwnersOnlyAndExistingOnesKeepTheirMode) {
  QTemporaryDir dir;
  // Under umask 022, a plain mkdir would make 0755 folders, so the 0700 results come from the
  // prepare itself. Results are stored and the umask restored before any ASSERT can end the test.
  const mode_t oldMask = umask(022);
  const QString work = dir.filePath(QStringLiteral("a/b/k2760"));
  const bool prepared = PrepareWorkDirectory(work);

  const QString mine = dir.filePath(QStringLiteral("shared-on-purpose"));
  // An existing folder set to 0750 keeps its mode, while the wav folder created inside it gets
  // 0700.
  const bool made = QDir().mkdir(mine) && chmod(QFile::encodeName(mine).constData(), 0750) == 0;
  const bool preparedMine = made && PrepareWorkDirectory(mine);
  umask(oldMask);

  ASSERT_TRUE(prepared);
  for (const char* folder : {"a", "a/b", "a/b/k2760", "a/b/k2760/wav"}) {
    EXPECT_EQ(ModeOf(dir.filePath(QLatin1String(folder))), 0700) << folder;
  }
  ASSERT_TRUE(preparedMine);
  EXPECT_EQ(ModeOf(mine), 0750);
  EXPECT_EQ(ModeOf(QDir(mine).filePath(QStringLiteral("wav"))), 0700);
}

}  // namespace
}  // namespace k2760
