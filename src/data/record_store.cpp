#include "data/record_store.h"

#include <QDir>
#include <QSaveFile>
#include <cstring>
#include <stdexcept>

namespace velna {

namespace {

[[noreturn]] void ThrowCannotWrite(const QString& path) {
  throw std::runtime_error(
      QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path)).toStdString());
}

}  // namespace

RecordStore::~RecordStore() {
  if (editor_) editor_->StoreDestroyed();
}

void RecordStore::Clear() {
  text_.clear();
  starts_.clear();
  Changed();
}

void RecordStore::Append(QByteArrayView line) {
  TakeBackEdits();
  AppendRaw(line);
  Changed();
}

void RecordStore::AppendRaw(QByteArrayView line) {
  starts_.push_back(text_.size());
  text_.append(line);
  text_.append('\n');
}

void RecordStore::AssignText(QByteArrayView text) {
  text_.clear();
  starts_.clear();
  text_.reserve(text.size() + 1);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', std::size_t(end - p));
    const char* stop = lf ? static_cast<const char*>(lf) : end;
    AppendRaw(QByteArrayView(p, stop - p));
    p = lf ? stop + 1 : end;
  }
  ++generation_;
}

void RecordStore::TakeBackEdits() {
  if (!editor_ || takingBack_) return;
  takingBack_ = true;
  try {
    editor_->TakeBackEdits(*this);
  } catch (...) {
    takingBack_ = false;
    throw;
  }
  takingBack_ = false;
}

void RecordStore::Changed() {
  ++generation_;
  if (editor_) editor_->StoreChanged();
}

void RecordStore::SaveToFile(const QString& path) {
  TakeBackEdits();
  QSaveFile file(path);
  // Unbuffered, so every write reports a short count itself: a small text left in Qt's
  // buffer fails only at commit, which then still renames the cut-off file over the old one.
  // The chunks below keep the writes large; a file not committed is removed with its
  // temporary file, so the old one stays whole.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) ThrowCannotWrite(path);
  // Lines go out in chunks of about a megabyte, each line break turned into CR LF.
  constexpr qsizetype kChunk = 1 << 20;
  QByteArray chunk;
  chunk.reserve(kChunk + 2);
  for (qsizetype i = 0; i < Count(); ++i) {
    const QByteArrayView line = Line(i);
    if (chunk.size() + line.size() + 2 > kChunk && !chunk.isEmpty()) {
      if (file.write(chunk) != chunk.size()) ThrowCannotWrite(path);
      chunk.clear();
    }
    if (line.size() + 2 > kChunk) {
      if (file.write(line.data(), line.size()) != line.size()) ThrowCannotWrite(path);
    } else {
      chunk.append(line);
    }
    chunk.append("\r\n", 2);
  }
  if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) ThrowCannotWrite(path);
  if (!file.commit()) ThrowCannotWrite(path);
}

RecordStore::AppendBatch::AppendBatch(RecordStore& store) : store_(store) {
  store_.TakeBackEdits();
}

RecordStore::AppendBatch::~AppendBatch() {
  store_.Changed();
}

}  // namespace velna
