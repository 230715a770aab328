// The data editor's lines: the record store's lines as the user edits them, without a copy.
//
// Untouched lines are read from the store where they are (a run of store lines is one piece);
// only the lines the user changed exist as text of their own. So opening the editor on
// millions of lines costs a few pieces, an edit costs the lines it touches, and giving the
// edits back writes the untouched lines as the very bytes they were, never decoded and
// encoded again.
//
// The lines shown are the store's lines and, after them, the line the caret reaches past
// the last line break: a store of n lines shows n + 1 lines, the last one empty. Lines and
// columns count from 0; a column counts UTF-16 code units of the decoded line, a CR inside a
// line being shown as one symbol (U+240D) and a byte that is not CP932 as one character
// (Cp932DecodeKeepingBytes) that goes back as that byte.
//
// Every edit is one replacement of a range by a text, kept with the pieces it replaced so
// that undo and redo put back exactly the pieces (and so the bytes) that were there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velna {

class RecordStore;

struct TextPos {
  qsizetype Line = 0;
  qsizetype Column = 0;
  auto operator<=>(const TextPos&) const = default;
};

// How a CR inside a line is shown: the symbol for carriage return, which CP932 lacks.
inline constexpr char16_t kShownCarriageReturn = 0x240D;

class RecordLines {
 public:
  // What kind of edit a replacement is; successive typing (or deleting) on one line is
  // undone as one step.
  enum class EditKind { Other, Typing, Deleting };

  RecordLines();

  // Shows the store's lines (none: an empty store), followed by an empty line when
  // emptyLastLine is set. Forgets the edits and their history. The store must not change
  // while the lines refer to it; call Reset again after it did.
  void Reset(const RecordStore* store, bool emptyLastLine = true);
  // Lets go of the store without reading it again: one empty line.
  void Detach() { Reset(nullptr); }

  qsizetype Count() const { return ends_.empty() ? 0 : ends_.back(); }

  // Line i, decoded (a CR shown as U+240D).
  QString LineText(qsizetype i) const;
  // At most maxChars code units of line i; *cut tells whether the line goes on.
  QString ShownText(qsizetype i, qsizetype maxChars, bool* cut) const;
  qsizetype LineLength(qsizetype i) const { return LineText(i).size(); }
  // Whether line i is a store line as it stands (not edited).
  bool IsStoreLine(qsizetype i) const;

  // Puts pos inside the text: a line that exists, a column inside it.
  TextPos Clamp(TextPos pos) const;
  TextPos End() const;

  // The text between two positions, lines joined by LF.
  QString Text(TextPos from, TextPos to) const;
  // The whole text, lines joined by LF.
  QString PlainText() const { return Text({0, 0}, End()); }

  // Replaces the range between from and to (either order) by text; CR LF, CR, U+2028 and
  // U+2029 in text break lines as LF does. Returns the position after the inserted text.
  TextPos Replace(TextPos from, TextPos to, QStringView text, EditKind kind = EditKind::Other);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < history_.size(); }
  // Undoes the last edit (redoes the last undone one); returns where the caret goes, or
  // nothing when there was none.
  std::optional<TextPos> Undo();
  std::optional<TextPos> Redo();

  // Whether the lines differ from those last reset or marked as clean (undoing back to that
  // state makes them clean again).
  bool IsModified() const { return done_ != clean_; }
  // The steps undo can go back (the history's position).
  std::size_t UndoSteps() const { return done_; }
  void SetClean() { clean_ = done_; }

  // Grows at every change of the lines.
  std::uint64_t Version() const { return version_; }

  // The lines as the store holds them: CP932 bytes, each line followed by LF, except that
  // the last line shown is dropped when it is empty (it is what follows the last line
  // break). Store lines and edited lines whose text is that of a store line again go out as
  // the store's bytes. A line that CP932 cannot hold stops the encoding: returns nothing
  // and *badLine is that line.
  std::optional<QByteArray> Encode(qsizetype* badLine) const;

  // Gives the lines back: store (the store the lines show) is assigned the encoded text
  // (Encode), and the lines show its new lines, clean. The history is kept: what it refers to
  // of the store's old lines is taken over as the new lines' numbers, or as the old bytes
  // where a line is no longer in the text. Returns false, changing nothing, when a line
  // cannot be encoded; *badLine is that line.
  bool GiveBack(RecordStore& store, qsizetype* badLine);

  // The first occurrence of query at or after from, searching on to the end and then from
  // the start (wrapping); the range it covers. Case-sensitive; a query holds no line break.
  std::optional<std::pair<TextPos, TextPos>> Find(QStringView query, TextPos from) const;

 private:
  struct Block {
    std::vector<QString> Lines;
    // A store line each line comes from (its bytes are kept while its text is unchanged), or -1.
    std::vector<qsizetype> Origins;
    // Instead of Lines: store lines given back while the history still needed them, their
    // bytes in a store of their own (one buffer, however many lines).
    std::shared_ptr<const RecordStore> Raw;
  };
  // A run of lines: store lines [First, First + Count) when Block < 0, else lines of a block.
  struct Piece {
    qsizetype First = 0;
    qsizetype Count = 0;
    int Block = -1;
  };
  using Pieces = std::vector<Piece>;
  struct Step {
    qsizetype Line = 0;
    Pieces Before, After;
    TextPos CaretBefore, CaretAfter;
    EditKind Kind = EditKind::Other;
  };

  // The piece holding line i and the line's index inside it.
  std::pair<std::size_t, qsizetype> Locate(qsizetype i) const;
  // Makes a piece start at line i (i may be Count()); returns that piece's index.
  std::size_t SplitAt(qsizetype i);
  // Replaces count lines from first by the pieces given; returns the pieces replaced.
  Pieces ReplaceLines(qsizetype first, qsizetype count, const Pieces& with);
  void Recount(std::size_t from);
  QString StoreLineText(qsizetype storeLine) const;
  static QString BlockLine(const Block& block, qsizetype j);
  qsizetype OriginOf(qsizetype i) const;
  static qsizetype CountOf(const Pieces& pieces);

  const RecordStore* store_ = nullptr;
  std::vector<std::shared_ptr<const Block>> blocks_;
  Pieces pieces_;
  std::vector<qsizetype> ends_;  // lines up to the end of each piece
  std::vector<Step> history_;
  std::size_t done_ = 0;   // steps of history_ in effect
  std::size_t clean_ = 0;  // done_ when the lines were clean; SIZE_MAX: unreachable
  std::uint64_t version_ = 0;
  // The last store line decoded in full, kept for the long lines the caret walks along.
  mutable qsizetype cachedLine_ = -1;
  mutable QString cachedText_;
};

}  // namespace velna
