// Text-to-number conversions, rounding and number formats as the program needs them.
// Pure C++ (no Qt), so the geographic conversions can use it. Texts are CP932 bytes; the
// digits, blanks, signs and points the conversions accept are all single-byte ASCII.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velna {

// A text that is not a number. what() is the UTF-8 message the user sees:
// "'%s' は整数ではありません" (integer) or "'%s' は浮動小数点数ではありません" (decimal),
// with the failing text in place of %s. Text() keeps the failing text as given (CP932
// bytes), so a caller that shows it in a window can decode it properly.
class ConvertError : public std::runtime_error {
 public:
  enum class Kind { Integer, Float };
  ConvertError(Kind kind, std::string_view text);
  Kind GetKind() const { return kind_; }
  const std::string& Text() const { return text_; }

 private:
  Kind kind_;
  std::string text_;
};

// Decimal integer: leading blanks (spaces), an optional sign, one or more digits, nothing
// after. Out of the 32-bit range is an error. Throws ConvertError(Kind::Integer).
std::int32_t StrToInt(std::string_view text);

// Decimal number: leading blanks, an optional sign, digits with an optional "." (at least
// one digit in all), an optional exponent ("e" or "E", optional sign, digits), trailing
// blanks. Infinite or not-a-number results (e.g. "1e400", "inf", "nan") are errors; a value
// too small for a double ("1e-400") reads as zero. The "." is the decimal point whatever the
// process locale says. Throws ConvertError(Kind::Float).
double StrToFloat(std::string_view text);

// StrToFloat without the error, for callers that decide themselves what a text that is not a
// number means: true and the value as StrToFloat gives it, or false with value unchanged.
bool TryStrToFloat(std::string_view text, double& value);

// The integer nearest to x, halves to the even neighbour, computed in long double.
// Values beyond the 64-bit range saturate; not-a-number gives 0.
std::int64_t Nearest(long double x);

// Format patterns of the program: "#" an optional digit, "0" a required digit, "." the
// decimal point, any other character copied. "#.####" (at most four decimals, no leading
// zero below 1), "###0m", "###.#", "##.0". The value is taken to 15 significant digits (what
// a double holds reliably) and rounded half away from zero on those decimal digits, as the
// patterns do, so 1.005 with "0.00" gives "1.01". Digits beyond the integer placeholders go
// before the first one; a value that shows no digit at all shows "0"; a minus sign only for a
// value that does not round to zero.
std::string FormatFloat(std::string_view pattern, double value);

// Elevation read-out: fixed notation, no decimals, rounded to whole metres, at most four
// significant digits; a value needing more than four digits before the point comes out in
// exponent notation: four significant digits without trailing zeros, "E", and the power of
// ten without "+" or leading zeros. 1234.6 gives "1235", 9999.4 "9999", 9999.5 "1E4",
// 12345 "1.235E4", -15000 "-1.5E4".
std::string ElevationText(double metres);

}  // namespace velna
