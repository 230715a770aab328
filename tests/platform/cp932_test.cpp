#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace velna {
namespace {

QString U(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s.append(QChar(u));
  return s;
}

QByteArray B(const char* bytes, qsizetype size) {
  return QByteArray(bytes, size);
}

TEST(Cp932DecodeTest, Table) {
  struct Case {
    QByteArray bytes;
    QString text;
    bool ok;
  };
  const Case cases[] = {
      {B("\x81\x60", 2), U({0xFF5E}), true},  // wave dash as Windows has it
      {B("\x5c", 1), QStringLiteral("\\"), true},
      {B("\x7e", 1), QStringLiteral("~"), true},
      {B("\xdf", 1), U({0xFF9F}), true},  // the degree mark of the angle texts
      {B("\xa1\xb1", 2), U({0xFF61, 0xFF71}), true},
      {B("\x88\xea\x93\xfa", 4), U({0x4E00, 0x65E5}), true},
      {B("\x87\x40", 2), U({0x2460}), true},                          // NEC special characters
      {B("\xed\x40", 2), U({0x7E8A}), true},                          // NEC-selected IBM extensions
      {B("\xfa\x40", 2), U({0x2170}), true},                          // IBM extensions
      {B("\x1a\x1c\x7f\x00", 4), U({0x1A, 0x1C, 0x7F, 0x00}), true},  // controls as they are
      {QByteArray(), QString(), true},
      {B("abc\x82", 4), U({'a', 'b', 'c', 0xFFFD}), false},  // lone lead byte at the end
      {B("\x82\x20", 2), U({0xFFFD, ' '}), false},           // lead byte without trail
      {B("\x82\x0a", 2), U({0xFFFD, '\n'}), false},
      {B("\x81\x7f", 2), U({0xFFFD, 0x7F}), false},
      {B("\x85\x40", 2), U({0xFFFD}), false},  // an unassigned pair is one bad character
      {B("\x80\xa0\xfd\xfe\xff", 5), U({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    bool ok = !c.ok;
    EXPECT_EQ(Cp932Decode(c.bytes, &ok), c.text);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Cp932Decode(c.bytes), c.text);  // the report is optional
  }
}

TEST(Cp932EncodeTest, Table) {
  struct Case {
    QString text;
    QByteArray bytes;
    bool ok;
  };
  const Case cases[] = {
      {U({0xFF5E}), B("\x81\x60", 2), true},
      {U({0x301C}), B("\x81\x60", 2), true},  // the JIS-style twins
      {U({0x2212}), B("\x81\x7c", 2), true},
      {U({0x2016}), B("\x81\x61", 2), true},
      {U({0x00A2, 0x00A3, 0x00AC}), B("\x81\x91\x81\x92\x81\xca", 6), true},
      {U({0x2014}), B("\x81\x5c", 2), true},
      {QStringLiteral("a\\b"), B("a\\b", 3), true},
      {U({0xFF9F, 0xFF61}), B("\xdf\xa1", 2), true},
      {U({0x4E00, 0x0000, 0x7F}), B("\x88\xea\x00\x7f", 4), true},
      {U({0x2252}), B("\x81\xe0", 2), true},  // the preferred one of two codes
      {U({0x2170}), B("\xfa\x40", 2), true},
      {QStringLiteral("a?b"), B("a?b", 3), true},
      {U({0x00A5}), B("?", 1), false},  // the yen sign is not the backslash
      {U({'x', 0x00E9, 'y'}), B("x?y", 3), false},
      {U({0xD83D, 0xDE00}), B("?", 1), false},  // one mark for a character beyond the BMP
      {U({'a', 0xD800}), B("a?", 2), false},    // lone surrogates, at the end too
      {U({0xDC00, 'a'}), B("?a", 2), false},
      {U({0xFFFD}), B("?", 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    bool ok = !c.ok;
    EXPECT_EQ(Cp932Encode(c.text, &ok), c.bytes);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(Cp932Test, EveryEncodableCharacterComesBack) {
  int encodable = 0;
  for (int c = 0; c <= 0xFFFF; ++c) {
    if (QChar::isSurrogate(static_cast<char32_t>(c))) continue;
    const QString text(QChar(static_cast<char16_t>(c)));
    bool ok = false;
    const QByteArray bytes = Cp932Encode(text, &ok);
    if (!ok) {
      EXPECT_EQ(bytes, "?") << std::hex << c;
      continue;
    }
    ++encodable;
    bool back = false;
    const QString decoded = Cp932Decode(bytes, &back);
    EXPECT_TRUE(back) << std::hex << c;
    // The JIS-style twins come back as the CP932 characters; all else as itself.
    if (decoded != text) {
      EXPECT_TRUE(c == 0x301C || c == 0x2212 || c == 0x2016 || c == 0x00A2 || c == 0x00A3 ||
                  c == 0x00AC || c == 0x2014)
          << std::hex << c;
    }
  }
  // CP932 holds well over 7000 double-byte characters besides ASCII and katakana; a missing
  // converter would leave only the single bytes.
  EXPECT_GT(encodable, 7000 + 128 + 63);
}

TEST(Cp932Test, EveryDecodablePairIsStable) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;  // single-byte codes
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      bool ok = false;
      const QString text = Cp932Decode(QByteArrayView(pair, 2), &ok);
      if (!ok) continue;
      ASSERT_EQ(text.size(), 1) << std::hex << lead << trail;
      bool back = false;
      const QByteArray bytes = Cp932Encode(text, &back);
      EXPECT_TRUE(back) << std::hex << lead << trail;
      EXPECT_EQ(Cp932Decode(bytes), text) << std::hex << lead << trail;
    }
  }
}

TEST(Cp932Test, ArbitraryBytesDecode) {
  QByteArray bytes(1 << 20, '\0');
  QRandomGenerator random(932);
  for (char& b : bytes) b = static_cast<char>(random.bounded(256));
  bool ok = true;
  const QString text = Cp932Decode(bytes, &ok);
  EXPECT_FALSE(ok);
  EXPECT_LE(text.size(), bytes.size());
  EXPECT_GE(text.size(), bytes.size() / 2);
}

}  // namespace
}  // namespace velna
