// Small helpers shared by the geographic conversions (not part of the public interface).
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/convert.h"

namespace velna::geo_detail {

inline bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of the characters a and b as a two-digit decimal number when both are ASCII
// digits, else -1. Two digits are what almost every piece of a code is; read here they never
// reach the general decimal conversion, which is left for the rare piece with a sign, a blank
// or a point.
inline int TwoDigitValue(char a, char b) {
  return IsAsciiDigit(a) && IsAsciiDigit(b) ? (a - '0') * 10 + (b - '0') : -1;
}

// The quotients of the small whole numbers a code's digits make, i * factor / divisor, each
// rounded once as the division at run time rounds it: a table lookup gives the very same
// double without the division. bench_geo_records BM_CodeQuotients: two lookups per code
// record 3.1 ms, the two divisions 4.0 ms, over its 720,000 code records (about 1.2 ns a
// record; best of ten interleaved runs).
template <std::size_t N>
constexpr std::array<double, N> Quotients(double factor, double divisor) {
  std::array<double, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = static_cast<double>(i) * factor / divisor;
  return table;
}

// Index of the first byte c in text, or npos, as text.find(c) gives it. Records are short, so
// the text is read eight bytes at a time (the last word overlapping the one before it) rather
// than through a library call. bench_geo_records BM_RecordScans: the two scans of each of a
// million records 14.0 ms this way, 15.4 ms by find (best of ten interleaved runs).
inline std::size_t FindByte(std::string_view text, char c) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t size = text.size();
    if (size >= 8) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u;
      constexpr std::uint64_t kHighs = 0x8080808080808080u;
      const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
      // The lowest flagged byte of (w - ones) & ~w & highs is the lowest zero byte of w.
      const auto firstMatch = [&](std::size_t at) -> std::size_t {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, sizeof w);
        w ^= pattern;
        const std::uint64_t flags = (w - kOnes) & ~w & kHighs;
        return flags ? at + static_cast<std::size_t>(std::countr_zero(flags)) / 8
                     : std::string_view::npos;
      };
      std::size_t at = 0;
      for (; at + 8 < size; at += 8)
        if (const std::size_t i = firstMatch(at); i != std::string_view::npos) return i;
      return firstMatch(size - 8);
    }
  }
  return text.find(c);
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

// TruncExactProduct for a product known to lie well inside the 32-bit range, as an integer:
// the conversion truncates, so no rounding function is called.
inline std::int32_t TruncExactSmallProduct(double x, std::int32_t factor) {
  const double product = x * factor;
  const auto whole = static_cast<std::int32_t>(product);
  if (static_cast<double>(whole) != product || whole == 0) return whole;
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
