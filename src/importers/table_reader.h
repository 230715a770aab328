// Delimited tables (CSV, TSV and semicolon files) read record by record: fields split at
// the separator, quoted fields as spreadsheets write them (a field in double quotes may hold
// the separator, line breaks and doubled quotes). Streams the file through the text-file
// reader: any encoding it recognises, any line ends, bounded record length.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "platform/text_file.h"

namespace velna {

// The separator of a table from its first lines (8-bit text): tab, semicolon or comma,
// whichever splits the most lines into the same number of fields (at least two); quoted
// fields are respected. 0 when none does (not a table).
char DetectSeparator(const std::vector<QByteArray>& lines);

class TableReader {
 public:
  // Opens the file (refusing what TextLineReader refuses).
  TableReader(const QString& path, char separator);

  // Reads the next record; false at the end of the file. Throws std::runtime_error naming
  // the row for a quoted field still open at the end of the file, a record longer than
  // kMaxLineBytes, a NUL byte (binary data, not text) and read errors.
  bool Next();

  // 1-based number of the record last read (a record is a row of the table; a line break
  // inside quotes does not start a new one).
  qint64 Row() const { return row_; }
  // Fields of the record; an empty line has none. Views valid until the next Next().
  int FieldCount() const { return fieldCount_; }
  // Field i, for i below FieldCount() and below the limit set by KeepFields.
  QByteArrayView Field(int i) const { return fields_[std::size_t(i)]; }
  // Only the first count fields need to be kept: the rest of a record are only counted,
  // which spares most of the work in a wide table of which a few columns are read.
  void KeepFields(int count) { keep_ = count; }
  // The encoding of the fields: Cp932 or Utf8.
  TextEncoding Encoding() const { return lines_.Encoding(); }
  qint64 BytesRead() const { return lines_.BytesRead(); }
  qint64 FileSize() const { return lines_.FileSize(); }

 private:
  void SplitPlain(QByteArrayView line);
  void SplitQuoted(QByteArrayView line);
  [[noreturn]] void Fail(const QString& what) const;

  TextLineReader lines_;
  char separator_;
  qint64 row_ = 0;
  int fieldCount_ = 0;
  int keep_ = 1 << 30;
  std::vector<QByteArrayView> fields_;
  std::vector<std::pair<qsizetype, qsizetype>> spans_;  // quoted records: spans in scratch_
  QByteArray scratch_;
};

}  // namespace velna
