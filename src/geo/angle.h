// Angle notation: degrees-and-minutes texts ("dd.mm") and degrees-minutes-seconds texts.
// Texts are CP932 bytes.
#pragma once

#include <string>
#include <string_view>

namespace velna {

// "35.3045" -> 35 + 30/60 + 45/36000 (the three digits after the minutes are tenths of
// seconds); missing digits count as zeros filled from the right. Throws ConvertError
// (integer) when a field is not an integer.
double DdMmToDegrees(std::string_view text);

// 35.5 -> "35\xDF" "30'00\"" : every component truncated; the degree sign is the CP932 byte
// 0xDF (U+FF9F).
std::string DegreesToDmsText(double degrees);

}  // namespace velna
