#include "data/data_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <stdexcept>

#include "data_test_util.h"

namespace velna {
namespace {

using test::Lines;
using test::WriteBytes;
using Strings = std::vector<std::string>;

class LoadDataFileTest : public testing::Test {
 protected:
  QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("data.grd")) {
    const QString path = dir.filePath(name);
    WriteBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
  RecordStore store;
};

TEST_F(LoadDataFileTest, DropsComments) {
  struct Case {
    QByteArray line;
    Strings stored;
  } cases[] = {
      {"5339;note", {"5339"}},
      {";5339", {}},
      {";", {}},
      {"Herbarium ; 2001", {"Herbarium "}},
      {"53394512 ;note", {"53394512 "}},
      {"35.5,139.2 ;note", {"35.5,139.2 "}},
      {"a;b;c", {"a"}},
      {"\x8d\xa1\x96\xd8;\x83\x81\x83\x82", {"\x8d\xa1\x96\xd8"}},  // full-width text around
      {"no comment at all", {"no comment at all"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    store.Clear();
    LoadDataFile(store, Write(c.line + "\n"), true);
    EXPECT_EQ(Lines(store), c.stored) << c.line.toStdString();
  }
}

TEST_F(LoadDataFileTest, LineBreaks) {
  struct Case {
    QByteArray file;
    Strings stored;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r", {"a", "b"}},
      {"a\n\n\nb\n", {"a", "", "", "b"}},
      {"\n", {""}},
      {"a\rb\n", {"a\rb"}},  // a lone CR is no line break
  };
  for (const Case& c : cases) {
    store.Clear();
    LoadDataFile(store, Write(c.file), true);
    EXPECT_EQ(Lines(store), c.stored) << c.file.toStdString();
  }
}

TEST_F(LoadDataFileTest, StoresAnyBytesAsLines) {
  QByteArray binary;
  for (int i = 0; i < 256 * 64; ++i) binary += char((i * 37 + i / 256) & 0xFF);
  const QByteArray longLine(10 * 1024 * 1024, '7');
  const QByteArray file =
      QByteArray("a\0b\n", 4) + "\x81\n\xff\xfe;x\n" + longLine + "\r\n" + binary;
  LoadDataFile(store, Write(file), true);
  ASSERT_GE(store.Count(), 4);
  EXPECT_EQ(store.Line(0), QByteArrayView("a\0b", 3));
  EXPECT_EQ(store.Line(1), QByteArrayView("\x81"));
  EXPECT_EQ(store.Line(2), QByteArrayView("\xff\xfe"));
  EXPECT_EQ(store.Line(3), QByteArrayView(longLine));
  // The binary tail is its lines, without comments: nothing lost, nothing made up.
  qsizetype stored = 0;
  for (qsizetype i = 4; i < store.Count(); ++i) stored += store.Line(i).size();
  qsizetype expected = 0;
  for (QByteArray line : binary.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    const qsizetype semicolon = line.indexOf(';');
    expected += semicolon < 0 ? line.size() : semicolon;
  }
  EXPECT_EQ(stored, expected);
}

TEST_F(LoadDataFileTest, ReplaceOrAppend) {
  const QString first = Write("Herbarium\n53394512\n", QStringLiteral("first.grd"));
  const QString second = Write("Field notes\n53394513\n", QStringLiteral("second.grd"));
  QStringList field;
  const auto setField = [&](const QString& name) { field << name; };

  LoadDataFile(store, first, true, setField);
  LoadDataFile(store, second, false, setField);
  EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512", "Field notes", "53394513"}));
  EXPECT_EQ(field, QStringList{first});  // appending leaves the field alone

  LoadDataFile(store, second, true, setField);
  EXPECT_EQ(Lines(store), (Strings{"Field notes", "53394513"}));
  EXPECT_EQ(field, (QStringList{first, second}));
}

// Saving right after loading gives the file without its comments, with CR LF breaks.
TEST_F(LoadDataFileTest, SavedFileHoldsNoComments) {
  const QString in = Write(
      "; survey 2001\n"
      "Herbarium ; seen 2001\n"
      "53394512.05\r\n"
      "35.6812,139.7671,40;gps\n"
      "5339");
  LoadDataFile(store, in, true);
  const QString out = dir.filePath(QStringLiteral("saved.grd"));
  store.SaveToFile(out);
  EXPECT_EQ(test::ReadBytes(out),
            QByteArray("Herbarium \r\n53394512.05\r\n35.6812,139.7671,40\r\n5339\r\n"));
}

// A file that cannot be read: the error names the file, the lines held stay, and a
// replacing load still sets the data-file field.
TEST_F(LoadDataFileTest, UnreadableFiles) {
  const QString deleted = Write("gone\n", QStringLiteral("deleted.grd"));
  ASSERT_TRUE(QFile::remove(deleted));
  const QString folder = dir.filePath(QStringLiteral("folder.grd"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString missing = dir.filePath(QStringLiteral("never-there.grd"));

  for (const QString& name : {missing, folder, deleted}) {
    for (const bool replace : {true, false}) {
      store.Clear();
      store.Append("Herbarium");
      store.Append("53394512");
      QStringList field;
      try {
        LoadDataFile(store, name, replace, [&](const QString& n) { field << n; });
        ADD_FAILURE() << "no error for " << name.toStdString();
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("%1 を読み込めません").arg(QDir::toNativeSeparators(name)));
      }
      EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512"})) << name.toStdString();
      EXPECT_EQ(field, replace ? QStringList{name} : QStringList{}) << name.toStdString();
    }
  }
}

// A read that fails after the file opened: a replacing load has already cleared the store.
TEST_F(LoadDataFileTest, ReadErrorAfterOpening) {
  // Reading this process's memory at address 0 opens fine and fails at the first read.
#ifdef Q_OS_WIN
  GTEST_SKIP() << "uses Linux's /proc/self/mem; Windows has no file that opens and then "
                  "fails its first read";
#endif
  const QString name = QStringLiteral("/proc/self/mem");
  store.Append("Herbarium");
  QStringList field;
  EXPECT_THROW(LoadDataFile(store, name, true, [&](const QString& n) { field << n; }),
               std::runtime_error);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(field, QStringList{name});
}

}  // namespace
}  // namespace velna
