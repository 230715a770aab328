// Number texts of any bytes: each conversion either gives a number or raises its own error;
// an accepted text reads as the C library reads it; formats never fail on what was read.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/convert.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool isInteger = false;
  std::int32_t integer = 0;
  try {
    integer = velna::StrToInt(text);
    isInteger = true;
    Check(velna::StrToInt(std::to_string(integer)) == integer);
  } catch (const velna::ConvertError& e) {
    Check(e.GetKind() == velna::ConvertError::Kind::Integer);
    Check(e.Text() == text);
  }
  try {
    const double value = velna::StrToFloat(text);
    Check(std::isfinite(value));
    if (isInteger) Check(value == integer);
    // The same text through the C library (this process runs in the "C" locale; the text
    // holds no NUL, or it would not have been accepted).
    Check(std::memchr(text.data(), '\0', text.size()) == nullptr);
    const std::string copy(text);
    errno = 0;
    const double reference = std::strtod(copy.c_str(), nullptr);
    if (std::fabs(reference) >= DBL_MIN) Check(value == reference);
    for (const char* pattern : {"#.####", "###0m", "###.#", "##.0"})
      Check(!velna::FormatFloat(pattern, value).empty());
    Check(!velna::ElevationText(value).empty());
    velna::Nearest(value);
  } catch (const velna::ConvertError& e) {
    Check(e.GetKind() == velna::ConvertError::Kind::Float);
    Check(!isInteger);
  }
  // Any double, from the raw bytes.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    velna::Nearest(raw);
    Check(!velna::ElevationText(raw).empty());
    velna::FormatFloat(text.substr(sizeof raw, 16), raw);  // any pattern
  }
  return 0;
}
