// INI files with the rules of the Windows profile functions: sections and keys matched
// without regard to case, a write replaces the value where it stands, a new key goes to the
// end of its section and a new section to the end of the file, every other line stays byte
// for byte, line endings are kept. Values are read up to 2047 bytes; integers may be 0x hex.
// Values are CP932 bytes; decoding is the caller's business.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace velna {

class ProfileFile {
 public:
  // Reads the file; a missing, unreadable or non-regular file reads as empty.
  explicit ProfileFile(QString path);

  const QString& Path() const { return path_; }

  QByteArray ReadString(QByteArrayView section, QByteArrayView key, QByteArrayView def) const;
  // Decimal with optional minus sign, or 0x/0X hex; anything else gives def.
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
  bool Flush();

 private:
  QString path_;
  std::vector<QByteArray> lines_;  // each with its own line ending, as read
  QByteArray newline_;             // the ending used for lines we add
};

}  // namespace velna
