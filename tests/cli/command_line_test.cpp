// The command line as a script meets it: the arguments it takes or refuses, and the program
// run end to end on the bundled example, writing each format or failing without a trace.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace velna {
namespace {

// Tests the argument parser directly against a table of cases, then starts the built executable as
// a child process and judges it from outside. Velna() hands back the exit status and both output
// streams as a ProgramRun, and ReadAll() fetches the files a run wrote. The fixture gives its
// tests a fresh copy of the example, so changed inputs and figures stay in a temporary folder.
// Across the runs, status 0 means success, 2 means refused arguments, and 1 means arguments that
// were accepted but work that failed.
struct ParseCase {
  const char* Name;
  QStringList Arguments;
  bool Ok;
  const char* ErrorPart;  // a part of the message, when refused
};

TEST(ParseCommandLineTest, TakesOrRefusesTheArguments) {
  // The second row is parsed again by index after the loop, so it has to stay at cases[1] when
  // rows are added.
  const ParseCase cases[] = {
      {"minimal", {"--export", "f.pdf", "a.ini"}, true, ""},
      {"inline values and all options",
       {"--export=f.PNG", "--views", "2", "--dpi=300", "--data", "a.grd", "--data", "b.grd",
        "--report", "a.ini"},
       true,
       ""},
      {"help alone", {"--help"}, true, ""},
      {"no figure", {"a.ini"}, false, "--export"},
      {"figure without a name", {"a.ini", "--export"}, false, "--export"},
      {"no settings file", {"--export", "f.pdf"}, false, "SETTINGS.ini"},
      {"two settings files", {"--export", "f.pdf", "a.ini", "b.ini"}, false, "b.ini"},
      {"unknown extension", {"--export", "f.doc", "a.ini"}, false, ".emf .pdf .svg .png"},
      {"no extension", {"--export", "figure", "a.ini"}, false, ".emf"},
      {"views out of range", {"--export", "f.pdf", "--views", "4", "a.ini"}, false, "--views"},
      {"views not a number", {"--export", "f.pdf", "--views", "x", "a.ini"}, false, "--views"},
      {"dpi zero", {"--export", "f.png", "--dpi", "0", "a.ini"}, false, "--dpi"},
      {"dpi on a vector figure", {"--export", "f.svg", "--dpi", "300", "a.ini"}, false, "PNG"},
      {"unknown option", {"--export", "f.pdf", "--colour", "a.ini"}, false, "--colour"},
      {"data without a file", {"--export", "f.pdf", "a.ini", "--data"}, false, "--data"},
  };
  for (const ParseCase& c : cases) {
    // A new string for each row keeps the message of one refusal from satisfying the check of the
    // next.
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(c.Arguments, error);
    EXPECT_EQ(line.has_value(), c.Ok) << c.Name << ": " << error.toStdString();
    // Accepted rows carry an empty ErrorPart, which every string contains, so checking them here
    // would prove nothing.
    if (!c.Ok) {
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.ErrorPart))) << c.Name;
    }
  }

  QString error;
  const std::optional<CommandLine> all = ParseCommandLine(cases[1].Arguments, error);
  // Fatal on purpose: the lines below dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(all);
  // The row asks for f.PNG in capitals, so this also shows that the extension is matched without
  // regard to case.
  EXPECT_EQ(all->Format, FigureFormat::Png);
  EXPECT_EQ(all->Views, 2);
  EXPECT_EQ(all->Dpi, 300);
  // Repeated --data options add up in the order given; the second does not replace the first.
  EXPECT_EQ(all->Sources, (std::vector<CommandLine::Source>{{"a.grd", false}, {"b.grd", false}}));
  EXPECT_TRUE(all->Report);
  EXPECT_EQ(all->Settings, QStringLiteral("a.ini"));
}

TEST(ParseCommandLineTest, OnlyExportOrHelpLeaveTheWindowAside) {
  EXPECT_TRUE(WantsCommandLine({"--export", "f.pdf", "a.ini"}));
  // The option counts in any position and also when its value is joined on with an equals sign.
  EXPECT_TRUE(WantsCommandLine({"a.ini", "--export=f.pdf"}));
  EXPECT_TRUE(WantsCommandLine({"-h"}));
  EXPECT_FALSE(WantsCommandLine({"a.ini"}));
  EXPECT_FALSE(WantsCommandLine({}));
}

struct ProgramRun {
  // Stays -1 when the program does not start, times out or crashes. The tests expect 0, 1 or 2, so
  // such a run cannot pass for an expected failure.
  int Status = -1;
  QString Stderr;
  QByteArray Stdout;
};

ProgramRun Velna(const QStringList& arguments, const QString& folder = QString()) {
  QProcess process;
  // A script's environment: no display at all.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  // A platform plugin chosen for the test run itself would otherwise be inherited, and would hide
  // whether the program manages without one.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  process.setProcessEnvironment(env);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(QStringLiteral(VELNA_EXECUTABLE), arguments);
  ProgramRun run;
  // The limit is two minutes. On a timeout the result keeps its defaults, and destroying the
  // QProcess kills the child.
  if (!process.waitForFinished(120000)) return run;
  // An exit code has no meaning after a crash, so a crash is mapped to -1.
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Stderr = QString::fromLocal8Bit(process.readAllStandardError());
  run.Stdout = process.readAllStandardOutput();
  return run;
}

// A file that cannot be opened gives the same empty bytes as an empty one; the size and content
// checks on figures turn that into a failure.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bundled example copied into a folder of its own, so a case can change its files.
class CommandLineRunTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture; a fatal failure here skips the test body.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"Velna.ini", "japan.mdt", "sample.grd"}) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(VELNA_EXAMPLES "/") + QLatin1String(name),
                              Path(QLatin1String(name))));
    }
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QStringList FilesInFolder() const {
    // Hidden files are included so that a leftover temporary file with a leading dot is noticed.
    // The entries come sorted by name, so two listings can be compared directly.
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // The file is closed on return, so a program started afterwards sees all the bytes. A failed
  // assertion leaves only this helper: the test is marked as failed but goes on.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  QTemporaryDir dir_;
};

// The lines a run printed; a Windows program's text output ends its lines in CR LF.
QStringList OutputLines(const QByteArray& out) {
#ifdef Q_OS_WIN
  const QString newline = QStringLiteral("\r\n");
#else
  const QString newline = QStringLiteral("\n");
#endif
  // Dropping empty parts removes the piece after the last newline, but also any blank line in the
  // output, so tests cannot see blank lines.
  return QString::fromLocal8Bit(out).split(newline, Qt::SkipEmptyParts);
}

TEST_F(CommandLineRunTest, WritesEachFormatOfTheThreeViewFigure) {
  for (const char* ext : {"emf", "pdf", "svg", "png"}) {
    const QString figure = Path(QStringLiteral("fig.") + QLatin1String(ext));
    const ProgramRun run = Velna({"--export", figure, Path("Velna.ini")});
    ASSERT_EQ(run.Status, 0) << ext << ": " << run.Stderr.toStdString();
    EXPECT_TRUE(run.Stderr.isEmpty()) << run.Stderr.toStdString();
    const QByteArray bytes = ReadAll(figure);
    // Fatal, so the fixed offsets read below are sure to lie inside the data.
    ASSERT_GT(bytes.size(), 1000) << ext;
    if (QLatin1String(ext) == QLatin1String("emf")) {
      // The length is given because the value contains zero bytes; without it the array would end
      // after the first byte.
      EXPECT_EQ(bytes.mid(0, 4), QByteArray("\x01\x00\x00\x00", 4));  // EMR_HEADER
      // The signature follows the record type (4 bytes), the record size (4) and two rectangles of
      // 16 bytes each: 4 + 4 + 16 + 16 = 40.
      EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
    } else if (QLatin1String(ext) == QLatin1String("pdf")) {
      EXPECT_TRUE(bytes.startsWith("%PDF-"));
      // One page, as large as the three-view figure is wide and high (not a paper size).
      const QRegularExpressionMatch box =
          QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))
              .match(QString::fromLatin1(bytes));
      ASSERT_TRUE(box.hasMatch());
      // A landscape paper page would fail: at 842 by 595 points, 595 is less than 842 * 0.9 =
      // 757.8.
      EXPECT_GT(box.captured(2).toDouble(), box.captured(1).toDouble() * 0.9);
      // The character after "Page" matters, since a bare "/Type /Page" would also count the "/Type
      // /Pages" tree node.
      EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);
    } else if (QLatin1String(ext) == QLatin1String("svg")) {
      EXPECT_TRUE(bytes.contains("<svg"));
    } else {
      EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
      // Decoding goes beyond the signature; data that cannot be decoded gives a null image of
      // width 0, which fails the size checks.
      const QImage image = QImage::fromData(bytes, "PNG");
      EXPECT_GT(image.width(), 1000);
      EXPECT_GT(image.height(), 1000);
    }
  }
}

TEST_F(CommandLineRunTest, ViewsAndDataFilesChangeTheFigure) {
  const ProgramRun three = Velna({"--export", Path("three.png"), Path("Velna.ini")});
  const ProgramRun map = Velna({"--export", Path("map.png"), "--views", "1", Path("Velna.ini")});
  ASSERT_EQ(three.Status, 0) << three.Stderr.toStdString();
  ASSERT_EQ(map.Status, 0) << map.Stderr.toStdString();
  const QImage threeImage(Path("three.png"));
  const QImage mapImage(Path("map.png"));
  EXPECT_NE(threeImage.size(), mapImage.size());
  EXPECT_EQ(mapImage.width(), 1600);  // the horizontal map alone is 1600 wide

  // The settings file's records, then a file of one record, then that record appended to
  // the example's: the figures differ from one another.
  Write("one.grd", "Test plant\r\n44.5,145.0,2500\r\n");
  const ProgramRun one =
      Velna({"--export", Path("one.png"), "--data", Path("one.grd"), Path("Velna.ini")});
  const ProgramRun both = Velna({"--export", Path("both.png"), "--data", Path("sample.grd"),
                                 "--data", Path("one.grd"), Path("Velna.ini")});
  ASSERT_EQ(one.Status, 0) << one.Stderr.toStdString();
  ASSERT_EQ(both.Status, 0) << both.Stderr.toStdString();
  const QImage oneImage(Path("one.png"));
  const QImage bothImage(Path("both.png"));
  // Each comparison catches a different mistake: ignoring --data makes the first pair equal,
  // dropping the second file makes the second pair equal, and keeping only the last file makes the
  // third pair equal.
  EXPECT_NE(oneImage, threeImage);
  EXPECT_NE(bothImage, threeImage);
  EXPECT_NE(bothImage, oneImage);
}

// The temporary folder has no name until the test runs, so the table holds a placeholder that the
// loop fills in.
struct FailureCase {
  const char* Name;
  QStringList Arguments;  // "@" stands for the example's folder
  int Status;
  const char* MessagePart;
};

TEST_F(CommandLineRunTest, FailuresLeaveNoFigureAndKeepAnOldOne) {
  // The first point is good and the second is not, so reading fails part-way through the map; the
  // message must quote the bad number.
  Write("bad.mdt", "*H-MAP\r\n135.0,35.0\r\n13x.5,35.5\r\n*END\r\n");
  // Changed in place by the next line. If the MapFile entry were not found, badmap.ini would equal
  // the good settings and the rows expecting status 1 would fail.
  QByteArray ini = ReadAll(Path("Velna.ini"));
  Write("badmap.ini", ini.replace("MapFile=japan.mdt", "MapFile=bad.mdt"));
  Write("old.png", "an older figure");

  // In the unreadable data file row, "@" alone becomes the folder itself, a path that exists but
  // cannot be read as a file.
  const FailureCase cases[] = {
      {"unknown extension", {"--export", "@/fig.doc", "@/Velna.ini"}, 2, ".png"},
      {"unknown option", {"--export", "@/fig.png", "--fast", "@/Velna.ini"}, 2, "--fast"},
      {"folder that does not exist",
       {"--export", "@/none/fig.png", "@/Velna.ini"},
       1,
       "に書き込めません"},
      {"settings file that does not exist", {"--export", "@/fig.png", "@/none.ini"}, 1, "none.ini"},
      {"data file that cannot be read",
       {"--export", "@/fig.png", "--data", "@", "@/Velna.ini"},
       1,
       "を読み込めません"},
      {"base map with a bad number", {"--export", "@/fig.png", "@/badmap.ini"}, 1, "13x.5"},
      {"base map with a bad number, old figure",
       {"--export", "@/old.png", "@/badmap.ini"},
       1,
       "13x.5"},
  };
  // Taken after the inputs above are written, so the listing already holds them and old.png.
  const QStringList before = FilesInFolder();
  for (const FailureCase& c : cases) {
    QStringList arguments;
    // The table is const and replace() works in place, hence the copy.
    for (const QString& a : c.Arguments) arguments.append(QString(a).replace(u'@', dir_.path()));
    const ProgramRun run = Velna(arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Name << ": " << run.Stderr.toStdString();
    EXPECT_TRUE(run.Stderr.contains(QString::fromUtf8(c.MessagePart)))
        << c.Name << ": " << run.Stderr.toStdString();
    EXPECT_EQ(FilesInFolder(), before) << c.Name;  // no figure, no temporary file
  }
  // The listing compares names only; this shows that the old figure's content was not overwritten
  // either.
  EXPECT_EQ(ReadAll(Path("old.png")), QByteArray("an older figure"));
}

TEST_F(CommandLineRunTest, ReportListsWhatEachDataFileDidNotPlot) {
  // The example's precision is the double square (GridSize 10 needs 6 digits).
  Write("first.grd",
        "53394512\r\n"  // before the first header
        "Camellia japonica\r\n"
        "53394512.05\r\n"
        "35.5,abc,100\r\n"  // longitude no number
        "; a comment line is not kept\r\n"
        "53394\r\n"       // too short for any precision (5 digits: no record)
        "5339451\r\n"     // 7 digits: plotted at this precision
        "30224512\r\n");  // outside 30..46 N
  Write("second.grd", "Pinus pumila\r\n 44.x,145\r\n44.5,145.0,2500\r\n");
  const ProgramRun run =
      Velna({"--export", Path("fig.png"), "--report", "--data", Path("first.grd"), "--data",
             Path("second.grd"), Path("Velna.ini")});
  ASSERT_EQ(run.Status, 0) << run.Stderr.toStdString();
  const QStringList lines = OutputLines(run.Stdout);
  const QStringList expected = {
      Path("first.grd") + QStringLiteral(": 2 件を描画, 3 件は描画されません"),
      QStringLiteral("  1 行目: 53394512: 最初の区分の見出し行より前にあります"),
      QStringLiteral("  4 行目: 35.5,abc,100: 経度が数値ではありません"),
      QStringLiteral("  7 行目: 30224512: 描画範囲の外です"),
      Path("second.grd") + QStringLiteral(": 1 件を描画, 1 件は描画されません"),
      QStringLiteral("  2 行目:  44.x,145: 緯度が数値ではありません"),
  };
  EXPECT_EQ(lines, expected) << run.Stdout.toStdString();
}

// A GBIF-style download (tab-separated UTF-8, Darwin Core names): the columns are guessed,
// the species become the categories, and the report names the rows that gave no record.
TEST_F(CommandLineRunTest, OccurrenceTablesBecomeCategories) {
  // Row 2 lacks only its elevation and is still plotted; row 3 lacks both coordinates and is not.
  // That makes 3 plotted and 1 left out.
  Write("occurrence.txt",
        "gbifID\tscientificName\tdecimalLatitude\tdecimalLongitude\televation\n"
        "1\tFagus crenata\t35.36\t138.73\t1200\n"
        "2\tFagus crenata\t36.10\t139.20\t\n"
        "3\tPinus pumila\t\t\t2500\n"
        "4\tPinus pumila\t35.80\t137.60\t2700\n");
  const ProgramRun run = Velna({"--export", Path("fig.png"), "--report", "--occurrences",
                                Path("occurrence.txt"), Path("Velna.ini")});
  ASSERT_EQ(run.Status, 0) << run.Stderr.toStdString();
  const QStringList lines = OutputLines(run.Stdout);
  // Guards the two index accesses below.
  ASSERT_GE(lines.size(), 2) << run.Stdout.toStdString();
  EXPECT_EQ(lines[0],
            Path("occurrence.txt") + QStringLiteral(": 3 件を描画, 1 件は描画されません"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  4 行: "))) << lines[1].toStdString();

  // A column named that the table does not have is a failure naming it.
  const ProgramRun wrong = Velna({"--export", Path("fig2.png"), "--occurrences",
                                  Path("occurrence.txt"), "--lat", "Breite", Path("Velna.ini")});
  // Status 1 rather than 2: the arguments are well formed, and the missing column shows only
  // against the table's header.
  EXPECT_EQ(wrong.Status, 1);
  EXPECT_TRUE(wrong.Stderr.contains(QStringLiteral("Breite"))) << wrong.Stderr.toStdString();
  // A name of its own is needed, because the successful run above already left fig.png in the
  // folder.
  EXPECT_FALSE(QFile::exists(Path("fig2.png")));
}

// Needs no fixture, since help is printed without a settings file or a figure, on standard output
// and with status 0.
TEST(CommandLineHelpTest, HelpIsPrintedInBothLanguages) {
  const ProgramRun run = Velna({"--help"});
  EXPECT_EQ(run.Status, 0);
  const QString text = QString::fromLocal8Bit(run.Stdout);
  EXPECT_TRUE(text.contains(QStringLiteral("使い方")));
  EXPECT_TRUE(text.contains(QStringLiteral("Usage")));
}

}  // namespace
}  // namespace velna
