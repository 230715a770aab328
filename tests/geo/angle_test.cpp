#include "geo/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/convert.h"

namespace velna {
namespace {

struct DdMmCase {
  const char* text;
  double degrees;
};

TEST(DdMmToDegrees, ReadsDegreesMinutesAndTenthsOfSeconds) {
  const DdMmCase cases[] = {
      {"35.30", 35.5},
      {"35.3", 35.5},  // minutes are two digits filled with zeros on the right
      {"35", 35.0},
      {"35.", 35.0},
      {"35.0", 35.0},
      {"135.45", 135.75},
      {"35.3045", 35.5125},
      {"35.30455", 35.5 + 455.0 / 36000},
      {"35.304551234", 35.5 + 455.0 / 36000},  // beyond the fifth digit is ignored
      {"33.4512", 33.75 + 120.0 / 36000},
      {"35.75", 36.25},   // minutes are not checked against 60
      {"-35.30", -34.5},  // the sign belongs to the degrees alone
      {"-0.30", 0.5},
      {"  35.30", 35.5},  // leading blanks of the degree field
      {"+35.30", 35.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(DdMmToDegrees(c.text), c.degrees, 1e-12);
  }
}

// The sum of degrees, minutes and tenths is rounded once: these texts are the double nearest
// their value, where adding the three parts in double arithmetic would land one step off.
TEST(DdMmToDegrees, ResultIsTheDoubleNearestTheValue) {
  const DdMmCase cases[] = {
      {"135.59599", 135.99997222222223},
      {"26.12345", 26.209583333333335},
      {"130.07071", 130.11863888888888},
      {"35.30455", 35.51263888888889},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DdMmToDegrees(c.text), c.degrees);
  }
}

TEST(DdMmToDegrees, NonIntegerFieldRaisesTheIntegerError) {
  struct Case {
    std::string text;
    std::string failingField;
  };
  const Case cases[] = {
      {"", ""},
      {".30", ""},
      {"35.3x", "3x"},
      {"35.30.1", ".10"},
      {"abc", "abc"},
      {"35 .30", "35 "},
      {"35.3 5", "3 "},
      {"99999999999.30", "99999999999"},            // beyond the 32-bit range
      {"\x82\x52\x82\x54.30", "\x82\x52\x82\x54"},  // full-width digits in CP932
      {std::string("35\0.30", 6), std::string("35\0", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      DdMmToDegrees(c.text);
      ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.GetKind(), ConvertError::Kind::Integer);
      EXPECT_EQ(e.Text(), c.failingField);
    }
  }
}

TEST(DdMmToDegrees, HugeTextConvertsOrFailsWithoutCrash) {
  EXPECT_THROW(DdMmToDegrees(std::string(1 << 20, '5')), ConvertError);
  EXPECT_NEAR(DdMmToDegrees("35.30455" + std::string(1 << 20, 'x')), 35.5 + 455.0 / 36000, 1e-12);
}

std::string Dms(const char* degrees, const char* minutes, const char* seconds) {
  return std::string(degrees) + "\xDF" + minutes + "'" + seconds + "\"";
}

TEST(DegreesToDmsText, TruncatesEveryComponent) {
  struct Case {
    double degrees;
    std::string text;
  };
  const Case cases[] = {
      {35.5, Dms("35", "30", "00")},
      {135.75, Dms("135", "45", "00")},
      {35.1, Dms("35", "06", "00")},
      {139.7, Dms("139", "41", "59")},  // stored slightly below 139.7
      {135.0125, Dms("135", "00", "44")},
      {35.999999, Dms("35", "59", "59")},
      {36.0, Dms("36", "00", "00")},
      {0.999999999, Dms("0", "59", "59")},
      {-1.5, Dms("-1", "-30", "00")},  // each non-zero component carries its own sign
      {-0.1, Dms("0", "-6", "00")},
      {0.0, Dms("0", "00", "00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(DegreesToDmsText(c.degrees), c.text);
  }
}

TEST(DegreesToDmsText, ValuesBeyondTheIntegerRangeNeverFail) {
  EXPECT_EQ(DegreesToDmsText(1e20), Dms("100000000000000000000", "00", "00"));
  EXPECT_EQ(DegreesToDmsText(-1e20), Dms("-100000000000000000000", "00", "00"));
  EXPECT_NO_THROW(DegreesToDmsText(std::numeric_limits<double>::max()));
  EXPECT_NO_THROW(DegreesToDmsText(std::numeric_limits<double>::infinity()));
  EXPECT_NO_THROW(DegreesToDmsText(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace velna
