#include "geo/angle.h"

#include <cmath>

#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace velna {

double DdMmToDegrees(std::string_view text) {
  // Missing minute and second digits count as zeros filled from the right ("35.3" is 35°30').
  std::string extended(text);
  extended += text.find('.') != std::string_view::npos ? "00000" : ".00000";
  const std::string_view ext(extended);
  const std::size_t point = ext.find('.');
  const std::int32_t degrees = StrToInt(ext.substr(0, point));
  const std::int32_t minutes = StrToInt(ext.substr(point + 1, 2));
  const std::int32_t tenths = StrToInt(ext.substr(point + 3, 3));
  // The sign belongs to the degrees alone: "-35.30" is -35 + 30/60. The sum is formed in
  // extended precision and rounded to a double once at the end.
  return static_cast<double>(degrees + minutes / 60.0L + tenths / 36000.0L);
}

namespace {

void AppendTwoDigits(std::string& out, double whole) {
  std::string part;
  geo_detail::AppendWholeNumber(part, whole);
  while (part.size() < 2) part.insert(part.begin(), '0');
  out += part;
}

}  // namespace

std::string DegreesToDmsText(double degrees) {
  // Each component is truncated from the stored value, never rounded: a value stored just
  // below a whole minute shows the minute below and 59 seconds.
  const double minutes = (degrees - std::trunc(degrees)) * 60;
  const double seconds = (minutes - std::trunc(minutes)) * 60;
  std::string out;
  geo_detail::AppendWholeNumber(out, std::trunc(degrees));
  out += '\xDF';  // the half-width degree sign of CP932
  AppendTwoDigits(out, std::trunc(minutes));
  out += '\'';
  AppendTwoDigits(out, std::trunc(seconds));
  out += '"';
  return out;
}

}  // namespace velna
