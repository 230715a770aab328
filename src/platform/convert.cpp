#include "platform/convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "platform/plain_decimal.h"

namespace velna {

namespace {

// Only the space counts as a blank, as in the conversions the program's texts were written for.
bool IsBlank(char c) {
  return c == ' ';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string MakeMessage(ConvertError::Kind kind, std::string_view text) {
  std::string message = "'";
  message.append(text);
  message += kind == ConvertError::Kind::Integer ? "' は整数ではありません"
                                                 : "' は浮動小数点数ではありません";
  return message;
}

// A value as decimal digits: value = 0.digits × 10^pointPos, digits without leading zeros
// (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int pointPos = 0;
};

// The value to 15 significant digits, the precision a double holds reliably; the patterns then
// round these digits, so 1.005 formats as 1.01 with two decimals, as a user expects.
Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char buf[64];
  auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));  // d.ddddddddddddddde±XX
  std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (IsDigit(c)) d.digits += c;
  int exponent = 0;
  std::string_view exp = s.substr(e + 1);
  bool expNegative = exp.front() == '-';
  std::from_chars(exp.data() + 1, exp.data() + exp.size(), exponent);
  d.pointPos = (expNegative ? -exponent : exponent) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` digits (counted from the first), rounding half away from zero.
void RoundDigits(Decimal& d, int keep) {
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (static_cast<std::size_t>(keep) >= d.digits.size()) return;
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointPos;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Digit i (0 = the first after the point of 0.digits) or '0' outside the stored digits.
char DigitAt(const Decimal& d, long i) {
  return i >= 0 && static_cast<std::size_t>(i) < d.digits.size()
             ? d.digits[static_cast<std::size_t>(i)]
             : '0';
}

bool IsPlaceholder(char c) {
  return c == '#' || c == '0';
}

}  // namespace

ConvertError::ConvertError(Kind kind, std::string_view text)
    : std::runtime_error(MakeMessage(kind, text)), kind_(kind), text_(text) {}

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw ConvertError(ConvertError::Kind::Integer, text);
  // Accumulate as a negative number so that -2147483648 fits.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) throw ConvertError(ConvertError::Kind::Integer, text);
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) throw ConvertError(ConvertError::Kind::Integer, text);
  }
  if (!negative && magnitude == kLimit) throw ConvertError(ConvertError::Kind::Integer, text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

namespace {

// The plain form of data and map files: an optional "-", at most 15 digits and at most one
// point, nothing else. The digits as an integer and the power of ten are both exact in a
// double, so the one rounding of the division gives the correctly rounded value, the same as
// the general reading. False for any other text, which the general reading then takes.
bool ReadPlainDecimal(std::string_view text, double& value) {
  double read[1];
  std::size_t end[1];
  if (ScanPlainDecimalFields(text, read, end) != 1) return false;
  value = read[0];
  return true;
}

// The general reading of StrToFloat's texts: false for a text that is not a number.
bool ReadDecimal(std::string_view text, double& result) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t i = 0;
  while (i < end && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t numberStart = i;
  // Scan the mantissa, noting the power of ten of its first significant digit (the value is
  // about 0.d × 10^magnitude) so that an out-of-range result can be told apart as overflow or
  // underflow.
  std::size_t digitCount = 0;
  bool seenPoint = false, seenNonZero = false;
  long long magnitude = 0;
  for (; i < end; ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      ++digitCount;
      if (c != '0') seenNonZero = true;
      if (!seenPoint && seenNonZero) ++magnitude;
      if (seenPoint && !seenNonZero) --magnitude;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (digitCount == 0) return false;
  long long exponent = 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    std::size_t expDigits = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
      ++expDigits;
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (expDigits == 0) return false;
    if (expNegative) exponent = -exponent;
  }
  if (i != end) return false;
  if (!seenNonZero) {
    result = negative ? -0.0 : 0.0;
    return true;
  }

  // from_chars reads the validated text in the "C" locale whatever the process locale is;
  // it takes no "+" sign, so the sign is applied here.
  double value = 0;
  auto res = std::from_chars(text.data() + numberStart, text.data() + end, value,
                             std::chars_format::general);
  if (res.ptr != text.data() + end && res.ec == std::errc()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is an error.
    if (magnitude + exponent >= 0) return false;
    result = negative ? -0.0 : 0.0;
    return true;
  }
  if (res.ec != std::errc() || !std::isfinite(value)) return false;
  result = negative ? -value : value;
  return true;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value) {
  return ReadPlainDecimal(text, value) || ReadDecimal(text, value);
}

double StrToFloat(std::string_view text) {
  double value;
  if (!TryStrToFloat(text, value)) throw ConvertError(ConvertError::Kind::Float, text);
  return value;
}

std::int64_t Nearest(long double x) {
  constexpr long double kTwo63 = 9223372036854775808.0L;
  if (std::isnan(x)) return 0;
  if (x >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (x < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  long double r = std::floor(x);
  long double frac = x - r;  // exact
  if (frac > 0.5L || (frac == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  if (r >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

std::string FormatFloat(std::string_view pattern, double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  // Placeholders before and after the point.
  std::size_t point = pattern.find('.');
  std::string_view intPattern = pattern.substr(0, point);
  std::string_view fracPattern =
      point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
  int intSlots = 0, minInt = 0;
  bool seenZero = false;
  for (char c : intPattern) {
    if (!IsPlaceholder(c)) continue;
    if (c == '0') seenZero = true;
    ++intSlots;
    if (seenZero) ++minInt;  // every placeholder from the first "0" on is a required digit
  }
  int maxFrac = 0, minFrac = 0;
  for (char c : fracPattern) {
    if (!IsPlaceholder(c)) continue;
    ++maxFrac;
    if (c == '0') minFrac = maxFrac;  // every placeholder up to the last "0" is required
  }

  Decimal d = ToDecimal(value);
  RoundDigits(d, d.pointPos + maxFrac);

  // The integer digits (at least minInt of them) and the fraction digits (minFrac to maxFrac).
  std::string intDigits;
  for (long k = 0; k < d.pointPos; ++k) intDigits += DigitAt(d, k);
  std::string fracDigits;
  for (int k = 0; k < maxFrac; ++k) fracDigits += DigitAt(d, d.pointPos + k);
  while (static_cast<int>(fracDigits.size()) > minFrac && fracDigits.back() == '0')
    fracDigits.pop_back();
  while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');
  // A value that shows no digit at all shows "0".
  if (intDigits.empty() && fracDigits.empty()) intDigits.push_back('0');
  const bool showSign = d.negative && !d.digits.empty();

  std::string out;
  if (showSign) out += '-';
  // Integer placeholders take the integer digits from the right; the first one also takes any
  // digits beyond the placeholders; a placeholder without a digit writes nothing.
  int slot = 0;
  const int extra = static_cast<int>(intDigits.size()) - intSlots;
  for (char c : intPattern) {
    if (!IsPlaceholder(c)) {
      out += c;
      continue;
    }
    int index = extra + slot;  // the digit of this placeholder in intDigits
    if (slot == 0 && extra > 0) out.append(intDigits, 0, static_cast<std::size_t>(extra));
    if (index >= 0) out += intDigits[static_cast<std::size_t>(index)];
    ++slot;
  }
  if (intSlots == 0) out += intDigits;
  if (point != std::string_view::npos) {
    if (!fracDigits.empty()) out += '.';
    std::size_t next = 0;
    for (char c : fracPattern) {
      if (!IsPlaceholder(c)) {
        out += c;
        continue;
      }
      if (next < fracDigits.size()) out += fracDigits[next++];
    }
  }
  return out;
}

std::string ElevationText(double metres) {
  if (std::isnan(metres)) return "NAN";
  if (std::isinf(metres)) return metres < 0 ? "-INF" : "INF";
  constexpr int kPrecision = 4;
  Decimal d = ToDecimal(metres);
  // One rounding, at whichever comes first: the fourth significant digit or the point.
  Decimal fixed = d;
  RoundDigits(fixed, std::min(kPrecision, fixed.pointPos));
  if (fixed.pointPos <= kPrecision) {
    if (fixed.digits.empty()) return "0";
    std::string out = fixed.negative ? "-" : "";
    for (long k = 0; k < fixed.pointPos; ++k) out += DigitAt(fixed, k);
    return out;
  }
  // Exponent notation: the four significant digits without trailing zeros, "E", the power of
  // ten without "+" or leading zeros (12345 gives "1.235E4").
  RoundDigits(d, kPrecision);
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1, std::string::npos);
  }
  out += 'E';
  out += std::to_string(d.pointPos - 1);
  return out;
}

}  // namespace velna
