// The record store: the ordered lines of the distribution data, CP932 bytes, the only copy of
// the records in memory.
//
// The lines live in one contiguous buffer, each followed by a line feed, with the offset of
// every line beside it: a million records cost a few allocations, and the buffer is at once
// the text the data editor shows (each line plus LF). The offsets take about two and a
// quarter bytes a line (LineStarts), so that the lines of a file of short records fit in well
// under one and a half times the file.
//
// The store and the data editor's text control.
// The store is the authority. The editor (TForm2) draws the store's lines where they are and
// keeps apart only the lines the user changed, until they are taken back; so it must follow
// every change of the store at once. The rule that keeps the two from ever losing each
// other's lines:
//   - every reader of the whole store (plotting, saving) and every append first calls
//     TakeBackEdits(), which asks the attached editor to hand over a modified text;
//   - Clear() (and a replacing load, which clears) discards unsaved edits on purpose: a new
//     blank text, a new file or a map build replaces the text, as the user asked;
//   - after any change not made by the editor itself, the editor is told (StoreChanged) and
//     shows the new lines; until then its stale text is never taken back.
// Count() and Line() themselves do not take edits back: a pass calls TakeBackEdits() once
// and then reads a stable store.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace velna {

class RecordStore;

// The offsets of the lines in the store's buffer, in order, in about 2.25 bytes a line: one
// full offset for each group of 64 lines and, for every line, its distance from its group's
// offset in 16 bits. A group whose lines spread over 64 KB or more (lines of a kilobyte on
// average) keeps the full offsets of its 64 lines beside, so any offset and any buffer size
// fit, and every look-up stays a constant step.
class LineStarts {
 public:
  qsizetype Size() const { return qsizetype(near_.size()); }
  qsizetype operator[](qsizetype i) const {
    const Group& group = groups_[std::size_t(i >> kGroupShift)];
    if (group.Far < 0) return group.Base + qsizetype(near_[std::size_t(i)]);
    return far_[std::size_t(group.Far + (i & kGroupMask))];
  }
  // The offsets of line i and of the line after it (end: past the last line).
  void Bounds(qsizetype i, qsizetype end, qsizetype& begin, qsizetype& next) const {
    const Group& group = groups_[std::size_t(i >> kGroupShift)];
    if (group.Far < 0 && ((i + 1) & kGroupMask) != 0 && i + 1 < Size()) {
      begin = group.Base + qsizetype(near_[std::size_t(i)]);
      next = group.Base + qsizetype(near_[std::size_t(i) + 1]);
      return;
    }
    begin = (*this)[i];
    next = i + 1 < Size() ? (*this)[i + 1] : end;
  }
  // Appends the offset of the next line (never below the last one).
  void Push(qsizetype offset) {
    const qsizetype i = Size();
    if ((i & kGroupMask) != 0) {
      const Group& group = groups_.back();
      if (group.Far < 0 && offset - group.Base <= 0xFFFF) {
        near_.push_back(std::uint16_t(offset - group.Base));
        return;
      }
    }
    PushSlow(offset);
  }
  // Adds delta to the offsets of the lines from line from on (a line before them changed
  // its length by delta).
  void Shift(qsizetype from, qsizetype delta);
  // Keeps the first count offsets.
  void Truncate(qsizetype count);
  // Room for lines more offsets without regrowth.
  void Reserve(qsizetype lines);
  // Drops every offset and lets the memory go.
  void Release();
  void Swap(LineStarts& other) noexcept;

 private:
  static constexpr int kGroupShift = 6;
  static constexpr qsizetype kGroupLines = qsizetype(1) << kGroupShift;
  static constexpr qsizetype kGroupMask = kGroupLines - 1;
  struct Group {
    qsizetype Base;  // offset of the group's first line
    qsizetype Far;   // where the group's full offsets start in far_; -1: none (near_ holds them)
  };
  // A group's first line, or a line of a wide group or of one that turns wide.
  void PushSlow(qsizetype offset);
  // Gives the group (first: its first line) full offsets in far_.
  void MakeWide(Group& group, qsizetype first);

  std::vector<Group> groups_;
  std::vector<std::uint16_t> near_;  // each line's offset minus its group's Base
  std::vector<qsizetype> far_;       // kGroupLines full offsets for each wide group
};

// What the store needs of the text control that shows it.
class RecordStoreEditor {
 public:
  virtual ~RecordStoreEditor() = default;
  // Hand the edited text over (RecordStore::AssignText) when the control holds edits of the
  // store's current lines. May throw (an edit the code page cannot hold); the store is then
  // unchanged and the edits stay in the control.
  virtual void TakeBackEdits(RecordStore& store) = 0;
  // The lines changed other than through AssignText. Must not throw.
  virtual void StoreChanged() = 0;
  // The store is going away (an owner's members die before its child widgets do); the
  // editor must not touch it again.
  virtual void StoreDestroyed() = 0;
};

class RecordStore {
 public:
  RecordStore() = default;
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Removes every line; edits not taken back are discarded.
  void Clear();

  // Appends one line (without its line break; a line must not contain LF). Takes the
  // editor's edits back first, so the line goes after them.
  void Append(QByteArrayView line);

  // Replaces line i (0-based) by line (without its line break; no LF in it). Every other line
  // keeps its place and its bytes. Takes the editor's edits back first, so i counts the
  // lines the user sees; an i outside the lines after that changes nothing.
  void ReplaceLine(qsizetype i, QByteArrayView line);

  qsizetype Count() const { return starts_.Size(); }

  // Line i (0-based, without its line break). The view is valid until the store changes.
  QByteArrayView Line(qsizetype i) const {
    qsizetype begin = 0, end = 0;
    starts_.Bounds(i, qsizetype(text_.size()), begin, end);
    return QByteArrayView(text_.constData() + begin, end - begin - 1);
  }

  // Writes every line with CR LF line breaks. The file is replaced atomically: a failed save
  // leaves the old file whole and throws std::runtime_error naming the file. Takes the
  // editor's edits back first.
  void SaveToFile(const QString& path);

  // The lines as one text, each line followed by LF: what the editor shows.
  QByteArrayView Text() const { return QByteArrayView(text_); }

  // Replaces every line by those of text (lines split at LF; a final LF ends the last line
  // rather than starting an empty one, so Text() assigned back gives the same lines). Used
  // by the editor to take its edits back; the editor is not told.
  void AssignText(QByteArrayView text);
  // The same, taking the buffer over instead of copying it (no second copy of a large text).
  void AssignBuffer(QByteArray&& text);

  // Exchanges the lines with other's (no copy); both are told of the change. Edits not
  // taken back are discarded, as by Clear().
  void SwapLines(RecordStore& other);
  // Drops every line from index count on (a cancelled append puts the store back so).
  void TruncateLines(qsizetype count);

  // Asks the attached editor for its edits, if any. Readers call this before a pass.
  void TakeBackEdits();

  // Appending many lines with one take-back before and one change notice after.
  class AppendBatch {
   public:
    explicit AppendBatch(RecordStore& store);
    ~AppendBatch();
    AppendBatch(const AppendBatch&) = delete;
    AppendBatch& operator=(const AppendBatch&) = delete;
    void Append(QByteArrayView line) { store_.AppendRaw(line); }
    // Room for bytes more bytes of lines, to spare regrowth of the buffer (and, for lines
    // of eight bytes or more, of the offsets: a regrowth would hold both copies at once).
    void Reserve(qsizetype bytes) {
      store_.text_.reserve(store_.text_.size() + bytes);
      store_.starts_.Reserve(bytes / 8);
    }

   private:
    RecordStore& store_;
  };

  // The editor that shows the store (null: none). The store does not own it.
  void SetEditor(RecordStoreEditor* editor) { editor_ = editor; }
  // Grows at every change of the lines; the editor compares it with the lines it shows.
  std::uint64_t Generation() const { return generation_; }

 private:
  void AppendRaw(QByteArrayView line);
  void Changed();
  qsizetype Start(qsizetype i) const { return starts_[i]; }

  QByteArray text_;    // every line followed by LF
  LineStarts starts_;  // offset of each line in text_
  RecordStoreEditor* editor_ = nullptr;
  std::uint64_t generation_ = 0;
  bool takingBack_ = false;
};

}  // namespace velna
