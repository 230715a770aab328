// Settings files of any bytes: reading never fails and keeps the text byte for byte; a write
// reads back as written and leaves the other lines alone; the file on disk is what was meant.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/profile_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// What reading gives back for a written value: line breaks as blanks, outer blanks dropped,
// at most 2047 bytes, not cut inside a character (CP932 double-byte, or UTF-8 in a file that
// is UTF-8 or UTF-16 by its bytes).
QByteArray Expected(QByteArray value, bool cp932) {
  value.replace('\r', ' ').replace('\n', ' ');
  qsizetype begin = 0, end = value.size();
  while (begin < end && (value[begin] == ' ' || value[begin] == '\t')) ++begin;
  while (end > begin && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
  value = value.sliced(begin, end - begin);
  if (value.size() > 2047 && !cp932) {
    qsizetype cut = 2047;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.truncate(cut);
  } else if (value.size() > 2047) {
    qsizetype cut = 0;
    while (cut < 2047) {
      const auto b = static_cast<unsigned char>(value[cut]);
      const qsizetype step = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
      if (cut + step > 2047) break;
      cut += step;
    }
    value.truncate(cut);
  }
  return value;
}

// A section or key name made of the input's bytes, kept to letters and digits so that it
// means one name in any file.
QByteArray Name(const QByteArray& bytes, const char* fallback) {
  QByteArray name;
  for (char c : bytes)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
  return name.isEmpty() ? QByteArray(fallback) : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto dir = std::make_unique<QTemporaryDir>();
  static const QString path = dir->filePath(QStringLiteral("fuzz.ini"));
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(text) == text.size());
  }

  velna::ProfileFile ini(path);
  Check(ini.Text() == text);
  for (const char* key : {"Title", "MapFile", "GrdFile"}) ini.ReadString("DataFile", key, "d");
  for (const char* key : {"GridSize", "MeshSize", "MapColor", "MLW"})
    ini.ReadInteger("Map", key, 7);
  ini.ReadBool("Draw", "HorizonMap", true);

  // Names and a value from the input itself, so they meet the file's own lines.
  const QByteArray section = Name(text.first(qMin<qsizetype>(text.size(), 12)), "Map");
  const QByteArray key = Name(text.mid(12, 8), "GY1");
  QByteArray value = text.mid(20);  // long ones too: reading cuts at 2047 bytes
  // The values of a UTF-8 (or UTF-16) file are UTF-8: a value that is not is kept to its
  // ASCII bytes, so the file stays what it was.
  const bool cp932 = ini.Kind().Encoding == velna::TextEncoding::Cp932;
  if (!cp932 && QString::fromUtf8(value).toUtf8() != value) {
    QByteArray ascii;
    for (char c : value)
      if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    value = ascii;
  }

  const bool existed = ini.ReadString(section, key, "\x01missing") != "\x01missing";
  const std::size_t linesBefore = static_cast<std::size_t>(ini.Text().count('\n'));
  Check(ini.WriteString(section, key, value));
  Check(ini.ReadString(section, key, "") == Expected(value, cp932));
  Check(ini.ReadString(section.toLower(), key.toUpper(), "") == Expected(value, cp932));
  // Replacing a value keeps the number of lines; a new key adds one or two (section) lines,
  // and maybe the line ending of a last line.
  const std::size_t linesAfter = static_cast<std::size_t>(ini.Text().count('\n'));
  if (existed)
    Check(linesAfter == linesBefore);
  else
    Check(linesAfter >= linesBefore + 1 && linesAfter <= linesBefore + 3);

  {
    QFile file(path);
    Check(file.open(QIODevice::ReadOnly));
    Check(file.readAll() == ini.Text());
  }
  // Read again, the file may be recognised otherwise (the value written was its only text
  // beyond ASCII, or made it valid UTF-8); pure ASCII reads the same either way.
  const velna::ProfileFile again(path);
  const QByteArray againText = again.Text();
  const bool ascii = std::all_of(againText.begin(), againText.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (again.Kind() == ini.Kind() || ascii) {
    Check(again.ReadString(section, key, "") == Expected(value, cp932));
    Check(again.ReadString("DataFile", "Title", "d") == ini.ReadString("DataFile", "Title", "d"));
  }

  // A second key written into the same section keeps the first one.
  Check(ini.WriteInteger(section, key + "x", -12));
  Check(ini.ReadInteger(section, key + "x", 0) == -12);
  Check(ini.ReadString(section, key, "") == Expected(value, cp932));
  return 0;
}
