// Small helpers shared by the geographic conversions (not part of the public interface).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/convert.h"

namespace velna::geo_detail {

inline bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// A piece of one or two characters converted as a decimal integer. Plain digits (the common
// case) are read here; anything else goes to StrToInt, which accepts blanks and a sign or
// throws ConvertError exactly as the platform defines.
inline int ShortPieceToInt(std::string_view piece) {
  if (piece.size() == 1 && IsAsciiDigit(piece[0])) return piece[0] - '0';
  if (piece.size() == 2 && IsAsciiDigit(piece[0]) && IsAsciiDigit(piece[1]))
    return (piece[0] - '0') * 10 + (piece[1] - '0');
  return StrToInt(piece);
}

// The same piece converted as a decimal floating-point number (StrToFloat's rules).
inline double ShortPieceToFloat(std::string_view piece) {
  if (piece.size() == 1 && IsAsciiDigit(piece[0])) return piece[0] - '0';
  if (piece.size() == 2 && IsAsciiDigit(piece[0]) && IsAsciiDigit(piece[1]))
    return (piece[0] - '0') * 10 + (piece[1] - '0');
  return StrToFloat(piece);
}

// A field converted as a decimal number, exactly as StrToFloat converts it. The plain form
// of data files (an optional minus, at most 15 digits and one point) is read here: the digits
// as an integer and one division by a power of ten are both exact in a double, so the single
// rounding of the division gives the correctly rounded value StrToFloat gives too. Every
// other text (blanks, "+", exponents, long digit strings, errors) goes to StrToFloat.
inline double DecimalFieldToFloat(std::string_view text) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  std::uint64_t mantissa = 0;
  int digits = 0, fractionDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsAsciiDigit(c)) {
      if (digits == 15) return StrToFloat(text);
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      fractionDigits += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return StrToFloat(text);
    }
  }
  if (digits == 0) return StrToFloat(text);
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  return negative ? -value : value;
}

// Truncation toward zero into a 64-bit integer, or nothing when the value does not fit
// (too large, infinite, not a number). The range is checked before the cast, which would
// otherwise be undefined.
inline std::optional<std::int64_t> TruncToInt64(double x) {
  // 2^63 is exactly representable; every double in [-2^63, 2^63) truncates into range.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(x >= -kLimit && x < kLimit)) return std::nullopt;
  return static_cast<std::int64_t>(x);
}

// trunc(x * factor) for the exact product, not the rounded one: a product that rounds up to
// a whole number from just below (or down to it from just above, for negative values) would
// otherwise land in the next square. Only when the rounded product is whole can the two
// differ, and then the sign of the exact remainder (fma) decides. factor must be positive.
inline double TruncExactProduct(double x, double factor) {
  const double product = x * factor;
  const double whole = std::trunc(product);
  if (whole != product || whole == 0) return whole;
  const double remainder = std::fma(x, factor, -product);
  if (product > 0 && remainder < 0) return whole - 1;
  if (product < 0 && remainder > 0) return whole + 1;
  return whole;
}

// trunc(x / divisor) for the exact quotient (divisor positive), by the same reasoning.
inline double TruncExactQuotient(double x, double divisor) {
  const double quotient = x / divisor;
  const double whole = std::trunc(quotient);
  if (whole != quotient || whole == 0 || !std::isfinite(whole)) return whole;
  const double remainder = std::fma(whole, divisor, -x);  // whole * divisor - x, exactly
  if (quotient > 0 && remainder > 0) return whole - 1;
  if (quotient < 0 && remainder < 0) return whole + 1;
  return whole;
}

// Appends a value that has already been truncated to a whole number as a decimal integer
// without leading zeros. Values beyond the 64-bit range are still written in full; a value
// that is not finite writes nothing.
inline void AppendWholeNumber(std::string& out, double whole) {
  if (auto i = TruncToInt64(whole)) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, *i);
    out.append(buf, res.ptr);
  } else if (std::isfinite(whole)) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    out.append(buf, res.ptr);
  }
}

}  // namespace velna::geo_detail
