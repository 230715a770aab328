#include "platform/profile_file.h"

#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/convert.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

namespace velna {

namespace {

constexpr qsizetype kMaxValueBytes = 2047;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLeadByte(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

QByteArrayView Trim(QByteArrayView s) {
  qsizetype begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.sliced(begin, end - begin);
}

// The line without its line ending ("\n", "\r\n", or a lone "\r" closing the file).
QByteArrayView Content(const QByteArray& line) {
  QByteArrayView s(line);
  if (s.endsWith('\n')) s.chop(1);
  if (s.endsWith('\r')) s.chop(1);
  return s;
}

// Names are equal when they differ only in the case of ASCII letters; the bytes of a
// double-byte CP932 character (whose trail byte may look like a letter) must match exactly.
// In UTF-8 no byte of a longer character is ASCII, so there is nothing to step over.
bool SameName(QByteArrayView a, QByteArrayView b, bool cp932) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) {
      if (cp932 && IsLeadByte(a[i]) && i + 1 < a.size()) {
        ++i;
        if (a[i] != b[i]) return false;
      }
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The first byte c at or after from that is not the trail byte of a double-byte character.
qsizetype FindByte(QByteArrayView s, char c, qsizetype from, bool cp932) {
  for (qsizetype i = from; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (cp932 && IsLeadByte(s[i])) ++i;
  }
  return -1;
}

// The longest start of value within limit bytes that does not cut a character.
qsizetype CharacterCut(QByteArrayView value, qsizetype limit, bool cp932) {
  if (value.size() <= limit) return value.size();
  if (!cp932) {
    qsizetype cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return cut;
  }
  qsizetype cut = 0;
  while (cut < limit) {
    const qsizetype step = IsLeadByte(value[cut]) ? 2 : 1;
    if (cut + step > limit) break;
    cut += step;
  }
  return cut;
}

struct LineInfo {
  enum class Kind { Other, Section, Key } kind = Kind::Other;
  QByteArrayView name;    // section or key name, trimmed
  qsizetype valueAt = 0;  // key lines: where the value starts (after "=" and its blanks)
  QByteArrayView value;   // key lines: the value, trimmed
};

LineInfo Classify(const QByteArray& line, bool cp932) {
  LineInfo info;
  const QByteArrayView content = Content(line);
  qsizetype i = 0;
  while (i < content.size() && IsBlank(content[i])) ++i;
  if (i == content.size() || content[i] == ';') return info;
  if (content[i] == '[') {
    const qsizetype close = FindByte(content, ']', i + 1, cp932);
    info.kind = LineInfo::Kind::Section;
    info.name = Trim(content.sliced(i + 1, (close < 0 ? content.size() : close) - i - 1));
    return info;
  }
  const qsizetype eq = FindByte(content, '=', i, cp932);
  if (eq < 0) return info;
  info.kind = LineInfo::Kind::Key;
  info.name = Trim(content.sliced(i, eq - i));
  qsizetype v = eq + 1;
  while (v < content.size() && IsBlank(content[v])) ++v;
  info.valueAt = v;
  info.value = Trim(content.sliced(v));
  return info;
}

// Line breaks in a name or value would make lines of their own.
QByteArray OneLine(QByteArrayView s) {
  QByteArray out(s.data(), s.size());
  out.replace('\r', ' ').replace('\n', ' ');
  return out;
}

// Decimal with an optional sign, or 0x/0X followed by up to 32 bits of hex digits.
bool ParseInteger(QByteArrayView s, int& value) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::uint64_t v = 0;
    for (qsizetype i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return false;
      v = v * 16 + static_cast<std::uint64_t>(digit);
      if (v > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    value = static_cast<int>(static_cast<std::uint32_t>(v));  // 0xFFFFFFFF is -1
    return true;
  }
  try {
    value = StrToInt(std::string_view(s.data(), static_cast<std::size_t>(s.size())));
    return true;
  } catch (const ConvertError&) {
    return false;
  }
}

}  // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {
  const QFileInfo info(path_);
  if (!info.exists()) {
    Parse({});
    return;
  }
  QFile file;
  QByteArray text;
  try {
    OpenRegularFile(file, path_);
    text = file.readAll();
    if (file.error() != QFileDevice::NoError)
      throw std::runtime_error(CannotReadMessage(path_).toStdString());
    const qsizetype tooLong = FirstLineLongerThan(text, kMaxLineBytes);
    if (tooLong > 0) {
      throw std::runtime_error(LineTooLongMessage(path_, tooLong).toStdString());
    }
  } catch (const std::runtime_error& e) {
    text.clear();
    unreadable_ = true;
    readError_ = QString::fromUtf8(e.what());
  }
  Parse(text);
}

ProfileFile::ProfileFile(QString path, QByteArrayView text) : path_(std::move(path)) {
  Parse(text);
}

void ProfileFile::Parse(QByteArrayView text) {
  lines_.clear();
  newline_ = QByteArrayLiteral("\r\n");
  // The lines are kept as the file's own bytes: CP932, or UTF-8 without its byte order mark.
  // A UTF-16 file is held as UTF-8 and turned back into UTF-16 when it is written.
  kind_ = DetectEncoding(text);
  cp932_ = kind_.Encoding == TextEncoding::Cp932;
  QByteArray utf8;
  if (kind_.Encoding == TextEncoding::Utf16Le || kind_.Encoding == TextEncoding::Utf16Be) {
    bool ok = true;
    utf8 = DecodeText(text, kind_, &ok).toUtf8();
    // Only a text that comes back as it was is taken as UTF-16 (a lone surrogate decodes
    // without complaint but does not survive the way through UTF-8).
    if (ok && EncodeText(QString::fromUtf8(utf8), kind_) != text) ok = false;
    if (ok) {
      text = utf8;
    } else {
      // Broken UTF-16 would not come back as it was: its bytes are kept as they stand.
      kind_ = TextKind{};
      cp932_ = true;
    }
  } else {
    text = text.sliced(BomSize(kind_));
  }
  bool endingSeen = false;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype nl = text.indexOf('\n', start);
    const qsizetype end = nl < 0 ? text.size() : nl + 1;
    lines_.emplace_back(text.data() + start, end - start);
    if (!endingSeen && nl >= 0) {
      endingSeen = true;
      newline_ =
          nl > start && text[nl - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    }
    start = end;
  }
}

QByteArray ProfileFile::Text() const {
  QByteArray text;
  qsizetype size = 0;
  for (const QByteArray& line : lines_) size += line.size();
  text.reserve(size + 3);
  if (kind_.Encoding == TextEncoding::Utf8 && kind_.Bom) text += "\xEF\xBB\xBF";
  for (const QByteArray& line : lines_) text += line;
  if (kind_.Encoding == TextEncoding::Utf16Le || kind_.Encoding == TextEncoding::Utf16Be)
    return EncodeText(QString::fromUtf8(text), kind_);
  return text;
}

qsizetype ProfileFile::FindSection(QByteArrayView section) const {
  const QByteArrayView name = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i], cp932_);
    if (info.kind == LineInfo::Kind::Section && SameName(info.name, name, cp932_))
      return static_cast<qsizetype>(i);
  }
  return -1;
}

std::optional<QByteArray> ProfileFile::FindValue(QByteArrayView section, QByteArrayView key) const {
  const qsizetype at = FindSection(section);
  if (at < 0) return std::nullopt;
  const QByteArrayView name = Trim(key);
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i], cp932_);
    if (info.kind == LineInfo::Kind::Section) break;
    if (info.kind != LineInfo::Kind::Key || !SameName(info.name, name, cp932_)) continue;
    // Cut at a character boundary.
    return info.value.first(CharacterCut(info.value, kMaxValueBytes, cp932_)).toByteArray();
  }
  return std::nullopt;
}

QByteArray ProfileFile::ReadString(QByteArrayView section, QByteArrayView key,
                                   QByteArrayView def) const {
  std::optional<QByteArray> value = FindValue(section, key);
  return value ? *std::move(value) : def.toByteArray();
}

QString ProfileFile::ReadText(QByteArrayView section, QByteArrayView key,
                              const QString& def) const {
  const std::optional<QByteArray> value = FindValue(section, key);
  return value ? DecodeText(*value, ValueKind()) : def;
}

TextKind ProfileFile::ValueKind() const {
  return TextKind{cp932_ ? TextEncoding::Cp932 : TextEncoding::Utf8, false};
}

qsizetype ProfileFile::SetText(QByteArrayView section, QByteArrayView key, QStringView text) {
  // A value that already reads as this text keeps its bytes, whatever other bytes the same
  // text would encode to (another code of the same character, or bytes that do not decode).
  const std::optional<QByteArray> current = FindValue(section, key);
  if (current && DecodeText(*current, ValueKind()) == text) return -1;
  bool ok = true;
  const QByteArray bytes = EncodeText(text, ValueKind(), &ok);
  if (!ok) {
    // The first character that does not go into the encoding on its own.
    for (qsizetype i = 0; i < text.size();) {
      const qsizetype length =
          text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
      bool one = true;
      EncodeText(text.sliced(i, length), ValueKind(), &one);
      if (!one) return i;
      i += length;
    }
    return 0;
  }
  SetString(section, key, bytes);
  return -1;
}

int ProfileFile::ReadInteger(QByteArrayView section, QByteArrayView key, int def) const {
  const QByteArray text = ReadString(section, key, {});
  int value = def;
  return ParseInteger(text, value) ? value : def;
}

bool ProfileFile::ReadBool(QByteArrayView section, QByteArrayView key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::SetString(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
  const QByteArray sectionName = OneLine(Trim(section));
  const QByteArray keyName = OneLine(Trim(key));
  const QByteArray text = OneLine(value);
  const qsizetype at = FindSection(sectionName);
  if (at >= 0) {
    std::size_t lastKey = static_cast<std::size_t>(at);  // where a new key goes after
    for (std::size_t i = lastKey + 1; i < lines_.size(); ++i) {
      const LineInfo info = Classify(lines_[i], cp932_);
      if (info.kind == LineInfo::Kind::Section) break;
      if (info.kind != LineInfo::Kind::Key) continue;
      if (SameName(info.name, keyName, cp932_)) {
        QByteArray& line = lines_[i];
        const QByteArray ending = line.sliced(Content(line).size());
        line = line.first(info.valueAt) + text + ending;
        return;
      }
      lastKey = i;
    }
    EndLine(lines_[lastKey]);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1,
                  keyName + '=' + text + newline_);
    return;
  }
  if (!lines_.empty()) EndLine(lines_.back());
  lines_.push_back('[' + sectionName + ']' + newline_);
  lines_.push_back(keyName + '=' + text + newline_);
}

void ProfileFile::EndLine(QByteArray& line) const {
  if (line.endsWith('\n')) return;
  // A file that ends in a lone carriage return gets the line feed that completes it.
  line += line.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView(newline_);
}

bool ProfileFile::Flush() {
  if (path_.isEmpty() || unreadable_) return false;
  const QFileInfo info(path_);
  // A folder, or a file the user protected against writing.
  if (info.exists() && (!info.isFile() || !info.isWritable())) return false;
  return WriteFileAtomically(path_, Text());
}

bool ProfileFile::WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
  SetString(section, key, value);
  return Flush();
}

bool ProfileFile::WriteInteger(QByteArrayView section, QByteArrayView key, int value) {
  return WriteString(section, key, QByteArray::number(value));
}

bool ProfileFile::WriteBool(QByteArrayView section, QByteArrayView key, bool value) {
  return WriteString(section, key, value ? QByteArrayView("1") : QByteArrayView("0"));
}

}  // namespace velna
