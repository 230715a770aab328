// Degrees-and-minutes texts as typed on the settings board, and the read-out text of any
// double: a text either converts or raises the integer error; the read-out never fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "geo/angle.h"
#include "platform/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const double degrees = velna::DdMmToDegrees(text);
    // Degrees, minutes and tenths are 32-bit integers: the sum is always finite.
    if (!std::isfinite(degrees)) std::abort();
    velna::DegreesToDmsText(degrees);
  } catch (const velna::ConvertError& e) {
    if (e.GetKind() != velna::ConvertError::Kind::Integer) std::abort();
  }
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    const std::string dms = velna::DegreesToDmsText(raw);
    if (dms.find('\xDF') == std::string::npos) std::abort();
  }
  return 0;
}
