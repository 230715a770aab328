#include "data/record_store.h"

#include <QDir>
#include <cstring>
#include <stdexcept>

#include "platform/atomic_file.h"

namespace velna {

namespace {

[[noreturn]] void ThrowCannotWrite(const QString& path) {
  throw std::runtime_error(CannotWriteMessage(QDir::toNativeSeparators(path)).toStdString());
}

}  // namespace

RecordStore::~RecordStore() {
  if (editor_) editor_->StoreDestroyed();
}

void RecordStore::Clear() {
  text_.clear();
  starts_ = {};
  wraps_.clear();
  Changed();
}

void RecordStore::SwapLines(RecordStore& other) {
  text_.swap(other.text_);
  starts_.swap(other.starts_);
  wraps_.swap(other.wraps_);
  Changed();
  other.Changed();
}

void RecordStore::TruncateLines(qsizetype count) {
  if (count < 0 || count >= Count()) return;
  text_.truncate(Start(count));
  starts_.resize(std::size_t(count));
  // The 4 GB marks of the lines cut off go with them.
  while (!wraps_.empty() && wraps_.back() >= count) wraps_.pop_back();
  Changed();
}

void RecordStore::Append(QByteArrayView line) {
  TakeBackEdits();
  AppendRaw(line);
  Changed();
}

void RecordStore::ReplaceLine(qsizetype i, QByteArrayView line) {
  TakeBackEdits();
  if (i < 0 || i >= Count()) return;
  const qsizetype begin = Start(i);
  const qsizetype oldSize = Line(i).size();
  const qsizetype shift = line.size() - oldSize;
  // The lines after it move by the change in length; their offsets are set again, since a
  // move may cross a 4 GB mark.
  std::vector<qsizetype> later;
  later.reserve(starts_.size() - std::size_t(i) - 1);
  for (qsizetype k = i + 1; k < Count(); ++k) later.push_back(Start(k) + shift);
  text_.replace(begin, oldSize, line);
  starts_.resize(std::size_t(i) + 1);
  while (!wraps_.empty() && wraps_.back() > i) wraps_.pop_back();
  for (const qsizetype start : later) PushStart(start);
  Changed();
}

void RecordStore::AppendRaw(QByteArrayView line) {
  const qsizetype at = text_.size();
  PushStart(at);
  // One growth of the buffer for the line and its LF (within the room a load reserves).
  text_.resize(at + line.size() + 1);
  char* out = text_.data() + at;
  if (!line.isEmpty()) std::memcpy(out, line.data(), std::size_t(line.size()));
  out[line.size()] = '\n';
}

void RecordStore::PushStart(qsizetype offset) {
  while (qsizetype(wraps_.size()) < (offset >> 32)) wraps_.push_back(Count());
  starts_.push_back(std::uint32_t(offset));
}

void RecordStore::AssignText(QByteArrayView text) {
  text_.clear();
  starts_.clear();
  wraps_.clear();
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

void RecordStore::AssignBuffer(QByteArray&& text) {
  if (!text.isEmpty() && !text.endsWith('\n')) text.append('\n');
  text_ = std::move(text);
  starts_.clear();
  wraps_.clear();
  const char* const begin = text_.constData();
  const char* const end = begin + text_.size();
  for (const char* p = begin; p < end;) {
    PushStart(p - begin);
    const void* lf = std::memchr(p, '\n', std::size_t(end - p));
    p = static_cast<const char*>(lf) + 1;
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
  // The writes are unbuffered: the chunks below keep them large. A file not committed is
  // removed with its temporary file, so the old one stays whole.
  AtomicFileWriter file(path);
  if (!file.Ok()) ThrowCannotWrite(path);
  // Lines go out in chunks of about a megabyte, each line break turned into CR LF.
  constexpr qsizetype kChunk = 1 << 20;
  QByteArray chunk;
  chunk.reserve(kChunk + 2);
  for (qsizetype i = 0; i < Count(); ++i) {
    const QByteArrayView line = Line(i);
    if (chunk.size() + line.size() + 2 > kChunk && !chunk.isEmpty()) {
      if (!file.Write(chunk)) ThrowCannotWrite(path);
      chunk.clear();
    }
    if (line.size() + 2 > kChunk) {
      if (!file.Write(line)) ThrowCannotWrite(path);
    } else {
      chunk.append(line);
    }
    chunk.append("\r\n", 2);
  }
  if (!chunk.isEmpty() && !file.Write(chunk)) ThrowCannotWrite(path);
  if (!file.Commit()) ThrowCannotWrite(path);
}

RecordStore::AppendBatch::AppendBatch(RecordStore& store) : store_(store) {
  store_.TakeBackEdits();
}

RecordStore::AppendBatch::~AppendBatch() {
  store_.Changed();
}

}  // namespace velna
