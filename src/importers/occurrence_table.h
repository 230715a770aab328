// Occurrence tables (a GBIF download's occurrence.txt, a herbarium database export, a
// spreadsheet saved as CSV) turned into distribution data: one category header line per
// chosen category value (a species, say), followed by its records as coordinate records
// ("lat,lon[,elevation]") or grid-square code records, so the store and a saved data file
// hold ordinary data.
//
// The steps, each usable on its own (the window shows a dialog between them, the command
// line passes its choices straight through):
//   1. ReadTableLayout: the separator, the header row and the column names, from the start;
//   2. GuessColumns: the columns by name (Darwin Core terms, English and Japanese names);
//   3. ScanOccurrences: the whole table read once with the chosen columns: every row's
//      record, the category values with their counts, the rows that cannot be plotted;
//   4. BuildOccurrenceData: the data lines for the chosen categories.
// Each throws std::runtime_error with a message naming the file, the row and the column;
// nothing is kept of a failed reading.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text_encoding.h"

namespace velna {

// Why a row gives no record.
enum class RowProblemKind : std::uint8_t {
  NoCoordinates,      // the latitude or the longitude is empty
  OutOfRange,         // outside -90..90 / -180..180
  NoGridCode,         // the grid-square code is empty
  GridCodeLength,     // Detail: the number of digits (not 6 to 10)
  CategoryNotChosen,  // Detail: the category value (index into the category values)
};

// A row that gives no record, with its 1-based row number in the file (the header's row
// counts) and why: 16 bytes, so a million of them stay small. The record report lists these.
struct RowProblem {
  qint64 Row = 0;
  RowProblemKind Kind = RowProblemKind::NoCoordinates;
  int Detail = 0;
  friend bool operator==(const RowProblem&, const RowProblem&) = default;
};

struct CategoryValue;

// The reason in words, e.g. "緯度・経度がありません"; categories: the values Detail points into.
QString RowProblemReason(const RowProblem& problem, const std::vector<CategoryValue>& categories);

struct TableLayout {
  QString Path;
  TextKind Kind;                     // of the file
  char Separator = '\t';             // '\t', ',' or ';'
  qint64 HeaderRow = 1;              // 1-based
  QStringList Columns;               // the header's names, as written
  std::vector<QStringList> Preview;  // up to five rows after the header
};

// Reads the start of the table. Throws for an empty file, a file with no separator (not a
// table), a header without a following row is fine (ScanOccurrences then finds no rows).
TableLayout ReadTableLayout(const QString& path);

// Column numbers are 0-based; -1 means none.
struct OccurrenceColumns {
  int Latitude = -1;
  int Longitude = -1;
  int GridCode = -1;      // used when latitude and longitude are not both chosen
  int Elevation = -1;     // metres; "1200-1350" gives its middle
  int MinElevation = -1;  // with MaxElevation: their middle; alone: itself
  int MaxElevation = -1;
  int Category = -1;  // none: every row in one category named after the file
  friend bool operator==(const OccurrenceColumns&, const OccurrenceColumns&) = default;
};

// A recognised name that stands in two columns: which one is meant cannot be told.
struct ColumnAmbiguity {
  int OccurrenceColumns::*Role;
  QString Message;  // names the row and both columns
};

// The columns recognised by name, case and width ignored ("decimalLatitude", "緯度",
// "Latitude", "dwc:decimalLatitude" ...). A role whose name stands in two columns is left
// unchosen and listed in ambiguities; without that list it throws.
OccurrenceColumns GuessColumns(const TableLayout& layout,
                               std::vector<ColumnAmbiguity>* ambiguities = nullptr);

// The column a command line names: a header name (case and width ignored) or a 1-based
// column number. Throws when there is no such column or the name is in two columns.
int FindColumn(const TableLayout& layout, const QString& nameOrNumber);

struct CategoryValue {
  QString Value;  // as in the file; empty for rows without one
  qint64 Rows = 0;
};

// The table read with the chosen columns.
struct OccurrenceScan {
  TableLayout Layout;
  OccurrenceColumns Columns;
  std::vector<CategoryValue> Categories;  // most rows first, then in order of appearance
  std::vector<RowProblem> Problems;       // rows without a usable place
  qint64 DataRows = 0;                    // rows after the header, empty lines excepted

  // Each row with a place: its row number, category (index into Categories), and the
  // length of its record line (CP932) in RecordText, where the lines stand one after the
  // other in the order of Records. 16 bytes a row.
  struct Record {
    qint64 Row;
    int Category;
    int Length;
  };
  std::vector<Record> Records;
  QByteArray RecordText;
};

// Progress of a long reading: bytes read, file size. Returning false cancels (the reading
// then throws OccurrenceCancelled).
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;
struct OccurrenceCancelled : std::runtime_error {
  OccurrenceCancelled() : std::runtime_error("cancelled") {}
};

// Reads every row. Throws, naming the row and the column, for a table with no row after the
// header, a row with more or fewer fields than the header, a value in a chosen column that is not
// what the column should hold (text in the latitude column), and whatever the table reader refuses.
// Rows without coordinates or with coordinates outside -90..90 / -180..180 are Problems, not
// errors. Needs a latitude and a longitude column, or a grid-square code column.
OccurrenceScan ScanOccurrences(const TableLayout& layout, const OccurrenceColumns& columns,
                               const ReadProgress& progress = {});

// The six most frequent values (fewer when there are fewer), as indices into Categories.
std::vector<int> MostFrequentCategories(const OccurrenceScan& scan, int count = 6);

struct ChosenCategory {
  int Value = 0;  // index into OccurrenceScan::Categories
  QString Name;   // the legend name: the value itself unless renamed
};

struct OccurrenceData {
  QByteArray Text;  // the data lines, each followed by LF (CP932)
  qint64 LineCount = 0;
  qint64 RecordCount = 0;
  std::vector<RowProblem> Skipped;        // Problems and the rows of categories not chosen, by row
  std::vector<CategoryValue> Categories;  // what CategoryNotChosen's Detail points into
};

// The data lines: for each chosen category (at most six, in the order given) its header
// line, then its records in the order of the file. A name is made a header line that
// plotting reads as one: blanks and line breaks at its ends dropped, ";" (a comment in a
// data file) made full-width, a name starting with a digit given a leading "#", a name shorter
// than six bytes padded with blanks. Throws for a name CP932 cannot hold and for more than
// six categories.
OccurrenceData BuildOccurrenceData(const OccurrenceScan& scan,
                                   const std::vector<ChosenCategory>& chosen);

// The header line a legend name becomes (see BuildOccurrenceData); false when CP932 cannot
// hold the name.
bool CategoryHeaderLine(const QString& name, QByteArray& line);

// The whole import without a dialog, for the command line: columns by name or number
// (empty: the guess), categories by value (empty: the six most frequent).
struct OccurrenceChoices {
  QString Latitude, Longitude, GridCode, Elevation, Category;
  QStringList Categories;
};
OccurrenceData ImportOccurrences(const QString& path, const OccurrenceChoices& choices = {});

// Reading a value: decimal degrees ("35.6812", "-135.1") or degrees, minutes and seconds
// ("35°41'22\"N", "N35 41 22.5", "北緯35度41分22秒"). isLatitude decides which hemisphere
// letters belong. False when the text is neither.
bool ParseAngle(QStringView text, bool isLatitude, double& degrees);
// Metres: "1250", "1250 m", "1200-1350" (its middle), "1200〜1300m"; false when not.
bool ParseElevation(QStringView text, double& metres);

}  // namespace velna
