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

void LineStarts::PushSlow(qsizetype offset) {
  const qsizetype i = Size();
  if ((i & kGroupMask) == 0) {
    groups_.push_back({offset, -1});
    near_.push_back(0);
    return;
  }
  Group& group = groups_.back();
  if (group.Far < 0) {
    const qsizetype distance = offset - group.Base;
    if (distance <= 0xFFFF) {
      near_.push_back(std::uint16_t(distance));
      return;
    }
    // The group's lines spread too far for 16 bits: from here on it keeps full offsets.
    group.Far = qsizetype(far_.size());
    far_.resize(far_.size() + std::size_t(kGroupLines));
    for (qsizetype k = i & ~kGroupMask; k < i; ++k)
      far_[std::size_t(group.Far + (k & kGroupMask))] = group.Base + near_[std::size_t(k)];
  }
  far_[std::size_t(group.Far + (i & kGroupMask))] = offset;
  near_.push_back(0);
}

void LineStarts::Truncate(qsizetype count) {
  if (count < 0 || count >= Size()) return;
  near_.resize(std::size_t(count));
  groups_.resize(std::size_t((count + kGroupMask) >> kGroupShift));
  // Wide groups hold their full offsets in the order of the groups: what the last wide group
  // kept still needs stays, the rest goes.
  qsizetype farSize = 0;
  for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
    if (group->Far >= 0) {
      farSize = group->Far + kGroupLines;
      break;
    }
  }
  far_.resize(std::size_t(farSize));
}

void LineStarts::Reserve(qsizetype lines) {
  if (lines <= 0) return;
  near_.reserve(near_.size() + std::size_t(lines));
  groups_.reserve(groups_.size() + std::size_t(lines >> kGroupShift) + 1);
}

void LineStarts::Release() {
  LineStarts none;
  Swap(none);
}

void LineStarts::Swap(LineStarts& other) noexcept {
  groups_.swap(other.groups_);
  near_.swap(other.near_);
  far_.swap(other.far_);
}

RecordStore::~RecordStore() {
  if (editor_) editor_->StoreDestroyed();
}

void RecordStore::Clear() {
  text_.clear();
  starts_.Release();
  Changed();
}

void RecordStore::SwapLines(RecordStore& other) {
  text_.swap(other.text_);
  starts_.Swap(other.starts_);
  Changed();
  other.Changed();
}

void RecordStore::TruncateLines(qsizetype count) {
  if (count < 0 || count >= Count()) return;
  text_.truncate(Start(count));
  starts_.Truncate(count);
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
  // move may change how their group holds them.
  std::vector<qsizetype> later;
  later.reserve(std::size_t(Count() - i - 1));
  for (qsizetype k = i + 1; k < Count(); ++k) later.push_back(Start(k) + shift);
  text_.replace(begin, oldSize, line);
  starts_.Truncate(i + 1);
  for (const qsizetype start : later) starts_.Push(start);
  Changed();
}

void RecordStore::AppendRaw(QByteArrayView line) {
  const qsizetype at = text_.size();
  starts_.Push(at);
  // One growth of the buffer for the line and its LF (within the room a load reserves).
  text_.resize(at + line.size() + 1);
  char* out = text_.data() + at;
  if (!line.isEmpty()) std::memcpy(out, line.data(), std::size_t(line.size()));
  out[line.size()] = '\n';
}

void RecordStore::AssignText(QByteArrayView text) {
  text_.clear();
  starts_.Truncate(0);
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
  starts_.Truncate(0);
  const char* const begin = text_.constData();
  const char* const end = begin + text_.size();
  for (const char* p = begin; p < end;) {
    starts_.Push(p - begin);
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
