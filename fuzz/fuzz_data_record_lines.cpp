// The data editor's line model against a plain list of lines: replacements anywhere (line
// breaks, CR, Japanese characters whose trail byte reads as ASCII, a byte that is no CP932), undo
// and redo, searches, and the lines given back to the store (the history kept across). After every
// step the model shows the reference's lines; what it gives back is their CP932 text; undo and redo
// land on the states the reference kept, also past a giving back; a search finds what a
// plain search of the reference finds.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "data/record_lines.h"
#include "data/record_store.h"
#include "platform/text_encoding.h"

namespace {

using Lines = std::vector<QString>;

// ア is 0x83 0x41: its trail byte is "A". ァ is 0x83 0x40: its trail byte is "@". U+F7FF is the
// byte 0xFF, which is no CP932, kept as a character of its own.
const char16_t* const kPieces[] = {u"a",  u"A",  u"@",  u"5",      u",", u"\n", u"\r\n",   u"\r",
                                   u"ア", u"ァ", u"漢", u"\u240D", u" ", u"53", u"\uF7FF", u"\n\n"};

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Done() const { return at >= size; }
  unsigned Next() { return at < size ? data[at++] : 0; }
};

QString Text(Input& in, unsigned maxPieces) {
  QString text;
  const unsigned n = in.Next() % (maxPieces + 1);
  for (unsigned i = 0; i < n; ++i) text += QString::fromUtf16(kPieces[in.Next() % 16]);
  return text;
}

// What a replacement does to plain lines.
velna::TextPos Replace(Lines& lines, velna::TextPos from, velna::TextPos to, QString text) {
  if (to < from) std::swap(from, to);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList parts = text.split(QLatin1Char('\n'));
  const QString head = lines[std::size_t(from.Line)].left(from.Column);
  const QString tail = lines[std::size_t(to.Line)].mid(to.Column);
  const velna::TextPos after{from.Line + parts.size() - 1,
                             (parts.size() == 1 ? from.Column : 0) + parts.back().size()};
  parts.front().prepend(head);
  parts.back() += tail;
  lines.erase(lines.begin() + from.Line, lines.begin() + to.Line + 1);
  lines.insert(lines.begin() + from.Line, parts.begin(), parts.end());
  return after;
}

velna::TextPos Pick(Input& in, const Lines& lines) {
  const qsizetype line = qsizetype(in.Next() % lines.size());
  const qsizetype column = qsizetype(in.Next() % (lines[std::size_t(line)].size() + 2));
  return {line, std::min(column, lines[std::size_t(line)].size())};
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void Same(const velna::RecordLines& model, const Lines& lines) {
  Check(model.Count() == qsizetype(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) Check(model.LineText(qsizetype(i)) == lines[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velna;
  Input in{data, size};
  // The store: a few lines of the same characters (CR included, shown as a symbol).
  RecordStore store;
  Lines lines;
  const unsigned storeLines = in.Next() % 8;
  for (unsigned i = 0; i < storeLines; ++i) {
    QString text = Text(in, 4);
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(kShownCarriageReturn));
    store.Append(Cp932EncodeKeepingBytes(text));
    text.replace(QLatin1Char('\r'), QChar(kShownCarriageReturn));
    lines.push_back(text);
  }
  lines.emplace_back();  // the line after the last line break
  RecordLines model;
  model.Reset(&store);
  Same(model, lines);

  std::vector<Lines> states{lines};  // states[d]: the lines with d steps in effect
  std::size_t clean = 0;
  while (!in.Done()) {
    switch (in.Next() % 8) {
      case 0:
      case 1:
      case 2: {  // a replacement; typing and deleting may join the step before
        const TextPos from = Pick(in, lines);
        const TextPos to = in.Next() % 2 ? from : Pick(in, lines);
        const QString text = Text(in, 3);
        const auto kind = RecordLines::EditKind(in.Next() % 3);
        const TextPos after = model.Replace(from, to, text, kind);
        Check(after == Replace(lines, from, to, text));
        const std::size_t d = model.UndoSteps();
        Check(d >= 1 && d <= states.size());
        if (clean >= d) clean = SIZE_MAX;
        states.resize(d);
        states.push_back(lines);
        break;
      }
      case 3:
      case 4: {
        const std::size_t d = model.UndoSteps();
        const std::optional<TextPos> caret = model.Undo();
        Check(caret.has_value() == (d > 0));
        if (caret) {
          lines = states[d - 1];
          Check(model.Clamp(*caret) == *caret);
        }
        break;
      }
      case 5: {
        const std::size_t d = model.UndoSteps();
        const std::optional<TextPos> caret = model.Redo();
        Check(caret.has_value() == (d + 1 < states.size()));
        if (caret) {
          lines = states[d + 1];
          Check(model.Clamp(*caret) == *caret);
        }
        break;
      }
      case 6: {  // a search, against a plain search with wrapping
        const TextPos from = Pick(in, lines);
        QString query = Text(in, 2);
        query.remove(QLatin1Char('\n'));
        query.remove(QLatin1Char('\r'));
        const auto found = model.Find(query, from);
        std::optional<TextPos> expected;
        if (!query.isEmpty()) {
          const std::size_t n = lines.size();
          for (std::size_t k = 0; k <= n && !expected; ++k) {
            const std::size_t i = (std::size_t(from.Line) + k) % n;
            const qsizetype start = k == 0 ? from.Column : 0;
            const qsizetype column = lines[i].indexOf(query, start);
            if (column >= 0 && !(k == n && column >= from.Column))
              expected = TextPos{qsizetype(i), column};
          }
        }
        Check(found.has_value() == expected.has_value());
        if (found) Check(found->first == *expected);
        break;
      }
      case 7: {  // the text given back, and the lines it makes in a store
        qsizetype bad = -1;
        const std::optional<QByteArray> bytes = model.Encode(&bad);
        Check(bytes.has_value());
        QString joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (i) joined += QLatin1Char('\n');
          joined += lines[i];
        }
        Check(model.PlainText() == joined);
        joined.replace(QChar(kShownCarriageReturn), QLatin1Char('\r'));
        QByteArray expected = Cp932EncodeKeepingBytes(joined);
        if (!expected.isEmpty() && !expected.endsWith('\n')) expected += '\n';
        Check(*bytes == expected);
        if (in.Next() % 4 == 0) {  // given back: the store holds the lines, the history stays
          Check(model.GiveBack(store, &bad));
          RecordStore expectedStore;
          expectedStore.AssignBuffer(QByteArray(*bytes));
          Check(store.Text() == expectedStore.Text());
          Check(!model.IsModified());
          clean = model.UndoSteps();
        }
        break;
      }
    }
    Same(model, lines);
    if (!model.IsModified()) Check(clean < states.size() && states[clean] == lines);
    if (in.Next() % 16 == 0) {
      model.SetClean();
      clean = model.UndoSteps();
    }
  }
  return 0;
}
