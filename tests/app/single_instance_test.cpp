/*
 * Tests how SingleInstance places and takes its lock. The lock goes in a private folder under
 * XDG_RUNTIME_DIR, or in a per-user folder in TMPDIR when that variable is unset or relative. The
 * fixture points those variables at a fresh temporary directory, so every test works in a folder
 * of its own. The tests cover a second copy being told another runs, folders that others could use
 * or that are not folders, folders and lock files that cannot be made, and a lock file with
 * damaged contents. Each failure must give a one-line text naming the path.
 */
#include "platform/single_instance.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace k2760 {
namespace {

using testing::ModeOf;

using Outcome = SingleInstance::LockOutcome;
using testing::ScopedEnvironment;

// A temporary directory as XDG_RUNTIME_DIR, or (runtimeDir false) as the temporary directory
// with XDG_RUNTIME_DIR unset.
class SingleInstanceTest : public ::testing::Test {
 protected:
  // Every test builds its paths inside dir_, so a directory that failed to be made would make all
  // later checks meaningless.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // The previous setting goes first, so that it puts back the value from before the test.
  void UseRuntimeDir(const QString& path) {
    runtime_.reset();
    runtime_ = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", path.toUtf8());
  }
  void UseTemporaryDirOnly(const QByteArray& runtimeValue = QByteArray()) {
    runtime_.reset();
    runtime_ = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", runtimeValue);
    tmp_.reset();
    // Pointing TMPDIR at dir_ makes the fallback folder appear inside the test's own directory
    // instead of the real temporary directory.
    tmp_ = std::make_unique<ScopedEnvironment>("TMPDIR", dir_.path().toUtf8());
  }
  QString FallbackFolder() const {
    // The fallback folder the code is expected to use: "k2760-" followed by the effective user id,
    // for example k2760-1000 for uid 1000.
    return dir_.filePath(QStringLiteral("k2760-%1").arg(geteuid()));
  }

  QTemporaryDir dir_;
  std::unique_ptr<ScopedEnvironment> runtime_;
  std::unique_ptr<ScopedEnvironment> tmp_;
};

TEST_F(SingleInstanceTest, LockIsInAPrivateFolderOfTheRuntimeDirectory) {
  UseRuntimeDir(dir_.path());
  const QString folder = dir_.filePath(QStringLiteral("k2760"));
  EXPECT_EQ(SingleInstance::RuntimeDirectory(), folder);
  EXPECT_EQ(SingleInstance::DefaultLockPath(), folder + QStringLiteral("/k2760.lock"));

  const mode_t oldMask = umask(0);  // the most permissive: the folder is 0700 all the same
  SingleInstance instance;
  const Outcome outcome = instance.Acquire();
  // The mask is put back before any assertion, so a failed ASSERT cannot leave a zero umask for
  // the tests that follow.
  umask(oldMask);
  ASSERT_EQ(outcome, Outcome::Acquired) << instance.FailureText().toStdString();
  EXPECT_EQ(instance.FailureText(), QString());
  EXPECT_EQ(ModeOf(folder), 0700);
  EXPECT_TRUE(QFileInfo(SingleInstance::DefaultLockPath()).isFile());
  // Acquire on an instance that already holds the lock must report Acquired again, not
  // AlreadyRunning against itself.
  EXPECT_EQ(instance.Acquire(), Outcome::Acquired) << "a holder asking again still holds it";
}

TEST_F(SingleInstanceTest, SecondCopyIsToldAnotherRunsUntilTheFirstEnds) {
  UseRuntimeDir(dir_.path());
  SingleInstance first;
  ASSERT_EQ(first.Acquire(), Outcome::Acquired) << first.FailureText().toStdString();
  {
    SingleInstance second;
    // A lock held by another instance is not a failure, so no failure text may be set.
    EXPECT_EQ(second.Acquire(), Outcome::AlreadyRunning);
    EXPECT_EQ(second.FailureText(), QString());
  }
  // Only after the first holder releases can a new instance take the lock.
  first.Release();
  SingleInstance third;
  EXPECT_EQ(third.Acquire(), Outcome::Acquired) << third.FailureText().toStdString();
}

TEST_F(SingleInstanceTest, WithoutRuntimeDirectoryAFolderOfTheUserIsMade) {
  // A relative XDG_RUNTIME_DIR is no runtime directory either.
  for (const QByteArray& runtime : {QByteArray(), QByteArray("relative/run")}) {
    // Labels failures with the XDG_RUNTIME_DIR value under test: "unset" for a null value,
    // otherwise the relative path.
    SCOPED_TRACE(runtime.isNull() ? "unset" : runtime.constData());
    UseTemporaryDirOnly(runtime);
    const QString folder = FallbackFolder();
    EXPECT_EQ(SingleInstance::RuntimeDirectory(), folder);
    EXPECT_TRUE(QFileInfo(folder).fileName().contains(QString::number(geteuid())));

    const mode_t oldMask = umask(0);
    SingleInstance instance;
    const Outcome outcome = instance.Acquire();
    umask(oldMask);
    ASSERT_EQ(outcome, Outcome::Acquired) << instance.FailureText().toStdString();
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("k2760.lock"))));
  }
}

TEST_F(SingleInstanceTest, FallbackFolderOthersCanUseIsRefused) {
  UseTemporaryDirOnly();
  const QString folder = FallbackFolder();
  const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkdir(elsewhere));
  // The link target is private itself, so refusing the symbolic-link case can only come from the
  // link, not from its target's mode.
  ASSERT_EQ(chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);

  struct Case {
    const char* name;
    std::function<bool()> make;  // makes the folder as someone else might have left it
    const char* reason;          // part of the failure text
  };
  const auto folderWithMode = [&](mode_t mode) {
    return QDir().mkdir(folder) && chmod(QFile::encodeName(folder).constData(), mode) == 0;
  };
  std::vector<Case> cases = {
      {"everyone may write", [&] { return folderWithMode(0777); }, "(mode 0777)"},
      {"sticky and shared", [&] { return folderWithMode(01777); }, "(mode 0777)"},
      {"group may read", [&] { return folderWithMode(0750); }, "(mode 0750)"},
      {"others may enter", [&] { return folderWithMode(0701); }, "(mode 0701)"},
      {"symbolic link to a private folder",
       [&] { return QFile::link(elsewhere, folder); }, "not a folder"},
      {"plain file",
       [&] {
         QFile file(folder);
         return file.open(QIODevice::WriteOnly);
       },
       "not a folder"},
  };
  // Only root can give a folder away; as anyone else the owner check cannot be set up.
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    cases.push_back({"another user's",
                     [&] {
                       return folderWithMode(0700) &&
                              chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0;
                     },
                     "belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no fallback folder, because the previous case removed what it made.
    ASSERT_TRUE(c.make());
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(), Outcome::Failed);
    const QString text = instance.FailureText();
    EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << "one line on standard error";
    // Neither the refused folder nor a link's target may receive a lock file, so a refusal happens
    // before anything is created.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("k2760.lock"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("k2760.lock"))));
    // Clears the way for the next case.
    if (QFileInfo(folder).isSymLink() || QFileInfo(folder).isFile()) {
      ASSERT_TRUE(QFile::remove(folder));
    } else {
      ASSERT_TRUE(QDir().rmdir(folder));
    }
  }
}

TEST_F(SingleInstanceTest, RuntimeFolderThatCannotBeMadeFails) {
  const QString plainFile = dir_.filePath(QStringLiteral("plain-file"));
  {
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Both a plain file and a path that does not exist make the k2760 folder under them impossible
  // to create; the text must begin by naming that folder.
  for (const QString& runtime : {plainFile, dir_.filePath(QStringLiteral("missing"))}) {
    SCOPED_TRACE(runtime.toStdString());
    UseRuntimeDir(runtime);
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(), Outcome::Failed);
    EXPECT_TRUE(instance.FailureText().startsWith(
        QStringLiteral("cannot create the folder ") + runtime + QStringLiteral("/k2760: ")))
        << instance.FailureText().toStdString();
  }
}

TEST_F(SingleInstanceTest, UnwritableRuntimeDirectoryFails) {
  // Root bypasses the 0500 mode, so the runtime directory would stay writable and the test would
  // prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0500), 0);
  UseRuntimeDir(dir_.path());
  SingleInstance instance;
  const Outcome outcome = instance.Acquire();
  // Write permission is restored before the expectations, so that QTemporaryDir can still remove
  // the directory even when a check fails.
  chmod(QFile::encodeName(dir_.path()).constData(), 0700);
  EXPECT_EQ(outcome, Outcome::Failed);
  EXPECT_TRUE(instance.FailureText().contains(QStringLiteral("cannot create the folder")))
      << instance.FailureText().toStdString();
}

TEST_F(SingleInstanceTest, LockFileThatCannotBeMadeFails) {
  // A lock path given outright is used as it is: its folder is not made.
  SingleInstance missingFolder(dir_.filePath(QStringLiteral("missing/k2760.lock")));
  // The folder "missing" is never created, so making the lock file in it fails.
  EXPECT_EQ(missingFolder.Acquire(), Outcome::Failed);
  EXPECT_TRUE(missingFolder.FailureText().contains(QStringLiteral("cannot create the lock file")))
      << missingFolder.FailureText().toStdString();

  UseRuntimeDir(dir_.path());
  {
    SingleInstance earlier;  // leaves the runtime folder as it should be
    ASSERT_EQ(earlier.Acquire(), Outcome::Acquired);
  }
  // A directory at the lock path makes the lock file impossible to open, even though the runtime
  // folder was made correctly by the earlier instance.
  ASSERT_TRUE(QDir().mkdir(SingleInstance::DefaultLockPath()));  // a folder in its place
  SingleInstance blocked;
  EXPECT_EQ(blocked.Acquire(), Outcome::Failed);
  EXPECT_TRUE(blocked.FailureText().contains(SingleInstance::DefaultLockPath()))
      << blocked.FailureText().toStdString();
}

// Whether the lock is held decides the outcome, not the file's contents: garbage in the file does
// not free a lock that a living holder keeps, nor block one that nobody holds.
TEST_F(SingleInstanceTest, DamagedLockFileIsTakenOverOnlyWhenNobodyHoldsIt) {
  UseRuntimeDir(dir_.path());
  const QString lockPath = SingleInstance::DefaultLockPath();
  const auto damage = [&] {
    QFile file(lockPath);
    // Truncates the file and writes two bytes, replacing whatever the holder had written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("\x01\x02") == 2;
  };
  {
    SingleInstance holder;
    ASSERT_EQ(holder.Acquire(), Outcome::Acquired);
    ASSERT_TRUE(damage());
    SingleInstance second;
    EXPECT_EQ(second.Acquire(), Outcome::AlreadyRunning) << "its holder still lives";
  }
  // Left behind by a copy that died while writing it.
  ASSERT_TRUE(damage());
  SingleInstance next;
  EXPECT_EQ(next.Acquire(), Outcome::Acquired) << next.FailureText().toStdString();
}

}  // namespace
}  // namespace k2760
