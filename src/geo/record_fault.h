// Why a record line gave no point: the plotting's record report names it for the user.
#pragma once

namespace velna {

enum class RecordFault : unsigned char {
  None,
  BadLatitude,         // a coordinate record's first field is no number
  BadLongitude,        // its second field is no number (or too short to be one)
  BadElevation,        // its third field is no number
  BadCode,             // a grid-square code holds a character that is no digit where one must be
  BadElevationCode,    // the elevation code after the "." is no number
  CodeTooShort,        // fewer digits than the precision needs
  CodeTooLong,         // eleven digits or more
  RejectedNinthDigit,  // the ninth digit names no square of the precision
  OutsideRange,        // the point lies outside the drawing range
  ValueTooLarge,       // a value too large to place in a square or a band
};

}  // namespace velna
