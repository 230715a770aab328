#include "data/record_lines.h"

#include <QByteArrayView>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "data/record_store.h"
#include "platform/text_encoding.h"

namespace velna {

namespace {

constexpr std::size_t kUnreachable = std::numeric_limits<std::size_t>::max();

// Decoded bytes of one line as shown: a byte that is not CP932 as a character of its own,
// which encodes back to it; a CR as a symbol, as it would otherwise break the line for the eye.
QString Shown(QByteArrayView bytes) {
  QString text = Cp932DecodeKeepingBytes(bytes);
  text.replace(QLatin1Char('\r'), QChar(kShownCarriageReturn));
  return text;
}

// Typed or pasted text as lines: every kind of line break is one LF.
QStringList TypedLines(QStringView text) {
  QString normal = text.toString();
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const char16_t c : {u'\r', u'\u2028', u'\u2029'})
    normal.replace(QChar(c), QLatin1Char('\n'));
  return normal.split(QLatin1Char('\n'));
}

}  // namespace

RecordLines::RecordLines() {
  Reset(nullptr);
}

void RecordLines::Reset(const RecordStore* store, bool emptyLastLine) {
  store_ = store;
  blocks_.clear();
  pieces_.clear();
  history_.clear();
  done_ = clean_ = 0;
  cachedLine_ = -1;
  cachedText_.clear();
  if (store_ && store_->Count() > 0) pieces_.push_back({0, store_->Count(), -1});
  // An empty last store line needs the empty line after it, or the text would end at it.
  if (emptyLastLine || pieces_.empty() || store_->Line(store_->Count() - 1).isEmpty()) {
    blocks_.push_back(std::make_shared<Block>(Block{{QString()}, {-1}, nullptr}));
    pieces_.push_back({0, 1, 0});
  }
  Recount(0);
  ++version_;
}

void RecordLines::Recount(std::size_t from) {
  ends_.resize(pieces_.size());
  qsizetype total = from == 0 ? 0 : ends_[from - 1];
  for (std::size_t k = from; k < pieces_.size(); ++k) ends_[k] = total += pieces_[k].Count;
}

std::pair<std::size_t, qsizetype> RecordLines::Locate(qsizetype i) const {
  const auto it = std::upper_bound(ends_.begin(), ends_.end(), i);
  const std::size_t k = std::size_t(it - ends_.begin());
  const qsizetype start = k == 0 ? 0 : ends_[k - 1];
  return {k, i - start};
}

QString RecordLines::StoreLineText(qsizetype storeLine) const {
  if (cachedLine_ != storeLine) {
    cachedText_ = Shown(store_->Line(storeLine));
    cachedLine_ = storeLine;
  }
  return cachedText_;
}

QString RecordLines::BlockLine(const Block& block, qsizetype j) {
  if (block.Raw) return Shown(block.Raw->Line(j));
  return block.Lines[std::size_t(j)];
}

QString RecordLines::LineText(qsizetype i) const {
  const auto [k, offset] = Locate(i);
  const Piece& piece = pieces_[k];
  if (piece.Block < 0) return StoreLineText(piece.First + offset);
  return BlockLine(*blocks_[std::size_t(piece.Block)], piece.First + offset);
}

QString RecordLines::ShownText(qsizetype i, qsizetype maxChars, bool* cut) const {
  const auto [k, offset] = Locate(i);
  const Piece& piece = pieces_[k];
  QString text;
  if (piece.Block < 0 && cachedLine_ != piece.First + offset) {
    // A long store line is decoded only as far as it is shown: maxChars characters take
    // at most two bytes each, and a character cut in two at the end lies beyond them.
    const QByteArrayView bytes = store_->Line(piece.First + offset);
    text = Shown(bytes.first(std::min(bytes.size(), 2 * maxChars + 2)));
  } else {
    text = LineText(i);
  }
  *cut = text.size() > maxChars;
  if (*cut) text.truncate(maxChars);
  return text;
}

bool RecordLines::IsStoreLine(qsizetype i) const {
  return pieces_[Locate(i).first].Block < 0;
}

qsizetype RecordLines::OriginOf(qsizetype i) const {
  const auto [k, offset] = Locate(i);
  const Piece& piece = pieces_[k];
  if (piece.Block < 0) return piece.First + offset;
  return blocks_[std::size_t(piece.Block)]->Origins[std::size_t(piece.First + offset)];
}

TextPos RecordLines::Clamp(TextPos pos) const {
  pos.Line = std::clamp<qsizetype>(pos.Line, 0, Count() - 1);
  pos.Column = std::clamp<qsizetype>(pos.Column, 0, LineLength(pos.Line));
  return pos;
}

TextPos RecordLines::End() const {
  return {Count() - 1, LineLength(Count() - 1)};
}

QString RecordLines::Text(TextPos from, TextPos to) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (from.Line == to.Line) return LineText(from.Line).mid(from.Column, to.Column - from.Column);
  QString text = LineText(from.Line).mid(from.Column);
  for (qsizetype i = from.Line + 1; i < to.Line; ++i) {
    text += QLatin1Char('\n');
    text += LineText(i);
  }
  text += QLatin1Char('\n');
  text += LineText(to.Line).left(to.Column);
  return text;
}

std::size_t RecordLines::SplitAt(qsizetype i) {
  if (i >= Count()) return pieces_.size();
  const auto [k, offset] = Locate(i);
  if (offset == 0) return k;
  Piece& piece = pieces_[k];
  const Piece tail{piece.First + offset, piece.Count - offset, piece.Block};
  piece.Count = offset;
  pieces_.insert(pieces_.begin() + std::ptrdiff_t(k) + 1, tail);
  ends_.insert(ends_.begin() + std::ptrdiff_t(k), ends_[k] - tail.Count);
  return k + 1;
}

qsizetype RecordLines::CountOf(const Pieces& pieces) {
  qsizetype count = 0;
  for (const Piece& piece : pieces) count += piece.Count;
  return count;
}

RecordLines::Pieces RecordLines::ReplaceLines(qsizetype first, qsizetype count,
                                              const Pieces& with) {
  const std::size_t begin = SplitAt(first);
  const std::size_t end = SplitAt(first + count);
  Pieces replaced(pieces_.begin() + std::ptrdiff_t(begin), pieces_.begin() + std::ptrdiff_t(end));
  pieces_.erase(pieces_.begin() + std::ptrdiff_t(begin), pieces_.begin() + std::ptrdiff_t(end));
  pieces_.insert(pieces_.begin() + std::ptrdiff_t(begin), with.begin(), with.end());
  // Neighbouring runs of the same source join again, so undo does not leave the store's
  // lines in ever more pieces.
  std::size_t from = begin == 0 ? 0 : begin - 1;
  std::size_t last = std::min(begin + with.size(), pieces_.size() - 1);
  for (std::size_t k = from; k < last && k + 1 < pieces_.size();) {
    Piece& a = pieces_[k];
    const Piece& b = pieces_[k + 1];
    if (a.Block == b.Block && a.First + a.Count == b.First) {
      a.Count += b.Count;
      pieces_.erase(pieces_.begin() + std::ptrdiff_t(k) + 1);
      --last;
    } else {
      ++k;
    }
  }
  Recount(from);
  ++version_;
  return replaced;
}

TextPos RecordLines::Replace(TextPos from, TextPos to, QStringView text, EditKind kind) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  const QStringList parts = TypedLines(text);
  auto block = std::make_shared<Block>();
  block->Lines.reserve(std::size_t(parts.size()));
  const QString head = LineText(from.Line).left(from.Column);
  const QString tail = LineText(to.Line).mid(to.Column);
  for (qsizetype p = 0; p < parts.size(); ++p) {
    QString line = parts[p];
    if (p == 0) line.prepend(head);
    if (p == parts.size() - 1) line += tail;
    block->Lines.push_back(std::move(line));
    block->Origins.push_back(-1);
  }
  // The first and last new lines are the lines the edit began and ended in.
  block->Origins.front() = OriginOf(from.Line);
  if (parts.size() > 1) block->Origins.back() = OriginOf(to.Line);
  const TextPos after{from.Line + parts.size() - 1,
                      parts.size() == 1 ? from.Column + parts[0].size() : parts.back().size()};
  const qsizetype lineCount = qsizetype(block->Lines.size());
  blocks_.push_back(std::move(block));
  const Pieces with{{0, lineCount, int(blocks_.size() - 1)}};
  Pieces before = ReplaceLines(from.Line, to.Line - from.Line + 1, with);

  const bool oneLine = from.Line == to.Line && parts.size() == 1;
  if (done_ < history_.size()) {
    history_.resize(done_);
    if (clean_ > done_) clean_ = kUnreachable;
  }
  if (kind != EditKind::Other && oneLine && done_ > 0 && clean_ != done_) {
    Step& last = history_.back();
    if (last.Kind == kind && last.Line == from.Line && CountOf(last.After) == 1 &&
        (last.CaretAfter == from || last.CaretAfter == to)) {
      // The line the step had made is gone for good (no later step, nothing to redo): its
      // block is let go, or typing on a long line would keep a copy of it per key. Only if
      // the line replaced is that block: after a giving back it may be a line of the store,
      // or of a block the history holds for other lines.
      const Piece& made = last.After.front();
      if (before.size() == 1 && made.Block >= 0 && before.front().Block == made.Block &&
          before.front().First == made.First && blocks_[std::size_t(made.Block)]->Lines.size() == 1)
        blocks_[std::size_t(made.Block)].reset();
      last.After = with;
      last.CaretAfter = after;
      return after;
    }
  }
  history_.push_back(
      {from.Line, std::move(before), with, from, after, oneLine ? kind : EditKind::Other});
  ++done_;
  return after;
}

std::optional<TextPos> RecordLines::Undo() {
  if (!CanUndo()) return std::nullopt;
  const Step& step = history_[--done_];
  ReplaceLines(step.Line, CountOf(step.After), step.Before);
  return Clamp(step.CaretBefore);
}

std::optional<TextPos> RecordLines::Redo() {
  if (!CanRedo()) return std::nullopt;
  const Step& step = history_[done_++];
  ReplaceLines(step.Line, CountOf(step.Before), step.After);
  return Clamp(step.CaretAfter);
}

std::optional<QByteArray> RecordLines::Encode(qsizetype* badLine) const {
  QByteArray out;
  out.reserve(store_ ? store_->Text().size() : 0);
  qsizetype line = 0;
  const qsizetype count = Count();
  const bool dropLast = LineLength(count - 1) == 0;
  for (const Piece& piece : pieces_) {
    if (piece.Block < 0) {
      // A run of store lines is one stretch of the store's buffer, line feeds included.
      const QByteArrayView first = store_->Line(piece.First);
      const QByteArrayView last = store_->Line(piece.First + piece.Count - 1);
      out.append(first.data(), last.data() + last.size() + 1 - first.data());
      line += piece.Count;
      continue;
    }
    const Block& block = *blocks_[std::size_t(piece.Block)];
    for (qsizetype j = piece.First; j < piece.First + piece.Count; ++j, ++line) {
      if (dropLast && line == count - 1) break;
      if (block.Raw) {
        out.append(block.Raw->Line(j));
        out.append('\n');
        continue;
      }
      const QString& text = block.Lines[std::size_t(j)];
      const qsizetype origin = block.Origins[std::size_t(j)];
      if (origin >= 0 && text == StoreLineText(origin)) {
        out.append(store_->Line(origin));
      } else {
        QString raw = text;
        raw.replace(QChar(kShownCarriageReturn), QLatin1Char('\r'));
        qsizetype badAt = -1;
        out.append(Cp932EncodeKeepingBytes(raw, &badAt));
        if (badAt >= 0) {
          *badLine = line;
          return std::nullopt;
        }
      }
      out.append('\n');
    }
  }
  return out;
}

bool RecordLines::GiveBack(RecordStore& store, qsizetype* badLine) {
  std::optional<QByteArray> bytes = Encode(badLine);
  if (!bytes) return false;
  // Where each run of old store lines still in the text goes: its first new line number.
  struct Run {
    qsizetype OldFirst, Count, NewFirst;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& piece = pieces_[k];
    if (piece.Block < 0) runs.push_back({piece.First, piece.Count, ends_[k] - piece.Count});
  }
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.OldFirst < b.OldFirst; });
  const auto runOf = [&](qsizetype old) -> const Run* {
    auto it = std::upper_bound(runs.begin(), runs.end(), old,
                               [](qsizetype v, const Run& r) { return v < r.OldFirst; });
    if (it == runs.begin()) return nullptr;
    --it;
    return old < it->OldFirst + it->Count ? &*it : nullptr;
  };
  // The history's pieces of old store lines: new line numbers, or the old bytes.
  const auto rebase = [&](const Pieces& pieces) {
    Pieces out;
    for (const Piece& piece : pieces) {
      if (piece.Block >= 0) {
        out.push_back(piece);
        continue;
      }
      for (qsizetype a = piece.First, end = piece.First + piece.Count; a < end;) {
        if (const Run* run = runOf(a)) {
          const qsizetype n = std::min(end, run->OldFirst + run->Count) - a;
          out.push_back({run->NewFirst + (a - run->OldFirst), n, -1});
          a += n;
          continue;
        }
        qsizetype stop = a + 1;
        while (stop < end && !runOf(stop)) ++stop;
        auto block = std::make_shared<Block>();
        const QByteArrayView first = store_->Line(a), last = store_->Line(stop - 1);
        auto raw = std::make_shared<RecordStore>();
        raw->AssignBuffer(QByteArray(first.data(), last.data() + last.size() + 1 - first.data()));
        block->Raw = std::move(raw);
        block->Origins.assign(std::size_t(stop - a), -1);
        blocks_.push_back(std::move(block));
        out.push_back({0, stop - a, int(blocks_.size() - 1)});
        a = stop;
      }
    }
    return out;
  };
  for (Step& step : history_) {
    step.Before = rebase(step.Before);
    step.After = rebase(step.After);
  }
  // Edited lines keep the bytes of their store line only where it is still a store line.
  for (auto& block : blocks_) {
    if (!block || std::none_of(block->Origins.begin(), block->Origins.end(),
                               [](qsizetype o) { return o >= 0; }))
      continue;
    auto copy = std::make_shared<Block>(*block);
    for (qsizetype& origin : copy->Origins) {
      if (origin < 0) continue;
      const Run* run = runOf(origin);
      origin = run ? run->NewFirst + (origin - run->OldFirst) : -1;
    }
    block = std::move(copy);
  }

  const bool emptyLastLine = LineLength(Count() - 1) == 0;
  store.AssignBuffer(std::move(*bytes));
  store_ = &store;
  cachedLine_ = -1;
  cachedText_.clear();
  pieces_.clear();
  if (store.Count() > 0) pieces_.push_back({0, store.Count(), -1});
  if (emptyLastLine || pieces_.empty() || store.Line(store.Count() - 1).isEmpty()) {
    blocks_.push_back(std::make_shared<Block>(Block{{QString()}, {-1}, nullptr}));
    pieces_.push_back({0, 1, int(blocks_.size() - 1)});
  }
  Recount(0);
  clean_ = done_;
  ++version_;
  return true;
}

std::optional<std::pair<TextPos, TextPos>> RecordLines::Find(QStringView query,
                                                             TextPos from) const {
  if (query.isEmpty() || query.contains(QLatin1Char('\n'))) return std::nullopt;
  from = Clamp(from);
  QString raw = query.toString();
  raw.replace(QChar(kShownCarriageReturn), QLatin1Char('\r'));
  qsizetype badAt = -1;
  const QByteArray bytes = Cp932EncodeKeepingBytes(raw, &badAt);
  const bool encodable = badAt < 0;
  const auto hit = [&](qsizetype line, qsizetype column) {
    return std::pair{TextPos{line, column}, TextPos{line, column + query.size()}};
  };

  // Lines [first, last): the first hit.
  const auto findIn = [&](qsizetype first,
                          qsizetype last) -> std::optional<std::pair<TextPos, TextPos>> {
    if (first >= last) return std::nullopt;
    auto [k, offset] = Locate(first);
    qsizetype line = first;
    for (; k < pieces_.size() && line < last; ++k, offset = 0) {
      const Piece& piece = pieces_[k];
      const qsizetype n = std::min(piece.Count - offset, last - line);
      if (piece.Block >= 0) {
        const Block& block = *blocks_[std::size_t(piece.Block)];
        for (qsizetype j = 0; j < n; ++j) {
          const qsizetype column = BlockLine(block, piece.First + offset + j).indexOf(query);
          if (column >= 0) return hit(line + j, column);
        }
      } else if (encodable) {
        // The bytes are searched in place; a hit is confirmed in the decoded line, since a
        // trail byte and the byte after it can look like the query.
        const qsizetype s = piece.First + offset;
        const char* const base = store_->Line(s).data();
        const QByteArrayView lastLine = store_->Line(s + n - 1);
        const QByteArrayView range(base, lastLine.data() + lastLine.size() - base);
        qsizetype at = 0;
        while ((at = range.indexOf(bytes, at)) >= 0) {
          // The store line holding the hit.
          qsizetype lo = s, hi = s + n - 1;
          while (lo < hi) {
            const qsizetype mid = lo + (hi - lo + 1) / 2;
            if (store_->Line(mid).data() <= base + at)
              lo = mid;
            else
              hi = mid - 1;
          }
          const qsizetype column = StoreLineText(lo).indexOf(query);
          if (column >= 0) return hit(line + (lo - s), column);
          const QByteArrayView found = store_->Line(lo);
          at = found.data() + found.size() - base;  // on with the next line
        }
      }
      line += n;
    }
    return std::nullopt;
  };

  const qsizetype column = LineText(from.Line).indexOf(query, from.Column);
  if (column >= 0) return hit(from.Line, column);
  if (auto found = findIn(from.Line + 1, Count())) return found;
  return findIn(0, from.Line + 1);
}

}  // namespace velna
