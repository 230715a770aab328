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
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class OccurrenceTableTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString WriteText(const QString& name, const QString& text, TextKind kind) {
    return Write(name, EncodeText(text, kind));
  }
  // The message of the error f throws (empty when none).
  static QString Error(const std::function<void()>& f) {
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
  const QString path =
      WriteText(u"occurrence.txt"_qs, QString::fromUtf8(kGbif), {TextEncoding::Utf8, false});
  const TableLayout layout = ReadTableLayout(path);
  EXPECT_EQ(layout.Separator, '\t');
  EXPECT_EQ(layout.HeaderRow, 1);
  EXPECT_EQ(layout.Columns.size(), 12);
  EXPECT_EQ(layout.Preview.size(), 5u);
  const OccurrenceColumns columns = GuessColumns(layout);
  EXPECT_EQ(columns.Latitude, 5);
  EXPECT_EQ(columns.Longitude, 6);
  EXPECT_EQ(columns.GridCode, -1);
  EXPECT_EQ(columns.Elevation, 7);
  EXPECT_EQ(columns.MinElevation, 8);
  EXPECT_EQ(columns.MaxElevation, 9);
  EXPECT_EQ(columns.Category, 3);  // species before scientificName: the shorter legend name

  const OccurrenceScan scan = ScanOccurrences(layout, columns);
  EXPECT_EQ(scan.DataRows, 7);
  ASSERT_EQ(scan.Categories.size(), 3u);
  EXPECT_EQ(scan.Categories[0].Value, u"Fagus crenata"_qs);
  EXPECT_EQ(scan.Categories[0].Rows, 3);
  EXPECT_EQ(scan.Categories[1].Value,
            u"Quercus crispula"_qs);  // the row without a place counts not
  EXPECT_EQ(scan.Categories[1].Rows, 1);
  EXPECT_EQ(scan.Categories[2].Value, u"Abies mariesii"_qs);
  EXPECT_EQ(scan.Problems, (std::vector<RowProblem>{{4, RowProblemKind::NoCoordinates},
                                                    {7, RowProblemKind::OutOfRange}}));

  const OccurrenceData data =
      BuildOccurrenceData(scan, {{0, u"ブナ"_qs}, {2, u"Abies mariesii"_qs}});
  EXPECT_EQ(Lines(data), (QStringList{
                             u"ブナ  "_qs,  // padded: plotting passes over lines of five bytes
                             u"35.6812,139.7671,1250"_qs,
                             u"36.1,138.2,1275"_qs,  // the middle of 1200 and 1350
                             u" -35.25, -5,40"_qs,   // blanks keep it a record
                             u"Abies mariesii"_qs,
                             u"36.5,137.5,2500"_qs,
                         }));
  EXPECT_EQ(data.RecordCount, 4);
  EXPECT_EQ(data.LineCount, 6);
  EXPECT_EQ(data.Skipped, (std::vector<RowProblem>{
                              {4, RowProblemKind::NoCoordinates},
                              {5, RowProblemKind::CategoryNotChosen, 1},
                              {7, RowProblemKind::OutOfRange},
                          }));
  QStringList reasons;
  for (const RowProblem& p : data.Skipped) reasons << RowProblemReason(p, data.Categories);
  EXPECT_EQ(reasons,
            (QStringList{u"緯度・経度がありません"_qs, u"選ばれていない分類「Quercus crispula」"_qs,
                         u"緯度・経度が範囲 (-90〜90, -180〜180) の外です"_qs}));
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
  const QString path = WriteText(u"sheet.csv"_qs, text, {TextEncoding::Utf8, true});
  const TableLayout layout = ReadTableLayout(path);
  EXPECT_EQ(layout.Separator, ',');
  EXPECT_EQ(layout.Columns.first(), u"No"_qs);  // the byte order mark is not in the name
  const OccurrenceColumns columns = GuessColumns(layout);
  EXPECT_EQ(columns.Category, 1);
  EXPECT_EQ(columns.Elevation, 4);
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
      WriteText(u"sheet2.csv"_qs, QString(text).replace(u"\"1,100\""_qs, u"1100"_qs),
                {TextEncoding::Utf8, true});
  const OccurrenceScan scan = ScanOccurrences(ReadTableLayout(fixed), columns);
  ASSERT_EQ(scan.Records.size(), 3u);
  EXPECT_EQ(scan.Records[1].Row, 3);
  EXPECT_EQ(scan.Records[2].Row, 4);  // the line break inside quotes does not start a row
  ASSERT_EQ(scan.Categories.size(), 2u);
  EXPECT_EQ(scan.Categories[0].Value, u"Fagus crenata Blume, 1851"_qs);
  const OccurrenceData data =
      BuildOccurrenceData(scan, {{0, scan.Categories[0].Value}, {1, scan.Categories[1].Value}});
  const QStringList lines = Lines(data);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], u"Fagus crenata Blume, 1851"_qs);
  EXPECT_TRUE(lines[1].startsWith(u"35.6894444"_qs)) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(u",139.767111"_qs)) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(u",1275"_qs));
  EXPECT_EQ(lines[2], u"35.5,139.25,1100"_qs);
  EXPECT_EQ(lines[3], u"Quercus"_qs);
  EXPECT_EQ(lines[4], u"35.5,139.25"_qs);
}

// An older spreadsheet's CSV: Shift-JIS with Japanese column names, grid-square codes.
TEST_F(OccurrenceTableTest, ShiftJisCsvWithJapaneseNamesAndGridCodes) {
  const QString text = QStringLiteral(
      "番号,和名,メッシュコード,標高(m)\r\n"
      "1,ブナ,5339-45-12,550\r\n"
      "2,ブナ,53394512,\r\n"
      "3,ミズナラ,53394,120\r\n"
      "4,ミズナラ;変種,533945123,1250\r\n"
      "5,,533945,\r\n");
  const QString path = WriteText(u"sjis.csv"_qs, text, {TextEncoding::Cp932, false});
  const TableLayout layout = ReadTableLayout(path);
  EXPECT_EQ(layout.Kind.Encoding, TextEncoding::Cp932);
  EXPECT_EQ(layout.Columns[1], u"和名"_qs);
  const OccurrenceColumns columns = GuessColumns(layout);
  EXPECT_EQ(columns.GridCode, 2);
  EXPECT_EQ(columns.Elevation, 3);
  EXPECT_EQ(columns.Category, 1);
  const OccurrenceScan scan = ScanOccurrences(layout, columns);
  ASSERT_EQ(scan.Problems.size(), 1u);
  EXPECT_EQ(scan.Problems[0], (RowProblem{4, RowProblemKind::GridCodeLength, 5}));
  EXPECT_EQ(RowProblemReason(scan.Problems[0], scan.Categories),
            u"メッシュコードの桁数が 5 です (6〜10 桁)"_qs);
  std::vector<ChosenCategory> chosen;
  for (int v : MostFrequentCategories(scan))
    chosen.push_back({v, scan.Categories[std::size_t(v)].Value});
  const OccurrenceData data = BuildOccurrenceData(scan, chosen);
  EXPECT_EQ(Lines(data), (QStringList{
                             u"ブナ  "_qs,
                             u"53394512.05"_qs,
                             u"53394512"_qs,
                             u"ミズナラ；変種"_qs,  // ";" would start a comment in the saved file
                             u"533945123.12"_qs,
                             u"(名前なし)"_qs,
                             u"533945"_qs,
                         }));
}

// Unicode text from a spreadsheet: UTF-16 with its mark, tab-separated.
TEST_F(OccurrenceTableTest, Utf16Table) {
  const QString text =
      QStringLiteral("種名\t緯度\t経度\t標高\r\nブナ\t35.5\t139.25\t1234\r\nブナ\t36\t140\t\r\n");
  const QString path = WriteText(u"unicode.txt"_qs, text, {TextEncoding::Utf16Le, true});
  const OccurrenceData data = ImportOccurrences(path);
  EXPECT_EQ(Lines(data), (QStringList{u"ブナ  "_qs, u"35.5,139.25,1234"_qs, u"36,140"_qs}));
}

// The command line's way: columns by name or number, categories by value.
TEST_F(OccurrenceTableTest, ExplicitChoices) {
  const QString path =
      WriteText(u"occurrence.txt"_qs, QString::fromUtf8(kGbif), {TextEncoding::Utf8, false});
  OccurrenceChoices choices;
  choices.Category = u"scientificname"_qs;  // case does not matter
  choices.Elevation = u"11"_qs;             // verbatimElevation, by number
  choices.Categories = QStringList{u"Abies mariesii Mast."_qs};
  const OccurrenceData data = ImportOccurrences(path, choices);
  EXPECT_EQ(Lines(data), (QStringList{u"Abies mariesii Mast."_qs, u"36.5,137.5"_qs}));
  choices.Categories = QStringList{u"Fagus crenata Blume"_qs};
  EXPECT_EQ(Lines(ImportOccurrences(path, choices)),
            (QStringList{u"Fagus crenata Blume"_qs, u"35.6812,139.7671,1250"_qs,
                         u"36.1,138.2,1275"_qs, u" -35.25, -5"_qs}));

  choices = {};
  choices.Category = u"genus"_qs;
  EXPECT_TRUE(
      Error([&] { ImportOccurrences(path, choices); }).contains(u"列「genus」はありません"_qs));
  choices = {};
  choices.Categories = QStringList{u"Pinus"_qs};
  EXPECT_TRUE(Error([&] {
                ImportOccurrences(path, choices);
              }).contains(u"分類「Pinus」の行はありません"_qs));
}

TEST_F(OccurrenceTableTest, Angles) {
  struct Case {
    const char16_t* text;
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
    double degrees = 0;
    EXPECT_EQ(ParseAngle(text, c.latitude, degrees), c.ok);
    if (c.ok) {
      EXPECT_NEAR(degrees, c.degrees, 1e-12);
    }
  }
}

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
    bool ok;
  };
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
    char separator;
  };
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
  const int widths[] = {1, 7, 8, 9, 100, 101, 0, 3};
  for (int row = 0; row < 40; ++row) {
    const int fields = 90 + row % 13;
    for (int f = 0; f < fields; ++f) {
      if (f) text += '\t';
      text += QByteArray(widths[(row + f) % 8], char('a' + f % 26));
    }
    text += '\n';
  }
  const QString path = Write(u"wide.txt"_qs, text);
  TableReader reader(path, '\t');
  reader.KeepFields(3);
  for (int row = 0; row < 40; ++row) {
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.FieldCount(), 90 + row % 13) << row;
    EXPECT_EQ(reader.Field(2).size(), widths[(row + 2) % 8]);
  }
  EXPECT_FALSE(reader.Next());
}

// Header row found below title rows; duplicated names; columns given by number.
TEST_F(OccurrenceTableTest, HeaderRowAndDuplicatedNames) {
  const QString titled = WriteText(
      u"titled.csv"_qs, u"Survey of 2001,,\r\n,,\r\nSpecies,Lat,Lon\r\nFagus,35.5,139.5\r\n"_qs,
      {TextEncoding::Utf8, false});
  const TableLayout layout = ReadTableLayout(titled);
  EXPECT_EQ(layout.HeaderRow, 3);
  EXPECT_EQ(Lines(ImportOccurrences(titled)), (QStringList{u"Fagus "_qs, u"35.5,139.5"_qs}));

  const QString twice =
      WriteText(u"twice.csv"_qs, u"species,緯度,経度,緯度\r\nFagus,35.5,139.5,36\r\n"_qs,
                {TextEncoding::Utf8, false});
  EXPECT_EQ(Error([&] { ImportOccurrences(twice); }),
            QStringLiteral("%1 の 1 行目: 列の名前「緯度」が 2 列目と 4 "
                           "列目にあります。どちらの列を使うか選んでください")
                .arg(QDir::toNativeSeparators(twice)));
  OccurrenceChoices choices;
  choices.Latitude = u"4"_qs;
  choices.Longitude = u"経度"_qs;
  EXPECT_EQ(Lines(ImportOccurrences(twice, choices)), (QStringList{u"Fagus "_qs, u"36,139.5"_qs}));
  choices.Latitude = u"緯度"_qs;
  EXPECT_TRUE(
      Error([&] { ImportOccurrences(twice, choices); }).contains(u"列の番号で選んでください"_qs));
}

TEST_F(OccurrenceTableTest, BadInput) {
  const QString quote = u"\""_qs;
  struct Case {
    const char* name;
    QByteArray bytes;
    QString message;  // after "<path>"
  };
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) & 0xFF);
  const Case cases[] = {
      {"ragged.csv", "species,lat,lon\nFagus,35.5,139.5\nFagus,35.5\n",
       u" の 3 行目: 列の数が 2 で、見出しの列の数 3 と違います"_qs},
      {"more.csv", "species,lat,lon\nFagus,35.5,139.5,7\n",
       u" の 2 行目: 列の数が 4 で、見出しの列の数 3 と違います"_qs},
      {"open-quote.csv", "species,lat,lon\nFagus,35.5,139.5\n\"Fagus,35.5,139.5\nmore\n",
       u" の 3 行目: 1 列目の引用符 ("_qs + quote +
           u") がファイルの終わりまで閉じられていません"_qs},
      {"empty.csv", "", u" は空です: 出現記録の表ではありません"_qs},
      {"blank.csv", "\r\n\r\n", u" は空です: 出現記録の表ではありません"_qs},
      {"text-lat.csv", "species,lat,lon\nFagus,35.5,139.5\nFagus,north,139.5\n",
       u" の 3 行目、2 列目「lat」の値「north」は緯度として読めません"_qs},
      {"text-code.csv", "species,メッシュコード\nFagus,5339a512\n",
       u" の 2 行目、2 列目「メッシュコード」の値「5339a512」はメッシュコードとして読めません"_qs},
      {"not-a-table.grd", "Herbarium\n53394512\n53394513\n",
       u" は表ではありません: タブ、コンマ、セミコロンで区切られた列が見つかりません"_qs},
      {"no-place.csv", "name,date\nFagus,2001\n",
       u": 緯度と経度の列、またはメッシュコードの列を選んでください"_qs},
      {"nul.csv", QByteArray("species,lat,lon\nFa") + QByteArray(1, '\0') + "gus,35.5,139.5\n",
       u" の 2 行目: NUL のバイトがあります (テキストの表ではありません)"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name), c.bytes);
    EXPECT_EQ(Error([&] { ImportOccurrences(path); }), QDir::toNativeSeparators(path) + c.message);
  }
  // Binary garbage and one 50 MB line: a clear refusal, quickly, never a crash.
  const QString binary = Write(u"garbage.csv"_qs, garbage);
  EXPECT_FALSE(Error([&] { ImportOccurrences(binary); }).isEmpty());
  const QString huge = Write(u"huge.csv"_qs, QByteArray(50 << 20, 'x'));
  EXPECT_TRUE(Error([&] { ImportOccurrences(huge); }).contains(u"は表ではありません"_qs));
  QByteArray longRow = "species,lat,lon\nFagus,35.5,\"";
  longRow += QByteArray(70 << 20, 'x');
  const QString tooLong = Write(u"long.csv"_qs, longRow);
  EXPECT_TRUE(Error([&] { ImportOccurrences(tooLong); }).contains(u"長すぎます"_qs));

#ifdef Q_OS_UNIX
  // A FIFO is refused before it could block the reading.
  const QString fifo = dir_.filePath(u"fifo.csv"_qs);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(Error([&] { ImportOccurrences(fifo); }),
            QDir::toNativeSeparators(fifo) + u" は通常のファイルではありません"_qs);
#endif

  // A header alone.
  const QString header = Write(u"header.csv"_qs, "species,lat,lon\r\n\r\n");
  EXPECT_EQ(
      Error([&] { ImportOccurrences(header); }),
      QDir::toNativeSeparators(header) + u" には見出しの行 (1 行目) のほかに行がありません"_qs);
}

}  // namespace
}  // namespace velna
