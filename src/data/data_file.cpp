#include "data/data_file.h"

#include <QDir>
#include <stdexcept>

#include "data/record_store.h"
#include "platform/text_file.h"

namespace velna {

namespace {

[[noreturn]] void Throw(const QString& message) {
  throw std::runtime_error(message.toStdString());
}

void ReadLines(TextLineReader& reader, RecordStore& store, const QString& fileName) {
  RecordStore::AppendBatch batch(store);
  // The file size bounds what is stored (UTF-16 halves on the way); a file that grows
  // meanwhile only regrows the buffer.
  const qint64 size = reader.FileSize();
  if (size > 0 && size < (qint64(1) << 31)) batch.Reserve(qsizetype(size) + 1);

  QByteArrayView line;
  QByteArray converted;
  while (reader.Next(line)) {
    // The comment goes first: it is not stored, so what it holds does not matter.
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon == 0) continue;  // the whole line is a comment
    if (semicolon > 0) line = line.first(semicolon);
    if (reader.Encoding() != TextEncoding::Cp932) {
      if (!LineToCp932(line, reader.Encoding(), converted)) {
        Throw(QStringLiteral("%1 の %2 行目に Shift-JIS で表せない文字があります")
                  .arg(QDir::toNativeSeparators(fileName))
                  .arg(reader.LineNumber()));
      }
      line = converted;
    }
    batch.Append(line);
  }
}

}  // namespace

void LoadDataFile(RecordStore& store, const QString& fileName, bool replace,
                  const std::function<void(const QString&)>& setDataFileField) {
  try {
    // A folder, a missing file, a FIFO or a device throws here, before the store is touched.
    TextLineReader reader(fileName);
    if (replace) store.Clear();
    ReadLines(reader, store, fileName);
  } catch (...) {
    if (replace && setDataFileField) setDataFileField(fileName);
    throw;
  }
  if (replace && setDataFileField) setDataFileField(fileName);
}

}  // namespace velna
