#include "basemap_builder/map_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "basemap_builder/base_map_writer.h"

namespace velna::basemap {
namespace {

std::string Text(const Polyline& line) {
  std::string out;
  for (const LonLat& p : line) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s(%g,%g)", out.empty() ? "" : " ", p.Lon, p.Lat);
    out += buf;
  }
  return out;
}

Polyline Square(double w, double s, double size) {
  return {{w, s}, {w + size, s}, {w + size, s + size}, {w, s + size}, {w, s}};
}

TEST(SharedEdgesTest, TwoNeighboursGiveTheirCommonEdgeOnce) {
  // Two unit squares side by side; the right one has an extra vertex on the common edge, the
  // left one runs the other way round.
  const FeatureRings left{{{0, 0}, {0, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0, 0}}};
  const FeatureRings right{{{1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0.5}, {1, 0}}};
  const std::vector<Polyline> lines = SharedEdges({left, right});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Text(lines[0]), "(1,1) (1,0.5) (1,0)");
}

TEST(SharedEdgesTest, LinesBreakWhereThreeAreasMeetAndAnEnclaveIsOneRing) {
  // Four squares meeting at (1,1): four boundaries end there.
  const FeatureRings a{Square(0, 0, 1)}, b{Square(1, 0, 1)}, c{Square(0, 1, 1)}, d{Square(1, 1, 1)};
  const std::vector<Polyline> lines = SharedEdges({a, b, c, d});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Text(lines[0]), "(1,0) (1,1)");
  EXPECT_EQ(Text(lines[1]), "(1,1) (0,1)");
  EXPECT_EQ(Text(lines[2]), "(2,1) (1,1)");
  EXPECT_EQ(Text(lines[3]), "(1,1) (1,2)");
  // Without the fourth, the two boundaries of a run on through (1,1) as one line.
  const std::vector<Polyline> three = SharedEdges({a, b, c});
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(Text(three[0]), "(1,0) (1,1) (0,1)");

  // A square with a hole and the island that fills it: the hole's ring comes out closed.
  const FeatureRings outer{Square(0, 0, 3), Square(1, 1, 1)};
  const FeatureRings inner{Square(1, 1, 1)};
  const std::vector<Polyline> ring = SharedEdges({outer, inner});
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(Text(ring[0]), "(1,1) (2,1) (2,2) (1,2) (1,1)");
}

TEST(SharedEdgesTest, AreasWithoutNeighboursGiveNothing) {
  EXPECT_TRUE(SharedEdges({{Square(0, 0, 1)}, {Square(5, 5, 1)}}).empty());
  // Two rings of one area touching each other are not a boundary between areas.
  EXPECT_TRUE(SharedEdges({{Square(0, 0, 1), Square(1, 0, 1)}}).empty());
}

TEST(ClipToBoxTest, PiecesAreCutAtTheEdges) {
  const Box box{0, 0, 10, 10};
  struct Case {
    const char* name;
    Polyline line;
    const char* pieces;  // pieces separated by " | "
  } cases[] = {
      {"inside", {{1, 1}, {2, 2}}, "(1,1) (2,2)"},
      {"leaves through the east edge", {{5, 5}, {15, 5}}, "(5,5) (10,5)"},
      {"crosses with both ends outside", {{-5, 5}, {15, 5}}, "(0,5) (10,5)"},
      {"outside", {{11, 11}, {12, 12}}, ""},
      {"out and back in", {{5, 5}, {15, 5}, {15, 6}, {5, 6}}, "(5,5) (10,5) | (10,6) (5,6)"},
      {"a corner cut", {{-1, 5}, {5, -1}}, "(0,4) (4,0)"},
  };
  for (const Case& c : cases) {
    std::string got;
    for (const Polyline& piece : ClipToBox(c.line, box)) {
      got += (got.empty() ? "" : " | ") + Text(piece);
    }
    EXPECT_EQ(got, c.pieces) << c.name;
  }
}

TEST(SimplifyTest, KeepsPointsFartherThanTheToleranceAndTheEnds) {
  // Along the equator a degree is about 111.3 km: 0.0001 degrees is about 11 m.
  const Polyline line{{0, 0}, {0.01, 0.0001}, {0.02, 0}, {0.03, 0.001}, {0.04, 0}};
  EXPECT_EQ(Text(Simplify(line, 50)), "(0,0) (0.02,0) (0.03,0.001) (0.04,0)");
  EXPECT_EQ(Text(Simplify(line, 5)), Text(line));
  EXPECT_EQ(Text(Simplify(line, 500)), "(0,0) (0.04,0)");
  EXPECT_EQ(Text(Simplify(line, 0)), Text(line));
}

TEST(SimplifyTest, ARingOfMillionsOfPointsNeedsNoDeepStack) {
  // A circle of 2 M points, radius 0.1 degree (about 10 km), closed.
  constexpr int n = 2'000'000;
  Polyline ring;
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * M_PI * (i % n) / n;
    ring.push_back({135 + 0.1 * std::cos(t) / std::cos(35 * M_PI / 180), 35 + 0.1 * std::sin(t)});
  }
  const Polyline out = Simplify(ring, 10);
  // A chord of a 10 km circle stays within 10 m over about 1.6 degrees of arc.
  EXPECT_GT(out.size(), 100u);
  EXPECT_LT(out.size(), 1000u);
  EXPECT_EQ(out.front(), ring.front());
  EXPECT_EQ(out.back(), ring.back());
}

TEST(FormatSecondNumberTest, FitsTheEightCharactersTheReaderTakes) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{35.123456, "35.12346"}, {-35.123456, "-35.1235"}, {135.5, "135.5000"},
               {3776.24, "3776.240"},   {-2.5, "-2.50000"},       {0, "0.00000"},
               {-0.000001, "0.00000"},  {12345678, "12345678"}};
  for (const Case& c : cases) EXPECT_EQ(FormatSecondNumber(c.value), c.text) << c.value;
  EXPECT_THROW(FormatSecondNumber(123456789), std::runtime_error);
  EXPECT_THROW(FormatSecondNumber(NAN), std::runtime_error);
}

TEST(FormatBaseMapTest, SectionsBreaksAndLineEnds) {
  BaseMapContent content;
  content.Comments = {"made by a test"};
  content.Coast = std::vector<Polyline>{{{135, 35}, {135.000001, 35}, {136, 36}}, {{1, 1}}};
  content.Boundaries = std::vector<Polyline>{{{0.000001, 34}, {137, 34}}};
  content.WestEast = Outline{{{{135, 100}, {136, 300}, {137, 300}}, {{140, 50}, {141, 50}}}};
  content.SouthNorth = Outline{};
  std::vector<SectionSummary> summary;
  // The repeated point at 5 decimals is written once; a line of one point is left out; a
  // longitude that rounds to 0 is nudged off the break value.
  EXPECT_EQ(FormatBaseMap(content, &summary),
            "; made by a test\r\n*H-MAP\r\n135.00000,35.00000\r\n136.00000,36.00000\r\n"
            "*G-MAP\r\n;\r\n0.00001,34.00000\r\n137.00000,34.00000\r\n"
            "*WE-PROF\r\n135.00000,100.0000\r\n136.00000,300.0000\r\n137.00000,300.0000\r\n"
            "0,0\r\n140.00000,50.00000\r\n141.00000,50.00000\r\n*SN-PROF\r\n*END\r\n");
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0].Lines, 1u);
  EXPECT_EQ(summary[0].Points, 2u);
  EXPECT_EQ(summary[2].Lines, 2u);
  EXPECT_EQ(summary[2].Points, 5u);
}

}  // namespace
}  // namespace velna::basemap
