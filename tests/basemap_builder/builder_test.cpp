// The builder end to end: fixtures written here with GDAL (vector files, a GeoTIFF elevation
// model), the base map it writes, and that map read back by the program's own reader.
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "basemap_builder/builder.h"
#include "chart/series.h"
#include "state/map_state.h"
#include "views/base_map.h"

namespace velna::basemap {
namespace {

// The file is opened without text translation, so the \r\n endings reach the comparisons as
// written. A file that can't be opened gives the text "(missing)", which makes a comparison fail
// with a readable message.
std::string ReadAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Replaces whatever the file held. A failed ASSERT leaves only this helper: the calling test runs
// on, with the failure recorded.
void WriteText(const std::string& path, const std::string& text) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), qint64(text.size()));
}

// The section of a base map from its marker line to the next star line, without either.
std::string Section(const std::string& map, const std::string& marker) {
  // The line ending is part of the search, so the marker must fill its line up to the end. An
  // absent section gives "(none)", which can't be taken for an empty one.
  const std::size_t start = map.find(marker + "\r\n");
  if (start == std::string::npos) return "(none)";
  const std::size_t from = start + marker.size() + 2;
  // The section's own lines hold no star, so the first one found starts the next marker, at the
  // latest *END. With no star at all, the count is huge and substr stops at the end of the text.
  return map.substr(from, map.find('*', from) - from);
}

// GoogleTest makes a new fixture object for each test, so each has its own temporary directory and
// the fixed file names used below can't collide between tests.
class BuilderTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite: GetDriverByName finds no driver until they are
  // registered.
  static void SetUpTestSuite() { GDALAllRegister(); }

  std::string Path(const char* name) const {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
  }

  // One layer "lines" of WKT geometries; epsg 0 writes no reference system.
  void WriteVector(const std::string& path, const char* driver, int epsg,
                   const std::vector<std::string>& wkts) {
    // A null driver means that this build of GDAL lacks the format; the test then stops here
    // instead of crashing on Create.
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName(driver);
    ASSERT_NE(d, nullptr);
    // The dataset is closed when ds goes out of scope, which writes out what is still buffered.
    // The file is therefore complete once the helper returns, and the builder may open it.
    GDALDatasetUniquePtr ds(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_NE(ds, nullptr);
    OGRSpatialReference srs;
    if (epsg) {
      srs.importFromEPSG(epsg);
      // EPSG defines some systems with northing or latitude first. This order makes the first
      // number of the WKT the easting or longitude, whatever the definition says.
      srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }
    // wkbUnknown leaves the geometry type open, so one helper serves any WKT the driver accepts.
    OGRLayer* layer = ds->CreateLayer("lines", epsg ? &srs : nullptr, wkbUnknown, nullptr);
    ASSERT_NE(layer, nullptr);
    for (const std::string& wkt : wkts) {
      OGRGeometry* g = nullptr;
      ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &g), OGRERR_NONE) << wkt;
      OGRFeature feature(layer->GetLayerDefn());
      // The feature takes ownership of g and frees it, so it must not be deleted here.
      feature.SetGeometryDirectly(g);
      ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
  }

  // A Float32 GeoTIFF, values row by row from the north; -9999 declared as no-data.
  void WriteDem(const std::string& path, int epsg, const double (&gt)[6], int w, int h,
                std::vector<float> values) {
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDatasetUniquePtr ds(d->Create(path.c_str(), w, h, 1, GDT_Float32, nullptr));
    ASSERT_NE(ds, nullptr);
    double t[6];
    // SetGeoTransform takes a pointer to non-const doubles, so the caller's constant array is
    // copied first.
    std::copy(gt, gt + 6, t);
    ds->SetGeoTransform(t);
    if (epsg) {
      OGRSpatialReference srs;
      srs.importFromEPSG(epsg);
      ds->SetSpatialRef(&srs);
    }
    // Bands count from 1. The no-data value is only declared here; the cells that carry it come
    // from the caller's values.
    GDALRasterBand* band = ds->GetRasterBand(1);
    band->SetNoDataValue(-9999);
    ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, w, h, values.data(), w, h, GDT_Float32, 0, 0),
              CE_None);
  }

  // The elevation model of the profile tests: 8 x 6 cells of 0.005 degrees from 135.00 E,
  // 35.03 N. Everywhere 10 m but for a peak of 500 m at column 1, row 4, 300 m at column 6,
  // row 0, columns 4 and 5 without data, and one cell of 1e30 (an undeclared no-data value).
  std::string ProfileDem() {
    std::vector<float> v(8 * 6, 10.0f);
    // Rows count from the north, as in the file: row 4 spans 35.005 to 35.01 N, and column 1 spans
    // 135.005 to 135.01 E.
    auto at = [&](int c, int r) -> float& { return v[std::size_t(r * 8 + c)]; };
    at(1, 4) = 500;
    at(6, 0) = 300;
    for (int r = 0; r < 6; ++r) at(4, r) = at(5, r) = -9999;
    // This cell shares its longitude step with the 500 m peak and its latitude step with the 300 m
    // one. If it were taken as an elevation, both outlines would show 1e30 there instead.
    at(0, 0) = 1e30f;
    const std::string path = Path("dem.tif");
    WriteDem(path, 4326, {135.0, 0.005, 0, 35.03, 0, -0.005}, 8, 6, v);
    return path;
  }

  // Two square "prefectures" side by side, 135-136 and 136-137 E, 35-36 N.
  std::string TwoSquares() {
    // One Polygon and one MultiPolygon, so both kinds are read. Both rings run anticlockwise, so A
    // follows the common edge northwards and B southwards: finding it as shared must not depend on
    // direction.
    const std::string path = Path("squares.geojson");
    WriteText(path, R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "properties": {"name": "A"}, "geometry": {"type": "Polygon",
       "coordinates": [[[135, 35], [136, 35], [136, 36], [135, 36], [135, 35]]]}},
      {"type": "Feature", "properties": {"name": "B"}, "geometry": {"type": "MultiPolygon",
       "coordinates": [[[[136, 35], [137, 35], [137, 36], [136, 36], [136, 35]]]]}}]})");
    return path;
  }

  // Runs the builder inside the test process and returns the whole map as text. Each call writes
  // the same out.mdt, so a test that compares two builds keeps the returned strings. A BuildError
  // is not caught here and fails the test that called.
  std::string Build(std::vector<std::string> args) {
    const std::string out = Path("out.mdt");
    args.push_back("-o");
    args.push_back(out);
    bool help = false;
    report = BuildAndWrite(ParseArguments(args, help));
    return ReadAll(out);
  }

  QTemporaryDir dir;
  // What BuildAndWrite returned for the latest Build, for tests that check the counts it gives.
  std::string report;
};

TEST_F(BuilderTest, TwoNeighbouringPrefecturesGiveTheirCommonBoundaryOnly) {
  const std::string squares = TwoSquares();
  const std::string map = Build({"--boundaries", squares, "--shared-edges"});
  EXPECT_EQ(map, "*G-MAP\r\n136.00000,35.00000\r\n136.00000,36.00000\r\n*END\r\n");
  EXPECT_NE(report.find("*G-MAP: 線 1 本, 点 2"), std::string::npos) << report;
  // Clipped to a range across it: cut 1% of the range's height beyond its edge.
  EXPECT_EQ(Build({"--boundaries", squares, "--shared-edges", "--range", "135,35.5,137,36.5"}),
            "*G-MAP\r\n136.00000,35.49000\r\n136.00000,36.00000\r\n*END\r\n");
  // The range is given as west, south, east, north. This one is 1.5 degrees high, so 1% is 0.015
  // and the cut falls at 35.5 + 0.015 = 35.515. The south end at 35 lies inside and stays as it
  // is.
  EXPECT_EQ(Build({"--boundaries", squares, "--shared-edges", "--range", "135,34,137,35.5"}),
            "*G-MAP\r\n136.00000,35.00000\r\n136.00000,35.51500\r\n*END\r\n");

  // Without --shared-edges every ring is a line of its own, the common edge twice.
  const std::string rings = Build({"--boundaries", squares});
  // Each ring is written closed, five points with the first repeated at the end, and a line
  // holding only ";" parts the two.
  EXPECT_EQ(Section(rings, "*G-MAP"),
            "135.00000,35.00000\r\n136.00000,35.00000\r\n136.00000,36.00000\r\n"
            "135.00000,36.00000\r\n135.00000,35.00000\r\n;\r\n136.00000,35.00000\r\n"
            "137.00000,35.00000\r\n137.00000,36.00000\r\n136.00000,36.00000\r\n"
            "136.00000,35.00000\r\n");
}

// The meridian arc of GRS80 from the equator to latitude phi (degrees), in metres, by
// Simpson's rule: the plane rectangular systems measure northing along it from their origin.
double MeridianArc(double phi) {
  const double a = 6378137, f = 1 / 298.257222101, e2 = f * (2 - f);
  // Simpson's rule needs an even number of intervals. With 20000 of them, the arc to 36 degrees is
  // cut into pieces of about 200 m.
  const int n = 20000;
  const double h = phi * M_PI / 180 / n;
  double sum = 0;
  for (int i = 0; i <= n; ++i) {
    const double s = std::sin(i * h);
    // The radius of curvature of the meridian at this latitude; times the angle h in radians it
    // gives a length in metres.
    const double v = a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
    // The weights run 1, 4, 2, 4, ..., 4, 1: the two ends once, odd points four times, the other
    // even points twice.
    sum += v * (i == 0 || i == n ? 1 : i % 2 ? 4 : 2);
  }
  return sum * h / 3;
}

TEST_F(BuilderTest, PlaneRectangularCoordinatesOfJgd2011BecomeLongitudeAndLatitude) {
  // System IX (origin 36 N, 139 50' E, scale 0.9999 on the central meridian), easting first.
  const double north37 = 0.9999 * (MeridianArc(37) - MeridianArc(36));
  char wkt[256];
  // The second point lies on the central meridian exactly one degree north of the origin, so its
  // expected latitude comes from the arc integral and not from the library under test. Four
  // decimals are a tenth of a millimetre, far finer than the 1e-6 degrees (about 0.1 m) checked
  // below.
  std::snprintf(wkt, sizeof wkt, "LINESTRING (0 0, 0 %.4f, -20000 10000, 20000 10000)", north37);
  const double centre = 139 + 50.0 / 60;
  // The two formats store the reference system differently: a Shapefile in a .prj file beside it,
  // a GeoPackage inside its own database.
  for (const char* driver : {"ESRI Shapefile", "GPKG"}) {
    SCOPED_TRACE(driver);
    const std::string path = Path(std::string(driver) == "GPKG" ? "ix.gpkg" : "ix.shp");
    WriteVector(path, driver, 6677, {wkt});
    // The reader is called directly because the written map has only five decimals, too few for a
    // tolerance of 1e-6 degrees.
    const VectorInput input = ReadVectorFile(path, {});
    ASSERT_EQ(input.Lines.size(), 1u);
    const Polyline& line = input.Lines[0];
    ASSERT_EQ(line.size(), 4u);
    EXPECT_NEAR(line[0].Lon, centre, 1e-6);
    EXPECT_NEAR(line[0].Lat, 36, 1e-6);
    EXPECT_NEAR(line[1].Lon, centre, 1e-6);
    EXPECT_NEAR(line[1].Lat, 37, 1e-6);
    // East and west of the central meridian alike: mirrored longitudes, one latitude.
    EXPECT_NEAR(line[2].Lon + line[3].Lon, 2 * centre, 1e-6);
    EXPECT_NEAR(line[2].Lat, line[3].Lat, 1e-9);
    // At this latitude 20 km is about 0.22 degrees of longitude. This also fixes the sign, which
    // the sum above can't: it would hold just as well with east and west exchanged.
    EXPECT_GT(line[3].Lon - centre, 0.2);
  }
}

TEST_F(BuilderTest, ProfilesHoldTheHighestElevationOfEachStep) {
  const std::string dem = ProfileDem();
  const std::string map = Build({"--dem", dem, "--step", "0.01,0.01"});
  // Longitude steps of 0.01 degrees (two columns): 500, 10, no data, 300.
  EXPECT_EQ(Section(map, "*WE-PROF"),
            "135.00000,500.0000\r\n135.01000,10.00000\r\n135.02000,10.00000\r\n0,0\r\n"
            "135.03000,300.0000\r\n135.04000,300.0000\r\n");
  // Latitude steps (two rows) from the south: 500, 10, 300.
  EXPECT_EQ(Section(map, "*SN-PROF"),
            "35.00000,500.0000\r\n35.01000,10.00000\r\n35.02000,300.0000\r\n"
            "35.03000,300.0000\r\n");

  // The range holds only what lies inside it: the west half, the north four rows.
  const std::string part =
      Build({"--dem", dem, "--step", "0.01,0.01", "--range", "135.0,35.01,135.02,35.03"});
  // Columns 0 to 3 and rows 0 to 3 remain. The 500 m peak in row 4 and the 300 m one in column 6
  // are both outside, so the outline is flat at 10 m; the 1e30 cell is inside and still doesn't
  // count.
  EXPECT_EQ(Section(part, "*WE-PROF"),
            "135.00000,10.00000\r\n135.01000,10.00000\r\n135.02000,10.00000\r\n");
  EXPECT_EQ(Section(part, "*SN-PROF"),
            "35.01000,10.00000\r\n35.02000,10.00000\r\n35.03000,10.00000\r\n");
}

TEST_F(BuilderTest, TilesAndAVirtualMosaicGiveTheSameOutlineAsOneFile) {
  // The profile model cut into a west and an east tile of four columns each.
  const std::string whole = ProfileDem();
  GDALDatasetUniquePtr ds(GDALDataset::Open(whole.c_str(), GDAL_OF_RASTER));
  ASSERT_NE(ds, nullptr);
  std::vector<float> all(8 * 6);
  ASSERT_EQ(
      ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 8, 6, all.data(), 8, 6, GDT_Float32, 0, 0),
      CE_None);
  std::vector<float> west, east;
  for (int r = 0; r < 6; ++r) {
    // The values lie row by row, so each row of eight is split in the middle: the first four go
    // west, the last four east.
    west.insert(west.end(), all.begin() + r * 8, all.begin() + r * 8 + 4);
    east.insert(east.end(), all.begin() + r * 8 + 4, all.begin() + r * 8 + 8);
  }
  const std::string w = Path("west.tif"), e = Path("east.tif");
  WriteDem(w, 4326, {135.0, 0.005, 0, 35.03, 0, -0.005}, 4, 6, west);
  // The east tile starts four columns further on, at 135 + 4 x 0.005 = 135.02. Its first two
  // columns are the ones without data, so the gap begins right at the seam.
  WriteDem(e, 4326, {135.02, 0.005, 0, 35.03, 0, -0.005}, 4, 6, east);
  const std::string vrt = Path("mosaic.vrt");
  const char* tiles[] = {w.c_str(), e.c_str()};
  int failed = 0;
  GDALDatasetH mosaic = GDALBuildVRT(vrt.c_str(), 2, nullptr, tiles, nullptr, &failed);
  ASSERT_NE(mosaic, nullptr);
  // Closing the handle is what writes the .vrt file to disk, so it must come before the build that
  // reads it.
  GDALClose(mosaic);

  const std::string one = Build({"--dem", whole, "--step", "0.01,0.01"});
  EXPECT_EQ(Build({"--dem", w, "--dem", e, "--step", "0.01,0.01"}), one);
  EXPECT_EQ(Build({"--dem", vrt, "--step", "0.01,0.01"}), one);
}

TEST_F(BuilderTest, AModelInJgd2011LongitudeAndLatitudeGivesTheSameOutline) {
  // JGD2011 and WGS 84 agree to centimetres: the same cells, the same steps.
  const std::string wgs = Build({"--dem", ProfileDem(), "--step", "0.01,0.01"});
  GDALDatasetUniquePtr ds(GDALDataset::Open(Path("dem.tif").c_str(), GDAL_OF_RASTER));
  std::vector<float> all(8 * 6);
  ASSERT_EQ(
      ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 8, 6, all.data(), 8, 6, GDT_Float32, 0, 0),
      CE_None);
  const std::string jgd = Path("jgd2011.tif");
  // EPSG 6668 is JGD2011 in longitude and latitude. Cells and position are unchanged, so only the
  // declared system differs between the two builds.
  WriteDem(jgd, 6668, {135.0, 0.005, 0, 35.03, 0, -0.005}, 8, 6, all);
  EXPECT_EQ(Build({"--dem", jgd, "--step", "0.01,0.01"}), wgs);
}

TEST_F(BuilderTest, TheDefaultStepIsTheStandardGridSquare) {
  // 30" of latitude from 35 N holds two rows of 0.005 degrees, then one, two, one.
  const std::string map = Build({"--dem", ProfileDem()});
  // The steps start at 35, 35.00833, 35.01667 and 35.025. Row 4 (35.005 to 35.01) crosses the
  // second of these, yet its 500 m shows in the first step only: a row counts in one step, the one
  // holding its middle. The closing point is the model's edge at 35.03, not the step's end at
  // 35.03333.
  EXPECT_EQ(Section(map, "*SN-PROF"),
            "35.00000,500.0000\r\n35.00833,10.00000\r\n35.01667,10.00000\r\n"
            "35.02500,300.0000\r\n35.03000,300.0000\r\n");
}

TEST_F(BuilderTest, TheProgramReadsBackWhatTheBuilderWrote) {
  const std::string coast = Path("coast.geojson");
  WriteText(coast, R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {}, "geometry": {"type": "LineString",
     "coordinates": [[134.5, 34.5], [135.123456, 34.987654], [137.5, 36.5]]}},
    {"type": "Feature", "properties": {}, "geometry": {"type": "LineString",
     "coordinates": [[138, 37], [139, 38]]}}]})");
  const std::string map = Build({"--coast", coast, "--boundaries", TwoSquares(), "--shared-edges",
                                 "--dem", ProfileDem(), "--step", "0.01,0.01"});
  LineSeries h0(QStringLiteral("SeriesH0")), w0(QStringLiteral("SeriesW0")),
      s0(QStringLiteral("SeriesS0"));
  MapState state;
  // Two different colours let the dump below tell coast points from boundary points, since both
  // kinds go into the same series.
  state.CoastColor = 1;
  state.BoundaryColor = 2;
  DrawMapLines(QString::fromStdString(Path("out.mdt")), true, true, true, state, h0, w0, s0);

  auto dump = [](const LineSeries& s) {
    std::string out;
    for (std::size_t i = 0; i < s.Count(); ++i) {
      char buf[64];
      // A null point breaks the drawn line; it is shown as "-" because it has no position worth
      // comparing.
      if (s.IsNull(i)) {
        std::snprintf(buf, sizeof buf, " -");
      } else {
        std::snprintf(buf, sizeof buf, " (%.5f,%.5f)%u", s.X(i), s.Y(i), s.PointColor(i));
      }
      out += buf;
    }
    return out;
  };
  // The input 135.123456,34.987654 comes back as 135.12346,34.98765, rounded to the five decimals
  // of the file. Null points stand between lines, also where the coast ends and the boundaries
  // begin, but not after the last one.
  EXPECT_EQ(dump(h0),
            " (134.50000,34.50000)1 (135.12346,34.98765)1 (137.50000,36.50000)1 -"
            " (138.00000,37.00000)1 (139.00000,38.00000)1 -"
            " (136.00000,35.00000)2 (136.00000,36.00000)2");
  // The reader turns the steps into a staircase: the first line of a run gives one point, each
  // later one two, first at the old elevation and then at the new. Hence 500 m is held to 135.01
  // before the drop to 10 m. By the same rule the four south-north lines give 1 + 3 x 2 = 7
  // points.
  EXPECT_EQ(dump(w0),
            " (135.00000,500.00000)1 (135.01000,500.00000)1 (135.01000,10.00000)1"
            " (135.02000,10.00000)1 (135.02000,10.00000)1 -"
            " (135.03000,300.00000)1 (135.04000,300.00000)1 (135.04000,300.00000)1");
  // Beside the map the south-north outline is turned: elevation across, latitude up.
  EXPECT_EQ(s0.Count(), 7u);
  EXPECT_DOUBLE_EQ(s0.X(0), 500);
  EXPECT_DOUBLE_EQ(s0.Y(0), 35);
}

TEST_F(BuilderTest, AMillionPointBoundaryIsSharedAndSimplified) {
  // Two neighbours whose common edge (136 E, 35-36 N) has a million vertices.
  constexpr int n = 1'000'000;
  OGRLinearRing west, east;
  // The edge takes n + 1 points; the two far corners and the closing point make it n + 4.
  west.setNumPoints(n + 4);
  east.setNumPoints(n + 4);
  west.setPoint(0, 135, 35);
  east.setPoint(0, 137, 35);
  east.setPoint(1, 137, 36);
  for (int i = 0; i <= n; ++i) {
    west.setPoint(1 + i, 136, 35 + double(i) / n);
    // Both rings compute a shared vertex as 35 + k / n with the same whole k, so the coordinates
    // are equal to the last bit although the rings run in opposite directions. Adding up a small
    // step instead would let them drift apart.
    east.setPoint(2 + i, 136, 35 + double(n - i) / n);
  }
  west.setPoint(n + 2, 135, 36);
  west.setPoint(n + 3, 135, 35);
  east.setPoint(n + 3, 137, 35);
  const std::string path = Path("dense.shp");
  {
    GDALDriver* d = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // Declared inside the block so that the file is closed, and thus complete, before the build
    // below reads it.
    GDALDatasetUniquePtr ds(d->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    OGRLayer* layer = ds->CreateLayer("dense", &srs, wkbPolygon, nullptr);
    for (OGRLinearRing* ring : {&west, &east}) {
      OGRPolygon polygon;
      // addRing copies the ring, and SetGeometry below copies the polygon, so the local objects
      // may go out of scope freely.
      polygon.addRing(ring);
      OGRFeature feature(layer->GetLayerDefn());
      feature.SetGeometry(&polygon);
      ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
  }
  // All the vertices of the common edge lie on one meridian, so simplifying can drop everything
  // between its two ends.
  const std::string map = Build({"--boundaries", path, "--shared-edges", "--simplify", "10"});
  // One line of two points (in the direction the file's first ring runs).
  EXPECT_TRUE(map == "*G-MAP\r\n136.00000,35.00000\r\n136.00000,36.00000\r\n*END\r\n" ||
              map == "*G-MAP\r\n136.00000,36.00000\r\n136.00000,35.00000\r\n*END\r\n")
      << map;
}

TEST_F(BuilderTest, BadInputIsRefusedAndNothingIsWritten) {
  const std::string noSrs = Path("nosrs.shp");
  WriteVector(noSrs, "ESRI Shapefile", 0, {"LINESTRING (135 35, 136 36)"});
  const std::string empty = Path("empty.geojson");
  WriteText(empty, R"({"type": "FeatureCollection", "features": []})");
  const std::string text = Path("notes.txt");
  WriteText(text, "Not GIS data at all.\n");
  const std::string blank = Path("blank.tif");
  WriteDem(blank, 4326, {135.0, 0.01, 0, 36, 0, -0.01}, 10, 10, std::vector<float>(100, -9999));
  const std::string projected = Path("projected.tif");
  // The cells hold a plain 50 m, so the plane coordinates are the only reason to refuse this
  // model.
  WriteDem(projected, 6677, {0, 10, 0, 1000, 0, -10}, 10, 10, std::vector<float>(100, 50));
  const std::string squares = TwoSquares();
  const std::string dem = ProfileDem();

  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Each message must name the file concerned and give the cause or the way out, so the user can
    // act on it.
    std::vector<std::string> message;  // all in the message
  } cases[] = {
      {"no reference system", {"--coast", noSrs}, {noSrs, "nosrs", "--assume-wgs84"}},
      {"empty layer", {"--boundaries", empty}, {empty, "レイヤ", "空のレイヤ"}},
      {"not GIS data", {"--coast", text}, {text, "GDAL で読める"}},
      {"not an elevation model", {"--dem", squares}, {squares, "ラスタ"}},
      {"elevation model without data", {"--dem", blank}, {blank, "欠測"}},
      {"projected elevation model", {"--dem", projected}, {projected, "JGD2011", "gdalwarp"}},
      {"lines outside the range",
       {"--coast", squares, "--range", "140,40,141,41"},
       {squares, "範囲"}},
      {"elevation model outside the range",
       {"--dem", dem, "--range", "140,40,141,41"},
       {dem, "の外"}},
      {"missing file", {"--coast", Path("missing.shp")}, {Path("missing.shp")}},
  };
  const std::string out = Path("out.mdt");
  // A map already stands at the output path. Each refused build must leave it byte for byte, so
  // the output can't be opened for writing before the input has been accepted. The successful
  // build after the loop replaces this file, so it has to stay last.
  WriteText(out, "old map\r\n");
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out});
    bool help = false;
    try {
      BuildAndWrite(ParseArguments(args, help));
      // Doesn't end the test, so the remaining cases still run and each failure carries its case's
      // name.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      for (const std::string& part : c.message) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
            << c.name << ": " << e.what() << " lacks " << part;
      }
    }
    EXPECT_EQ(ReadAll(out), "old map\r\n") << c.name;
  }
  // Told to, the file without a reference system is taken as longitude and latitude.
  EXPECT_EQ(Section(Build({"--assume-wgs84", "--coast", noSrs}), "*H-MAP"),
            "135.00000,35.00000\r\n136.00000,36.00000\r\n");
}

TEST_F(BuilderTest, TheCommandSaysWhatItWroteOrWhyItFailed) {
  QProcess run;
  // Runs the built program as a separate process, which also covers its exit status and output
  // streams; the other builder tests call the functions directly.
  run.start(QStringLiteral(VELNA_BASEMAP_EXE),
            {QStringLiteral("--boundaries"), QString::fromStdString(TwoSquares()),
             QStringLiteral("--shared-edges"), QStringLiteral("-o"),
             QString::fromStdString(Path("cmd.mdt"))});
  // False after 60 seconds, and also when the program couldn't be started, so the exit code is
  // read only after a real run.
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(run.readAllStandardOutput())
                  .contains(QStringLiteral("*G-MAP: 線 1 本, 点 2")));

  const std::string text = Path("notes.txt");
  WriteText(text, "Not GIS data at all.\n");
  run.start(QStringLiteral(VELNA_BASEMAP_EXE),
            {QStringLiteral("--coast"), QString::fromStdString(text), QStringLiteral("-o"),
             QString::fromStdString(Path("bad.mdt"))});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_NE(run.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QString::fromStdString(text)));
  // No output file may appear for a refused input, not even an empty one.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("bad.mdt"))));

  // Status 1 means that the command line was understood but the build failed; the cases below
  // expect 2 for a command line that can't be used.
  EXPECT_EQ(run.exitCode(), 1);
  struct Case {
    QStringList args;
    int status;
  } cases[] = {{{QStringLiteral("--help")}, 0},
               {{QStringLiteral("--frobnicate")}, 2},
               {{QStringLiteral("--coast"), QString::fromStdString(text)}, 2},  // no -o
               {{QStringLiteral("--range"), QStringLiteral("1,2,3")}, 2}};
  for (const Case& c : cases) {
    run.start(QStringLiteral(VELNA_BASEMAP_EXE), c.args);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), c.status) << c.args.join(u' ').toStdString();
  }
}

// Needs neither the fixture's directory nor GDAL: it only reads the finished map that comes with
// the examples.
TEST(BundledBaseMapTest, HoldsTheBoundariesBetweenPrefectures) {
  const std::string map = ReadAll(VELNA_EXAMPLES "/japan.mdt");
  const std::string g = Section(map, "*G-MAP");
  // Thousands of boundary points after the coast lines, and the end marker last.
  std::size_t points = 0;
  // Counts line endings, stepping over both characters of each; a ";" line counts as well. An
  // absent section reads "(none)", which has no line ending, so the count stays 0 and the check
  // below fails.
  for (std::size_t at = 0; (at = g.find("\r\n", at)) != std::string::npos; at += 2) ++points;
  EXPECT_GT(points, 2000u);
  EXPECT_NE(map.find("*G-MAP"), std::string::npos);
  // A missing *H-MAP would give npos, the largest value, so this also fails when the coast section
  // is absent.
  EXPECT_LT(map.find("*H-MAP"), map.find("*G-MAP"));
  // "*END\r\n" is six characters. An unreadable file gives the nine characters of "(missing)", so
  // the subtraction can't wrap round in that case.
  EXPECT_EQ(map.substr(map.size() - 6), "*END\r\n");
}

}  // namespace
}  // namespace velna::basemap
