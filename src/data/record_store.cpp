#include "data/record_store.h"

#include <QDir>
#include <algorithm>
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
    MakeWide(group, i & ~kGroupMask);
  }
  far_[std::size_t(group.Far + (i & kGroupMask))] = offset;
  near_.push_back(0);
}

// The group's lines spread too far for 16 bits: from here on it keeps full offsets.
void LineStarts::MakeWide(Group& group, qsizetype first) {
  group.Far = qsizetype(far_.size());
  far_.resize(far_.size() + std::size_t(kGroupLines));
  const qsizetype end = std::min(Size(), first + kGroupLines);
  for (qsizetype k = first; k < end; ++k)
    far_[std::size_t(group.Far + (k & kGroupMask))] = group.Base + near_[std::size_t(k)];
}

void LineStarts::Shift(qsizetype from, qsizetype delta) {
  if (delta == 0 || from < 0 || from >= Size()) return;
  std::size_t g = std::size_t(from >> kGroupShift);
  if ((from & kGroupMask) != 0) {
    // The rest of from's group moves against its group's offset, which stays.
    Group& group = groups_[g];
    const qsizetype end = std::min(Size(), (qsizetype(g) + 1) << kGroupShift);
    if (group.Far < 0) {
      for (qsizetype k = from; k < end; ++k) {
        const qsizetype distance = qsizetype(near_[std::size_t(k)]) + delta;
        if (distance < 0 || distance > 0xFFFF) {
          MakeWide(group, qsizetype(g) << kGroupShift);
          break;
        }
      }
    }
    for (qsizetype k = from; k < end; ++k) {
      if (group.Far < 0)
        near_[std::size_t(k)] = std::uint16_t(near_[std::size_t(k)] + delta);
      else
        far_[std::size_t(group.Far + (k & kGroupMask))] += delta;
    }
    ++g;
  }
  // Every later group moves as a whole.
  for (; g < groups_.size(); ++g) {
    Group& group = groups_[g];
    group.Base += delta;
    if (group.Far >= 0) {
      for (qsizetype k = 0; k < kGroupLines; ++k) far_[std::size_t(group.Far + k)] += delta;
    }
  }
}

void LineStarts::Truncate(qsizetype count) {
  if (count < 0 || count >= Size()) return;
  near_.resize(std::size_t(count));
  groups_.resize(std::size_t((count + kGroupMask) >> kGroupShift));
  // The full offsets of the wide groups that went go with them, as far as they lie past
  // those of every group kept.
  qsizetype farSize = 0;
  for (const Group& group : groups_) {
    if (group.Far >= 0) farSize = std::max(farSize, group.Far + kGroupLines);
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
  // The lines after it move by the change in length, their offsets in place.
  text_.replace(begin, oldSize, line);
  starts_.Shift(i + 1, line.size() - oldSize);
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
