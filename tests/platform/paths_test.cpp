/*
 * Checks the path helpers in two groups. Table-driven tests feed fixed strings to the functions
 * that split names, swap extensions and convert URLs, so no file has to exist. The later tests ask
 * the running process where its executable lies and derive the settings folder from that, so they
 * depend on the test program's own name and on a build folder that can be written. Expected
 * strings follow the system's separators and drive rules, which is why tables and constants switch
 * on Q_OS_WIN.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace velna {
namespace {

#ifdef Q_OS_WIN
const QString kSep = QStringLiteral("\\");
const QString kTestProgram = QStringLiteral("test_platform.exe");
#else
const QString kSep = QStringLiteral("/");
// Must equal the file name of the built test binary; the settings test also spells out its stem in
// "test_platform.ini".
const QString kTestProgram = QStringLiteral("test_platform");
#endif

// The folder part loses its trailing separator except at a root: "/a/b/" gives "/a/b", but
// "/Velna.ini" gives "/". The extension starts at the last dot of the name alone, so the dot in
// "/home/u.v/Velna" does not count.
TEST(PathsTest, FileNameParts) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
  };
  const Case cases[] = {
      {"/home/u/data/plants.grd", "plants.grd", "/home/u/data", ".grd"},
      {"plants.GRD", "plants.GRD", "", ".GRD"},
      {"/home/u.v/Velna", "Velna", "/home/u.v", ""},
      {"/Velna.ini", "Velna.ini", "/", ".ini"},
      {"/a/b/", "", "/a/b", ""},
      {"a/x.tar.gz", "x.tar.gz", "a", ".gz"},
      {"name.", "name.", "", "."},
      {".ini", ".ini", "", ".ini"},
      {"", "", "", ""},
#ifdef Q_OS_WIN
      // Windows names: either slash, drive letters, shares.
      {"C:\\data\\Abies.grd", "Abies.grd", "C:\\data", ".grd"},
      {"C:\\Velna.ini", "Velna.ini", "C:\\", ".ini"},
      {"C:Velna.ini", "Velna.ini", "C:", ".ini"},
      {"D:/maps/japan.mdt", "japan.mdt", "D:/maps", ".mdt"},
      {"C:\\a.b\\c", "c", "C:\\a.b", ""},
      {"\\\\server\\share\\x.ini", "x.ini", "\\\\server\\share", ".ini"},
      {"C:\\植物\\ブナ.grd", "ブナ.grd", "C:\\植物", ".grd"},
#else
      // On Linux a backslash is part of a name.
      {"/d/C:\\data\\Abies.grd", "C:\\data\\Abies.grd", "/d", ".grd"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(ExtractFileName(path), QString::fromUtf8(c.name));
    EXPECT_EQ(ExtractFileDir(path), QString::fromUtf8(c.dir));
    EXPECT_EQ(ExtractFileExt(path), QString::fromUtf8(c.ext));
  }
}

TEST(PathsTest, NamesInTheSystemsOwnForm) {
#ifdef Q_OS_WIN
  EXPECT_EQ(NativePath(QStringLiteral("C:/data/x.grd")), QStringLiteral("C:\\data\\x.grd"));
  EXPECT_EQ(LocalFilePath(QUrl::fromLocalFile(QStringLiteral("C:/My Data/ブナ.grd"))),
            QStringLiteral("C:\\My Data\\ブナ.grd"));
#else
  EXPECT_EQ(NativePath(QStringLiteral("/a/b\\c.grd")), QStringLiteral("/a/b\\c.grd"));
  EXPECT_EQ(LocalFilePath(QUrl::fromLocalFile(QStringLiteral("/tmp/My Data/ブナ.grd"))),
            QStringLiteral("/tmp/My Data/ブナ.grd"));
#endif
  // A URL that is not a local file yields an empty string instead of a path.
  EXPECT_EQ(LocalFilePath(QUrl(QStringLiteral("https://example.org/a.grd"))), QString());
}

// The new extension brings its own dot, and an empty one strips the old: "x.tar.gz" becomes
// "x.tar".
TEST(PathsTest, ChangeFileExt) {
  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  };
  const Case cases[] = {
      {"/opt/velna/Velna", ".ini", "/opt/velna/Velna.ini"},
      {"/opt/velna/Velna.exe", ".ini", "/opt/velna/Velna.ini"},
      {"/a.b/c", ".ini", "/a.b/c.ini"},
      {"data.grd", ".emf", "data.emf"},
      {"x.tar.gz", "", "x.tar"},
      {"日本.grd", ".csv", "日本.csv"},
#ifdef Q_OS_WIN
      {"C:\\a.b\\c", ".ini", "C:\\a.b\\c.ini"},
      {"C:\\Program Files\\Velna\\velna.exe", ".ini", "C:\\Program Files\\Velna\\velna.ini"},
      {"C:velna", ".ini", "C:velna.ini"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ChangeFileExt(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)),
              QString::fromUtf8(c.result));
  }
}

// Order matters: the first calls run before any application object exists, the last one while it
// does, and both must give the same path.
TEST(PathsTest, ExecutableWithAndWithoutApplicationObject) {
#ifdef Q_OS_WIN
  const QString exe = ExecutablePath();
  ASSERT_GT(exe.size(), 3);
  EXPECT_EQ(exe[1], u':');  // a drive letter and backslashes, as the system names it
  EXPECT_FALSE(exe.contains(u'/'));
  EXPECT_TRUE(QFileInfo(exe).isFile());
#else
  // The link resolves to the running binary; an empty result means it could not be resolved, so
  // the test stops there.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  ASSERT_FALSE(exe.isEmpty());
  EXPECT_EQ(ExecutablePath(), exe);
#endif
  EXPECT_EQ(ExtractFileName(ExecutablePath()), kTestProgram);
  // QCoreApplication keeps a reference to argc, so these variables are declared first and outlive
  // it.
  int argc = 1;
  char name[] = "test_platform";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  EXPECT_EQ(ExecutablePath(), exe);
}

TEST(PathsTest, SettingsBesideAWritableExecutable) {
  // The test program's own folder (the build folder) can be written.
  const QString dir = ExtractFileDir(ExecutablePath());
  // Without write access the settings would go to the user folder, and the expectations below
  // would not apply.
  ASSERT_TRUE(QFileInfo(dir).isWritable());
  EXPECT_EQ(SettingsFolder(), dir);
  EXPECT_EQ(DefaultSettingsPath(), dir + kSep + QStringLiteral("test_platform.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("Velna.ini")),
            dir + kSep + QStringLiteral("Velna.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("/tmp/x/Velna-.ini")),
            QStringLiteral("/tmp/x/Velna-.ini"));
  // Only a bare file name is placed in the settings folder; a name with any folder part stays as
  // given, even a relative one.
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("sub/a.ini")), QStringLiteral("sub/a.ini"));
#ifdef Q_OS_WIN
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("sub\\a.ini")), QStringLiteral("sub\\a.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("D:a.ini")), QStringLiteral("D:a.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("C:\\data\\Velna.ini")),
            QStringLiteral("C:\\data\\Velna.ini"));
#endif
}

TEST(PathsTest, SettingsInTheUserFolderWhenTheExecutableFolderIsNotWritable) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // A folder that does not exist counts as not writable.
  EXPECT_EQ(SettingsFolderFor(QStringLiteral("/nonexistent/velna/bin")), NativePath(config));
  // The folder has to exist after the call, ready to take a settings file.
  EXPECT_TRUE(QFileInfo(config).isDir());
}

}  // namespace
}  // namespace velna
