#include "platform/cp932.h"

#include <QtDebug>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

#include <array>
#include <cstdint>
#include <memory>

namespace velna {

// The mapping of every double-byte code comes from the system once, the conversion itself is
// ours. On Windows the system is code page 932 itself (MultiByteToWideChar and
// WideCharToMultiByte), asked one pair and one character at a time.
//
// Elsewhere it is ICU's "windows-31j" through Qt. It holds Microsoft's double-byte mapping, but as
// a converter it has habits we must not pass on: it swaps the control bytes 0x1A, 0x1C and 0x7F (an
// IBM convention), marks errors with U+001A or 0xFCFC, holds a lone lead byte at the end back
// without a word, and drops a lone high surrogate at the end. So we ask ICU once for the mapping of
// every double-byte code (and of every character back), keep the answers in two tables, and do the
// conversion ourselves: single bytes are ASCII and the half-width katakana, as in CP932.

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool IsKatakanaByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xDF;
}
int PairIndex(unsigned char lead, unsigned char trail) {
  return (lead - 0x80) * 256 + trail;
}

struct Tables {
  std::array<char16_t, 128 * 256> decode{};   // PairIndex -> UTF-16, 0 where unmapped
  std::array<std::uint16_t, 65536> encode{};  // UTF-16 -> lead * 256 + trail, 0 where none
};

#ifdef Q_OS_WIN

void FillDecodeTable(Tables& t) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t out[2] = {};
      // Without MB_ERR_INVALID_CHARS an unassigned pair would come back as the katakana
      // middle dot, the code page's default character.
      const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, out, 2);
      if (n != 1) continue;
      const auto c = static_cast<char16_t>(out[0]);
      if (c < 0x80 || c == kReplacement || QChar::isSurrogate(c)) continue;
      t.decode[static_cast<std::size_t>(
          PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)))] = c;
    }
  }
}

void FillEncodeTable(Tables& t) {
  for (int b = 0xA1; b <= 0xDF; ++b) t.encode[static_cast<std::size_t>(0xFF61 + b - 0xA1)] = b;
  for (int c = 0x80; c <= 0xFFFF; ++c) {
    if (QChar::isSurrogate(static_cast<char32_t>(c))) continue;
    const wchar_t in = static_cast<wchar_t>(c);
    char out[4] = {};
    BOOL usedDefault = FALSE;
    // No best fit: the yen sign must not become the backslash.
    const int n =
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &in, 1, out, 4, nullptr, &usedDefault);
    if (n != 2 || usedDefault) continue;
    const auto lead = static_cast<unsigned char>(out[0]);
    const auto trail = static_cast<unsigned char>(out[1]);
    // As below: only a pair that decodes back to the character.
    if (IsLeadByte(lead) && IsTrailByte(trail) &&
        t.decode[static_cast<std::size_t>(PairIndex(lead, trail))] == c)
      t.encode[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(lead * 256 + trail);
  }
}

#else

void FillDecodeTable(Tables& t) {
  // Every lead/trail pair, each followed by a line feed: the line feeds let the output be
  // split back into one piece per pair, whatever ICU writes for the pairs it does not know.
  QByteArray pairs;
  int count = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
      pairs.append(static_cast<char>(lead)).append(static_cast<char>(trail)).append('\n');
      ++count;
    }
  }
  QStringDecoder decoder("windows-31j");
  if (!decoder.isValid()) {
    qWarning("CP932: the converter \"windows-31j\" is missing; double-byte text is unreadable");
    return;
  }
  const QString out = decoder.decode(pairs);
  const QList<QStringView> pieces = QStringView(out).split(u'\n');
  if (pieces.size() != count + 1) {
    qWarning("CP932: unexpected converter output; double-byte text is unreadable");
    return;
  }
  int i = 0;
  for (qsizetype k = 0; k + 2 < pairs.size(); k += 3, ++i) {
    const QStringView piece = pieces[i];
    if (piece.size() != 1) continue;
    const char16_t c = piece[0].unicode();
    if (c < 0x80 || c == kReplacement || QChar::isSurrogate(c)) continue;
    t.decode[static_cast<std::size_t>(PairIndex(static_cast<unsigned char>(pairs[k]),
                                                static_cast<unsigned char>(pairs[k + 1])))] = c;
  }
}

void FillEncodeTable(Tables& t) {
  for (int b = 0xA1; b <= 0xDF; ++b) t.encode[static_cast<std::size_t>(0xFF61 + b - 0xA1)] = b;
  QString chars;
  for (int c = 0x80; c <= 0xFFFF; ++c) {
    if (QChar::isSurrogate(static_cast<char32_t>(c))) continue;
    chars.append(QChar(static_cast<char16_t>(c))).append(u'\n');
  }
  QStringEncoder encoder("windows-31j");
  if (!encoder.isValid()) return;
  const QByteArray out = encoder.encode(chars);
  qsizetype pos = 0;
  for (qsizetype k = 0; k < chars.size(); k += 2) {
    const qsizetype end = out.indexOf('\n', pos);
    if (end < 0) break;
    // Keep a pair only when it decodes back to the character: that leaves out the error marks
    // and one-way substitutes (the yen sign is not the backslash).
    if (end - pos == 2) {
      const auto lead = static_cast<unsigned char>(out[pos]);
      const auto trail = static_cast<unsigned char>(out[pos + 1]);
      const char16_t c = chars[k].unicode();
      if (IsLeadByte(lead) && IsTrailByte(trail) &&
          t.decode[static_cast<std::size_t>(PairIndex(lead, trail))] == c)
        t.encode[c] = static_cast<std::uint16_t>(lead * 256 + trail);
    }
    pos = end + 1;
  }
}

#endif

const Tables& GetTables() {
  static const std::unique_ptr<Tables> tables = [] {
    auto t = std::make_unique<Tables>();
    FillDecodeTable(*t);
    FillEncodeTable(*t);
    return t;
  }();
  return *tables;
}

// The JIS-style characters that CP932 holds under another code point.
char16_t CP932Twin(char16_t c) {
  switch (c) {
    case 0x301C:
      return 0xFF5E;  // wave dash -> full-width tilde
    case 0x2212:
      return 0xFF0D;  // minus sign -> full-width hyphen-minus
    case 0x2016:
      return 0x2225;  // double vertical line -> parallel to
    case 0x00A2:
      return 0xFFE0;  // cent sign
    case 0x00A3:
      return 0xFFE1;  // pound sign
    case 0x00AC:
      return 0xFFE2;  // not sign
    case 0x2014:
      return 0x2015;  // em dash -> horizontal bar
    default:
      return c;
  }
}

}  // namespace

QString Cp932Decode(QByteArrayView bytes, bool* ok) {
  const Tables& t = GetTables();
  bool good = true;
  QString out;
  out.reserve(bytes.size());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.append(QChar(static_cast<char16_t>(b)));
    } else if (IsKatakanaByte(b)) {
      out.append(QChar(static_cast<char16_t>(0xFF61 + b - 0xA1)));
    } else if (IsLeadByte(b) && i + 1 < n &&
               IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      const char16_t c = t.decode[static_cast<std::size_t>(
          PairIndex(b, static_cast<unsigned char>(bytes[i + 1])))];
      ++i;  // an unknown pair is one bad character, not two
      if (c == 0) good = false;
      out.append(QChar(c == 0 ? kReplacement : c));
    } else {
      // 0x80, 0xA0, 0xFD..0xFF, or a lead byte without its trail byte (the next byte is then
      // read on its own).
      good = false;
      out.append(QChar(kReplacement));
    }
  }
  if (ok) *ok = good;
  return out;
}

QByteArray Cp932Encode(QStringView text, bool* ok) {
  const Tables& t = GetTables();
  bool good = true;
  QByteArray out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = CP932Twin(text[i].unicode());
    if (c < 0x80) {
      out.append(static_cast<char>(c));
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      ++i;  // a character beyond the BMP: CP932 has none
    } else if (!QChar::isSurrogate(c)) {
      const std::uint16_t code = t.encode[c];
      if (code != 0) {
        if (code > 0xFF) out.append(static_cast<char>(code >> 8));
        out.append(static_cast<char>(code & 0xFF));
        continue;
      }
    }
    good = false;
    out.append('?');
  }
  if (ok) *ok = good;
  return out;
}

}  // namespace velna
