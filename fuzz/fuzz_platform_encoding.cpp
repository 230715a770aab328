// Text of any bytes: the encoding recognised, decoded and encoded back, split into lines, and
// read as a file line by line. Nothing crashes or hangs; what decodes cleanly encodes back to
// the same text; the file reader gives the lines that splitting the decoded text gives; the
// CP932 reading for editing gives its text back unchanged whatever the bytes.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/text_encoding.h"
#include "platform/text_file.h"

namespace {

[[noreturn]] void Fail() {
  __builtin_trap();
}

const QString& FilePath() {
  static const QString path = QStringLiteral("/dev/shm/velna-fuzz-encoding-%1.txt").arg(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velna;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const TextKind kind = DetectEncoding(bytes);
  if (BomSize(kind) > bytes.size()) Fail();
  bool ok = false;
  const QString text = DecodeText(bytes, kind, &ok);
  if (ok) {
    bool encoded = false;
    const QByteArray back = EncodeText(text, kind, &encoded);
    // CP932 may hold a character under two codes; the text still comes back the same.
    if (encoded && DecodeText(back, kind) != text) Fail();
    if (kind.Encoding != TextEncoding::Cp932 && (!encoded || back != bytes)) Fail();
  }
  // Lines: every byte but the breaks is in some line.
  const QByteArrayView body = bytes.sliced(BomSize(kind));
  qsizetype inLines = 0;
  for (const QByteArrayView line : SplitLines(body)) {
    if (line.contains('\n') || line.contains('\r')) Fail();
    inLines += line.size();
  }
  qsizetype breaks = 0;
  for (const char c : body) breaks += c == '\n' || c == '\r';
  if (inLines + breaks != body.size()) Fail();

  // CP932 for editing keeps every byte it cannot read.
  qsizetype bad = 0;
  const QString shown = Cp932DecodeKeepingBytes(bytes);
  const QByteArray kept = Cp932EncodeKeepingBytes(shown, &bad);
  if (bad != -1 || Cp932DecodeKeepingBytes(kept) != shown) Fail();

  // The same bytes as a file, read line by line.
  {
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes.data(), bytes.size());
  }
  QList<QByteArray> expected;
  if (kind.Encoding == TextEncoding::Utf16Le || kind.Encoding == TextEncoding::Utf16Be) {
    if (body.size() % 2 != 0) return 0;  // an odd last byte is held back by the reader
    for (const QStringView line : SplitLines(QStringView(text))) expected.append(line.toUtf8());
  } else {
    for (const QByteArrayView line : SplitLines(body)) expected.append(line.toByteArray());
  }
  try {
    TextLineReader reader(FilePath(), {}, 64);
    QByteArrayView line;
    qsizetype i = 0;
    while (reader.Next(line)) {
      if (i >= expected.size() || line != expected[i]) Fail();
      ++i;
    }
    if (i != expected.size()) Fail();
  } catch (const std::runtime_error&) {
    // Only a line over the bound may stop the reading.
    bool tooLong = false;
    for (const QByteArray& line : expected) tooLong |= line.size() > 64;
    if (!tooLong) Fail();
  }
  return 0;
}
