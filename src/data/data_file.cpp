#include "data/data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <stdexcept>

#include "data/record_store.h"
#include "platform/progress.h"

namespace velna {

namespace {

[[noreturn]] void ThrowCannotRead(const QString& fileName) {
  throw std::runtime_error(
      QStringLiteral("%1 を読み込めません").arg(QDir::toNativeSeparators(fileName)).toStdString());
}

// One line of the file (CR of a CR LF already gone) into the store, without its comment.
inline void StoreLine(RecordStore::AppendBatch& batch, const char* begin, const char* end) {
  const void* semicolon = std::memchr(begin, ';', std::size_t(end - begin));
  if (semicolon) {
    end = static_cast<const char*>(semicolon);
    if (end == begin) return;  // the whole line is a comment
  }
  batch.Append(QByteArrayView(begin, end - begin));
}

inline void StoreRawLine(RecordStore::AppendBatch& batch, const char* begin, const char* end) {
  if (end > begin && end[-1] == '\r') --end;
  StoreLine(batch, begin, end);
}

void ReadLines(QFile& file, RecordStore& store, const QString& fileName, Progress* progress) {
  RecordStore::AppendBatch batch(store);
  // The file size bounds what is stored; a file that grows meanwhile only regrows the buffer.
  const qint64 size = file.size();
  if (size > 0 && size < (qint64(1) << 31)) batch.Reserve(qsizetype(size) + 1);

  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  QByteArray carry;  // the start of a line that runs on into the next chunk
  ProgressStep step(progress, ReadingDataStep(), size, 1);
  qint64 read = 0;
  for (;;) {
    step.Tick(read);
    const qint64 got = file.read(chunk.data(), kChunk);
    if (got < 0) ThrowCannotRead(fileName);
    if (got == 0) break;
    read += got;
    const char* p = chunk.constData();
    const char* const end = p + got;
    while (p < end) {
      const void* found = std::memchr(p, '\n', std::size_t(end - p));
      if (!found) {
        carry.append(p, end - p);
        break;
      }
      const char* lf = static_cast<const char*>(found);
      if (carry.isEmpty()) {
        StoreRawLine(batch, p, lf);
      } else {
        carry.append(p, lf - p);
        StoreRawLine(batch, carry.constData(), carry.constData() + carry.size());
        carry.clear();
      }
      p = lf + 1;
    }
  }
  if (!carry.isEmpty()) StoreRawLine(batch, carry.constData(), carry.constData() + carry.size());
}

// The lines into the store so that a cancel puts it back as it was: a replacing load reads
// into lines of its own, which take the store's place at the end (while it reads, the old
// lines are still there to go back to), an appending one drops what it appended. Without a
// progress nothing can cancel, and a replacing load clears the store first, so the old and
// the new lines are never held at once. A read error keeps the lines read so far, as always.
void ReadInto(QFile& file, RecordStore& store, const QString& fileName, bool replace,
              Progress* progress) {
  if (!replace) {
    const qsizetype before = store.Count();
    try {
      ReadLines(file, store, fileName, progress);
    } catch (const WorkCancelled&) {
      store.TruncateLines(before);
      throw;
    }
    return;
  }
  if (!progress) {
    store.Clear();
    ReadLines(file, store, fileName, progress);
    return;
  }
  RecordStore lines;
  try {
    ReadLines(file, lines, fileName, progress);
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
    QFile file(fileName);
    // QFile opens a folder on some systems; it is no data file either way.
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly)) ThrowCannotRead(fileName);
    ReadInto(file, store, fileName, replace, progress);
  } catch (const WorkCancelled&) {
    throw;  // the store as it was, the field untouched
  } catch (...) {
    if (replace && setDataFileField) setDataFileField(fileName);
    throw;
  }
  if (replace && setDataFileField) setDataFileField(fileName);
}

}  // namespace velna
