/*
 * Drives the import of occurrence tables from bytes on disk to the CP932 text that plotting reads.
 * Each table test writes a file into a temporary folder, then either takes the steps one at a time
 * (ReadTableLayout, GuessColumns, ScanOccurrences, BuildOccurrenceData) or lets ImportOccurrences
 * do the whole way from a path and optional choices. Each step takes what the one before returned:
 * the layout gives the columns, both give the scan, and the scan with the chosen categories gives
 * the text. The other tests call the parsers for angles, elevations, separators and legend lines
 * directly. Refusals are checked by their message, because that is what names the row and column.
 */
#include "importers/occurrence_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "importers/table_reader.h"
#include "platform/cp932.h"
#include "platform/text_encoding.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace velna {
namespace {

// The lines of data text, CP932 decoded for readable failures.
QStringList Lines(const OccurrenceData& data) {
  QStringList lines;
  for (const QByteArray& line : data.Text.split('\n')) lines.append(Cp932Decode(line));
  // Text that ends in a line break splits into one empty piece too many. One such piece is
  // dropped, so a second empty line at the end would still show up as a difference.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own: two tests can
// both write occurrence.txt without meeting, and the folder goes when the fixture does.
class OccurrenceTableTest : public ::testing::Test {
 protected:
  // The file is closed, and so flushed, when f leaves scope, which is why the returned path can be
  // read at once. A failed open is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The kind holds the encoding and whether a byte order mark is written, so one QString can be
  // stored as UTF-8, UTF-16 or CP932.
  QString WriteText(const QString& name, const QString& text, TextKind kind) {
    return Write(name, EncodeText(text, kind));
  }
  // The message of the error f throws (empty when none).
  static QString Error(const std::function<void()>& f) {
    // Catches std::runtime_error and what derives from it. An exception of another type passes
    // through and fails the test, so the type thrown is checked along with the words.
    try {
      f();
    } catch (const std::runtime_error& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }
  QTemporaryDir dir_;
};

// A GBIF download: tab-separated UTF-8 with Darwin Core terms, interpreted coordinates and
// elevations, rows without coordinates.
const char* const kGbif =
    "gbifID\tcatalogNumber\tscientificName\tspecies\tcountryCode\tdecimalLatitude\t"
    "decimalLongitude\televation\tminimumElevationInMeters\tmaximumElevationInMeters\t"
    "verbatimElevation\teventDate\n"
    "101\tTNS-1\tFagus crenata Blume\tFagus crenata\tJP\t35.6812\t139.7671\t1250\t\t\t1250 "
    "m\t2001-05-01\n"
    "102\tTNS-2\tFagus crenata Blume\tFagus crenata\tJP\t36.1\t138.2\t\t1200\t1350\t1200-1350 m\t\n"
    "103\tTNS-3\tQuercus crispula Blume\tQuercus crispula\tJP\t\t\t\t\t\t\t2003\n"
    "104\tTNS-4\tQuercus crispula Blume\tQuercus crispula\tJP\t34.5\t135.5\t\t\t\t\t\n"
    "105\tTNS-5\tFagus crenata Blume\tFagus crenata\tJP\t-35.25\t-5\t40\t\t\t\t\n"
    "106\tTNS-6\tAbies mariesii Mast.\tAbies mariesii\tJP\t95\t139\t\t\t\t\t\n"
    "107\tTNS-7\tAbies mariesii Mast.\tAbies mariesii\tJP\t36.5\t137.5\t2500\t\t\t\t\n";

TEST_F(OccurrenceTableTest, GbifDownload) {
  const QString path = WriteText(QStringLiteral("occurrence.txt"), QString::fromUtf8(kGbif),
                                 {TextEncoding::Utf8, false});
  const TableLayout layout = ReadTableLayout(path);
  EXPECT_EQ(layout.Separator, '\t');
  EXPECT_EQ(layout.HeaderRow, 1);
  EXPECT_EQ(layout.Columns.size(), 12);
  // The preview stops at five rows although the file has seven rows of data.
  EXPECT_EQ(layout.Preview.size(), 5u);
  const OccurrenceColumns columns = GuessColumns(layout);
  // Column indexes count from 0 and -1 means no such column. verbatimElevation, at index 10, is
  // not taken for the elevation, because a column named elevation exists at index 7.
  EXPECT_EQ(columns.Latitude, 5);
  EXPECT_EQ(columns.Longitude, 6);
  EXPECT_EQ(columns.GridCode, -1);
  EXPECT_EQ(columns.Elevation, 7);
  EXPECT_EQ(columns.MinElevation, 8);
  EXPECT_EQ(columns.MaxElevation, 9);
  EXPECT_EQ(columns.Category, 3);  // species before scientificName: the shorter legend name

  // Scanning sorts rows into records and problems before a category is chosen. Of the seven rows
  // five become records: three Fagus, one Quercus and one Abies.
  const OccurrenceScan scan = ScanOccurrences(layout, columns);
  EXPECT_EQ(scan.DataRows, 7);
  ASSERT_EQ(scan.Categories.size(), 3u);
  EXPECT_EQ(scan.Categories[0].Value, QStringLiteral("Fagus crenata"));
  EXPECT_EQ(scan.Categories[0].Rows, 3);
  EXPECT_EQ(scan.Categories[1].Value,
            QStringLiteral("Quercus crispula"));  // the row without a place counts not
  EXPECT_EQ(scan.Categories[1].Rows, 1);
  EXPECT_EQ(scan.Categories[2].Value, QStringLiteral("Abies mariesii"));
  // Rows are numbered as in the file, from 1 with the header counted, so gbifID 103 is row 4. Row
  // 7 is refused for its latitude of 95, beyond 90.
  EXPECT_EQ(scan.Problems, (std::vector<RowProblem>{{4, RowProblemKind::NoCoordinates},
                                                    {7, RowProblemKind::OutOfRange}}));

  // Each choice pairs an index into scan.Categories with the name to print, so the legend can read
  // ブナ where the table says Fagus crenata. Index 1, Quercus, is left out on purpose and must turn
  // up among the skipped rows.
  const OccurrenceData data = BuildOccurrenceData(
      scan, {{0, QStringLiteral("ブナ")}, {2, QStringLiteral("Abies mariesii")}});
  // Records follow the header line of their category, in file order, with the numbers written as
  // latitude, longitude and elevation.
  EXPECT_EQ(Lines(data),
            (QStringList{
                QStringLiteral("ブナ  "),  // padded: plotting passes over lines of five bytes
                QStringLiteral("35.6812,139.7671,1250"),
                QStringLiteral("36.1,138.2,1275"),  // the middle of 1200 and 1350
                QStringLiteral(" -35.25, -5,40"),   // blanks keep it a record
                QStringLiteral("Abies mariesii"),
                QStringLiteral("36.5,137.5,2500"),
            }));
  // The line count includes the headers: four records and two legend lines make six.
  EXPECT_EQ(data.RecordCount, 4);
  EXPECT_EQ(data.LineCount, 6);
  // The problems of the scan and the rows left out by the choice are merged in row order. The
  // third number is a detail whose meaning depends on the kind; here 1 is the index of the
  // category that was not chosen, which RowProblemReason turns back into its name.
  EXPECT_EQ(data.Skipped, (std::vector<RowProblem>{
                              {4, RowProblemKind::NoCoordinates},
                              {5, RowProblemKind::CategoryNotChosen, 1},
                              {7, RowProblemKind::OutOfRange},
                          }));
  QStringList reasons;
  for (const RowProblem& p : data.Skipped) reasons << RowProblemReason(p, data.Categories);
  EXPECT_EQ(reasons,
            (QStringList{QStringLiteral("緯度・経度がありません"),
                         QStringLiteral("選ばれていない分類「Quercus crispula」"),
                         QStringLiteral("緯度・経度が範囲 (-90〜90, -180〜180) の外です")}));
}

// A spreadsheet CSV: UTF-8 with a byte order mark, quoted fields with commas, doubled quotes
// and a line break, degrees-minutes-seconds, an elevation range in one column.
TEST_F(OccurrenceTableTest, SpreadsheetCsvWithBomAndQuotes) {
  const QString text = QStringLiteral(
      "No,Species,Latitude,Longitude,Elevation,Remarks\r\n"
      "1,\"Fagus crenata Blume, 1851\",35°41'22\"N,139°46'1.6\"E,1200-1350,\"beside the "
      "\"\"old\"\" path\"\r\n"
      "2,\"Fagus crenata Blume, 1851\",35.5,139.25,\"1,100\",\"two\r\nlines\"\r\n"
      "3,Quercus,N35 30 0,E139 15 0,,\r\n");
  const QString path = WriteText(QStringLiteral("sheet.csv"), text, {TextEncoding::Utf8, true});
  const TableLayout layout = ReadTableLayout(path);
  EXPECT_EQ(layout.Separator, ',');
  EXPECT_EQ(layout.Columns.first(),
            QStringLiteral("No"));  // the byte order mark is not in the name
  const OccurrenceColumns columns = GuessColumns(layout);
  EXPECT_EQ(columns.Category, 1);
  EXPECT_EQ(columns.Elevation, 4);
  // Row 3 holds "1,100" as its elevation. Reading it as 1.1 or 1100 would be a guess, so the scan
  // has to stop with an error. The message counts columns from 1, so index 4 appears as column 5.
  try {
    ScanOccurrences(layout, columns);
    ADD_FAILURE() << "no error for 1,100";
  } catch (const std::runtime_error& e) {
    // Thousands separators are not guessed at: the row and column are named.
    EXPECT_EQ(
        QString::fromUtf8(e.what()),
        QStringLiteral("%1 の 3 行目、5 列目「Elevation」の値「1,100」は標高 (m) として読めません")
            .arg(QDir::toNativeSeparators(path)));
  }
  const QString fixed =
      WriteText(QStringLiteral("sheet2.csv"),
                QString(text).replace(QStringLiteral("\"1,100\""), QStringLiteral("1100")),
                {TextEncoding::Utf8, true});
  // The columns guessed for the first file can be used again because the second has the same
  // header; only the one elevation differs.
  const OccurrenceScan scan = ScanOccurrences(ReadTableLayout(fixed), columns);
  ASSERT_EQ(scan.Records.size(), 3u);
  // A row here is a record of the table, not a line of the file: the quoted break in row 3 spreads
  // it over two lines, yet the next record is still row 4.
  EXPECT_EQ(scan.Records[1].Row, 3);
  EXPECT_EQ(scan.Records[2].Row, 4);  // the line break inside quotes does not start a row
  ASSERT_EQ(scan.Categories.size(), 2u);
  EXPECT_EQ(scan.Categories[0].Value, QStringLiteral("Fagus crenata Blume, 1851"));
  const OccurrenceData data =
      BuildOccurrenceData(scan, {{0, scan.Categories[0].Value}, {1, scan.Categories[1].Value}});
  const QStringList lines = Lines(data);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QStringLiteral("Fagus crenata Blume, 1851"));
  // 35 + 41/60 + 22/3600 is 35.68944... without end, so only the leading digits are compared. The
  // longitude is 139 + 46/60 + 1.6/3600 = 139.767111..., and the range 1200-1350 gives its middle,
  // 1275.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("35.6894444"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral(",139.767111"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",1275")));
  EXPECT_EQ(lines[2], QStringLiteral("35.5,139.25,1100"));
  EXPECT_EQ(lines[3], QStringLiteral("Quercus"));
  // N35 30 0 and E139 15 0 become plain degrees. With no elevation in the cell the third number is
  // left out, comma and all, instead of being written as 0.
  EXPECT_EQ(lines[4], QStringLiteral("35.5,139.25"));
}

// An older spreadsheet's CSV: Shift-JIS with Japanese column names, grid-square codes.
TEST_F(OccurrenceTableTest, ShiftJisCsvWithJapaneseNamesAndGridCodes) {
  const QString text = QStringLiteral(
      "番号,和名,メッシュコード,標高(m)\r\n"
      "1,ブナ,5339-45-12,550\r\n"
      "2,ブナ,53394512,\r\n"
      "3,ミズナラ,53394,120\r\n"
      "4,ミズナラ;変種,533945123,1250\r\n"
      "5,,533945,\r\n"
      "6,ブナ,不明,-\r\n");  // the marks of a missing value
  const QString path = WriteText(QStringLiteral("sjis.csv"), text, {TextEncoding::Cp932, false});
  const TableLayout layout = ReadTableLayout(path);
  // The file has no byte order mark, so the encoding has to be recognised from the bytes
  // themselves.
  EXPECT_EQ(layout.Kind.Encoding, TextEncoding::Cp932);
  EXPECT_EQ(layout.Columns[1], QStringLiteral("和名"));
  const OccurrenceColumns columns = GuessColumns(layout);
  EXPECT_EQ(columns.GridCode, 2);
  EXPECT_EQ(columns.Elevation, 3);
  EXPECT_EQ(columns.Category, 1);
  const OccurrenceScan scan = ScanOccurrences(layout, columns);
  // Row 4 has a code of five digits and carries that count as its detail for the message. Row 7
  // has a mark for a missing value where the code should be, which counts as no code at all, not
  // as an unreadable one.
  ASSERT_EQ(scan.Problems.size(), 2u);
  EXPECT_EQ(scan.Problems[0], (RowProblem{4, RowProblemKind::GridCodeLength, 5}));
  EXPECT_EQ(scan.Problems[1], (RowProblem{7, RowProblemKind::NoGridCode}));
  EXPECT_EQ(RowProblemReason(scan.Problems[0], scan.Categories),
            QStringLiteral("メッシュコードの桁数が 5 です (6〜10 桁)"));
  // MostFrequentCategories returns indexes into scan.Categories, and each is paired with its own
  // value as the legend name. ブナ comes first with two usable rows; the other two have one each and
  // stay in the order of the table.
  std::vector<ChosenCategory> chosen;
  for (int v : MostFrequentCategories(scan))
    chosen.push_back({v, scan.Categories[std::size_t(v)].Value});
  const OccurrenceData data = BuildOccurrenceData(scan, chosen);
  // With grid codes the elevation follows the point as two digits of whole hundreds of metres, cut
  // and not rounded: 550 gives 05 and 1250 gives 12. Hyphens in a code are dropped, so 5339-45-12
  // and 53394512 name the same square, and a code without an elevation has no point.
  EXPECT_EQ(Lines(data),
            (QStringList{
                QStringLiteral("ブナ  "),
                QStringLiteral("53394512.05"),
                QStringLiteral("53394512"),
                QStringLiteral("ミズナラ；変種"),  // ";" would start a comment in the saved file
                QStringLiteral("533945123.12"),
                QStringLiteral("(名前なし)"),
                QStringLiteral("533945"),
            }));
}

// Unicode text from a spreadsheet: UTF-16 with its mark, tab-separated.
TEST_F(OccurrenceTableTest, Utf16Table) {
  const QString text =
      QStringLiteral("種名\t緯度\t経度\t標高\r\nブナ\t35.5\t139.25\t1234\r\nブナ\t36\t140\t\r\n");
  const QString path =
      WriteText(QStringLiteral("unicode.txt"), text, {TextEncoding::Utf16Le, true});
  // Given the path alone, ImportOccurrences has to find the encoding, separator, header, columns
  // and categories by itself. The blank elevation in the last row leaves a record of two numbers.
  const OccurrenceData data = ImportOccurrences(path);
  EXPECT_EQ(Lines(data), (QStringList{QStringLiteral("ブナ  "), QStringLiteral("35.5,139.25,1234"),
                                      QStringLiteral("36,140")}));
}

// The command line's way: columns by name or number, categories by value.
TEST_F(OccurrenceTableTest, ExplicitChoices) {
  const QString path = WriteText(QStringLiteral("occurrence.txt"), QString::fromUtf8(kGbif),
                                 {TextEncoding::Utf8, false});
  OccurrenceChoices choices;
  choices.Category = QStringLiteral("scientificname");  // case does not matter
  // Numbers given by the user count from 1, so 11 is the column at index 10.
  choices.Elevation = QStringLiteral("11");             // verbatimElevation, by number
  choices.Categories = QStringList{QStringLiteral("Abies mariesii Mast.")};
  const OccurrenceData data = ImportOccurrences(path, choices);
  // The elevation column of this row holds 2500, but verbatimElevation is blank. The chosen column
  // decides, so the record has no elevation.
  EXPECT_EQ(Lines(data),
            (QStringList{QStringLiteral("Abies mariesii Mast."), QStringLiteral("36.5,137.5")}));
  choices.Categories = QStringList{QStringLiteral("Fagus crenata Blume")};
  // Only the category was replaced, so elevations still come from verbatimElevation: "1250 m"
  // reads as 1250, while the row at -35.25 loses the 40 that its elevation column holds.
  EXPECT_EQ(
      Lines(ImportOccurrences(path, choices)),
      (QStringList{QStringLiteral("Fagus crenata Blume"), QStringLiteral("35.6812,139.7671,1250"),
                   QStringLiteral("36.1,138.2,1275"), QStringLiteral(" -35.25, -5")}));

  // Resetting the choices drops the category and elevation set above, so the error can come from
  // nothing but the unknown column name.
  choices = {};
  choices.Category = QStringLiteral("genus");
  EXPECT_TRUE(Error([&] {
                ImportOccurrences(path, choices);
              }).contains(QStringLiteral("列「genus」はありません")));
  // A category with no rows is an error, not an empty result, so a mistyped name is noticed.
  choices = {};
  choices.Categories = QStringList{QStringLiteral("Pinus")};
  EXPECT_TRUE(Error([&] {
                ImportOccurrences(path, choices);
              }).contains(QStringLiteral("分類「Pinus」の行はありません")));
}

// A minus sign or the letters S and W turn the whole sum negative, not just the degrees: "-35 30"
// is -(35 + 30/60) = -35.5, not -34.5. One to three numbers are accepted, a fourth is refused.
TEST_F(OccurrenceTableTest, Angles) {
  struct Case {
    const char16_t* text;
    // Says which axis is being read, and so which letters fit: N and S for a latitude, E and W for
    // a longitude.
    bool latitude;
    bool ok;
    double degrees;
  };
  const Case cases[] = {
      {u"35°41'22\"N", true, true, 35 + 41 / 60.0 + 22 / 3600.0},
      {u"35°41′22″S", true, true, -(35 + 41 / 60.0 + 22 / 3600.0)},
      {u"139°46'E", false, true, 139 + 46 / 60.0},
      {u"W 5 30", false, true, -5.5},
      {u"北緯35度30分", true, true, 35.5},
      {u"東経１３９度１５分", false, true, 139.25},  // full-width digits
      {u"-35 30", true, true, -35.5},
      {u"35.5", true, true, 35.5},
      {u"35°61'", true, false, 0},       // minutes are below 60
      {u"35°41'22\"E", true, false, 0},  // a longitude letter on a latitude
      {u"abc", true, false, 0},
      {u"", true, false, 0},
      {u"1 2 3 4", true, false, 0},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    // The value is compared only where parsing succeeds; after a refusal nothing is expected of
    // it.
    double degrees = 0;
    EXPECT_EQ(ParseAngle(text, c.latitude, degrees), c.ok);
    if (c.ok) {
      EXPECT_NEAR(degrees, c.degrees, 1e-12);
    }
  }
}

// A range gives its middle, so 1200 - 1351 is 1275.5. In "-10--5" the first and third hyphens are
// signs and the second separates the ends, giving -7.5. A blank text is refused here, although a
// blank elevation cell in a scanned table is accepted as having none.
TEST_F(OccurrenceTableTest, Elevations) {
  struct Case {
    const char16_t* text;
    bool ok;
    double metres;
  };
  const Case cases[] = {
      {u"1250", true, 1250},
      {u"1250 m", true, 1250},
      {u"1200-1350", true, 1275},
      {u"1200 - 1351 m", true, 1275.5},
      {u"1200〜1300m", true, 1250},
      {u"-5", true, -5},
      {u"-10--5", true, -7.5},
      {u"１２００ｍ", true, 1200},
      {u"about 1200", false, 0},
      {u"1,100", false, 0},
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    double metres = 0;
    EXPECT_EQ(ParseElevation(text, metres), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(metres, c.metres);
    }
  }
}

// Headers and names that make no legend line plotting would read wrongly.
TEST_F(OccurrenceTableTest, CategoryHeaderLines) {
  struct Case {
    const char16_t* name;
    QByteArray line;
    // False when the name could not be written whole in CP932. The line is filled in all the same,
    // with "?" for the lost character.
    bool ok;
  };
  // The expected lines show a minimum of six bytes: "Fagus crenata" is long enough, the four bytes
  // of ブナ get two blanks. The a;b line is written as two literals because a hex escape takes in
  // every hex digit that follows, and b is one.
  const Case cases[] = {
      {u"Fagus crenata", "Fagus crenata", true},
      {u"ブナ", "\x83\x75\x83\x69  ", true},
      {u" 1 sp. ", "#1 sp.", true},  // a leading digit would make it a record
      {u"a;b",
       "a\x81\x47"
       "b  ",
       true},
      {u"two\nlines", "two lines", true},
      {u"", "(\x96\xbc\x91\x4f\x82\xc8\x82\xb5)", true},
      {u"Café", "Caf?  ", false},
  };
  for (const Case& c : cases) {
    QByteArray line;
    EXPECT_EQ(CategoryHeaderLine(QString::fromUtf16(c.name), line), c.ok);
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(OccurrenceTableTest, Separators) {
  struct Case {
    std::vector<QByteArray> lines;
    // 0 when no separator is found, which includes having no lines to look at.
    char separator;
  };
  // A separator wins by being steady from line to line, not by turning up: in the first case there
  // are two tabs in each line but commas in only two of the three, and in the second the
  // semicolons hold at two while the commas go 0, 2, 0.
  const Case cases[] = {
      {{"a\tb,c\td", "1\t2,3\t4", "5\t6\t7"}, '\t'},
      {{"a;b;c", "1,5;2,5;3", "4;5;6"}, ';'},  // decimal commas in a semicolon file
      {{"a,b,c", "1,2,3"}, ','},
      {{"\"a;b\",c", "1,2"}, ','},  // a separator inside quotes does not count
      {{"only one column", "x"}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectSeparator(c.lines), c.separator);
}

// A wide table read for its first columns only still counts every field of every row.
TEST_F(OccurrenceTableTest, WideRowsAreCountedWhole) {
  QByteArray text;
  // The widths shift by one place with each row, so separators fall at changing offsets and some
  // fields are empty. In row 4 field 2 has widths[6], which is 0; in row 0 it has widths[2], which
  // is 8.
  const int widths[] = {1, 7, 8, 9, 100, 101, 0, 3};
  for (int row = 0; row < 40; ++row) {
    const int fields = 90 + row % 13;
    for (int f = 0; f < fields; ++f) {
      if (f) text += '\t';
      text += QByteArray(widths[(row + f) % 8], char('a' + f % 26));
    }
    text += '\n';
  }
  const QString path = Write(QStringLiteral("wide.txt"), text);
  TableReader reader(path, '\t');
  // Keeps fields 0 to 2, so Field(2) is the last that may be asked for. FieldCount must still give
  // the full 90 to 102, since the number of fields is what shows a ragged row.
  reader.KeepFields(3);
  for (int row = 0; row < 40; ++row) {
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.FieldCount(), 90 + row % 13) << row;
    EXPECT_EQ(reader.Field(2).size(), widths[(row + 2) % 8]);
  }
  // The line break after the last row ends that row and does not begin an empty one.
  EXPECT_FALSE(reader.Next());
}

// Header row found below title rows; duplicated names; columns given by number.
TEST_F(OccurrenceTableTest, HeaderRowAndDuplicatedNames) {
  const QString titled =
      WriteText(QStringLiteral("titled.csv"),
                QStringLiteral("Survey of 2001,,\r\n,,\r\nSpecies,Lat,Lon\r\nFagus,35.5,139.5\r\n"),
                {TextEncoding::Utf8, false});
  const TableLayout layout = ReadTableLayout(titled);
  // Blank rows count too: the title is row 1, the row of bare commas row 2, the header row 3.
  EXPECT_EQ(layout.HeaderRow, 3);
  EXPECT_EQ(Lines(ImportOccurrences(titled)),
            (QStringList{QStringLiteral("Fagus "), QStringLiteral("35.5,139.5")}));

  const QString twice =
      WriteText(QStringLiteral("twice.csv"),
                QStringLiteral("species,緯度,経度,緯度\r\nFagus,35.5,139.5,36\r\n"),
                {TextEncoding::Utf8, false});
  // With two columns of the same name a guess could plot wrong places, so the import stops and
  // names both, counted from 1.
  EXPECT_EQ(Error([&] { ImportOccurrences(twice); }),
            QStringLiteral("%1 の 1 行目: 列の名前「緯度」が 2 列目と 4 "
                           "列目にあります。どちらの列を使うか選んでください")
                .arg(QDir::toNativeSeparators(twice)));
  // Choosing by number settles it: column 4 holds 36, where column 2 holds 35.5.
  OccurrenceChoices choices;
  choices.Latitude = QStringLiteral("4");
  choices.Longitude = QStringLiteral("経度");
  EXPECT_EQ(Lines(ImportOccurrences(twice, choices)),
            (QStringList{QStringLiteral("Fagus "), QStringLiteral("36,139.5")}));
  // The name is as ambiguous when chosen as when guessed, so the message asks for the number
  // instead.
  choices.Latitude = QStringLiteral("緯度");
  EXPECT_TRUE(Error([&] {
                ImportOccurrences(twice, choices);
              }).contains(QStringLiteral("列の番号で選んでください")));
}

TEST_F(OccurrenceTableTest, BadInput) {
  const QString quote = QStringLiteral("\"");
  struct Case {
    const char* name;
    QByteArray bytes;
    QString message;  // after "<path>"
  };
  // Since 131 is odd, each run of 256 steps gives every byte value once, NUL and line breaks among
  // them; 4096 bytes are sixteen such runs.
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) & 0xFF);
  // Each message is compared whole. An unclosed quote is reported at the row where it opens, not
  // at the end of the file where it is noticed. The NUL byte is joined on as a QByteArray of its
  // own, because a plain literal would end at it.
  const Case cases[] = {
      {"ragged.csv", "species,lat,lon\nFagus,35.5,139.5\nFagus,35.5\n",
       QStringLiteral(" の 3 行目: 列の数が 2 で、見出しの列の数 3 と違います")},
      {"more.csv", "species,lat,lon\nFagus,35.5,139.5,7\n",
       QStringLiteral(" の 2 行目: 列の数が 4 で、見出しの列の数 3 と違います")},
      {"open-quote.csv", "species,lat,lon\nFagus,35.5,139.5\n\"Fagus,35.5,139.5\nmore\n",
       QStringLiteral(" の 3 行目: 1 列目の引用符 (") + quote +
           QStringLiteral(") がファイルの終わりまで閉じられていません")},
      {"empty.csv", "", QStringLiteral(" は空です: 出現記録の表ではありません")},
      {"blank.csv", "\r\n\r\n", QStringLiteral(" は空です: 出現記録の表ではありません")},
      {"text-lat.csv", "species,lat,lon\nFagus,35.5,139.5\nFagus,north,139.5\n",
       QStringLiteral(" の 3 行目、2 列目「lat」の値「north」は緯度として読めません")},
      {"text-code.csv", "species,メッシュコード\nFagus,5339a512\n",
       QStringLiteral(
           " の 2 行目、2 列目「メッシュコード」の値「5339a512」はメッシュコードとして読めません")},
      {"not-a-table.grd", "Herbarium\n53394512\n53394513\n",
       QStringLiteral(
           " は表ではありません: タブ、コンマ、セミコロンで区切られた列が見つかりません")},
      {"no-place.csv", "name,date\nFagus,2001\n",
       QStringLiteral(": 緯度と経度の列、またはメッシュコードの列を選んでください")},
      {"nul-byte.csv", QByteArray("species,lat,lon\nFa") + QByteArray(1, '\0') + "gus,35.5,139.5\n",
       QStringLiteral(" の 2 行目: NUL のバイトがあります (テキストの表ではありません)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name), c.bytes);
    EXPECT_EQ(Error([&] { ImportOccurrences(path); }), QDir::toNativeSeparators(path) + c.message);
  }
  // Binary garbage and one 50 MB line: a clear refusal, quickly, never a crash.
  const QString binary = Write(QStringLiteral("garbage.csv"), garbage);
  EXPECT_FALSE(Error([&] { ImportOccurrences(binary); }).isEmpty());
  const QString huge = Write(QStringLiteral("huge.csv"), QByteArray(50 << 20, 'x'));
  EXPECT_TRUE(
      Error([&] { ImportOccurrences(huge); }).contains(QStringLiteral("は表ではありません")));
  // The header is good, so the file passes as a table and the trouble comes in row 2, where a
  // quote opens and 70 MB follow without a closing one. The message must be about length, not
  // about the open quote: reading stops at a limit before the end of the file is reached.
  QByteArray longRow = "species,lat,lon\nFagus,35.5,\"";
  longRow += QByteArray(70 << 20, 'x');
  const QString tooLong = Write(QStringLiteral("long.csv"), longRow);
  EXPECT_TRUE(Error([&] { ImportOccurrences(tooLong); }).contains(QStringLiteral("長すぎます")));

#ifdef Q_OS_UNIX
  // A FIFO is refused before it could block the reading.
  const QString fifo = dir_.filePath(QStringLiteral("fifo.csv"));
  // Nothing opens the other end of this pipe, so opening it for reading in the usual way would
  // hang the test. Mode 0600 lets the owner read it, which keeps a lack of permission from being
  // the cause of the refusal.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(Error([&] { ImportOccurrences(fifo); }),
            QDir::toNativeSeparators(fifo) + QStringLiteral(" は通常のファイルではありません"));
#endif

  // A header alone.
  const QString header = Write(QStringLiteral("header.csv"), "species,lat,lon\r\n\r\n");
  EXPECT_EQ(Error([&] { ImportOccurrences(header); }),
            QDir::toNativeSeparators(header) +
                QStringLiteral(" には見出しの行 (1 行目) のほかに行がありません"));
}

}  // namespace
}  // namespace velna
