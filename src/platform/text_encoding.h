// Text files as users have them: the encoding recognised by the bytes (UTF-8 with or without a
// byte order mark, UTF-16 with one, otherwise Shift-JIS as Windows code page 932) and the line
// ends (CR LF, LF, CR or a mix), with the decoding, encoding and line splitting that go with
// them. Pure functions on buffers; reading files is platform/text_file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace velna {

enum class TextEncoding { Cp932, Utf8, Utf16Le, Utf16Be };

enum class LineEnds {
  None,  // no line break at all (empty, or one line without a break)
  CrLf,
  Lf,
  Cr,
  Mixed,  // more than one of the three
};

struct TextKind {
  TextEncoding Encoding = TextEncoding::Cp932;
  bool Bom = false;  // the text starts with a byte order mark
  friend bool operator==(const TextKind&, const TextKind&) = default;
};

// The encoding of a text by its bytes: a UTF-8 or UTF-16 byte order mark decides; without
// one, a text that is valid UTF-8 and holds at least one character beyond ASCII is UTF-8;
// anything else is CP932 (plain ASCII reads the same either way). complete = false: bytes is
// only the start of the text, so a UTF-8 sequence cut off at its end is not held against it.
TextKind DetectEncoding(QByteArrayView bytes, bool complete = true);

// The size in bytes of kind's byte order mark (0 without one).
qsizetype BomSize(TextKind kind);

// How the lines of a text end. For UTF-16 pass the decoded text.
LineEnds DetectLineEnds(QByteArrayView text);
LineEnds DetectLineEnds(QStringView text);

// The bytes of one line break of the kind (CR LF for None and Mixed).
QByteArrayView LineEndBytes(LineEnds ends);

// Decodes a whole text of the kind, without its byte order mark. *ok is false when some
// bytes were not valid in the encoding (they come out as U+FFFD).
QString DecodeText(QByteArrayView bytes, TextKind kind, bool* ok = nullptr);

// Encodes text in the kind, its byte order mark first when kind.Bom. *ok is false when a
// character cannot be held (CP932: it comes out as "?", see Cp932Encode).
QByteArray EncodeText(QStringView text, TextKind kind, bool* ok = nullptr);

// The lines of a text, broken at CR LF, LF and a lone CR alike; a break at the very end
// ends the last line rather than starting an empty one. The views point into text.
QList<QByteArrayView> SplitLines(QByteArrayView text);
QList<QStringView> SplitLines(QStringView text);

// Where the line starting at from ends: the position of its break (or text.size()), with
// *next the start of the line after it.
qsizetype FindLineEnd(QByteArrayView text, qsizetype from, qsizetype* next);

// One line of 8-bit text (CP932 or UTF-8, no byte order mark) as CP932 bytes: CP932 comes back
// as it is, UTF-8 is decoded and encoded. False when the line is not valid UTF-8 or holds a
// character CP932 cannot hold; out is then unspecified.
bool LineToCp932(QByteArrayView line, TextEncoding encoding, QByteArray& out);

// CP932 text for editing and back, keeping the bytes that are not valid CP932: each such byte
// becomes a character of its own, U+F700 + the byte (a private-use range CP932 does not map
// to), and Cp932EncodeKeepingBytes turns it back into that byte. So a line with a broken byte
// can be edited elsewhere and saved with the byte as it was.
QString Cp932DecodeKeepingBytes(QByteArrayView bytes);
// *badAt: the position in text of the first character CP932 cannot hold (-1 when none);
// that character comes out as "?".
QByteArray Cp932EncodeKeepingBytes(QStringView text, qsizetype* badAt = nullptr);

}  // namespace velna
