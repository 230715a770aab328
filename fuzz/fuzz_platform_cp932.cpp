// CP932 bytes of any kind: decoding reports what it cannot read and drops nothing readable;
// what decodes cleanly encodes cleanly and decodes again to the same text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  bool ok = false;
  const QString text = velna::Cp932Decode(bytes, &ok);
  if (text.size() > bytes.size() || text.size() * 2 < bytes.size()) std::abort();
  if (ok == text.contains(QChar(0xFFFD))) std::abort();
  bool encoded = false;
  const QByteArray back = velna::Cp932Encode(text, &encoded);
  if (encoded != ok) std::abort();
  if (ok && velna::Cp932Decode(back) != text) std::abort();
  // The same bytes read as UTF-16 text: encoding never fails silently.
  const QString raw =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2));
  const QByteArray out = velna::Cp932Encode(raw, &encoded);
  if (!encoded && !out.contains('?')) std::abort();
  return 0;
}
