// INI files with the rules of the Windows profile functions: sections and keys matched
// without regard to case, a write replaces the value where it stands, a new key goes to the
// end of its section and a new section to the end of the file, every other line stays byte
// for byte, line endings are kept. Values are read up to 2047 bytes; integers may be 0x hex.
// Values are the file's bytes (ReadString, SetString) or text in the file's encoding
// (ReadText, SetText): CP932, or UTF-8 for a file that is UTF-8 by its bytes.
//
// The reading rules in detail:
// - A line is "[name]" (a section; blanks around the name ignored), "key=value" (blanks
//   around key and value ignored), a comment starting with ";", or anything else (ignored).
//   Keys before the first section belong to none and are never found.
// - Names match with ASCII case folding; the bytes of double-byte CP932 characters are
//   compared exactly. The first section of a name and the first key within it win.
// - A key present with an empty value reads as empty, not as the default.
// - A value longer than 2047 bytes is cut there, never inside a double-byte character.
// - Quotes around a value are kept (a value reads back exactly as it was written).
// Writing rules:
// - An existing key keeps its line: the text up to the "=" and the blanks after it stay, the
//   value and the line's own line ending follow.
// - A new key goes after the last key line of its section (or right after the section line),
//   so comments and blank lines before the next section stay where they are.
// - A new section goes at the end of the file; a last line without line break gets one first.
// - Lines we add end like the file's first line ("\r\n" in a new file, so the file stays
//   at home on Windows as well). Line breaks inside a name or value are written as blanks,
//   so a value can never split into lines of its own.
// - Integers: an optional sign and decimal digits, or 0x/0X and hex digits. "12abc" is not
//   an integer and reads as the default (not as 12): a damaged setting falls back whole.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "platform/text_encoding.h"

namespace velna {

class ProfileFile {
 public:
  // Reads the file; a missing, unreadable or non-regular file reads as empty. A file that
  // exists but could not be read is never written over (writes return false), so its
  // contents cannot be lost.
  explicit ProfileFile(QString path);
  // The text given instead of the file's contents; writes go to path.
  ProfileFile(QString path, QByteArrayView text);

  const QString& Path() const { return path_; }
  // Why an existing file could not be read (not a regular file, a read error, a line longer
  // than kMaxLineBytes), with its path; empty when it was read or is missing.
  const QString& ReadError() const { return readError_; }
  // The whole text as it would be written.
  QByteArray Text() const;

  // The file's encoding as recognised from its bytes (platform/text_encoding): UTF-8 with or
  // without a byte order mark, UTF-16 with one, otherwise CP932; a new or empty file is CP932
  // with CR LF. Writing keeps the encoding, the mark and the line ends.
  TextKind Kind() const { return kind_; }

  // The value's bytes as the file holds them (UTF-16 files: as UTF-8).
  QByteArray ReadString(QByteArrayView section, QByteArrayView key, QByteArrayView def) const;
  // The value as text, decoded in the file's encoding; def when the key is missing.
  QString ReadText(QByteArrayView section, QByteArrayView key, const QString& def) const;
  // Decimal with an optional sign, or 0x/0X and up to 32 bits of hex (0xFFFFFFFF is -1);
  // anything else, "12abc" and an empty value included, gives def.
  int ReadInteger(QByteArrayView section, QByteArrayView key, int def) const;
  bool ReadBool(QByteArrayView section, QByteArrayView key, bool def) const;

  // Each write updates the file on disk at once, replacing it atomically (temporary file,
  // then rename), so a failure never leaves half a file. Returns false when the file could
  // not be written; the text in memory then still holds the new value.
  bool WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
  bool WriteInteger(QByteArrayView section, QByteArrayView key, int value);
  bool WriteBool(QByteArrayView section, QByteArrayView key, bool value);

  // Writes to memory only; Flush() then replaces the file once. For writing many keys.
  void SetString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
  // The text in the file's encoding, in memory. A value that already reads as text keeps its
  // bytes as they are. Returns -1, or, when the encoding cannot hold a character of text, the
  // position of the first such character; nothing is set then.
  qsizetype SetText(QByteArrayView section, QByteArrayView key, QStringView text);
  bool Flush();

 private:
  void Parse(QByteArrayView text);
  // Index of the first line of the section's first occurrence, or -1.
  qsizetype FindSection(QByteArrayView section) const;
  // The value of the key's line (trimmed, at most 2047 bytes), or none.
  std::optional<QByteArray> FindValue(QByteArrayView section, QByteArrayView key) const;
  // How the lines' bytes are encoded: CP932, or UTF-8 for UTF-8 and UTF-16 files.
  TextKind ValueKind() const;
  // Gives a last line without line break its line ending.
  void EndLine(QByteArray& line) const;

  QString path_;
  std::vector<QByteArray> lines_;  // each with its own line ending, as read
  QByteArray newline_;             // the ending used for lines we add
  bool unreadable_ = false;        // the file exists but could not be read
  TextKind kind_;                  // the file's encoding and byte order mark
  bool cp932_ = true;              // the lines are CP932 (else UTF-8)
  QString readError_;
};

}  // namespace velna
