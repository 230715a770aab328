#include "data/record_store.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <QDir>
#include <csignal>
#include <stdexcept>

#include "data_test_util.h"

namespace velna {
namespace {

using test::Lines;
using test::ReadBytes;
using test::WriteBytes;
using Strings = std::vector<std::string>;

TEST(RecordStore, KeepsLinesAsBytes) {
  RecordStore store;
  EXPECT_EQ(store.Count(), 0);
  store.Append("53394512");
  store.Append("");
  store.Append(QByteArrayView("a\0b\xff\x81", 5));
  store.Append("\x8d\xa1\x96\xd8");  // two full-width characters
  EXPECT_EQ(Lines(store),
            (Strings{"53394512", "", std::string("a\0b\xff\x81", 5), "\x8d\xa1\x96\xd8"}));
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
}

TEST(RecordStore, TextAssignedBackGivesTheSameLines) {
  const Strings cases[] = {{}, {""}, {"", ""}, {"a"}, {"a", ""}, {"a", "", "b"}, {"\x81"}};
  for (const Strings& lines : cases) {
    RecordStore store;
    for (const std::string& line : lines) store.Append(QByteArrayView(line.data(), line.size()));
    const QByteArray text = store.Text().toByteArray();
    RecordStore other;
    other.AssignText(text);
    EXPECT_EQ(Lines(other), lines) << text.toStdString();
  }
  // A text typed without a final line break ends its last line all the same.
  RecordStore store;
  store.AssignText("a\nb");
  EXPECT_EQ(Lines(store), (Strings{"a", "b"}));
}

TEST(RecordStore, ReplacedLineKeepsItsPlaceAndTheOthersTheirBytes) {
  RecordStore store;
  for (const char* line : {"Herbarium", "53394512", "", "Field notes", "35.5,139.25"}) {
    store.Append(line);
  }
  store.ReplaceLine(3, "A much longer field notes header");
  store.ReplaceLine(0, "Herb 1");
  store.ReplaceLine(2, "");
  store.ReplaceLine(5, "beyond the end: nothing");
  EXPECT_EQ(Lines(store),
            (std::vector<std::string>{"Herb 1", "53394512", "", "A much longer field notes header",
                                      "35.5,139.25"}));
  EXPECT_EQ(store.Text(), QByteArray("Herb 1\n53394512\n\nA much longer field notes header\n"
                                     "35.5,139.25\n"));
  store.Append("53394513");
  EXPECT_EQ(store.Line(5), QByteArray("53394513"));
}

// Lines short and long side by side: groups of lines whose offsets fit in 16 bits, groups
// that spread over 64 KB, and changes that move lines from one kind of group to the other.
TEST(RecordStore, LinesOfEveryLengthSurviveAppendReplaceTruncateAndSwap) {
  Strings reference;
  RecordStore store;
  auto line = [](std::size_t n, char c) { return std::string(n, c); };
  auto append = [&](const std::string& text) {
    store.Append(QByteArrayView(text.data(), qsizetype(text.size())));
    reference.push_back(text);
  };
  // 700 lines: runs of short records, a run of 2 KB lines (wide groups), single 70 KB lines
  // in the middle of a group and at a group's first and last line.
  for (int i = 0; i < 700; ++i) {
    std::size_t size = std::size_t(i % 13);
    if (i >= 200 && i < 300) size = 2000 + std::size_t(i);
    if (i == 64 || i == 127 || i == 450 || i == 511) size = 70000;
    append(line(size, char('a' + i % 26)));
  }
  ASSERT_EQ(Lines(store), reference);

  // A short line made long shifts every later line of its group past 64 KB; a long one made
  // short moves them back, within a wide group and within a narrow one.
  store.ReplaceLine(5, QByteArray(100000, 'x'));
  reference[5] = line(100000, 'x');
  store.ReplaceLine(450, "short");
  reference[450] = "short";
  store.ReplaceLine(699, "");
  reference[699] = "";
  store.ReplaceLine(10, "");  // shorter, within a group of short lines
  reference[10] = "";
  store.ReplaceLine(63, "the last line of a group");
  reference[63] = "the last line of a group";
  ASSERT_EQ(Lines(store), reference);

  // Cut inside a wide group and inside a narrow one, then append on: the cut group goes on.
  for (const qsizetype count : {qsizetype(270), qsizetype(130), qsizetype(100)}) {
    store.TruncateLines(count);
    reference.resize(std::size_t(count));
    ASSERT_EQ(Lines(store), reference) << count;
    for (int i = 0; i < 40; ++i) append(line(i % 2 ? 3000 : 7, 'z'));
    ASSERT_EQ(Lines(store), reference) << count;
  }

  const QByteArray text = store.Text().toByteArray();
  RecordStore copy;
  copy.AssignText(text);
  EXPECT_EQ(Lines(copy), reference);
  RecordStore given;
  given.AssignBuffer(QByteArray(text));
  EXPECT_EQ(Lines(given), reference);

  RecordStore other;
  other.Append("one");
  store.SwapLines(other);
  EXPECT_EQ(Lines(store), Strings{"one"});
  EXPECT_EQ(Lines(other), reference);
  store.Clear();
  store.Append("after");
  EXPECT_EQ(Lines(store), Strings{"after"});
}

TEST(RecordStore, SavesWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.grd"));
  WriteBytes(path, "old contents that are longer than the new ones\r\n");
  RecordStore store;
  store.Append("\x8d\xa1 ");
  store.Append("53394512.05");
  store.Append("");
  store.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), QByteArray("\x8d\xa1 \r\n53394512.05\r\n\r\n"));

  store.Clear();
  store.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), QByteArray());
}

TEST(RecordStore, SaveIntoMissingFolderNamesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("no/such/folder/out.grd"));
  RecordStore store;
  store.Append("x");
  try {
    store.SaveToFile(path);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path)));
  }
}

// A write that fails half-way (here: the file-size limit, which holds even for root) leaves
// the old file as it was.
TEST(RecordStore, FailedSaveLeavesTheOldFileWhole) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.grd"));
  const QByteArray old("Herbarium\r\n53394512\r\n");
  WriteBytes(path, old);

  RecordStore store;
  const std::string line(1000, '5');
  for (int i = 0; i < 3000; ++i) store.Append(QByteArrayView(line.data(), line.size()));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    store.SaveToFile(path);
  } catch (const std::runtime_error&) {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.grd")});
#endif
}

// All lines written, then the rename fails: the save is reported as failed, the old file
// stays whole.
TEST(RecordStore, FailedCommitIsReported) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.grd"));
  const QByteArray old("Herbarium\r\n53394512\r\n");
  WriteBytes(path, old);
  RecordStore store;
  store.Append("Field notes");
  store.Append("35.5,139.25");
  AtomicFileWriter::InjectCommitFault([](const QString&) { return true; });
  QString message;
  try {
    store.SaveToFile(path);
  } catch (const std::runtime_error& e) {
    message = QString::fromUtf8(e.what());
  }
  AtomicFileWriter::InjectCommitFault({});
  EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
  EXPECT_EQ(ReadBytes(path), old);
  store.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), QByteArray("Field notes\r\n35.5,139.25\r\n"));
}

// A small data file goes out through the write buffer in one piece at the end; a disk that
// fills up then must still be reported, not committed as a cut-off file over the old one.
TEST(RecordStore, SmallSaveThatRunsOutOfRoomIsReported) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  struct Case {
    qsizetype limit;  // the most bytes a file may grow to
    int lines;
    int lineLength;
  };
  const Case cases[] = {{4096, 10, 600}, {4096, 1, 5000}, {8192, 100, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.lineLength);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.grd"));
    const QByteArray old("Herbarium\r\n53394512\r\n");
    WriteBytes(path, old);

    RecordStore store;
    const std::string line(std::size_t(c.lineLength), '5');
    for (int i = 0; i < c.lines; ++i) store.Append(QByteArrayView(line.data(), line.size()));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = rlim_t(c.limit);
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
      store.SaveToFile(path);
    } catch (const std::runtime_error&) {
      threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.grd")});
  }
#endif
}

}  // namespace
}  // namespace velna
