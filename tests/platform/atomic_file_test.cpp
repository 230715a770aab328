// Files replaced atomically: a write that runs out of room is reported and leaves the old
// file whole, however small the file (a small one would otherwise wait in a write buffer
// and fail only after the rename).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "platform/atomic_file.h"
#include "platform/profile_file.h"

namespace velna {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, WritesAndReplaces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ASSERT_TRUE(WriteFileAtomically(path, "new text"));
  EXPECT_EQ(ReadAll(path), "new text");
  // A folder in the way: nothing written, nothing left behind.
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  EXPECT_FALSE(WriteFileAtomically(dir.filePath("sub"), "x"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.txt")});
}

TEST(AtomicFile, RunningOutOfRoomKeepsTheOldFile) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  for (const qsizetype size : {2000, 12000, 200000}) {
    SCOPED_TRACE(size);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    const QByteArray bytes(size, 'x');

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = rlim_t(size / 2);
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(path, bytes);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.txt")});
  }
#endif
}

// Every byte written, then the rename fails: that is a failure, never a success. Once the
// real way (a folder full of files where the file should go, which no rename replaces), then
// through the injected fault that the callers' tests use, with the profile file as a caller.
TEST(AtomicFile, FailedCommitAfterAGoodWriteIsReported) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.txt");
  {
    AtomicFileWriter file(path);
    ASSERT_TRUE(file.Ok());
    ASSERT_TRUE(file.Write("all of it"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("f.txt/inside"));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_TRUE(QFileInfo(path).isDir());
  ASSERT_TRUE(QDir(path).removeRecursively());

  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  QStringList asked;
  AtomicFileWriter::InjectCommitFault([&asked](const QString& target) {
    asked << target;
    return true;
  });
  const bool written = WriteFileAtomically(path, "new");
  ProfileFile ini(dir.filePath("s.ini"));
  ini.SetString("Map", "GX1", "130.00");
  const bool flushed = ini.Flush();
  AtomicFileWriter::InjectCommitFault({});
  EXPECT_FALSE(written);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(asked, QStringList({path, dir.filePath("s.ini")}));
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.txt")});
  // Without the fault the same writes go through.
  EXPECT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_TRUE(ini.Flush());
}

}  // namespace
}  // namespace velna
