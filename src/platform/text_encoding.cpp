/*
 * Recognises the encoding and line ends of a text from its content, converts it to and from
 * QString, and splits it into lines. The TextKind found by DetectEncoding steers DecodeText and
 * EncodeText, which leave CP932 to the Cp932 functions and the rest to Qt. Line searching is
 * written once as templates for bytes and UTF-16 units. A separate pair of functions carries
 * invalid CP932 bytes through a QString and back. Nothing is shared between calls, and the views
 * returned for lines live only as long as the text they point into.
 */
#include "platform/text_encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

#include "platform/cp932.h"

namespace velna {

namespace {

// Byte 0x85 is kept as U+F785. When encoding, each character from U+F700 to U+F7FF is taken for a
// kept byte.
constexpr char16_t kKeptByteBase = 0xF700;

bool StartsWith(QByteArrayView bytes, const char* prefix, qsizetype size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), prefix, std::size_t(size)) == 0;
}

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), 0 when invalid, -1 when it is
// cut off by end.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = p[0];
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // The bytes are judged in order, so -1 means that all bytes present were right: E3 81 at the end
  // is cut off, while E3 41 is invalid wherever it stands.
  for (int k = 1; k < length; ++k) {
    if (p + k >= end) return -1;
    const unsigned char c = p[k];
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
  }
  return length;
}

// Bytes can be searched without decoding: trail bytes in CP932 start at 0x40 and those in UTF-8 at
// 0x80, so a CR or LF is never half of a character.
template <typename Char>
LineEnds DetectLineEndsOf(const Char* p, qsizetype n) {
  bool crlf = false, lf = false, cr = false;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == Char('\n')) {
      lf = true;
    } else if (p[i] == Char('\r')) {
      if (i + 1 < n && p[i + 1] == Char('\n')) {
        crlf = true;
        // The LF of the pair is stepped over; counted again, it would make every CR LF text Mixed.
        ++i;
      } else {
        cr = true;
      }
    }
  }
  const int kinds = int(crlf) + int(lf) + int(cr);
  if (kinds == 0) return LineEnds::None;
  if (kinds > 1) return LineEnds::Mixed;
  return crlf ? LineEnds::CrLf : lf ? LineEnds::Lf : LineEnds::Cr;
}

// *next is set on every path and lies beyond from while from < n, which the loop in SplitLinesOf
// needs to come to an end. For "a\r\nb" from 0 the result is 1 and *next is 3.
template <typename Char>
qsizetype FindLineEndOf(const Char* p, qsizetype n, qsizetype from, qsizetype* next) {
  for (qsizetype i = from; i < n; ++i) {
    if (p[i] == Char('\n')) {
      *next = i + 1;
      return i;
    }
    if (p[i] == Char('\r')) {
      *next = i + 1 < n && p[i + 1] == Char('\n') ? i + 2 : i + 1;
      return i;
    }
  }
  *next = n;
  return n;
}

template <typename View, typename Char>
QList<View> SplitLinesOf(View text, const Char* p) {
  QList<View> lines;
  qsizetype from = 0;
  // A final break leaves from at the size and the loop stops: "a\n\n" gives "a" and one empty
  // line, not two.
  while (from < text.size()) {
    qsizetype next = 0;
    const qsizetype end = FindLineEndOf(p, text.size(), from, &next);
    lines.append(text.sliced(from, end - from));
    from = next;
  }
  return lines;
}

// Cp932 would come out as UTF-8 here, so callers must deal with it first.
QStringConverter::Encoding QtEncoding(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf16Le:
      return QStringConverter::Utf16LE;
    case TextEncoding::Utf16Be:
      return QStringConverter::Utf16BE;
    default:
      return QStringConverter::Utf8;
  }
}

bool IsAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The units of CP932 text as Cp932Decode reads them: one character per unit.
bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace

TextKind DetectEncoding(QByteArrayView bytes, bool complete) {
  // The marks are tested before the scan because FF and FE are invalid in UTF-8 and would end it
  // as CP932.
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) return {TextEncoding::Utf8, true};
  if (StartsWith(bytes, "\xFF\xFE", 2)) return {TextEncoding::Utf16Le, true};
  if (StartsWith(bytes, "\xFE\xFF", 2)) return {TextEncoding::Utf16Be, true};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  bool beyondAscii = false;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const int length = Utf8SequenceLength(p, end);
    // One invalid sequence decides for the whole text: the CP932 bytes 83 65 fail at 83, which
    // cannot start a UTF-8 character.
    if (length == 0) return {TextEncoding::Cp932, false};
    if (length < 0) {
      if (complete) return {TextEncoding::Cp932, false};
      // The cut sequence does not count as a character beyond ASCII, so the result rests on the
      // whole characters before it.
      break;
    }
    beyondAscii = true;
    p += length;
  }
  return {beyondAscii ? TextEncoding::Utf8 : TextEncoding::Cp932, false};
}

qsizetype BomSize(TextKind kind) {
  if (!kind.Bom) return 0;
  switch (kind.Encoding) {
    case TextEncoding::Utf8:
      return 3;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      return 2;
    case TextEncoding::Cp932:
      return 0;
  }
  return 0;
}

LineEnds DetectLineEnds(QByteArrayView text) {
  return DetectLineEndsOf(text.data(), text.size());
}

LineEnds DetectLineEnds(QStringView text) {
  return DetectLineEndsOf(text.utf16(), text.size());
}

QByteArrayView LineEndBytes(LineEnds ends) {
  switch (ends) {
    case LineEnds::Lf:
      return "\n";
    case LineEnds::Cr:
      return "\r";
    default:
      return "\r\n";
  }
}

QString DecodeText(QByteArrayView bytes, TextKind kind, bool* ok) {
  // The mark's size is taken off without looking at the bytes, so kind.Bom must be true only if
  // the mark is still there. The minimum keeps the slice valid for a shorter buffer.
  bytes = bytes.sliced(std::min(BomSize(kind), bytes.size()));
  if (kind.Encoding == TextEncoding::Cp932) return Cp932Decode(bytes, ok);
  // The mark itself is gone already; a second one would be text. Stateless: the buffer is the
  // whole text, so a sequence cut off at its end is an error, not held back.
  QStringDecoder decoder(QtEncoding(kind.Encoding), QStringConverter::Flag::ConvertInitialBom |
                                                        QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  bool good = !decoder.hasError();
  if (kind.Encoding != TextEncoding::Utf8 && bytes.size() % 2 != 0) {
    // Qt's UTF-16 decoder drops an odd last byte without a word.
    if (!text.endsWith(QChar(0xFFFD))) text.append(QChar(0xFFFD));
    good = false;
  }
  if (ok) *ok = good;
  return text;
}

QByteArray EncodeText(QStringView text, TextKind kind, bool* ok) {
  if (kind.Encoding == TextEncoding::Cp932) return Cp932Encode(text, ok);
  // The mark is written here: Qt's encoder writes none for an empty text.
  QByteArray bytes;
  if (kind.Bom) {
    bytes = kind.Encoding == TextEncoding::Utf8      ? QByteArray("\xEF\xBB\xBF")
            : kind.Encoding == TextEncoding::Utf16Le ? QByteArray("\xFF\xFE")
                                                     : QByteArray("\xFE\xFF");
  }
  // The default flags write no mark; asking Qt for one would put a second behind the one above.
  QStringEncoder encoder(QtEncoding(kind.Encoding), QStringConverter::Flag::Default);
  // encode does its work only when its result is converted to QByteArray, so hasError has to be
  // asked after this line.
  bytes += QByteArray(encoder.encode(text));
  if (ok) *ok = !encoder.hasError();
  return bytes;
}

QList<QByteArrayView> SplitLines(QByteArrayView text) {
  return SplitLinesOf<QByteArrayView>(text, text.data());
}

QList<QStringView> SplitLines(QStringView text) {
  return SplitLinesOf<QStringView>(text, text.utf16());
}

qsizetype FindLineEnd(QByteArrayView text, qsizetype from, qsizetype* next) {
  return FindLineEndOf(text.data(), text.size(), from, next);
}

bool LineToCp932(QByteArrayView line, TextEncoding encoding, QByteArray& out) {
  // ASCII has the same bytes in both encodings, which spares most plain lines two conversions.
  if (encoding == TextEncoding::Cp932 || IsAscii(line)) {
    out = line.toByteArray();
    return true;
  }
  bool decoded = false;
  const QString text = DecodeText(line, {encoding, false}, &decoded);
  if (!decoded) return false;
  bool encoded = false;
  out = Cp932Encode(text, &encoded);
  return encoded;
}

QString Cp932DecodeKeepingBytes(QByteArrayView bytes) {
  bool ok = true;
  QString decoded = Cp932Decode(bytes, &ok);
  if (ok) return decoded;
  // Walk the units again beside the characters they became; every unit that became U+FFFD
  // keeps its bytes.
  QString out;
  out.reserve(decoded.size() + 8);
  const qsizetype n = bytes.size();
  qsizetype j = 0;
  for (qsizetype i = 0; i < n; ++j) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A lead byte without a valid trail byte is a unit of its own: in 82 0A the 82 stands alone
    // and the line feed is still read as itself. The units must match those of Cp932Decode, or j
    // would point at the wrong character.
    const qsizetype unit =
        IsLeadByte(b) && i + 1 < n && IsTrailByte(static_cast<unsigned char>(bytes[i + 1])) ? 2 : 1;
    const QChar c = j < decoded.size() ? decoded[j] : QChar(0xFFFD);
    if (c == QChar(0xFFFD)) {
      // Both bytes of an unmapped pair are kept, so one U+FFFD can become two characters and the
      // result can outgrow decoded.
      for (qsizetype k = 0; k < unit; ++k)
        out.append(QChar(char16_t(kKeptByteBase + static_cast<unsigned char>(bytes[i + k]))));
    } else {
      out.append(c);
    }
    i += unit;
  }
  return out;
}

QByteArray Cp932EncodeKeepingBytes(QStringView text, qsizetype* badAt) {
  if (badAt) *badAt = -1;
  QByteArray out;
  out.reserve(text.size());
  qsizetype runStart = 0;
  auto flushRun = [&](qsizetype end) {
    if (end == runStart) return;
    const QStringView run = text.sliced(runStart, end - runStart);
    bool ok = true;
    out += Cp932Encode(run, &ok);
    // The run is encoded whole first, and searched character by character only when that fails and
    // no earlier run has set *badAt.
    if (!ok && badAt && *badAt < 0) {
      for (qsizetype k = 0; k < run.size(); ++k) {
        // A surrogate pair is one character.
        const qsizetype len =
            run[k].isHighSurrogate() && k + 1 < run.size() && run[k + 1].isLowSurrogate() ? 2 : 1;
        bool one = true;
        Cp932Encode(run.sliced(k, len), &one);
        if (!one) {
          *badAt = runStart + k;
          break;
        }
        // The loop adds one itself, so a pair advances by two in all.
        k += len - 1;
      }
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= kKeptByteBase && c <= kKeptByteBase + 0xFF) {
      // The text before the kept byte must go out first to hold the order. For "ab", U+F785, "c"
      // the run 0 to 2 is encoded, byte 85 follows, and the next run starts at 3.
      flushRun(i);
      out.append(static_cast<char>(c - kKeptByteBase));
      runStart = i + 1;
    }
  }
  // Text after the last kept byte, or the whole text when there is none, is still waiting here.
  flushRun(text.size());
  return out;
}

}  // namespace velna
