/*
 * Pins down how texts become numbers and numbers become texts, independent of the process locale.
 * StrToInt and StrToFloat either convert the whole text or raise a ConvertError that carries the
 * kind of number and the failing text; TryStrToFloat gives the same answers as a flag. Going the
 * other way, Nearest rounds to 64-bit integers, FormatFloat fills a digit pattern and
 * ElevationText writes metres in short form. Halves are treated differently: Nearest sends them to
 * the even neighbour, while the two text functions send them away from zero.
 */
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace velna {
namespace {

using namespace std::string_literals;

// Texts no conversion may accept: empty, odd bytes, NUL bytes, CP932 double-byte digits.
const std::vector<std::string> kNeverNumbers = {
    ""s,
    " "s,
    "-"s,
    "+"s,
    "."s,
    "abc"s,
    "1\0"s,
    "\0"s
    "1"s,
    "1\0"s
    "2"s,
    "\x82\x50\x82\x51"s,  // full-width "１２" in CP932
    "\x8e\x4f"s,          // a kanji
    "1\x81"s,             // a lone lead byte
    "\t1"s,
    "1,000"s,
    "0x10"s,
    "\xff\xfe"s,
};

// Blanks may come before the number but not after it, and leading zeros do not count towards
// overflow. The smallest value has to be read with its sign, since 2147483648 without the minus is
// out of range.
TEST(StrToIntTest, AcceptsBlanksSignAndDigits) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"   42", 42},
      {"+7", 7},
      {"-7", -7},
      {" -07", -7},
      {"00000000000000000000000000012", 12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToIntTest, RejectsEverythingElse) {
  std::vector<std::string> bad = kNeverNumbers;
  for (const char* s : {"42 ", "4 2", "1.5", "1e3", "- 1", "+-1", "--1", "2147483648",
                        "-2147483649", "12345678901234567890", "99999999999999999999999999"})
    bad.push_back(s);
  // Very long texts have to end in the ordinary error, not in a wrapped value or a hang.
  bad.push_back(std::string(1 << 20, '1'));  // 1 MB of digits
  bad.push_back(std::string(1 << 20, ' '));  // 1 MB of blanks
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    try {
      StrToInt(text);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
      // the handler below cannot hide it, and an exception of another type would escape and fail
      // the test.
      ADD_FAILURE() << "accepted";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.GetKind(), ConvertError::Kind::Integer);
      // The error keeps the text whole, even a megabyte of it; only the trace above is cut to 40
      // characters.
      EXPECT_EQ(e.Text(), text);
    }
  }
}

TEST(StrToFloatTest, AcceptsDecimalNumbers) {
  struct Case {
    std::string text;
    double value;
  };
  // Digits and exponent have to be weighed together: a thousand zeros after the point and then
  // 1e1000 is 10^-1001 times 10^1000, which is 0.1, though the exponent alone is beyond a double.
  // Unlike StrToInt, blanks after the number are accepted.
  const Case cases[] = {
      {"3800", 3800},
      {" 1.2208 ", 1.2208},
      {"-0.5", -0.5},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-3", 0.0025},
      {"  35.6812  ", 35.6812},
      {"007", 7},
      {"1e-400", 0},  // below the smallest double: zero, as a smaller real would be
      {"-1e-400", 0},
      {"0e999999999999999999", 0},
      {"0." + std::string(1000, '0') + "1e1000", 0.1},
      {std::string(400, '0') + "1", 1},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
  }
}

// The two ends of the range differ: a number too large for a double is an error, while one too
// small was accepted above as zero. Names such as inf and nan, hexadecimal forms and a
// half-written exponent are refused as well.
TEST(StrToFloatTest, RejectsEverythingElse) {
  std::vector<std::string> bad = kNeverNumbers;
  for (const char* s : {"3,800", "1e400",    "-1e400", "1e999999999999999999999",
                        "inf",   "-inf",     "INF",    "nan",
                        "NaN",   "infinity", "1e",     "1e+",
                        "1e-",   "e5",       "-.",     ".e1",
                        "1.2.3", "1 2",      "1e 2",   "1d3",
                        "0x1p3", "1.5x",     "1.0f"})
    bad.push_back(s);
  bad.push_back(std::string(1 << 20, '9'));  // far beyond a double
  bad.push_back(std::string(1 << 20, ' '));
  bad.push_back(std::string(1 << 20, '1') + "x");
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.GetKind(), ConvertError::Kind::Float);
      EXPECT_EQ(e.Text(), text);
    }
  }
}

TEST(StrToFloatTest, LongTextsConvert) {
  // A megabyte of zeros before a one is still a small number, read without a hang.
  EXPECT_DOUBLE_EQ(StrToFloat("0." + std::string(1 << 20, '0') + "1e1048576"), 0.1);
  EXPECT_DOUBLE_EQ(StrToFloat(std::string(1 << 20, '0')), 0);
}

// The correctly rounded value of a plain decimal text, read by the C++ library's own
// conversion (which takes a "-" but no "+" and no blanks).
double LibraryReading(const std::string& text) {
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(res.ec, std::errc());
  // from_chars stops quietly at the first character it cannot use, so the end is checked to be
  // sure the whole text was read.
  EXPECT_EQ(res.ptr, text.data() + text.size());
  return value;
}

// Short plain decimals (at most 15 digits and one point) are read by a quicker route than
// long ones and exponents: both must give the correctly rounded value, bit for bit, with the
// sign of zero kept, and the same errors.
TEST(StrToFloatTest, PlainDecimalsConvertExactly) {
  // The fixed texts sit around the limit of 15 digits. 9007199254740993 is 2^53 + 1, which no
  // double holds; it lies midway between two neighbours and has to round to the even one,
  // 9007199254740992.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "5.",
                                    ".5",
                                    "35.6812",
                                    "139.7671",
                                    "0.1",
                                    "0.3",
                                    "-170.25",
                                    "123456789012345",
                                    "1234567890123456",
                                    "0.000000000000001",
                                    "9007199254740993",
                                    "00000000000000035.5",
                                    "999999999999999",
                                    "9999999999999999",
                                    "0.12345678901234567"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    char buf[40];
    // Between 0 and 15 decimals on values up to 200 gives from 1 to 18 digits, so both routes are
    // taken: 123 with 12 decimals has 15 digits, with 13 it has 16. The longest text is about 20
    // characters, well within the buffer.
    const int decimals = static_cast<int>(rng() % 16);
    std::snprintf(buf, sizeof buf, "%.*f", decimals,
                  std::uniform_real_distribution<double>(-200, 200)(rng));
    texts.emplace_back(buf);
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const double expected = LibraryReading(text);
    // Compared as bits because 0.0 == -0.0 is true, and a lost sign of zero would go unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(StrToFloat(text)),
              std::bit_cast<std::uint64_t>(expected));
    // Blanks and a "+" do not change the value.
    if (text[0] != '-') {
      // Texts with a minus are left out, since "+-1" is not a number.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(StrToFloat("  +" + text + " ")),
                std::bit_cast<std::uint64_t>(expected));
    }
  }
  for (const char* bad : {"", "-", ".", "-.", "1.2.3", "1-2", "0x10", "\x82\x54", "+-1", "1.5-"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(StrToFloat(bad), ConvertError);
  }
}

// TryStrToFloat accepts what StrToFloat accepts, with the same value, and leaves the value
// alone where StrToFloat raises.
TEST(StrToFloatTest, TryGivesTheSameAnswerWithoutTheError) {
  std::vector<std::string> texts = kNeverNumbers;
  for (const char* s : {"1e400", "1e-400", "-1e-400", " +35.5 ", "-0", "12345678901234567890",
                        "1.5e3", "inf", "1.5x", "00000000000000035.5", "3,800"})
    texts.push_back(s);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // A value that none of the texts stands for, so it shows whether a refusal left the variable
    // alone.
    double value = 42;
    const bool ok = TryStrToFloat(text, value);
    try {
      // If this throws, the two checks after it are passed over and the handler expects a refusal
      // from TryStrToFloat too; the list need not say which texts are good.
      const double expected = StrToFloat(text);
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected));
    } catch (const ConvertError&) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(value, 42);
    }
  }
}

TEST(StrToFloatTest, IgnoresTheProcessLocale) {
  // Called with a null pointer, setlocale only reports the current locale. The name is copied
  // because a later call may overwrite the returned text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  const char* german = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if ((german = std::setlocale(LC_NUMERIC, name))) break;
  // A setlocale call that fails changes nothing, so there is no locale to restore before skipping.
  if (!german) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_THROW(StrToFloat("1,5"), ConvertError);
  // The locale belongs to the whole process, so without this later tests would run with a decimal
  // comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ConvertErrorTest, MessagesShowTheFailingText) {
  try {
    StrToInt("35.3x");
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'35.3x' は整数ではありません");
  }
  try {
    StrToFloat("3,800");
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'3,800' は浮動小数点数ではありません");
  }
  try {
    StrToInt("");
    FAIL();
  } catch (const std::exception& e) {  // callers catch it as a std::exception
    EXPECT_STREQ(e.what(), "'' は整数ではありません");
  }
  // The bytes go into the message as they are, NUL bytes included.
  const std::string text = "\x82\x50\0z"s;
  try {
    StrToFloat(text);
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.Text(), text);
    EXPECT_EQ(std::string(e.what()), "'" + text.substr(0, 2));  // what() stops at the NUL
  }
}

TEST(NearestTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    long double x;
    std::int64_t value;
  };
  // 13.5 goes up to 14 and 644.5 down to 644, each to the even side. The value just below a half
  // must give 0: adding 0.5 in double precision and cutting off would make it 1.
  const Case cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {-2.5L, -2},
      {13.5L, 14},
      {644.5L, 644},
      {2.4L, 2},
      {2.6L, 3},
      {-2.6L, -3},
      {0.0L, 0},
      {0.49999999999999994L, 0},
      {1e18L + 0.5L, 1000000000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(Nearest(c.x), c.value);
  }
}

// 9223372036854775808 is 2^63, one more than the largest value, so it is held at the maximum; its
// negative is exactly the minimum. NaN has no nearest integer and gives 0.
TEST(NearestTest, SaturatesOutsideTheRange) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(Nearest(1e30L), kMax);
  EXPECT_EQ(Nearest(-1e30L), kMin);
  EXPECT_EQ(Nearest(9223372036854775808.0L), kMax);
  EXPECT_EQ(Nearest(-9223372036854775808.0L), kMin);
  EXPECT_EQ(Nearest(std::numeric_limits<long double>::infinity()), kMax);
  EXPECT_EQ(Nearest(-std::numeric_limits<long double>::infinity()), kMin);
  EXPECT_EQ(Nearest(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(FormatFloatTest, ProgramPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  const auto ratio = [](double phi) { return 0.0004 * phi * phi - 0.0112 * phi + 1.1478; };
  // A "#" shows a digit only where one is needed and a "0" always shows one, so 0.5 is ".5" under
  // "##.0" and 7 is "007" under "000". Further digits before the point are kept, not cut: 12345
  // under "###0m" is "12345m". Rounding works on the decimal digits, so 2.005 gives "2.01"
  // although the nearest double lies slightly below it. A result of zero loses its minus, so -0.4
  // gives "0m".
  const Case cases[] = {
      {"#.####", ratio(38), "1.2998"},
      {"#.####", ratio(35), "1.2458"},
      {"#.####", ratio(25), "1.1178"},
      {"#.####", 1.2208, "1.2208"},
      {"#.####", 0.5, ".5"},
      {"#.####", 1, "1"},
      {"#.####", 1.00004, "1"},
      {"#.####", 1.00005, "1.0001"},  // halves away from zero on the decimal digits
      {"#.####", 0.12345, ".1235"},
      {"#.####", 9.99996, "10"},
      {"#.####", -0.25, "-.25"},
      {"#.####", 0, "0"},
      {"###0m", 1500, "1500m"},
      {"###0m", 0, "0m"},
      {"###0m", -500, "-500m"},
      {"###0m", 3800, "3800m"},
      {"###0m", 12345, "12345m"},
      {"###0m", 1499.5, "1500m"},
      {"###0m", 2.5, "3m"},
      {"###0m", -0.4, "0m"},
      {"###.#", 128, "128"},
      {"###.#", 30.666, "30.7"},
      {"###.#", 0.04, "0"},
      {"###.#", -0.04, "0"},
      {"###.#", 128.125, "128.1"},
      {"###.#", 133.95, "134"},
      {"###.#", 1000.25, "1000.3"},
      {"##.0", 30, "30.0"},
      {"##.0", 30.6667, "30.7"},
      {"##.0", 31.0 + 1.0 / 3.0, "31.3"},
      {"##.0", 32, "32.0"},
      {"##.0", 5, "5.0"},
      {"##.0", 0.5, ".5"},
      {"##.0", -30.66, "-30.7"},
      {"##.0", 12345.67, "12345.7"},
      {"0.00", 2.005, "2.01"},
      {"000", 7, "007"},
      {"x#y", 5, "x5y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text);
  }
}

TEST(FormatFloatTest, ExtremeValuesDoNotBreak) {
  EXPECT_EQ(FormatFloat("###0m", 1e20), "100000000000000000000m");
  EXPECT_EQ(FormatFloat("#.####", 1e-300), "0");
  EXPECT_EQ(FormatFloat("#.####", std::numeric_limits<double>::denorm_min()), "0");
  EXPECT_EQ(FormatFloat("###.#", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("###.#", -std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(FormatFloat("", 12.5), "13");
  // The largest double has 309 digits before the point, and the "m" makes 310.
  EXPECT_EQ(FormatFloat("###0m", std::numeric_limits<double>::max()).size(), 310u);
}

TEST(ElevationTextTest, FourSignificantDigitsThenExponent) {
  struct Case {
    double metres;
    const char* text;
  };
  // The form is chosen after rounding: 9999.4 becomes 9999 and stays plain, while 9999.5 becomes
  // 10000, has five digits and is written 1E4. With an exponent four digits are kept and zeros at
  // the end dropped, so 12345 is 1.235E4 and 20000 is 2E4.
  const Case cases[] = {
      {1234.6, "1235"},   {0, "0"},
      {0.4, "0"},         {0.5, "1"},
      {-0.4, "0"},        {123.46, "123"},
      {8888, "8888"},     {-1234.6, "-1235"},
      {9999.4, "9999"},   {9999.5, "1E4"},
      {12345, "1.235E4"}, {20000, "2E4"},
      {-15000, "-1.5E4"}, {123456789, "1.235E8"},
      {1e300, "1E300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(ElevationText(c.metres), c.text);
  }
}

}  // namespace
}  // namespace velna
