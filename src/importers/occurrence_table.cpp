/*
 * Turns a delimited table of occurrences into the text that plotting reads: one header line per
 * chosen category, followed by its records. ReadTableLayout finds separator and header row,
 * GuessColumns or FindColumn assigns columns, ScanOccurrences converts each data row, and
 * BuildOccurrenceData writes out the chosen categories; ImportOccurrences runs these in that
 * order. The file is opened again for the scan, so the layout's header row and column count must
 * still fit it. A value that cannot be read ends the import with an exception, while a row without
 * a usable place is set aside as a RowProblem and reported among the skipped rows.
 */
#include "importers/occurrence_table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "importers/table_reader.h"
#include "platform/convert.h"
#include "platform/cp932.h"

namespace velna {

namespace {

// Enforced in BuildOccurrenceData, which throws on a seventh category.
constexpr int kMaxCategories = 6;
constexpr qsizetype kShownValue = 40;  // characters of a bad value quoted in a message

// The message goes into the exception as UTF-8, so whoever shows what() has to decode it as UTF-8.
// Being noreturn, it lets callers end a branch here without giving back a value.
[[noreturn]] void Throw(const QString& message) {
  throw std::runtime_error(message.toStdString());
}

QString NativePath(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// Whatever is not marked Cp932 is read as UTF-8; malformed UTF-8 does not fail but gives
// replacement characters.
QString Decode(QByteArrayView bytes, TextEncoding encoding) {
  return encoding == TextEncoding::Cp932 ? Cp932Decode(bytes) : QString::fromUtf8(bytes);
}

// Works on the raw bytes before any decoding, which holds for both encodings: blank and tab never
// occur as a later byte of a multibyte character in CP932 or UTF-8. The result is a view into the
// same bytes and lives no longer than they do. Full-width blanks stay.
QByteArrayView Trimmed(QByteArrayView v) {
  qsizetype b = 0, e = v.size();
  while (b < e && (v[b] == ' ' || v[b] == '\t')) ++b;
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
  return v.sliced(b, e - b);
}

// A header name reduced for matching: width folded (NFKC), lower case, a namespace or URI
// prefix ("dwc:", ".../terms/") and a unit suffix ("(m)") dropped, blanks, "_", "-" and "."
// removed.
QString NormalizedName(const QString& name) {
  QString s = name.normalized(QString::NormalizationForm_KC).toLower().trimmed();
  const qsizetype cut = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u':'));
  // Keeps what follows the last "/" or ":", so "dwc:decimalLatitude" gives "decimallatitude". A
  // name that ends in one of these is left whole, as the cut would leave nothing.
  if (cut >= 0 && cut + 1 < s.size()) s = s.mid(cut + 1);
  // The units are compared after width folding, so a full-width "(m)" matches as well. "Elevation
  // (m)" loses its unit here and the blank before it in the loop below, giving "elevation".
  for (const QString& unit :
       {QStringLiteral("(m)"), QStringLiteral("[m]"), QStringLiteral("(メートル)")}) {
    if (s.endsWith(unit)) s.chop(unit.size());
  }
  QString out;
  out.reserve(s.size());
  for (const QChar c : s) {
    if (c.isSpace() || c == u'_' || c == u'-' || c == u'.' || c == u'"') continue;
    out.append(c);
  }
  return out;
}

// Recognised names of each column, best first (normalized as NormalizedName does).
struct Role {
  // A pointer to member, so that one loop in GuessColumns can fill every column and
  // ImportOccurrences can tell by comparison which column an ambiguity concerns.
  int OccurrenceColumns::*Member;
  std::vector<QString> Names;
};

// Built once, on the first call. A name added here must already be in the form NormalizedName
// returns, or it can never match: lower case, half-width brackets, no blanks, "_", "-" or ".". Its
// place in the list decides which column wins when a table has several fitting names.
const std::vector<Role>& Roles() {
  static const std::vector<Role> roles = {
      {&OccurrenceColumns::Latitude,
       {QStringLiteral("decimallatitude"), QStringLiteral("latitude"), QStringLiteral("lat"),
        QStringLiteral("緯度"), QStringLiteral("北緯"), QStringLiteral("緯度(10進)"),
        QStringLiteral("verbatimlatitude")}},
      {&OccurrenceColumns::Longitude,
       {QStringLiteral("decimallongitude"), QStringLiteral("longitude"), QStringLiteral("lon"),
        QStringLiteral("long"), QStringLiteral("lng"), QStringLiteral("経度"),
        QStringLiteral("東経"), QStringLiteral("経度(10進)"), QStringLiteral("verbatimlongitude")}},
      {&OccurrenceColumns::GridCode,
       {QStringLiteral("メッシュコード"), QStringLiteral("meshcode"), QStringLiteral("gridcode"),
        QStringLiteral("3次メッシュコード"), QStringLiteral("三次メッシュコード"),
        QStringLiteral("3次メッシュ"), QStringLiteral("三次メッシュ"),
        QStringLiteral("地域メッシュコード"), QStringLiteral("標準地域メッシュコード"),
        QStringLiteral("メッシュ"), QStringLiteral("mesh"), QStringLiteral("gridsquare")}},
      {&OccurrenceColumns::Elevation,
       {QStringLiteral("elevation"), QStringLiteral("elevationinmeters"), QStringLiteral("標高"),
        QStringLiteral("altitude"), QStringLiteral("elev"), QStringLiteral("alt"),
        QStringLiteral("海抜"), QStringLiteral("海抜高度"), QStringLiteral("verbatimelevation")}},
      {&OccurrenceColumns::MinElevation,
       {QStringLiteral("minimumelevationinmeters"), QStringLiteral("minimumelevation"),
        QStringLiteral("minelevation"), QStringLiteral("elevationmin"), QStringLiteral("最低標高"),
        QStringLiteral("最小標高"), QStringLiteral("標高下限"), QStringLiteral("標高(下限)")}},
      {&OccurrenceColumns::MaxElevation,
       {QStringLiteral("maximumelevationinmeters"), QStringLiteral("maximumelevation"),
        QStringLiteral("maxelevation"), QStringLiteral("elevationmax"), QStringLiteral("最高標高"),
        QStringLiteral("最大標高"), QStringLiteral("標高上限"), QStringLiteral("標高(上限)")}},
      {&OccurrenceColumns::Category,
       {QStringLiteral("species"), QStringLiteral("scientificname"),
        QStringLiteral("acceptedscientificname"), QStringLiteral("種名"), QStringLiteral("和名"),
        QStringLiteral("学名"), QStringLiteral("種"), QStringLiteral("taxon"),
        QStringLiteral("taxonname"), QStringLiteral("vernacularname"), QStringLiteral("category"),
        QStringLiteral("カテゴリ"), QStringLiteral("カテゴリー"), QStringLiteral("分類群"),
        QStringLiteral("凡例"), QStringLiteral("name"), QStringLiteral("名前")}},
  };
  return roles;
}

// Columns are counted from 0 in the code and from 1 in messages. A column beyond the header gets
// an empty name rather than an access out of bounds.
QString ColumnLabel(const TableLayout& layout, int column) {
  const QString name = column < layout.Columns.size() ? layout.Columns[column] : QString();
  return QStringLiteral("%1 列目「%2」").arg(column + 1).arg(name);
}

QString Shown(const QString& value) {
  return value.size() > kShownValue ? value.left(kShownValue) + QStringLiteral("…") : value;
}

// Numbers as the data file writes them: the shortest text that reads back as the value.
void AppendNumber(QByteArray& out, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr - buffer);
}

// Blanks before a short field keep a record a record: plotting takes a line of five bytes or
// fewer for nothing, a line starting with "-" for a header, and a longitude field of fewer
// than three bytes before the elevation for no longitude.
void AppendPadded(QByteArray& out, double value, int width) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  const qsizetype length = result.ptr - buffer;
  for (qsizetype k = length; k < width; ++k) out.append(' ');
  out.append(buffer, length);
}

// False for no bytes at all, so a grid code field that held only blanks and hyphens counts as
// unreadable, not as a code of length zero.
bool IsAsciiDigits(QByteArrayView v) {
  if (v.isEmpty()) return false;
  for (const char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

// Infinity and NaN are refused even if the conversion takes them, so range checks and averages
// further on only meet finite values.
bool ReadNumber(QByteArrayView bytes, double& value) {
  return TryStrToFloat(std::string_view(bytes.data(), std::size_t(bytes.size())), value) &&
         std::isfinite(value);
}

// toLatin1 typically puts "?" for a character outside Latin-1, so a "?" here means the text is no
// plain number.
bool ReadNumber(QStringView text, double& value) {
  const QByteArray latin = text.toLatin1();
  for (const char c : latin)
    if (c == '?') return false;
  return ReadNumber(latin, value);
}

// Reads single values of the reader's current row and words the failures. It keeps references
// only, so layout and reader must outlive it, and the row number in a message is the one the
// reader stands on at that moment.
class ScanContext {
 public:
  ScanContext(const TableLayout& layout, const TableReader& reader)
      : layout_(layout), reader_(reader) {}

  [[noreturn]] void FailValue(int column, QByteArrayView value, const QString& kind) const {
    Throw(QStringLiteral("%1 の %2 行目、%3の値「%4」は%5として読めません")
              .arg(NativePath(layout_.Path))
              .arg(reader_.Row())
              .arg(ColumnLabel(layout_, column))
              .arg(Shown(Decode(value, reader_.Encoding())))
              .arg(kind));
  }

  // The plain decimal number is tried on the raw bytes first; only other notations pay for
  // decoding and ParseAngle. The range is not checked here: ScanOccurrences does that and sets the
  // row aside instead of ending the import.
  double Angle(int column, QByteArrayView value, bool isLatitude) const {
    double degrees = 0;
    if (ReadNumber(value, degrees)) return degrees;
    if (ParseAngle(Decode(value, reader_.Encoding()), isLatitude, degrees)) return degrees;
    FailValue(column, value, isLatitude ? QStringLiteral("緯度") : QStringLiteral("経度"));
  }

  // An empty value, or one of the marks spreadsheets put for "no value" ("-", "NA", "不明").
  bool Missing(QByteArrayView value) const {
    if (value.isEmpty()) return true;
    const char c = value[0];
    // A value that starts like a number is decided from its first bytes, without decoding. "-"
    // counts as a number only with a digit behind it, so "-5" is a value while "-" alone goes on
    // to the list of marks.
    if ((c >= '0' && c <= '9') || c == '+' || c == '.' ||
        (c == '-' && value.size() > 1 && value[1] >= '0' && value[1] <= '9'))
      return false;
    static const QStringList marks = {
        QStringLiteral("-"),    QStringLiteral("--"),      QStringLiteral("―"),
        QStringLiteral("ー"),   QStringLiteral("?"),       QStringLiteral("na"),
        QStringLiteral("n/a"),  QStringLiteral("nan"),     QStringLiteral("null"),
        QStringLiteral("none"), QStringLiteral("unknown"), QStringLiteral("不明"),
        QStringLiteral("なし"), QStringLiteral("無し")};
    const QString text = Decode(value, reader_.Encoding())
                             .normalized(QString::NormalizationForm_KC)
                             .trimmed()
                             .toLower();
    return marks.contains(text);
  }

  // False when the field is empty.
  bool Elevation(int column, double& metres) const {
    // A negative column means that none was chosen, which counts as no value. Text that is neither
    // a missing mark nor readable throws, so false never hides a bad value.
    if (column < 0) return false;
    const QByteArrayView value = Trimmed(reader_.Field(column));
    if (Missing(value)) return false;
    if (ReadNumber(value, metres)) return true;
    if (ParseElevation(Decode(value, reader_.Encoding()), metres)) return true;
    FailValue(column, value, QStringLiteral("標高 (m) "));
  }

 private:
  const TableLayout& layout_;
  const TableReader& reader_;
};

}  // namespace

// What Detail means depends on the kind: the number of digits for GridCodeLength, an index into
// categories for CategoryNotChosen. That index belongs to the sorted list of the scan, so pass the
// Categories of the same scan or of the data built from it; an index beyond the list gives an
// empty name.
QString RowProblemReason(const RowProblem& problem, const std::vector<CategoryValue>& categories) {
  switch (problem.Kind) {
    case RowProblemKind::NoCoordinates:
      return QStringLiteral("緯度・経度がありません");
    case RowProblemKind::OutOfRange:
      return QStringLiteral("緯度・経度が範囲 (-90〜90, -180〜180) の外です");
    case RowProblemKind::NoGridCode:
      return QStringLiteral("メッシュコードがありません");
    case RowProblemKind::GridCodeLength:
      return QStringLiteral("メッシュコードの桁数が %1 です (6〜10 桁)").arg(problem.Detail);
    case RowProblemKind::CategoryNotChosen: {
      const std::size_t k = std::size_t(problem.Detail);
      return QStringLiteral("選ばれていない分類「%1」")
          .arg(k < categories.size() ? Shown(categories[k].Value) : QString());
    }
  }
  return {};
}

TableLayout ReadTableLayout(const QString& path) {
  TableLayout layout;
  layout.Path = path;
  // The first lines decide the separator.
  std::vector<QByteArray> firstLines;
  {
    TextLineReader lines(path);
    QByteArrayView line;
    qsizetype bytes = 0;
    // Stops at 50 lines that are not empty or once 1 MiB is gathered, whichever comes first. Each
    // line adds at most 64 KiB, so a file without line breaks cannot fill the memory.
    while (firstLines.size() < 50 && bytes < (qsizetype(1) << 20) && lines.Next(line)) {
      if (line.isEmpty()) continue;
      // A very long line is judged by its start.
      firstLines.push_back(line.first(std::min<qsizetype>(line.size(), 1 << 16)).toByteArray());
      bytes += firstLines.back().size();
    }
    layout.Kind = lines.FileKind();
    if (firstLines.empty())
      Throw(QStringLiteral("%1 は空です: 出現記録の表ではありません").arg(NativePath(path)));
  }
  layout.Separator = DetectSeparator(firstLines);
  if (layout.Separator == 0) {
    Throw(QStringLiteral(
              "%1 は表ではありません: タブ、コンマ、セミコロンで区切られた列が見つかりません")
              .arg(NativePath(path)));
  }
  // The header: the first of the first rows with a name we know (title rows above it are
  // passed over), else the first row with two or more fields.
  TableReader reader(path, layout.Separator);
  std::vector<std::pair<qint64, QStringList>> rows;
  // Takes up to 25 rows but looks for the header only in the first 20 of them: even a header at
  // index 19 leaves the rows 20 to 24 for the five of the preview. Rows with a single field, such
  // as titles, are not collected, yet reader.Row() still counts them, so the number stored as
  // HeaderRow is the reader's own.
  while (rows.size() < 25 && reader.Next()) {
    if (reader.FieldCount() < 2) continue;
    QStringList fields;
    for (int i = 0; i < reader.FieldCount(); ++i)
      fields.append(Decode(reader.Field(i), reader.Encoding()).trimmed());
    rows.emplace_back(reader.Row(), fields);
  }
  if (rows.empty()) {
    Throw(QStringLiteral("%1 は表ではありません: 2 つ以上の列がある行がありません")
              .arg(NativePath(path)));
  }
  // Stays 0 when no row holds a known name, which makes the first collected row the header. One
  // matching cell is enough to settle on a row.
  std::size_t header = 0;
  bool known = false;
  for (std::size_t r = 0; r < std::min<std::size_t>(rows.size(), 20) && !known; ++r) {
    for (const QString& field : rows[r].second) {
      const QString n = NormalizedName(field);
      for (const Role& role : Roles()) {
        if (std::find(role.Names.begin(), role.Names.end(), n) != role.Names.end()) known = true;
      }
    }
    if (known) header = r;
  }
  layout.HeaderRow = rows[header].first;
  layout.Columns = rows[header].second;
  for (std::size_t r = header + 1; r < rows.size() && layout.Preview.size() < 5; ++r)
    layout.Preview.push_back(rows[r].second);
  return layout;
}

// Takes for each role the first name of its list that occurs in the header: with both "lat" and
// "latitude" present, "latitude" wins and "lat" is no conflict. Columns not found stay unset.
OccurrenceColumns GuessColumns(const TableLayout& layout,
                               std::vector<ColumnAmbiguity>* ambiguities) {
  OccurrenceColumns columns;
  QStringList normalized;
  for (const QString& name : layout.Columns) normalized.append(NormalizedName(name));
  for (const Role& role : Roles()) {
    for (const QString& name : role.Names) {
      const qsizetype first = normalized.indexOf(name);
      if (first < 0) continue;
      const qsizetype second = normalized.indexOf(name, first + 1);
      // The same name twice leaves the choice open. Without a list to report to, this throws; with
      // one, the role stays unset and the search ends, so that a less fitting name further down
      // does not quietly take its place.
      if (second >= 0) {
        const QString message = QStringLiteral(
                                    "%1 の %2 行目: 列の名前「%3」が %4 列目と %5 "
                                    "列目にあります。どちらの列を使うか選んでください")
                                    .arg(NativePath(layout.Path))
                                    .arg(layout.HeaderRow)
                                    .arg(layout.Columns[first])
                                    .arg(first + 1)
                                    .arg(second + 1);
        if (!ambiguities) Throw(message);
        ambiguities->push_back({role.Member, message});
        break;
      }
      columns.*role.Member = int(first);
      break;
    }
  }
  // A latitude alone or a longitude alone is no place.
  if (columns.Latitude >= 0 && columns.Longitude >= 0) {
    // Coordinates take precedence over a grid code, so after this a layout is read by one or the
    // other, not both.
    columns.GridCode = -1;
  } else {
    columns.Latitude = columns.Longitude = -1;
  }
  return columns;
}

// A text that reads as a whole number is taken as a column number counted from 1, so a column
// whose name is itself a number can only be chosen by its position. Other texts are compared after
// NormalizedName on both sides: "Decimal Latitude" finds "decimalLatitude". Two matches throw
// rather than taking the first.
int FindColumn(const TableLayout& layout, const QString& nameOrNumber) {
  bool isNumber = false;
  const int number = nameOrNumber.trimmed().toInt(&isNumber);
  if (isNumber) {
    if (number < 1 || number > layout.Columns.size()) {
      Throw(QStringLiteral("%1 に %2 列目はありません (列は %3 まで)")
                .arg(NativePath(layout.Path))
                .arg(number)
                .arg(layout.Columns.size()));
    }
    return number - 1;
  }
  const QString wanted = NormalizedName(nameOrNumber);
  int found = -1;
  for (int i = 0; i < layout.Columns.size(); ++i) {
    if (NormalizedName(layout.Columns[i]) != wanted) continue;
    if (found >= 0) {
      Throw(QStringLiteral(
                "%1: 列の名前「%2」が %3 列目と %4 列目にあります。列の番号で選んでください")
                .arg(NativePath(layout.Path))
                .arg(nameOrNumber)
                .arg(found + 1)
                .arg(i + 1));
    }
    found = i;
  }
  if (found < 0) {
    Throw(
        QStringLiteral("%1 に列「%2」はありません").arg(NativePath(layout.Path)).arg(nameOrNumber));
  }
  return found;
}

// Reads the table again from its start and converts each data row to one record line, without
// filtering by category. The lines go into RecordText end to end with no separator; the lengths in
// Records are the only way to part them again. Problems and Records both grow in row order, and a
// row enters at most one of them, which the merge in BuildOccurrenceData relies on.
OccurrenceScan ScanOccurrences(const TableLayout& layout, const OccurrenceColumns& columns,
                               const ReadProgress& progress) {
  const int width = int(layout.Columns.size());
  const bool byCoordinates = columns.Latitude >= 0 && columns.Longitude >= 0;
  if (!byCoordinates && columns.GridCode < 0) {
    Throw(QStringLiteral("%1: 緯度と経度の列、またはメッシュコードの列を選んでください")
              .arg(NativePath(layout.Path)));
  }
  for (const int c : {columns.Latitude, columns.Longitude, columns.GridCode, columns.Elevation,
                      columns.MinElevation, columns.MaxElevation, columns.Category}) {
    // Negative columns are unchosen and pass; only one beyond the header is refused, before any
    // Field call could use it.
    if (c >= width)
      Throw(QStringLiteral("%1 に %2 列目はありません").arg(NativePath(layout.Path)).arg(c + 1));
  }

  OccurrenceScan scan;
  scan.Layout = layout;
  scan.Columns = columns;
  TableReader reader(layout.Path, layout.Separator);
  while (reader.Row() < layout.HeaderRow) {
    if (!reader.Next())
      Throw(QStringLiteral("%1 の見出しの行 (%2 行目) がありません")
                .arg(NativePath(layout.Path))
                .arg(layout.HeaderRow));
  }
  // The file may have changed since the layout was read. Only the number of columns is compared
  // here, not their names.
  if (reader.FieldCount() != width) {
    Throw(QStringLiteral("%1 の見出しの行 (%2 行目) が読み込みの間に変わりました")
              .arg(NativePath(layout.Path))
              .arg(layout.HeaderRow));
  }
  const ScanContext context(layout, reader);
  // One past the highest column in use: with columns 2 and 5 chosen, keep is 6. Unchosen columns,
  // at -1, add 0.
  int keep = 0;
  for (const int c : {columns.Latitude, columns.Longitude, columns.GridCode, columns.Elevation,
                      columns.MinElevation, columns.MaxElevation, columns.Category})
    keep = std::max(keep, c + 1);
  reader.KeepFields(keep);

  QHash<QByteArray, int> categoryIndex;
  std::vector<QByteArray> categoryBytes;
  std::vector<qint64> categoryRows;
  // Gives a category value its index in order of first appearance. The lookup key only borrows the
  // reader's bytes, which saves a copy for each row; a new value is stored as a copy of its own,
  // because the borrowed bytes do not outlast the row.
  auto category = [&](QByteArrayView value) {
    const QByteArray key = QByteArray::fromRawData(value.data(), value.size());
    const auto it = categoryIndex.constFind(key);
    if (it != categoryIndex.constEnd()) return *it;
    const int index = int(categoryBytes.size());
    categoryBytes.push_back(value.toByteArray());
    categoryRows.push_back(0);
    categoryIndex.insert(categoryBytes.back(), index);
    return index;
  };
  auto problem = [&](RowProblemKind kind, int detail = 0) {
    scan.Problems.push_back({reader.Row(), kind, detail});
  };

  const qint64 fileSize = std::max<qint64>(1, reader.FileSize());
  scan.RecordText.reserve(qsizetype(std::min<qint64>(fileSize / 8, qint64(1) << 28)));
  QByteArray line;
  QByteArray code;
  while (reader.Next()) {
    // Asked only when the row number is a multiple of 16384, to keep the callback out of the
    // common path. A false answer cancels the scan with an exception, so no partial result is
    // returned.
    if (progress && (reader.Row() & 0x3FFF) == 0 && !progress(reader.BytesRead(), fileSize))
      throw OccurrenceCancelled();
    const int n = reader.FieldCount();
    if (n == 0 || (n == 1 && Trimmed(reader.Field(0)).isEmpty())) continue;  // an empty line
    // A row with more or fewer fields would put values under the wrong columns, so this ends the
    // import instead of skipping the row.
    if (n != width) {
      Throw(QStringLiteral("%1 の %2 行目: 列の数が %3 で、見出しの列の数 %4 と違います")
                .arg(NativePath(layout.Path))
                .arg(reader.Row())
                .arg(n)
                .arg(width));
    }
    // Counts the rows that become problems too, so the check after the loop finds a table without
    // rows, not one without usable places.
    ++scan.DataRows;
    line.clear();
    double elevation = 0;
    // The elevation is read before the place, so an unreadable one ends the import even on a row
    // that would be skipped for lacking a place. The lower and upper columns are consulted only
    // when the main column gives nothing: 200 and 400 make 300, and one of them alone is taken as
    // it is.
    bool haveElevation = context.Elevation(columns.Elevation, elevation);
    if (!haveElevation) {
      double low = 0, high = 0;
      const bool haveLow = context.Elevation(columns.MinElevation, low);
      const bool haveHigh = context.Elevation(columns.MaxElevation, high);
      if (haveLow || haveHigh) {
        elevation = haveLow && haveHigh ? (low + high) / 2 : haveLow ? low : high;
        haveElevation = true;
      }
    }
    if (byCoordinates) {
      const QByteArrayView latText = Trimmed(reader.Field(columns.Latitude));
      const QByteArrayView lonText = Trimmed(reader.Field(columns.Longitude));
      if (context.Missing(latText) || context.Missing(lonText)) {
        problem(RowProblemKind::NoCoordinates);
        continue;
      }
      const double lat = context.Angle(columns.Latitude, latText, true);
      const double lon = context.Angle(columns.Longitude, lonText, false);
      if (lat < -90 || lat > 90 || lon < -180 || lon > 180) {
        problem(RowProblemKind::OutOfRange);
        continue;
      }
      // A record must not start with "-", which would make it a header line, so a southern
      // latitude gets a blank in front. The widths 2 and 3 with the comma make at least six bytes:
      // latitude 5 and longitude 7 give " 5,  7".
      if (lat < 0) line.append(' ');
      AppendPadded(line, lat, 2);
      line.append(',');
      AppendPadded(line, lon, 3);
      if (haveElevation) {
        line.append(',');
        AppendNumber(line, elevation);
      }
    } else {
      const QByteArrayView raw = Trimmed(reader.Field(columns.GridCode));
      if (context.Missing(raw)) {
        problem(RowProblemKind::NoGridCode);
        continue;
      }
      code.clear();
      // Blanks and hyphens inside a code are dropped, so "5339-45-99" becomes "53394599". Any
      // other character that is no digit ends the import, while a wrong number of digits only sets
      // the row aside.
      for (const char c : raw)
        if (c != ' ' && c != '-') code.append(c);
      if (!IsAsciiDigits(code))
        context.FailValue(columns.GridCode, raw, QStringLiteral("メッシュコード"));
      if (code.size() < 6 || code.size() > 10) {
        problem(RowProblemKind::GridCodeLength, int(code.size()));
        continue;
      }
      line.append(code);
      // The elevation code: hundreds of metres, two digits.
      if (haveElevation && elevation >= 0 && elevation < 10000) {
        const int hundreds = int(elevation / 100);
        line.append('.');
        line.append(char('0' + hundreds / 10));
        line.append(char('0' + hundreds % 10));
      }
    }
    // Reached only by rows with a usable place, so the category counts leave out the problem rows,
    // and a value found only on such rows is not listed. Without a category column, all records
    // share the one empty value.
    const int k =
        columns.Category >= 0 ? category(Trimmed(reader.Field(columns.Category))) : category({});
    ++categoryRows[std::size_t(k)];
    scan.Records.push_back({reader.Row(), k, int(line.size())});
    scan.RecordText.append(line);
  }
  if (progress) progress(fileSize, fileSize);
  if (scan.DataRows == 0) {
    Throw(QStringLiteral("%1 には見出しの行 (%2 行目) のほかに行がありません")
              .arg(NativePath(layout.Path))
              .arg(layout.HeaderRow));
  }

  // Most rows first; equal counts in the order the values first appear.
  std::vector<int> order(categoryBytes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return categoryRows[std::size_t(a)] > categoryRows[std::size_t(b)];
  });
  // The inverse of order: old index to new index. With counts 3, 7, 7, order is 1, 2, 0 and
  // newIndex is 2, 0, 1. The records hold first-appearance indices until the loop at the end
  // rewrites them, so the two must change together.
  std::vector<int> newIndex(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    newIndex[std::size_t(order[i])] = int(i);
    const QByteArray& bytes = categoryBytes[std::size_t(order[i])];
    // The single category of a table without a category column is named after the file, less its
    // last extension.
    QString value = columns.Category >= 0 ? Decode(bytes, reader.Encoding())
                                          : QFileInfo(layout.Path).completeBaseName();
    scan.Categories.push_back({value, categoryRows[std::size_t(order[i])]});
  }
  for (OccurrenceScan::Record& r : scan.Records) r.Category = newIndex[std::size_t(r.Category)];
  return scan;
}

// Relies on ScanOccurrences having sorted Categories by falling count, so the first indices are
// the most frequent ones. Gives fewer when there are fewer values.
std::vector<int> MostFrequentCategories(const OccurrenceScan& scan, int count) {
  std::vector<int> chosen;
  for (int i = 0; i < int(scan.Categories.size()) && i < count; ++i) chosen.push_back(i);
  return chosen;
}

// Makes a name fit for a header line; false when a character has no CP932 form. Line breaks would
// split the line and become blanks. A leading digit would make the line look like a record, so
// "2020" becomes "#2020". Padding to six bytes keeps a short name from being passed over as a line
// of five bytes or fewer.
bool CategoryHeaderLine(const QString& name, QByteArray& line) {
  QString text = name;
  text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u';', QChar(0xFF1B));
  text = text.trimmed();
  if (text.isEmpty()) text = QStringLiteral("(名前なし)");
  if (text[0].isDigit()) text.prepend(u'#');
  bool ok = false;
  line = Cp932Encode(text, &ok);
  while (line.size() < 6) line.append(' ');
  return ok;
}

// Writes the categories in the order they were chosen, each with its records in row order. The
// names may differ from the values in the table; Value, an index into scan.Categories, decides
// which records belong. An index out of range or chosen twice throws.
OccurrenceData BuildOccurrenceData(const OccurrenceScan& scan,
                                   const std::vector<ChosenCategory>& chosen) {
  if (chosen.size() > std::size_t(kMaxCategories))
    Throw(QStringLiteral("選べるのは %1 つまでです").arg(kMaxCategories));
  OccurrenceData data;
  std::vector<int> slot(scan.Categories.size(), -1);  // category value -> place in chosen
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const int v = chosen[i].Value;
    if (v < 0 || v >= int(scan.Categories.size()) || slot[std::size_t(v)] >= 0)
      Throw(QStringLiteral("分類の選び方が正しくありません"));
    slot[std::size_t(v)] = int(i);
  }
  std::vector<qsizetype> bytes(chosen.size(), 0);
  for (const OccurrenceScan::Record& r : scan.Records) {
    const int s = slot[std::size_t(r.Category)];
    // The extra byte is the line break added to each record.
    if (s >= 0) bytes[std::size_t(s)] += r.Length + 1;
  }
  data.Text.reserve(std::accumulate(bytes.begin(), bytes.end(), qsizetype(0)) +
                    64 * qsizetype(chosen.size()));
  QByteArray header;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (!CategoryHeaderLine(chosen[i].Name, header)) {
      Throw(QStringLiteral(
                "分類の名前「%1」には Shift-JIS で表せない文字があります。名前を変えてください")
                .arg(chosen[i].Name));
    }
    data.Text.append(header).append('\n');
    ++data.LineCount;
    const int value = chosen[i].Value;
    // Records carry no position of their own, so each category walks all of them from the start
    // and adds up the lengths. The offset must advance for records of other categories too, or
    // every later line would be cut from the wrong place.
    qsizetype offset = 0;
    for (const OccurrenceScan::Record& r : scan.Records) {
      if (r.Category == value) {
        data.Text.append(scan.RecordText.constData() + offset, r.Length).append('\n');
        ++data.LineCount;
        ++data.RecordCount;
      }
      offset += r.Length;
    }
  }
  // What is not plotted, by row: the problems and the rows of the categories left out, both
  // already in row order.
  std::vector<RowProblem> notChosen;
  notChosen.reserve(scan.Records.size() - std::size_t(data.RecordCount));
  for (const OccurrenceScan::Record& r : scan.Records) {
    if (slot[std::size_t(r.Category)] < 0)
      notChosen.push_back({r.Row, RowProblemKind::CategoryNotChosen, r.Category});
  }
  data.Skipped.resize(scan.Problems.size() + notChosen.size());
  std::merge(scan.Problems.begin(), scan.Problems.end(), notChosen.begin(), notChosen.end(),
             data.Skipped.begin(),
             [](const RowProblem& a, const RowProblem& b) { return a.Row < b.Row; });
  data.Categories = scan.Categories;
  return data;
}

// Runs the whole import in one call, with the guessed columns overridden by the choices given.
// Category names in choices must equal the decoded table values exactly; a name that is not found
// throws, and so does one given twice, in BuildOccurrenceData.
OccurrenceData ImportOccurrences(const QString& path, const OccurrenceChoices& choices) {
  const TableLayout layout = ReadTableLayout(path);
  const bool explicitPlace =
      !choices.Latitude.isEmpty() || !choices.Longitude.isEmpty() || !choices.GridCode.isEmpty();
  std::vector<ColumnAmbiguity> ambiguities;
  OccurrenceColumns columns = GuessColumns(layout, &ambiguities);
  // A name in two columns is no matter when that column is given.
  for (const ColumnAmbiguity& a : ambiguities) {
    // The lower and upper elevation columns count as settled by a chosen elevation column, since
    // that choice clears both further down. For latitude, longitude and grid code, a choice of any
    // of the three is enough.
    const bool given = a.Role == &OccurrenceColumns::Category ? !choices.Category.isEmpty()
                       : a.Role == &OccurrenceColumns::Elevation ||
                               a.Role == &OccurrenceColumns::MinElevation ||
                               a.Role == &OccurrenceColumns::MaxElevation
                           ? !choices.Elevation.isEmpty()
                           : explicitPlace;
    if (!given) Throw(a.Message);
  }
  // One chosen place column discards all guessed ones, so a chosen latitude is never paired with a
  // guessed longitude. ScanOccurrences then throws if the choices alone do not make up a place.
  if (explicitPlace) columns.Latitude = columns.Longitude = columns.GridCode = -1;
  if (!choices.Latitude.isEmpty()) columns.Latitude = FindColumn(layout, choices.Latitude);
  if (!choices.Longitude.isEmpty()) columns.Longitude = FindColumn(layout, choices.Longitude);
  if (!choices.GridCode.isEmpty()) columns.GridCode = FindColumn(layout, choices.GridCode);
  if (!choices.Elevation.isEmpty()) {
    columns.Elevation = FindColumn(layout, choices.Elevation);
    columns.MinElevation = columns.MaxElevation = -1;
  }
  if (!choices.Category.isEmpty()) columns.Category = FindColumn(layout, choices.Category);
  const OccurrenceScan scan = ScanOccurrences(layout, columns);
  std::vector<ChosenCategory> chosen;
  if (choices.Categories.isEmpty()) {
    for (const int v : MostFrequentCategories(scan))
      chosen.push_back({v, scan.Categories[std::size_t(v)].Value});
  } else {
    for (const QString& wanted : choices.Categories) {
      const auto it = std::find_if(scan.Categories.begin(), scan.Categories.end(),
                                   [&](const CategoryValue& c) { return c.Value == wanted; });
      if (it == scan.Categories.end())
        Throw(QStringLiteral("%1 に分類「%2」の行はありません").arg(NativePath(path)).arg(wanted));
      chosen.push_back({int(it - scan.Categories.begin()), wanted});
    }
  }
  return BuildOccurrenceData(scan, chosen);
}

// Reads degrees, optionally with minutes and seconds, and a side of the globe. For a latitude,
// "北緯35度40分30秒" gives 35 + 40/60 + 30/3600 = 35.675. The value is not held to 90 or 180 degrees
// here; callers have to check the range.
bool ParseAngle(QStringView input, bool isLatitude, double& degrees) {
  QString s = input.toString().normalized(QString::NormalizationForm_KC).trimmed();
  if (s.isEmpty()) return false;
  int sign = 1;
  bool hemisphere = false;
  auto takeHemisphere = [&](QChar c) {
    const QChar u = c.toUpper();
    if (isLatitude ? (u == u'N' || u == u'S') : (u == u'E' || u == u'W')) {
      if (u == u'S' || u == u'W') sign = -1;
      hemisphere = true;
      return true;
    }
    return false;
  };
  struct Prefix {
    const char16_t* Text;
    bool Latitude;
    bool Negative;
  };
  static constexpr Prefix prefixes[] = {{u"北緯", true, false},
                                        {u"南緯", true, true},
                                        {u"東経", false, false},
                                        {u"西経", false, true}};
  for (const Prefix& prefix : prefixes) {
    const QString p = QString::fromUtf16(prefix.Text);
    // Only words of the wanted axis match, so "東経" in a latitude stays in the text and fails in
    // the loop below as an unknown character.
    if (prefix.Latitude == isLatitude && s.startsWith(p)) {
      s = s.mid(p.size()).trimmed();
      if (prefix.Negative) sign = -1;
      hemisphere = true;
    }
  }
  if (!hemisphere && !s.isEmpty() && takeHemisphere(s.front())) s = s.mid(1).trimmed();
  if (!hemisphere && !s.isEmpty() && takeHemisphere(s.back())) s.chop(1);
  s = s.trimmed();
  if (s.startsWith(u'-')) {
    // A sign together with a named side of the globe is contradictory or doubled, so it is refused
    // rather than guessed at.
    if (hemisphere) return false;
    sign = -sign;
    s = s.mid(1);
  } else if (s.startsWith(u'+')) {
    s = s.mid(1);
  }
  // Up to three numbers (degrees, minutes, seconds) between the marks that part them.
  double parts[3] = {0, 0, 0};
  int count = 0;
  qsizetype i = 0;
  // The marks merely part the numbers; position alone makes them degrees, minutes or seconds, so
  // "35:40:30" reads like "35度40分30秒". A fourth number or a character outside the marks fails, and
  // so does a further "-", as it is not among them.
  while (i < s.size()) {
    const QChar c = s[i];
    if (c.isDigit() || c == u'.') {
      qsizetype j = i;
      while (j < s.size() && (s[j].isDigit() || s[j] == u'.')) ++j;
      if (count == 3) return false;
      if (!ReadNumber(QStringView(s).sliced(i, j - i), parts[count])) return false;
      ++count;
      i = j;
      continue;
    }
    static const QString marks = QStringLiteral(" °º˚'\"′″’”´`:度分秒dmsDMS");
    if (!marks.contains(c)) return false;
    ++i;
  }
  if (count == 0) return false;
  // Minutes and seconds must stay below 60. With a single number both are still 0, and decimal
  // degrees pass untouched.
  if (count > 1 && (parts[1] >= 60 || parts[2] >= 60)) return false;
  degrees = sign * (parts[0] + parts[1] / 60 + parts[2] / 3600);
  return std::isfinite(degrees);
}

// Takes a number with or without a unit, or a range, which gives its middle: "120m-150m" gives
// 135.
bool ParseElevation(QStringView input, double& metres) {
  QString s = input.toString().normalized(QString::NormalizationForm_KC).trimmed();
  auto stripUnit = [](QString t) {
    t = t.trimmed();
    for (const QString& unit :
         {QStringLiteral("メートル"), QStringLiteral("meters"), QStringLiteral("metres"),
          QStringLiteral("m"), QStringLiteral("M")}) {
      if (t.endsWith(unit)) {
        t.chop(unit.size());
        break;
      }
    }
    return t.trimmed();
  };
  if (s.isEmpty()) return false;
  const QString single = stripUnit(s);
  // The whole text is tried as one number first, so that "-5" is an elevation below zero and not
  // half a range.
  if (ReadNumber(single, metres)) return true;
  // A range: two numbers around "-", "–", "—", "~" or "〜", the first may have a sign.
  for (qsizetype i = 1; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c != u'-' && c != QChar(0x2013) && c != QChar(0x2014) && c != u'~' && c != QChar(0x301C))
      continue;
    double low = 0, high = 0;
    if (ReadNumber(stripUnit(s.left(i)), low) && ReadNumber(stripUnit(s.mid(i + 1)), high)) {
      metres = (low + high) / 2;
      return true;
    }
  }
  return false;
}

}  // namespace velna
