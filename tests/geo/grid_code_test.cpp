#include "geo/grid_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/convert.h"

namespace velna {
namespace {

constexpr double kTol = 1e-9;
// Wide enough for every square of Japan.
constexpr DrawingRange kJapan{120.0, 20.0, 155.0, 46.0};

struct CornerCase {
  const char* code;
  double swLon, swLat, neLon, neLat;
};

TEST(GridCodeToCorner, CornersOfFirstSecondAndThirdOrderSquares) {
  const CornerCase cases[] = {
      {"5339", 139.0, 106.0 / 3, 140.0, 36.0},
      {"533945", 139.625, 107.0 / 3, 139.75, 35.75},
      {"53394512", 139.65, 35.675, 139.6625, 35.675 + 1.0 / 120},
      // Other lengths have no north-east corner of their own.
      {"53394", 139.0, 35.666666666666667, 139.0, 35.666666666666667},
      {"5339454", 139.625, 107.0 / 3 + 4.0 / 120, 139.625, 107.0 / 3 + 4.0 / 120},
      {"533945124", 139.65, 35.675, 139.65, 35.675},
      {"5339451212", 139.65, 35.675, 139.65, 35.675},
      // Characters beyond the eighth are ignored.
      {"53394512x.05", 139.65, 35.675, 139.65, 35.675},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    double lon = -1, lat = -1;
    ASSERT_TRUE(GridCodeToCorner(c.code, true, lon, lat));
    EXPECT_NEAR(lon, c.swLon, kTol);
    EXPECT_NEAR(lat, c.swLat, kTol);
    ASSERT_TRUE(GridCodeToCorner(c.code, false, lon, lat));
    EXPECT_NEAR(lon, c.neLon, kTol);
    EXPECT_NEAR(lat, c.neLat, kTol);
  }
}

TEST(GridCodeToCorner, CodeThatDoesNotConvertFailsAndKeepsTheOutputs) {
  const std::string cases[] = {
      "abcd",
      "5339ab",
      "5339 ",
      "533945 2",
      "\x82\x54\x82\x52\x82\x52",
      std::string("5339\0"
                  "45",
                  7),
      "1e400000",
  };
  for (const auto& code : cases) {
    SCOPED_TRACE(code);
    double lon = 1.25, lat = 2.5;
    EXPECT_FALSE(GridCodeToCorner(code, true, lon, lat));
    EXPECT_FALSE(GridCodeToCorner(code, false, lon, lat));
    EXPECT_EQ(lon, 1.25);
    EXPECT_EQ(lat, 2.5);
  }
}

enum class Outcome { Point, Failure, Throws };

struct PointCase {
  const char* record;
  int gridSize;
  Outcome outcome;
  double lat = 0, lon = 0, elevation = 0;
};

void CheckPoint(const PointCase& c, const DrawingRange& range = kJapan) {
  SCOPED_TRACE(std::string(c.record) + " GridSize " + std::to_string(c.gridSize));
  GeoPoint p{.Lon = -1, .Lat = -1, .Elevation = -1};
  switch (c.outcome) {
    case Outcome::Throws:
      EXPECT_THROW(GridCodeToPoint(c.record, c.gridSize, range, p), ConvertError);
      return;
    case Outcome::Point:
      EXPECT_TRUE(GridCodeToPoint(c.record, c.gridSize, range, p));
      break;
    case Outcome::Failure:
      EXPECT_FALSE(GridCodeToPoint(c.record, c.gridSize, range, p));
      break;
  }
  EXPECT_NEAR(p.Lat, c.lat, kTol);
  EXPECT_NEAR(p.Lon, c.lon, kTol);
  EXPECT_EQ(p.Elevation, c.elevation);
}

// South-west corner of the second-order square 533945.
constexpr double kLat0 = 107.0 / 3;
constexpr double kLon0 = 1117.0 / 8;

TEST(GridCodeToPoint, StandardCodeForEveryPrecision) {
  const PointCase cases[] = {
      {"53394512", 0, Outcome::Point, 107.0 / 3, 1117.0 / 8, NoElevation},
      {"53394512", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, NoElevation},
      {"53394512", 2, Outcome::Point, 1427.0 / 40, 11173.0 / 80, NoElevation},
      {"53394512", 5, Outcome::Point, 571.0 / 16, 4469.0 / 32, NoElevation},
      {"53394512", 10, Outcome::Point, 857.0 / 24, 2235.0 / 16, NoElevation},
      // Too short for a half square: the base point is still written.
      {"53394512", 12, Outcome::Failure, kLat0, kLon0, NoElevation},
      // Any other precision plots the second-order corner.
      {"53394512", 3, Outcome::Point, kLat0, kLon0, NoElevation},
      {"53394512", -1, Outcome::Point, kLat0, kLon0, NoElevation},
  };
  for (const auto& c : cases) CheckPoint(c);
}

TEST(GridCodeToPoint, CodesOfEveryLength) {
  const PointCase cases[] = {
      // Second-order code: only its own centre and corner.
      {"533945", 10, Outcome::Point, 857.0 / 24, 2235.0 / 16, NoElevation},
      {"533945", 0, Outcome::Point, kLat0, kLon0, NoElevation},
      {"533945", 1, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945", 2, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945", 5, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945", 12, Outcome::Failure, kLat0, kLon0, NoElevation},
      // Fivefold code, north-east quadrant.
      {"5339454", 5, Outcome::Point, 1715.0 / 48, 4471.0 / 32, NoElevation},
      {"5339451", 5, Outcome::Point, kLat0 + 1.0 / 48, kLon0 + 1.0 / 32, NoElevation},
      {"5339452", 5, Outcome::Point, kLat0 + 1.0 / 48, kLon0 + 3.0 / 32, NoElevation},
      {"5339453", 5, Outcome::Point, kLat0 + 3.0 / 48, kLon0 + 1.0 / 32, NoElevation},
      {"5339454", 1, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"5339454", 2, Outcome::Failure, kLat0, kLon0, NoElevation},
      // Standard code in the north-east fivefold quarter.
      {"53394575", 5, Outcome::Point, kLat0 + 3.0 / 48, kLon0 + 3.0 / 32, NoElevation},
      // Double-square code 533945125: row 1, column 2.
      {"533945125", 2, Outcome::Point, kLat0 + 1.0 / 60 + 1.0 / 120, kLon0 + 2.0 / 40 + 1.0 / 80,
       NoElevation},
      {"533945125", 1, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945125", 12, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945125", 5, Outcome::Point, 571.0 / 16, 4469.0 / 32, NoElevation},
      {"533945345", 5, Outcome::Point, kLat0 + 3.0 / 48, kLon0 + 3.0 / 32, NoElevation},
      // Half-square code, north-east quadrant: the double square of 53394512.
      {"533945124", 2, Outcome::Point, 1427.0 / 40, 11173.0 / 80, NoElevation},
      {"533945124", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, NoElevation},
      {"533945124", 5, Outcome::Point, 571.0 / 16, 4469.0 / 32, NoElevation},
      {"533945124", 12, Outcome::Point, kLat0 + 1.0 / 120 + 1.0 / 240 + 1.0 / 480,
       kLon0 + 2.0 / 80 + 1.0 / 160 + 1.0 / 320, NoElevation},
      {"533945121", 12, Outcome::Point, kLat0 + 1.0 / 120 + 1.0 / 480, kLon0 + 2.0 / 80 + 1.0 / 320,
       NoElevation},
      // A ninth digit that is neither a quadrant nor the double-square mark.
      {"533945120", 5, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"533945126", 5, Outcome::Failure, kLat0, kLon0, NoElevation},
      // Ten digits: the tenth is accepted and not used; double squares are halved.
      {"5339451234", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, NoElevation},
      {"5339459934", 2, Outcome::Point, kLat0 + 4.0 / 60 + 1.0 / 120, kLon0 + 4.0 / 40 + 1.0 / 80,
       NoElevation},
      {"5339451254", 12, Outcome::Failure, kLat0, kLon0, NoElevation},
      // Eleven digits or more are rejected with every precision.
      {"53394512341", 1, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"53394599341", 2, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"53394512341", 0, Outcome::Failure, kLat0, kLon0, NoElevation},
      {"53394512345678901234", 10, Outcome::Failure, kLat0, kLon0, NoElevation},
      // ... but blanks after a 10-digit code do no harm.
      {"5339459934  ", 2, Outcome::Point, kLat0 + 4.0 / 60 + 1.0 / 120, kLon0 + 4.0 / 40 + 1.0 / 80,
       NoElevation},
  };
  for (const auto& c : cases) CheckPoint(c);
}

TEST(GridCodeToPoint, ElevationSuffixAndLetter) {
  const PointCase cases[] = {
      {"53394512.05", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 550},
      {"53394512.5", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 550},
      {"53394512.123", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 1250},
      {"53394512.00", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 50},
      {"53394512.999", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 9950},
      {"53394512. 5", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 550},
      {"53394512N", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, NoElevation},
      {"53394512N.05", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 550},
      // The letter is taken out before the suffix is read.
      {"53394512.0N5", 1, Outcome::Point, 8563.0 / 240, 4469.0 / 32, 550},
      // The elevation is written even when the code then fails.
      {"5339.05", 1, Outcome::Failure, -1, -1, 550},
      {"533945.05", 1, Outcome::Failure, kLat0, kLon0, 550},
      // A point in the first character is no suffix; the code stays too short.
      {".5339", 0, Outcome::Failure, -1, -1, NoElevation},
  };
  for (const auto& c : cases) CheckPoint(c);
}

TEST(GridCodeToPoint, MalformedRecordsRaiseTheConversionError) {
  const PointCase cases[] = {
      {"53394512.", 1, Outcome::Throws},  // a point with nothing behind it
      {"53394512.x", 1, Outcome::Throws},
      {"5339N4512", 1, Outcome::Throws},  // the letter too early stays in the code
      {"533945N12", 0, Outcome::Point, kLat0, kLon0, NoElevation},  // ... from the 7th on it goes
      {"53394512 ", 1, Outcome::Throws},                            // a blank on position 9
      {"533945 ", 10, Outcome::Throws},                             // a blank on position 7
      {"5339451a", 0, Outcome::Throws},  // digits 7 to 9 are converted with any precision
      {"53a94512", 1, Outcome::Throws},
      {"\x82\x54\x82\x52\x82\x52\x82\x58", 1, Outcome::Throws},  // full-width digits
      {"53394512\x82\x54", 1, Outcome::Throws},
  };
  for (const auto& c : cases) CheckPoint(c);
}

// The pieces are read in order, digits 7 to 9 first, then the latitude's, then the
// longitude's; each output is written once its pieces have converted.
TEST(GridCodeToPoint, OutputsWrittenBeforeTheConversionError) {
  using Kind = ConvertError::Kind;
  const struct {
    const char* record;
    Kind kind;
    std::string failingPiece;
    bool latWritten;
  } cases[] = {
      {"5339451a.05", Kind::Integer, "a", false},  // the eighth digit
      {"5x394512.05", Kind::Float, "5x", false},   // the latitude's first digits
      {"5339x512.05", Kind::Float, "x", false},    // the second-order row
      {"53x94512.05", Kind::Float, "x9", true},    // the longitude's first digits
      {"53394x12.05", Kind::Float, "x", true},     // the second-order column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    GeoPoint p{.Lon = -1, .Lat = -1, .Elevation = -1};
    try {
      GridCodeToPoint(c.record, 1, kJapan, p);
      ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.GetKind(), c.kind);
      EXPECT_EQ(e.Text(), c.failingPiece);
    }
    EXPECT_EQ(p.Elevation, 550);
    EXPECT_EQ(p.Lon, -1);
    if (c.latWritten)
      EXPECT_NEAR(p.Lat, 53 * 2.0 / 3 + 4.0 / 12, kTol);
    else
      EXPECT_EQ(p.Lat, -1);
  }
}

TEST(GridCodeToPoint, ArbitraryBytesFailOrThrowOnly) {
  const std::string cases[] = {
      "",
      ".",
      "N",
      "1e400",
      "12345678901234567890",
      std::string(1 << 20, '5'),
      std::string(1 << 20, '.'),
      std::string(1 << 20, 'N'),
      std::string("53394512\0", 9),
      std::string("5339\0"
                  "4512",
                  9),
      std::string(8, '\0'),
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
  };
  for (const auto& record : cases) {
    SCOPED_TRACE(record.substr(0, 20));
    for (int gridSize : {0, 1, 2, 5, 10, 12}) {
      GeoPoint p;
      try {
        EXPECT_FALSE(GridCodeToPoint(record, gridSize, kJapan, p));
      } catch (const ConvertError&) {
      }
    }
  }
}

// The plotted points are the sums of the code's parts, each rounded as the plain division
// rounds it, bit for bit: for every first-order latitude pair and many digit tails.
TEST(GridCodeToPoint, PointsAreTheRoundedSumsOfTheParts) {
  // volatile keeps the reference divisions at run time.
  volatile double three = 3, twelve = 12, eight = 8, d120 = 120, d80 = 80, d60 = 60, d40 = 40;
  const DrawingRange everywhere{-1e9, -1e9, 1e9, 1e9};
  unsigned seed = 1;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  for (int v12 = 0; v12 < 100; ++v12) {
    for (int k = 0; k < 40; ++k) {
      const int v34 = next(100), v5 = next(10), v6 = next(10), a7 = next(10), a8 = next(10);
      char code[9];
      std::snprintf(code, sizeof code, "%02d%02d%d%d%d%d", v12, v34, v5, v6, a7, a8);
      SCOPED_TRACE(code);
      const double baseLat = v12 * 2 / three + v5 / twelve;
      const double baseLon = v34 + 100 + v6 / eight;
      struct Expected {
        int gridSize;
        double lat, lon;
      };
      const Expected expected[] = {
          {0, baseLat, baseLon},
          {1, baseLat + a7 / d120 + 1.0 / 240, baseLon + a8 / d80 + 1.0 / 160},
          {2, baseLat + (a7 / 2) / d60 + 1.0 / 120, baseLon + (a8 / 2) / d40 + 1.0 / 80},
      };
      for (const Expected& e : expected) {
        GeoPoint p;
        ASSERT_TRUE(GridCodeToPoint(code, e.gridSize, everywhere, p));
        EXPECT_EQ(p.Lat, e.lat) << "GridSize " << e.gridSize;
        EXPECT_EQ(p.Lon, e.lon) << "GridSize " << e.gridSize;
      }
    }
  }
}

TEST(GridCodeToPoint, DrawingRangeEdgesAreInclusive) {
  // The range taken from the corners of the second-order square: its own corner lies on the
  // south and west edges, and counts as inside.
  DrawingRange range;
  ASSERT_TRUE(GridCodeToCorner("533945", true, range.LonWest, range.LatSouth));
  ASSERT_TRUE(GridCodeToCorner("533945", false, range.LonEast, range.LatNorth));
  GeoPoint p;
  EXPECT_TRUE(GridCodeToPoint("53394512", 0, range, p));
  EXPECT_EQ(p.Lon, range.LonWest);
  EXPECT_EQ(p.Lat, range.LatSouth);

  // A range of one point, then each edge moved just past it.
  const DrawingRange exact{p.Lon, p.Lat, p.Lon, p.Lat};
  EXPECT_TRUE(GridCodeToPoint("53394512", 0, exact, p));
  const double inf = std::numeric_limits<double>::infinity();
  DrawingRange past[4] = {exact, exact, exact, exact};
  past[0].LonWest = std::nextafter(p.Lon, inf);
  past[1].LonEast = std::nextafter(p.Lon, -inf);
  past[2].LatSouth = std::nextafter(p.Lat, inf);
  past[3].LatNorth = std::nextafter(p.Lat, -inf);
  for (const auto& r : past) {
    GeoPoint q;
    EXPECT_FALSE(GridCodeToPoint("53394512", 0, r, q));
    // The point is still written.
    EXPECT_EQ(q.Lon, p.Lon);
    EXPECT_EQ(q.Lat, p.Lat);
  }
}

TEST(GridCodeAtPoint, CodeOfTheStandardSquare) {
  EXPECT_EQ(GridCodeAtPoint({.Lon = 139.767, .Lat = 35.681}), "53394611");
  // South of 6.67 degrees the first part has one digit.
  EXPECT_EQ(GridCodeAtPoint({.Lon = 139.767, .Lat = 5.0}), "7394601");
  EXPECT_EQ(GridCodeAtPoint({.Lon = 4469.0 / 32, .Lat = 8563.0 / 240}), "53394512");
  EXPECT_EQ(GridCodeAtPoint({.Lon = 139.0, .Lat = std::numeric_limits<double>::quiet_NaN()}), "");
  EXPECT_EQ(GridCodeAtPoint({.Lon = std::numeric_limits<double>::infinity(), .Lat = 35.0}), "");
  EXPECT_NO_THROW(GridCodeAtPoint({.Lon = -1e300, .Lat = 1e300}));
}

// Every standard square of the first-order square 5339: the plotted centre lies inside the
// square the code names, and the read-out under it names the code again.
TEST(GridCodeProperties, CentresOfFirstOrderSquare5339) {
  int checked = 0;
  for (int row2 = 0; row2 < 8; ++row2)
    for (int col2 = 0; col2 < 8; ++col2)
      for (int row3 = 0; row3 < 10; ++row3)
        for (int col3 = 0; col3 < 10; ++col3) {
          const std::string code = "5339" + std::to_string(row2) + std::to_string(col2) +
                                   std::to_string(row3) + std::to_string(col3);
          SCOPED_TRACE(code);
          double west, south, east, north;
          GeoPoint p;
          ASSERT_TRUE(GridCodeToCorner(code, true, west, south));
          ASSERT_TRUE(GridCodeToCorner(code, false, east, north));
          ASSERT_TRUE(GridCodeToPoint(code, 1, kJapan, p));
          EXPECT_LT(west, p.Lon);
          EXPECT_LT(p.Lon, east);
          EXPECT_LT(south, p.Lat);
          EXPECT_LT(p.Lat, north);
          EXPECT_EQ(GridCodeAtPoint(p), code);
          ++checked;
        }
  EXPECT_EQ(checked, 6400);
}

}  // namespace
}  // namespace velna
