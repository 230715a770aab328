#include "data/data_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "data/plotting.h"
#include "data_test_util.h"
#include "platform/progress.h"
#include "platform/text_encoding.h"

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
      {"a\rb\r", {"a", "b"}},  // CR-only files (old Mac and some exports)
      {"a\rb\n", {"a", "b"}},  // mixed line ends: every CR, LF and CR LF breaks
      {"a\r\r\nb", {"a", "", "b"}},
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
  for (QByteArrayView line : SplitLines(binary)) {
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

// The same records as UTF-8 (with and without a byte order mark), UTF-16 or with CR-only
// line ends are stored as the CP932 CR LF file's lines, so they plot alike.
TEST_F(LoadDataFileTest, EveryEncodingAndLineEndStoresTheSameLines) {
  const QString text = QStringLiteral(
      "; 調査 2001\r\n"
      "ブナ林 ; 標本\r\n"
      "53394512.05\r\n"
      "35.6812,139.7671,40\r\n"
      "ミズナラ〜コナラ\r\n"  // the wave dash as UTF-8 writes it (U+301C)
      "53394522\r\n");
  QString crOnly = text;
  crOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  QString lfOnly = text;
  lfOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  LoadDataFile(store, Write(EncodeText(text, {TextEncoding::Cp932, false}), "twin.grd"), true);
  const Strings twin = Lines(store);
  ASSERT_EQ(twin.size(), 5u);
  EXPECT_EQ(twin[0], "\x83\x75\x83\x69\x97\xd1 ");  // ブナ林 and the blank before the comment
  const test::CategorySeries twinSeries;
  MapState state = test::JapanState();
  PlotOnMap(store, state, twinSeries.table, PlotViews{});
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"cr-only.grd", EncodeText(crOnly, {TextEncoding::Cp932, false})},
      {"utf8-bom.grd", EncodeText(text, {TextEncoding::Utf8, true})},
      {"utf8-lf.grd", EncodeText(lfOnly, {TextEncoding::Utf8, false})},
      {"utf16le.grd", EncodeText(text, {TextEncoding::Utf16Le, true})},
      {"utf16be-cr.grd", EncodeText(crOnly, {TextEncoding::Utf16Be, true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.Clear();
    LoadDataFile(store, Write(c.bytes, QString::fromLatin1(c.name)), true);
    EXPECT_EQ(Lines(store), twin);
    // A BOM glued to the first record would make it a header; the points are the twin's.
    const test::CategorySeries series;
    PlotOnMap(store, state, series.table, PlotViews{});
    for (int k = 1; k <= MaxCategories; ++k) {
      EXPECT_EQ(series.table[k].H->Count(), twinSeries.table[k].H->Count()) << k;
      for (std::size_t i = 0; i < series.table[k].H->Count(); ++i) {
        EXPECT_EQ(series.table[k].H->X(i), twinSeries.table[k].H->X(i));
        EXPECT_EQ(series.table[k].H->Y(i), twinSeries.table[k].H->Y(i));
      }
    }
    EXPECT_EQ(state.LegendNames[2],
              "\x83\x7e\x83\x59\x83\x69\x83\x89\x81\x60\x83\x52\x83\x69\x83\x89");
  }
  EXPECT_EQ(twinSeries.table[1].H->Count(), 2u);
  EXPECT_EQ(twinSeries.table[2].H->Count(), 1u);
}

// The store makes room for the file's size before it reads; a file that grows while it is
// read (a logger still writing it) outgrows that room, and every line must still arrive
// whole, in order, the appended ones too.
TEST_F(LoadDataFileTest, FileThatGrowsWhileReadKeepsEveryLine) {
  auto lines = [](int from, int count) {
    QByteArray text;
    for (int i = from; i < from + count; ++i)
      text += "5339" + QByteArray::number(4500 + i % 100) + " \x83\x75\x83\x69 " +
              QByteArray::number(i) + "\r\n";
    return text;
  };
  const QByteArray first = lines(0, 20000);      // about 0.4 MB
  const QByteArray more = lines(20000, 150000);  // about 3 MB more
  const QString path = Write(first);
  struct Appending : Progress {
    QString path;
    QByteArray more;
    bool done = false;
    void Begin(const QString&, std::int64_t) override {}
    bool Advance(std::int64_t) override {
      if (!done) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        EXPECT_EQ(file.write(more), more.size());
        done = true;
      }
      return true;
    }
  } progress;
  progress.path = path;
  progress.more = more;
  store.Append("old line");
  LoadDataFile(store, path, true, nullptr, &progress);
  ASSERT_TRUE(progress.done);
  RecordStore want;
  want.AssignText(QByteArray(first + more).replace("\r\n", "\n"));
  EXPECT_EQ(Lines(store), Lines(want));
  // The store goes on past its room as well.
  store.Append("53394512");
  EXPECT_EQ(store.Line(store.Count() - 1), QByteArray("53394512"));
  EXPECT_EQ(store.Count(), 170001);
}

// A UTF-8 line that CP932 cannot hold is reported with its line, not stored as "?"; a
// comment holding such text does not matter, it is not stored.
TEST_F(LoadDataFileTest, TextCp932CannotHoldIsReportedWithItsLine) {
  const QString name = Write(
      "Caf\xc3\xa9 ; \xf0\x9f\x8c\xb2\nHerbarium ; caf\xc3\xa9\n53394512\n"
      "Caf\xc3\xa9 de Flore\n",
      "cafe.grd");
  try {
    LoadDataFile(store, name, true);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("%1 の 1 行目に Shift-JIS で表せない文字があります")
                  .arg(QDir::toNativeSeparators(name)));
  }
  const QString second =
      Write("Herbarium ; caf\xc3\xa9 \xf0\x9f\x8c\xb2\n53394512\nCaf\xc3\xa9\n", "cafe2.grd");
  EXPECT_THROW(
      {
        try {
          LoadDataFile(store, second, true);
        } catch (const std::runtime_error& e) {
          EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(" の 3 行目に")));
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(Lines(store), (Strings{"Herbarium ", "53394512"}));  // the lines before it stay
}

#ifdef Q_OS_UNIX
// A FIFO or a device is refused at once, the store as it was.
TEST_F(LoadDataFileTest, NonRegularFilesAreRefused) {
  const QString fifo = dir.filePath(QStringLiteral("fifo.grd"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
    store.Clear();
    store.Append("Herbarium");
    QStringList field;
    try {
      LoadDataFile(store, name, true, [&](const QString& n) { field << n; });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(
          QString::fromUtf8(e.what()),
          QStringLiteral("%1 は通常のファイルではありません").arg(QDir::toNativeSeparators(name)));
    }
    EXPECT_EQ(Lines(store), (Strings{"Herbarium"}));
    EXPECT_EQ(field, QStringList{name});
  }
}
#endif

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
