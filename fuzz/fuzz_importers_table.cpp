// Occurrence tables of any bytes: the reader finds a layout or refuses the file with a
// message, the columns are guessed or (first byte) given, and the rows become data lines.
// Nothing crashes or hangs; the lines are ones plotting reads as headers and records; every
// row is a record, a listed problem or an error.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "importers/occurrence_table.h"

namespace {

[[noreturn]] void Fail() {
  __builtin_trap();
}

const QString& FilePath() {
  static const QString path = QStringLiteral("/dev/shm/velna-fuzz-table-%1.csv").arg(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velna;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  {
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  try {
    const TableLayout layout = ReadTableLayout(FilePath());
    if (layout.Columns.size() < 2) Fail();
    OccurrenceColumns columns;
    if (choice & 1) {
      // Columns given by number, as a command line gives them.
      const int n = int(layout.Columns.size());
      auto pick = [&](int bits) { return bits % (n + 1) - 1; };
      if (choice & 2) {
        columns.Latitude = pick(choice >> 2 & 3);
        columns.Longitude = pick(choice >> 4 & 3);
      } else {
        columns.GridCode = pick(choice >> 2 & 3);
      }
      columns.Elevation = pick(choice >> 6 & 3);
      columns.Category = choice & 0x80 ? 0 : -1;
    } else {
      std::vector<ColumnAmbiguity> ambiguities;
      columns = GuessColumns(layout, &ambiguities);
    }
    const OccurrenceScan scan = ScanOccurrences(layout, columns);
    if (qint64(scan.Records.size() + scan.Problems.size()) != scan.DataRows) Fail();
    qint64 counted = 0;
    for (const CategoryValue& c : scan.Categories) counted += c.Rows;
    if (counted != qint64(scan.Records.size())) Fail();
    std::vector<ChosenCategory> chosen;
    for (const int v : MostFrequentCategories(scan))
      chosen.push_back({v, scan.Categories[std::size_t(v)].Value});
    const OccurrenceData out = BuildOccurrenceData(scan, chosen);
    if (out.RecordCount + qint64(out.Skipped.size()) != scan.DataRows) Fail();
    for (std::size_t i = 1; i < out.Skipped.size(); ++i)
      if (out.Skipped[i - 1].Row > out.Skipped[i].Row) Fail();
    // Headers: longer than five bytes, not starting with a blank or a digit; records: longer
    // than five bytes, starting with one; no line holds a break or a comment.
    qint64 headers = 0, records = 0;
    for (const QByteArray& line : out.Text.split('\n')) {
      if (line.isEmpty()) continue;
      if (line.size() <= 5 || line.contains('\r') || line.contains(';')) Fail();
      const char first = line[0];
      if (first == ' ' || (first >= '0' && first <= '9')) {
        ++records;
      } else {
        ++headers;
      }
    }
    if (records != out.RecordCount || headers != qint64(chosen.size())) Fail();
  } catch (const OccurrenceCancelled&) {
    Fail();
  } catch (const std::runtime_error&) {
    // A refusal with its message.
  }
  return 0;
}
