#include "platform/text_file.h"

#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace velna {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static QList<QByteArray> ReadAll(const QString& path, qsizetype maxLine = kMaxLineBytes) {
    TextLineReader reader(path, {}, maxLine);
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.Next(line)) {
      lines.append(line.toByteArray());
      EXPECT_EQ(reader.LineNumber(), lines.size());
    }
    return lines;
  }
  // Every line of the reader, as CP932.
  static QList<QByteArray> Cp932Lines(TextLineReader& reader) {
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.Next(line)) {
      QByteArray cp932;
      EXPECT_TRUE(LineToCp932(line, reader.Encoding(), cp932)) << reader.LineNumber();
      lines.append(cp932);
    }
    return lines;
  }
  static QString Message(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }
  QTemporaryDir dir_;
};

TEST_F(TextFileTest, LinesOfEveryEncodingAndLineEnd) {
  const QList<QByteArray> expected = {"ブナ", "35.5,139.25", "", "53394512.05"};
  struct Case {
    const char* name;
    QByteArray bytes;
    TextEncoding fileEncoding;
  };
  const QString text = QStringLiteral("ブナ\r\n35.5,139.25\r\n\r\n53394512.05\r\n");
  QString lfText = text;
  lfText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QString crText = lfText;
  crText.replace(u'\n', u'\r');
  const Case cases[] = {
      {"cp932-crlf", EncodeText(text, {TextEncoding::Cp932, false}), TextEncoding::Cp932},
      {"cp932-cr", EncodeText(crText, {TextEncoding::Cp932, false}), TextEncoding::Cp932},
      {"utf8-lf", EncodeText(lfText, {TextEncoding::Utf8, false}), TextEncoding::Utf8},
      {"utf8-bom", EncodeText(text, {TextEncoding::Utf8, true}), TextEncoding::Utf8},
      {"utf16le", EncodeText(text, {TextEncoding::Utf16Le, true}), TextEncoding::Utf16Le},
      {"utf16be-cr", EncodeText(crText, {TextEncoding::Utf16Be, true}), TextEncoding::Utf16Be},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name), c.bytes);
    TextLineReader reader(path);
    const QList<QByteArray> lines = Cp932Lines(reader);
    EXPECT_EQ(reader.FileKind().Encoding, c.fileEncoding);
    QList<QByteArray> want;
    for (const QByteArray& w : expected)
      want.append(EncodeText(QString::fromUtf8(w), {TextEncoding::Cp932, false}));
    EXPECT_EQ(lines, want);
  }
}

TEST_F(TextFileTest, LineBreaksAcrossChunks) {
  // CR LF pairs cut by the 1 MB reading chunks, a CR-only file of many lines, a last line
  // without its break.
  QByteArray crlf;
  while (crlf.size() < (3 << 20)) crlf += "35.5,139.25\r\n";
  crlf += "tail";
  QList<QByteArray> lines = ReadAll(Write("crlf", crlf));
  ASSERT_EQ(lines.size(), (crlf.size() - 4) / 13 + 1);
  EXPECT_EQ(lines.count("35.5,139.25"), lines.size() - 1);
  EXPECT_EQ(lines.last(), "tail");

  QByteArray cr;
  for (int i = 0; i < 300000; ++i) cr += "5339451\r";
  lines = ReadAll(Write("cr", cr));
  EXPECT_EQ(lines.size(), 300000);
  EXPECT_EQ(lines.count("5339451"), 300000);

  // A CR as the last byte of the first chunk, the LF first in the next.
  QByteArray cut((1 << 20) - 1, 'a');
  cut += "\r\nb";
  lines = ReadAll(Write("cut", cut));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1], "b");
}

TEST_F(TextFileTest, LinesOfMixedLengthsAndBreaksComeOutWholeInEveryEncoding) {
  // 4 MB of lines from empty to 3 KB (one of 600 KB), with CR LF, LF and lone CR breaks and
  // Japanese text: the reading chunks cut lines, CR LF pairs and characters at every kind of
  // place. What comes out must be the lines the whole text splits into.
  QString text;
  QList<QByteArray> want;
  const char* breaks[] = {"\r\n", "\n", "\r"};
  for (int i = 0; text.size() < (2 << 20); ++i) {
    QString line = QString::number(i) + QStringLiteral(" ブナ");
    line += QString((i * 7919) % 3001, QChar(u'a' + i % 26));
    if (i == 2000) line += QString(600 << 10, u'z');
    text += line + QLatin1String(breaks[(i / 3) % 3]);
    want.append(EncodeText(line, {TextEncoding::Cp932, false}));
  }
  const struct {
    const char* name;
    TextKind kind;
  } cases[] = {{"cp932", {TextEncoding::Cp932, false}},
               {"utf8", {TextEncoding::Utf8, false}},
               {"utf16le", {TextEncoding::Utf16Le, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLineReader reader(Write(QString::fromLatin1(c.name), EncodeText(text, c.kind)));
    const QList<QByteArray> lines = Cp932Lines(reader);
    ASSERT_EQ(lines.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) ASSERT_EQ(lines[i], want[i]) << "line " << i;
    EXPECT_EQ(reader.BytesRead(), reader.FileSize());
  }
}

TEST_F(TextFileTest, LongLinesAreBoundedWithTheirNumber) {
  QByteArray text = "first\nsecond\n";
  text += QByteArray(3000, 'x');
  text += "\nafter\n";
  const QString path = Write("long", text);
  EXPECT_EQ(ReadAll(path, 3000).size(), 4);  // exactly the bound is taken
  const QString message = Message([&] { ReadAll(path, 2999); });
  EXPECT_TRUE(message.contains(QStringLiteral(" の 3 行目が長すぎます"))) << message.toStdString();
  EXPECT_TRUE(message.startsWith(QDir::toNativeSeparators(path)));
  // One line without any break, longer than the bound and than a chunk.
  const QString endless = Write("endless", QByteArray((2 << 20) + 5, 'y'));
  EXPECT_TRUE(Message([&] { ReadAll(endless, 1 << 20); }).contains(QStringLiteral("1 行目")));
}

TEST_F(TextFileTest, MissingFilesAndFoldersCannotBeRead) {
  const QString missing = dir_.filePath("missing.grd");
  EXPECT_EQ(Message([&] { TextLineReader r(missing); }), CannotReadMessage(missing));
  EXPECT_EQ(Message([&] { TextLineReader r(dir_.path()); }), CannotReadMessage(dir_.path()));
  EXPECT_EQ(Message([&] { TextLineReader r(missing, QStringLiteral("own message")); }),
            QStringLiteral("own message"));
  EXPECT_FALSE(IsRegularFile(dir_.path()));
  EXPECT_FALSE(IsRegularFile(missing));
  EXPECT_TRUE(IsRegularFile(Write("plain", "x")));
  EXPECT_EQ(ReadAll(Write("empty", {})).size(), 0);
}

#ifdef Q_OS_UNIX
TEST_F(TextFileTest, NonRegularFilesAreRefusedWithoutBlocking) {
  const QString fifo = dir_.filePath("fifo.grd");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Nothing writes to the FIFO: opening it for reading would block this test for ever.
  EXPECT_EQ(Message([&] { TextLineReader r(fifo); }), NotRegularFileMessage(fifo));
  EXPECT_EQ(Message([&] { TextLineReader r(QStringLiteral("/dev/zero")); }),
            QStringLiteral("/dev/zero は通常のファイルではありません"));
  EXPECT_EQ(Message([&] {
              QFile f;
              OpenRegularFile(f, QStringLiteral("/dev/null"), QStringLiteral("unused"));
            }),
            NotRegularFileMessage(QStringLiteral("/dev/null")));

  const QString socketPath = dir_.filePath("s");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(socketPath);
  ASSERT_LT(std::size_t(native.size()), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  EXPECT_EQ(Message([&] { TextLineReader r(socketPath); }), NotRegularFileMessage(socketPath));
  ::close(fd);

  // The settings file: read as empty, with the reason, and never written over.
  ProfileFile ini(fifo);
  EXPECT_EQ(ini.ReadError(), NotRegularFileMessage(fifo));
  EXPECT_FALSE(ini.WriteString("Map", "LonW", "130"));
  EXPECT_TRUE(ProfileFile(Write("ok.ini", "[Map]\r\n")).ReadError().isEmpty());

  // A link to a regular file is that file.
  const QString target = Write("target", "a\nb\n");
  const QString link = dir_.filePath("link");
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_EQ(ReadAll(link).size(), 2);
}
#endif

#ifdef Q_OS_WIN
TEST_F(TextFileTest, DeviceNamesAreRefusedWithoutBlocking) {
  // "CON" would wait for the console, "NUL" reads as empty: neither is a data file, whatever
  // folder or extension it is written with.
  for (const QString& name :
       {QStringLiteral("NUL"), QStringLiteral("CON"), dir_.filePath(QStringLiteral("nul.grd"))}) {
    SCOPED_TRACE(name.toStdString());
    const QString message = Message([&] { TextLineReader r(name); });
    EXPECT_TRUE(message == NotRegularFileMessage(name) || message == CannotReadMessage(name))
        << message.toStdString();
  }
  EXPECT_TRUE(IsRegularFile(Write("plain.grd", "x")));
}
#endif

}  // namespace
}  // namespace velna
