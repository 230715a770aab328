#include "data/data_file.h"

#include <QDir>
#include <stdexcept>

#include "data/record_store.h"
#include "platform/progress.h"
#include "platform/text_file.h"

namespace velna {

namespace {

[[noreturn]] void Throw(const QString& message) {
  throw std::runtime_error(message.toStdString());
}

void ReadLines(TextLineReader& reader, RecordStore& store, const QString& fileName,
               Progress* progress) {
  RecordStore::AppendBatch batch(store);
  // The file size bounds what is stored (UTF-16 halves on the way); a file that grows
  // meanwhile only regrows the buffer.
  const qint64 size = reader.FileSize();
  if (size > 0 && size < (qint64(1) << 31)) batch.Reserve(qsizetype(size) + 1);

  ProgressStep step(progress, ReadingDataStep(), size);
  QByteArrayView line;
  QByteArray converted;
  while (reader.Next(line)) {
    step.Tick(reader.BytesRead());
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

// The lines into the store so that a cancel puts it back as it was: a replacing load reads
// into lines of its own, which take the store's place at the end (while it reads, the old
// lines are still there to go back to), an appending one drops what it appended. Without a
// progress nothing can cancel, and a replacing load clears the store first, so the old and
// the new lines are never held at once. A read error keeps the lines read so far, as always.
void ReadInto(TextLineReader& reader, RecordStore& store, const QString& fileName, bool replace,
              Progress* progress) {
  if (!replace) {
    const qsizetype before = store.Count();
    try {
      ReadLines(reader, store, fileName, progress);
    } catch (const WorkCancelled&) {
      store.TruncateLines(before);
      throw;
    }
    return;
  }
  if (!progress) {
    store.Clear();
    ReadLines(reader, store, fileName, progress);
    return;
  }
  RecordStore lines;
  try {
    ReadLines(reader, lines, fileName, progress);
  } catch (const WorkCancelled&) {
    throw;
  } catch (...) {
    store.SwapLines(lines);
    throw;
  }
  store.SwapLines(lines);
}

}  // namespace

QString ReadingDataStep() {
  return QStringLiteral("分布データを読み込んでいます");
}

void LoadDataFile(RecordStore& store, const QString& fileName, bool replace,
                  const std::function<void(const QString&)>& setDataFileField, Progress* progress) {
  try {
    // A folder, a missing file, a FIFO or a device throws here, before the store is touched.
    TextLineReader reader(fileName);
    ReadInto(reader, store, fileName, replace, progress);
  } catch (const WorkCancelled&) {
    throw;  // the store as it was, the field untouched
  } catch (...) {
    if (replace && setDataFileField) setDataFileField(fileName);
    throw;
  }
  if (replace && setDataFileField) setDataFileField(fileName);
}

}  // namespace velna
