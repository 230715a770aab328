#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"

namespace velna {
namespace {

QByteArray B(const char* bytes, qsizetype size) {
  return QByteArray(bytes, size);
}

const char* Name(TextEncoding e) {
  switch (e) {
    case TextEncoding::Cp932:
      return "CP932";
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16Le:
      return "UTF-16LE";
    case TextEncoding::Utf16Be:
      return "UTF-16BE";
  }
  return "?";
}

TEST(TextEncodingTest, DetectEncoding) {
  struct Case {
    QByteArray bytes;
    bool complete;
    TextEncoding encoding;
    bool bom;
  };
  const Case cases[] = {
      {QByteArray(), true, TextEncoding::Cp932, false},
      {"53394512.05\r\n", true, TextEncoding::Cp932, false},  // ASCII reads alike
      {B("\xEF\xBB\xBF"
         "53394512.05",
         14),
       true, TextEncoding::Utf8, true},
      {B("\xEF\xBB\xBF", 3), true, TextEncoding::Utf8, true},
      {"\xE3\x83\x96\xE3\x83\x8A\n", true, TextEncoding::Utf8, false},  // ブナ
      {"\x83\x75\x83\x69\r\n", true, TextEncoding::Cp932, false},       // ブナ in CP932
      {"\x90\xE1\x8E\x52", true, TextEncoding::Cp932, false},           // 雪山: lead 0x90
      {"\xE3\x83", true, TextEncoding::Cp932, false},  // a cut sequence in a whole text
      {"ab\xE3\x83\x96\xE3\x83", false, TextEncoding::Utf8, false},  // ... at a chunk's end
      {"\xC0\xAF", true, TextEncoding::Cp932, false},                // overlong
      {"\xED\xA0\x80", true, TextEncoding::Cp932, false},            // a surrogate
      {"\xF4\x90\x80\x80", true, TextEncoding::Cp932, false},        // beyond U+10FFFF
      {"\xF0\x9F\x8C\xB2", true, TextEncoding::Utf8, false},         // a tree, 4 bytes
      {B("\xFF\xFE"
         "5\0",
         4),
       true, TextEncoding::Utf16Le, true},
      {B("\xFE\xFF\0"
         "5",
         4),
       true, TextEncoding::Utf16Be, true},
      {B("5\0"
         "3\0",
         4),
       true, TextEncoding::Cp932, false},  // UTF-16 only with its mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    const TextKind kind = DetectEncoding(c.bytes, c.complete);
    EXPECT_STREQ(Name(kind.Encoding), Name(c.encoding));
    EXPECT_EQ(kind.Bom, c.bom);
  }
}

TEST(TextEncodingTest, DetectLineEnds) {
  struct Case {
    QByteArray text;
    LineEnds ends;
  };
  const Case cases[] = {
      {"", LineEnds::None},        {"abc", LineEnds::None},      {"a\r\nb\r\n", LineEnds::CrLf},
      {"a\nb", LineEnds::Lf},      {"a\rb\r", LineEnds::Cr},     {"a\r\nb\nc", LineEnds::Mixed},
      {"a\rb\n", LineEnds::Mixed}, {"a\r\r\n", LineEnds::Mixed}, {"\r\n", LineEnds::CrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toHex().toStdString());
    EXPECT_EQ(DetectLineEnds(c.text), c.ends);
    EXPECT_EQ(DetectLineEnds(QString::fromLatin1(c.text)), c.ends);
  }
  EXPECT_EQ(LineEndBytes(LineEnds::Cr), "\r");
  EXPECT_EQ(LineEndBytes(LineEnds::Lf), "\n");
  EXPECT_EQ(LineEndBytes(LineEnds::Mixed), "\r\n");
}

TEST(TextEncodingTest, SplitLines) {
  struct Case {
    QByteArray text;
    QList<QByteArray> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},  // CR, then CR LF
      {"a\n\rb", {"a", "", "b"}},    // LF, then a lone CR: two breaks
      {"\r", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toHex().toStdString());
    QList<QByteArray> got;
    for (QByteArrayView line : SplitLines(c.text)) got.append(line.toByteArray());
    EXPECT_EQ(got, c.lines);
    QList<QByteArray> gotText;
    for (QStringView line : SplitLines(QString::fromLatin1(c.text)))
      gotText.append(line.toLatin1());
    EXPECT_EQ(gotText, c.lines);
  }
}

TEST(TextEncodingTest, DecodeAndEncodeEachKind) {
  const QString text = QStringLiteral("ブナ林\r\n35.5,139.25,1200\r\n");
  const TextKind kinds[] = {
      {TextEncoding::Cp932, false},  {TextEncoding::Utf8, false},   {TextEncoding::Utf8, true},
      {TextEncoding::Utf16Le, true}, {TextEncoding::Utf16Be, true}, {TextEncoding::Utf16Le, false},
  };
  for (const TextKind& kind : kinds) {
    SCOPED_TRACE(Name(kind.Encoding));
    bool ok = false;
    const QByteArray bytes = EncodeText(text, kind, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BomSize(kind) > 0, kind.Bom);
    if (kind.Bom || kind.Encoding != TextEncoding::Utf16Le) {
      EXPECT_EQ(DetectEncoding(bytes), kind);  // a file written so is read back as it was
    }
    ok = false;
    EXPECT_EQ(DecodeText(bytes, kind, &ok), text);
    EXPECT_TRUE(ok);
  }
  // Byte order marks are written where asked and only there.
  EXPECT_TRUE(EncodeText(u"a", {TextEncoding::Utf8, true}).startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(EncodeText(u"a", {TextEncoding::Utf8, false}), "a");
  EXPECT_EQ(EncodeText(u"a", {TextEncoding::Utf16Le, true}), B("\xFF\xFE"
                                                               "a\0",
                                                               4));
  EXPECT_EQ(EncodeText(u"a", {TextEncoding::Utf16Be, false}), B("\0"
                                                                "a",
                                                                2));
  EXPECT_EQ(EncodeText(u"", {TextEncoding::Utf8, true}), "\xEF\xBB\xBF");  // even when empty
  EXPECT_EQ(EncodeText(u"", {TextEncoding::Utf16Be, true}), "\xFE\xFF");
  // A second mark after the first is text, not swallowed.
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xEF\xBB\xBFx", {TextEncoding::Utf8, true}),
            QStringLiteral("\uFEFFx"));
}

TEST(TextEncodingTest, DecodeReportsInvalidBytes) {
  bool ok = true;
  EXPECT_EQ(DecodeText("a\xFF"
                       "b",
                       {TextEncoding::Utf8, false}, &ok),
            QStringLiteral("a\uFFFDb"));
  EXPECT_FALSE(ok);
  ok = true;
  DecodeText(B("\xFF\xFE"
               "a",
               3),
             {TextEncoding::Utf16Le, true}, &ok);  // an odd byte
  EXPECT_FALSE(ok);
  ok = true;
  DecodeText("\x82", {TextEncoding::Cp932, false}, &ok);
  EXPECT_FALSE(ok);
  ok = true;
  EncodeText(QStringLiteral("\u00E9"), {TextEncoding::Cp932, false}, &ok);
  EXPECT_FALSE(ok);
}

TEST(TextEncodingTest, LineToCp932) {
  struct Case {
    QByteArray line;
    TextEncoding encoding;
    bool ok;
    QByteArray cp932;
  };
  const Case cases[] = {
      {"53394512.05", TextEncoding::Utf8, true, "53394512.05"},
      {"\xE3\x83\x96\xE3\x83\x8A", TextEncoding::Utf8, true, "\x83\x75\x83\x69"},  // ブナ
      {"\xE3\x80\x9C", TextEncoding::Utf8, true, "\x81\x60"},       // wave dash, the JIS form
      {"caf\xC3\xA9", TextEncoding::Utf8, false, {}},               // é: no CP932 code
      {"a\xFF", TextEncoding::Utf8, false, {}},                     // not UTF-8
      {"\x83\x75\xFF", TextEncoding::Cp932, true, "\x83\x75\xFF"},  // CP932 as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toHex().toStdString());
    QByteArray out;
    EXPECT_EQ(LineToCp932(c.line, c.encoding, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.cp932);
    }
  }
}

TEST(TextEncodingTest, BrokenBytesSurviveAnEditElsewhere) {
  const QByteArray cases[] = {
      QByteArray("\x83\x75\x83\x69 35.5"),  // valid: plain decoding
      B("ab\x80"
        "c\xA0\xFD\xFE\xFF",
        8),                                     // bytes CP932 never uses
      QByteArray("\x85\x40 unassigned pair"),   // a pair CP932 does not assign
      QByteArray("lone lead at the end \x82"),  // cut pair
      QByteArray("\x82 lead before a blank"),   // lead byte without its trail
      B("\x81\x7f\x82\xa0", 4),                 // bad trail byte, then a good pair
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const QString shown = Cp932DecodeKeepingBytes(bytes);
    EXPECT_FALSE(shown.contains(QChar(0xFFFD)));
    qsizetype bad = 0;
    EXPECT_EQ(Cp932EncodeKeepingBytes(shown, &bad), bytes);
    EXPECT_EQ(bad, -1);
    // An edit elsewhere in the line: the broken bytes stay as they were.
    bad = 0;
    EXPECT_EQ(Cp932EncodeKeepingBytes(QStringLiteral("ブナ") + shown + u'x', &bad),
              QByteArray("\x83\x75\x83\x69") + bytes + 'x');
    EXPECT_EQ(bad, -1);
  }
  // The valid characters read as they always do.
  EXPECT_EQ(Cp932DecodeKeepingBytes("\x83\x75\x80"), QStringLiteral("ブ\uF780"));
  // A character CP932 cannot hold is still reported, with its place.
  qsizetype bad = -1;
  EXPECT_EQ(Cp932EncodeKeepingBytes(QStringLiteral("ab\uF7FF\u00E9"), &bad), "ab\xFF?");
  EXPECT_EQ(bad, 3);
  EXPECT_EQ(Cp932EncodeKeepingBytes(QStringLiteral("\U0001F332x"), &bad), "?x");
  EXPECT_EQ(bad, 0);
}

TEST(TextEncodingTest, EveryByteAndPairSurvivesKeepingDecode) {
  // Every single byte and every two-byte combination comes back as it was, but for the
  // characters with two codes, which come back as their preferred code as they always do.
  for (int a = 0; a < 256; ++a) {
    const QByteArray one(1, char(a));
    ASSERT_EQ(Cp932EncodeKeepingBytes(Cp932DecodeKeepingBytes(one)), one) << a;
    for (int b = 0; b < 256; ++b) {
      const char pair[2] = {char(a), char(b)};
      const QByteArray two(pair, 2);
      bool valid = false;
      const QString plain = Cp932Decode(two, &valid);
      const QByteArray expected = valid ? Cp932Encode(plain) : two;
      ASSERT_EQ(Cp932EncodeKeepingBytes(Cp932DecodeKeepingBytes(two)), expected) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace velna
