#include "geo/coord_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geo/grid_code.h"
#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace velna {
namespace {

constexpr double kTol = 1e-9;

struct CoordCase {
  std::string record;
  int gridSize;
  double lat, lon, elevation;
};

void CheckPoint(const CoordCase& c) {
  SCOPED_TRACE(c.record + " GridSize " + std::to_string(c.gridSize));
  GeoPoint p{.Lon = -1, .Lat = -1, .Elevation = -1};
  ASSERT_TRUE(CoordRecordToPoint(c.record, c.gridSize, p));
  EXPECT_NEAR(p.Lat, c.lat, kTol);
  EXPECT_NEAR(p.Lon, c.lon, kTol);
  EXPECT_EQ(p.Elevation, c.elevation);
}

TEST(CoordRecordToPoint, SnapsToTheCentreOfEachSquareSize) {
  const CoordCase cases[] = {
      {"35.6812,139.7671", 0, 35.6812, 139.7671, NoElevation},
      {"35.6812,139.7671", 1, 35.675 + 1.0 / 240, 139.76875, NoElevation},
      {"35.6812,139.7671", 2, 35.675, 139.7625, NoElevation},
      {"35.6812,139.7671", 5, 35.6875, 139.78125, NoElevation},
      {"35.6812,139.7671", 10, 35.708333333333333, 139.8125, NoElevation},
      {"35.6812,139.7671", 12, 35.68125, 139.765625, NoElevation},
      {"35.6812,139.7671", 3, 35.6812, 139.7671, NoElevation},  // no square of its own
      {"35.5,139.25", 0, 35.5, 139.25, NoElevation},
      {"35.5,139.25", 1, 35.5 + 1.0 / 240, 139.25625, NoElevation},
      // Stored just below the edge of 35 deg 00'30": the square below.
      {"35.0083333333,139.25", 1, 35.0 + 1.0 / 240, 139.25625, NoElevation},
      // Blanks, signs and exponents as the decimal conversion takes them.
      {" 35.5 , 1.3925e2 ", 0, 35.5, 139.25, NoElevation},
      // No range test: anywhere is a point.
      {"-89.5,-170.25", 0, -89.5, -170.25, NoElevation},
  };
  for (const auto& c : cases) CheckPoint(c);
}

TEST(CoordRecordToPoint, SnapsToTheSameSquaresAsTheGridCodes) {
  // A position inside the standard square 53394512 lands where that code lands.
  for (int gridSize : {1, 2, 5, 10}) {
    SCOPED_TRACE(gridSize);
    GeoPoint p, code;
    ASSERT_TRUE(CoordRecordToPoint("35.6772,139.6571", gridSize, p));
    ASSERT_TRUE(GridCodeToPoint("53394512", gridSize, DrawingRange{120, 20, 155, 46}, code));
    EXPECT_NEAR(p.Lat, code.Lat, kTol);
    EXPECT_NEAR(p.Lon, code.Lon, kTol);
  }
}

TEST(CoordRecordToPoint, ElevationInTheMiddleOfItsBandWithAnyPrecision) {
  const CoordCase cases[] = {
      {"35.5,139.25,1234", 0, 35.5, 139.25, 1234},
      {"35.5,139.25,1234", 1, 35.5 + 1.0 / 240, 139.25625, 1250},
      {"35.5,139.25,1234", 3, 35.5, 139.25, 1250},
      {"35.5,139.25,1234", -1, 35.5, 139.25, 1234},
      {"35.5,139.25,99", 10, 35.5 + 1.0 / 24, 139.25 + 1.0 / 16, 50},
      {"35.5,139.25,-150", 2, 35.5 + 1.0 / 120, 139.25 + 1.0 / 80, -50},  // toward zero
      {"35.5,139.25,-30", 2, 35.5 + 1.0 / 120, 139.25 + 1.0 / 80, 50},
      {"35.5,139.25,1200", 12, 35.5 + 1.0 / 480, 139.25 + 1.0 / 320, 1250},
      {"35.5,139.25,1e300", 0, 35.5, 139.25, 1e300},
      {"35.5,123,100", 0, 35.5, 123, 100},  // a three-character longitude
  };
  for (const auto& c : cases) CheckPoint(c);
}

TEST(CoordRecordToPoint, OnlyFortyCharactersOfTheLaterFieldsAreRead) {
  // The blanks are trailing blanks of a field; the letter beyond the 40th is never seen.
  CheckPoint({"35.5,139.25" + std::string(34, ' ') + "x", 0, 35.5, 139.25, NoElevation});
  CheckPoint({"35.5,139.25,1234" + std::string(36, ' ') + "x", 0, 35.5, 139.25, 1234});
  // A comma beyond the 40th character separates nothing: the third field is never read.
  CheckPoint({"35.5,139.25" + std::string(34, ' ') + ",1234", 1, 35.5 + 1.0 / 240, 139.25625,
              NoElevation});
}

TEST(CoordRecordToPoint, FieldThatDoesNotConvertRaisesTheDecimalError) {
  const std::string cases[] = {
      "abc,139.25",
      ",139.25",
      "   ,139.25",
      "35.5,abc",
      "35.5,",
      "35.5,139.25,",
      "35.5,139.25,x",
      "35.5,139.25,1200,note",  // four fields: the third still holds a comma
      "1e400,139.25",
      "35.5,139.25,1e400",
      "35.5,\x82\x50\x82\x52\x82\x58",
      std::string("35.5\0,139", 9),
      "35.5",  // no comma at all
      "",
      std::string(1 << 20, '5') + "x,139",
  };
  for (const auto& record : cases) {
    SCOPED_TRACE(record.substr(0, 40));
    for (int gridSize : {0, 1}) {
      GeoPoint p;
      try {
        CoordRecordToPoint(record, gridSize, p);
        ADD_FAILURE() << "no error";
      } catch (const ConvertError& e) {
        EXPECT_EQ(e.GetKind(), ConvertError::Kind::Float);
      }
    }
  }
}

TEST(CoordRecordToPoint, FailuresLeaveNothingToPlot) {
  const struct {
    const char* record;
    int gridSize;
  } cases[] = {
      // A longitude field of fewer than three characters before a third field.
      {"35.5,,100", 0},
      {"35.5,1,100", 1},
      {"35.5,12,100", 12},
      {"35.5,,", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    GeoPoint p{.Lon = 2.5, .Lat = 1.5, .Elevation = 3.5};
    EXPECT_FALSE(CoordRecordToPoint(c.record, c.gridSize, p));
    EXPECT_EQ(p.Lat, 1.5);
    EXPECT_EQ(p.Lon, 2.5);
    EXPECT_EQ(p.Elevation, 3.5);
  }
  // Large values that still fit the integer arithmetic snap as any other.
  GeoPoint p;
  EXPECT_TRUE(CoordRecordToPoint("9.2e18,139.25,9e16", 1, p));
  EXPECT_EQ(p.Elevation, 9e16 + 50);
}

// Values too large for the band or the snapping arithmetic: a failure, with the values as
// they were read and nothing snapped.
TEST(CoordRecordToPoint, ArithmeticFailureKeepsTheValuesAsRead) {
  const CoordCase cases[] = {
      {"1e300,139.25", 1, 1e300, 139.25, NoElevation},
      {"35.5,-1e300", 2, 35.5, -1e300, NoElevation},
      {"9.3e18,139.25", 5, 9.3e18, 139.25, NoElevation},
      {"35.5,139.25,1e300", 1, 35.5, 139.25, 1e300},
      {"35.5,139.25,-1e19", 10, 35.5, 139.25, -1e19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    GeoPoint p{.Lon = -1, .Lat = -1, .Elevation = -1};
    EXPECT_FALSE(CoordRecordToPoint(c.record, c.gridSize, p));
    EXPECT_EQ(p.Lat, c.lat);
    EXPECT_EQ(p.Lon, c.lon);
    EXPECT_EQ(p.Elevation, c.elevation);
  }
}

// Fields are read from the left and each value is written once read: a field that does not
// convert leaves the ones before it written.
TEST(CoordRecordToPoint, FieldsBeforeAConversionErrorAreWritten) {
  const struct {
    const char* record;
    std::string failingField;
    int written;  // 0 none, 1 latitude, 2 latitude and longitude
  } cases[] = {
      {"x,139.25,100", "x", 0},
      {"35.5,xyz,100", "xyz", 1},
      {"35.5,139.25x", "139.25x", 1},
      {"35.5,139.25,x", "x", 2},
      {"35.5,139.25,1200,note", "1200,note", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    GeoPoint p{.Lon = -1, .Lat = -1, .Elevation = -1};
    try {
      CoordRecordToPoint(c.record, 1, p);
      ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.Text(), c.failingField);
    }
    EXPECT_EQ(p.Lat, c.written >= 1 ? 35.5 : -1);
    EXPECT_EQ(p.Lon, c.written >= 2 ? 139.25 : -1);
    EXPECT_EQ(p.Elevation, -1);
  }
}

// The band of a huge elevation is found exactly: 4052462508101921280 m lies in the band of
// 40524625081019212 hundreds, whose middle is the same double again.
TEST(CoordRecordToPoint, BandOfAHugeElevationIsExact) {
  const CoordCase cases[] = {
      {"35.5,139.25,4052462508101921280", 1, 35.5 + 1.0 / 240, 139.25625, 4052462508101921280.0},
      {"35.5,139.25,-4052462508101921280", 1, 35.5 + 1.0 / 240, 139.25625, -4052462508101921280.0},
      {"35.5,139.25,9007199254740993", 3, 35.5, 139.25, 9007199254740950.0},
  };
  for (const auto& c : cases) CheckPoint(c);
}

}  // namespace
}  // namespace velna

namespace velna {
namespace {

// Every coordinate field gives exactly what the platform conversion gives, bit for bit, and
// its errors.
TEST(CoordRecordFields, PlainDecimalsConvertExactlyAsStrToFloat) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "5.",
                                    ".5",
                                    "35.6812",
                                    "139.7671",
                                    "0.1",
                                    "0.3",
                                    "-170.25",
                                    "123456789012345",
                                    "1234567890123456",
                                    "0.000000000000001",
                                    "9007199254740993",
                                    "00000000000000035.5"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    char buf[40];
    const int decimals = static_cast<int>(rng() % 16);
    std::snprintf(buf, sizeof buf, "%.*f", decimals,
                  std::uniform_real_distribution<double>(-200, 200)(rng));
    texts.emplace_back(buf);
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const double expected = StrToFloat(text);
    // Each of the three fields, read exactly as StrToFloat reads it (GridSize 0 keeps the
    // values exact).
    GeoPoint p;
    ASSERT_TRUE(CoordRecordToPoint(text + ",1.5," + text, 0, p));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Lat), std::bit_cast<std::uint64_t>(expected));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Elevation), std::bit_cast<std::uint64_t>(expected));
    if (text.size() >= 3) {
      ASSERT_TRUE(CoordRecordToPoint("1," + text, 0, p));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Lon), std::bit_cast<std::uint64_t>(expected));
      ASSERT_TRUE(CoordRecordToPoint("1," + text + ",1", 0, p));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.Lon), std::bit_cast<std::uint64_t>(expected));
    }
  }
  for (const char* bad : {"", "-", ".", "-.", "1.2.3", "1-2", "0x10", "\x82\x54"}) {
    SCOPED_TRACE(bad);
    GeoPoint p;
    const std::string text = bad;
    EXPECT_THROW(CoordRecordToPoint(text + ",1", 0, p), ConvertError);
    EXPECT_THROW(CoordRecordToPoint("1," + text, 0, p), ConvertError);
    EXPECT_THROW(CoordRecordToPoint("1,1.5," + text, 0, p), ConvertError);
  }
}

}  // namespace
}  // namespace velna

namespace velna {
namespace {

// The snapping truncates the exact product of the stored fraction: here the fraction times
// 36000 rounds up to 2372 in double while the stored value lies below 2372 tenths.
TEST(CoordRecordFields, TruncationUsesTheExactProduct) {
  const double fraction = 24.06588888888889 - 24;
  ASSERT_EQ(std::trunc(fraction * 36000), 2372.0);
  EXPECT_EQ(geo_detail::TruncExactProduct(fraction, 36000), 2371.0);
  EXPECT_EQ(geo_detail::TruncExactProduct(-fraction, 36000), -2371.0);
  EXPECT_EQ(geo_detail::TruncExactProduct(0.5, 36000), 18000.0);
  EXPECT_EQ(geo_detail::TruncExactSmallProduct(fraction, 36000), 2371);
  EXPECT_EQ(geo_detail::TruncExactSmallProduct(-fraction, 36000), -2371);
  EXPECT_EQ(geo_detail::TruncExactSmallProduct(0.5, 120), 60);
  EXPECT_EQ(geo_detail::TruncExactSmallProduct(-0.5, 120), -60);
  EXPECT_EQ(geo_detail::TruncExactQuotient(1200, 100), 12.0);
  EXPECT_EQ(geo_detail::TruncExactQuotient(-150, 100), -1.0);
  EXPECT_EQ(geo_detail::TruncExactQuotient(std::nextafter(1200.0, 0.0), 100), 11.0);
}

}  // namespace
}  // namespace velna
