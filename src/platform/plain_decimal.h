// The plain decimal fields of data and map files ("35.681", "-139.7671", "40"), the quick road
// of the number readings: TryStrToFloat reads a plain decimal through it, the coordinate
// records their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velna {

namespace plain_decimal_detail {

inline constexpr std::size_t kExactDigits = 15;
inline constexpr double kPowersOfTen[kExactDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads the digits from p on into mantissa: the first byte that is no digit, or end.
inline const char* ReadDigits(const char* p, const char* end, std::uint64_t& mantissa) {
  for (unsigned d; p != end && (d = static_cast<unsigned>(*p) - '0') < 10; ++p)
    mantissa = mantissa * 10 + d;
  return p;
}

}  // namespace plain_decimal_detail

// Reads the plain decimal form ("-" optional, at most 15 digits, at most one point, at least
// one digit) of the fields of text, separated by commas, in one pass over its bytes: the
// number of fields, with values[i] the correctly rounded double of field i and ends[i] the
// index of its comma (text.size() for the last); 0 when a field has any other form (blanks,
// "+", exponents, more digits, nothing: the general reading decides those) or text has more
// than MaxFields fields. One loop for all the fields, inline, since the record readers call it
// for every record of millions.
template <std::size_t MaxFields>
inline std::size_t ScanPlainDecimalFields(std::string_view text, double (&values)[MaxFields],
                                          std::size_t (&ends)[MaxFields]) {
  using namespace plain_decimal_detail;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (std::size_t field = 0; field < MaxFields; ++field) {
    const bool negative = p != end && *p == '-';
    p += negative;
    std::uint64_t mantissa = 0;
    const char* const wholeStart = p;
    p = ReadDigits(p, end, mantissa);
    std::size_t digits = static_cast<std::size_t>(p - wholeStart), fractionDigits = 0;
    if (p != end && *p == '.') {
      const char* const fractionStart = ++p;
      p = ReadDigits(p, end, mantissa);
      fractionDigits = static_cast<std::size_t>(p - fractionStart);
      digits += fractionDigits;
    }
    // More digits than a double holds exactly (the mantissa may then have wrapped, harmlessly)
    // go to the general reading.
    if (digits == 0 || digits > kExactDigits || (p != end && *p != ',')) return 0;
    // The digits as an integer and the power of ten are both exact, so the one rounding of
    // the division gives the correctly rounded value.
    const double value =
        static_cast<double>(static_cast<std::int64_t>(mantissa)) / kPowersOfTen[fractionDigits];
    values[field] = negative ? -value : value;
    ends[field] = static_cast<std::size_t>(p - text.data());
    if (p == end) return field + 1;
    ++p;
  }
  return 0;
}

}  // namespace velna
