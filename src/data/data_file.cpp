#include "data/data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <stdexcept>

#include "data/record_store.h"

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

void ReadLines(QFile& file, RecordStore& store, const QString& fileName) {
  RecordStore::AppendBatch batch(store);
  // The file size bounds what is stored; a file that grows meanwhile only regrows the buffer.
  const qint64 size = file.size();
  if (size > 0 && size < (qint64(1) << 31)) batch.Reserve(qsizetype(size) + 1);

  constexpr qint64 kChunk = 1 << 20;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  QByteArray carry;  // the start of a line that runs on into the next chunk
  for (;;) {
    const qint64 got = file.read(chunk.data(), kChunk);
    if (got < 0) ThrowCannotRead(fileName);
    if (got == 0) break;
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

}  // namespace

void LoadDataFile(RecordStore& store, const QString& fileName, bool replace,
                  const std::function<void(const QString&)>& setDataFileField) {
  try {
    QFile file(fileName);
    // QFile opens a folder on some systems; it is no data file either way.
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly)) ThrowCannotRead(fileName);
    if (replace) store.Clear();
    ReadLines(file, store, fileName);
  } catch (...) {
    if (replace && setDataFileField) setDataFileField(fileName);
    throw;
  }
  if (replace && setDataFileField) setDataFileField(fileName);
}

}  // namespace velna
