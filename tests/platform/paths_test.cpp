#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace velna {
namespace {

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(ExtractFileName(path), QString::fromUtf8(c.name));
    EXPECT_EQ(ExtractFileDir(path), QString::fromUtf8(c.dir));
    EXPECT_EQ(ExtractFileExt(path), QString::fromUtf8(c.ext));
  }
}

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ChangeFileExt(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)),
              QString::fromUtf8(c.result));
  }
}

TEST(PathsTest, ExecutableWithAndWithoutApplicationObject) {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  ASSERT_FALSE(exe.isEmpty());
  EXPECT_EQ(ExecutablePath(), exe);
  EXPECT_EQ(ExtractFileName(ExecutablePath()), QStringLiteral("test_platform"));
  int argc = 1;
  char name[] = "test_platform";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  EXPECT_EQ(ExecutablePath(), exe);
}

TEST(PathsTest, SettingsBesideAWritableExecutable) {
  // The test program's own folder (the build folder) can be written.
  const QString dir = ExtractFileDir(ExecutablePath());
  ASSERT_TRUE(QFileInfo(dir).isWritable());
  EXPECT_EQ(SettingsFolder(), dir);
  EXPECT_EQ(DefaultSettingsPath(), dir + QStringLiteral("/test_platform.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("Velna.ini")), dir + QStringLiteral("/Velna.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("/tmp/x/Velna-.ini")),
            QStringLiteral("/tmp/x/Velna-.ini"));
  EXPECT_EQ(ResolveSettingsPath(QStringLiteral("sub/a.ini")), QStringLiteral("sub/a.ini"));
}

TEST(PathsTest, SettingsInTheUserFolderWhenTheExecutableFolderIsNotWritable) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  EXPECT_EQ(SettingsFolderFor(QStringLiteral("/nonexistent/velna/bin")), config);
  EXPECT_TRUE(QFileInfo(config).isDir());
}

}  // namespace
}  // namespace velna
