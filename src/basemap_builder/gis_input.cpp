/*
 * Reads GIS files through GDAL and hands back WGS 84 longitude and latitude data. For vectors,
 * ReadVectorFile walks the layers and a Collector sorts each geometry into lines or area rings.
 * For elevation, ReadElevationModels opens the rasters, finds their joint extent, feeds their
 * cells to two StepMaxima and turns those into outlines. Both paths convert and check coordinates
 * with ToLonLat and report failures as BuildError. InitGdal has to run before a dataset is opened,
 * so each entry point calls it first.
 */
#include "basemap_builder/gis_input.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace velna::basemap {

namespace {

// GDAL reports through its error handler; the builder says what went wrong in its own
// message and adds GDAL's last words.
void InitGdal() {
  // The static initialiser runs once per process, so both entry points can call this freely.
  static const bool done = [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    return true;
  }();
  (void)done;
}

// Reading the message also clears it, so that it is not attached to a later, unrelated error.
std::string GdalSays() {
  const char* msg = CPLGetLastErrorMsg();
  std::string text = msg && *msg ? std::string(" (GDAL: ") + msg + ")" : std::string();
  CPLErrorReset();
  return text;
}

std::string SrsName(const OGRSpatialReference* srs) {
  // Null is a normal case: ToLonLat holds no source when a file was assumed to be WGS 84, and its
  // range error still prints this name.
  if (!srs) return "参照系なし";
  std::string name = srs->GetName() ? srs->GetName() : "名前のない参照系";
  const char* authority = srs->GetAuthorityName(nullptr);
  const char* code = srs->GetAuthorityCode(nullptr);
  if (authority && code) name += std::string(" [") + authority + ":" + code + "]";
  return name;
}

std::unique_ptr<OGRSpatialReference> Wgs84() {
  auto srs = std::make_unique<OGRSpatialReference>();
  srs->importFromEPSG(4326);
  // Longitude first, as the base map writes it (GDAL 3 follows the authority's latitude-first
  // order otherwise).
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// Transforms coordinates from a file's reference system to WGS 84 longitude/latitude; none
// at all when the file is in WGS 84 already (or assumed to be).
class ToLonLat {
 public:
  ToLonLat(const OGRSpatialReference* source, const std::string& where) : where_(where) {
    // A null source means the coordinates are taken as longitude and latitude already; the callers
    // refuse a missing reference system unless the user asked for that.
    if (!source) return;
    // Works on a copy, because the next line changes the axis order and the original belongs to
    // the dataset.
    source_.reset(source->Clone());
    source_->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    auto target = Wgs84();
    // Both systems have the same axis order by now, so the comparison is not upset by
    // latitude-first against longitude-first. Leaving transform_ null is what marks the identity
    // case.
    if (source_->IsGeographic() && source_->IsSame(target.get())) return;
    transform_.reset(OGRCreateCoordinateTransformation(source_.get(), target.get()));
    if (!transform_) {
      throw BuildError(where_ + ": 参照系 " + SrsName(source) +
                       " から WGS 84 経緯度へ変換できません" + GdalSays());
    }
  }

  // Transforms in place; throws naming the first point that does not transform.
  void Apply(std::vector<double>& x, std::vector<double>& y) {
    if (transform_) {
      success_.assign(x.size(), 0);
      transform_->Transform(x.size(), x.data(), y.data(), nullptr, success_.data());
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!success_[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
          throw BuildError(where_ + ": 参照系 " + SrsName(source_.get()) +
                           " の点を WGS 84 経緯度へ変換できません" + GdalSays());
        }
      }
    }
    // Runs even without a transformation, which catches projected metres passed off as degrees: an
    // x of 350000 fails here. Longitudes up to 360 are accepted, for data counted eastward from 0.
    // The negated test also rejects NaN.
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!(x[i] >= -180 && x[i] <= 360 && y[i] >= -90 && y[i] <= 90)) {
        throw BuildError(where_ + ": 座標 " + std::to_string(x[i]) + ", " + std::to_string(y[i]) +
                         " は経緯度ではありません (参照系: " + SrsName(source_.get()) + ")");
      }
    }
  }

  bool Identity() const { return !transform_; }

 private:
  std::string where_;
  std::unique_ptr<OGRSpatialReference> source_;
  std::unique_ptr<OGRCoordinateTransformation> transform_;
  std::vector<int> success_;
};

// Made anew for each layer, so lines counts that layer alone, while input gathers the results of
// all the layers read. x and y are scratch buffers reused between curves to save allocations.
struct Collector {
  ToLonLat& transform;
  VectorInput& input;
  std::size_t lines = 0;
  std::vector<double> x, y;

  // Copies a curve's points into the scratch buffers, converts them in one batch and returns them
  // as a line. Heights are dropped.
  Polyline Take(const OGRSimpleCurve& curve) {
    const int n = curve.getNumPoints();
    x.resize(std::size_t(n));
    y.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      x[std::size_t(i)] = curve.getX(i);
      y[std::size_t(i)] = curve.getY(i);
    }
    transform.Apply(x, y);
    Polyline line(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = {x[i], y[i]};
    input.Points += line.size();
    return line;
  }

  // Walks a geometry recursively. Line strings go straight into input.Lines, whereas polygon rings
  // collect in rings, so that the caller can keep those of one feature together as one area.
  void Add(const OGRGeometry* geometry, FeatureRings& rings) {
    if (!geometry || geometry->IsEmpty()) return;
    // Curves are first approximated by straight segments. The temporary geometry may be freed
    // after the call, since Take copies the coordinates out.
    if (geometry->hasCurveGeometry()) {
      std::unique_ptr<OGRGeometry> linear(geometry->getLinearGeometry());
      Add(linear.get(), rings);
      return;
    }
    // Flattening strips the Z and M variants, so a 3D polygon takes the same case as a flat one.
    switch (wkbFlatten(geometry->getGeometryType())) {
      case wkbLineString:
      case wkbLinearRing:
        input.Lines.push_back(Take(*geometry->toSimpleCurve()));
        ++lines;
        break;
      case wkbPolygon:
        for (const OGRLinearRing* ring : *geometry->toPolygon()) {
          rings.push_back(Take(*ring));
          ++lines;
        }
        break;
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
        // The parts share one rings list, so a feature made of several islands stays a single
        // area.
        for (const OGRGeometry* part : *geometry->toGeometryCollection()) Add(part, rings);
        break;
      default:
        break;  // points carry no line
    }
  }
};

}  // namespace

VectorInput ReadVectorFile(const std::string& path, const VectorOptions& options) {
  InitGdal();
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  if (!ds) throw BuildError(path + ": GDAL で読めるベクトルデータではありません" + GdalSays());
  std::vector<OGRLayer*> layers;
  if (!options.Layer.empty()) {
    OGRLayer* layer = ds->GetLayerByName(options.Layer.c_str());
    if (!layer) throw BuildError(path + ": レイヤ " + options.Layer + " がありません");
    layers.push_back(layer);
  } else {
    for (OGRLayer* layer : ds->GetLayers()) layers.push_back(layer);
  }
  if (layers.empty()) throw BuildError(path + ": レイヤがありません");

  VectorInput input;
  for (OGRLayer* layer : layers) {
    const std::string where = path + " (レイヤ " + layer->GetName() + ")";
    // The filter has to be set before the loop below, which then sees only matching features.
    if (!options.Where.empty() && layer->SetAttributeFilter(options.Where.c_str()) != OGRERR_NONE) {
      throw BuildError(where + ": 条件 " + options.Where + " が使えません" + GdalSays());
    }
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    if (!srs && !options.AssumeWgs84) {
      throw BuildError(where +
                       ": 参照系（座標系）が書かれていません。WGS 84 の経緯度なら "
                       "--assume-wgs84 を付けてください");
    }
    ToLonLat transform(srs, where);
    Collector collector{transform, input, 0, {}, {}};
    CPLErrorReset();  // only a failure while reading this layer counts below
    std::size_t features = 0;
    for (auto& feature : *layer) {
      ++features;
      FeatureRings rings;
      collector.Add(feature->GetGeometryRef(), rings);
      // Features made only of lines or points leave rings empty and add no area.
      if (!rings.empty()) input.Areas.push_back(std::move(rings));
    }
    // The loop ends in the same way at the last feature and on a read error, so GDAL's error state
    // is what tells a truncated read from a complete one.
    if (CPLGetLastErrorType() >= CE_Failure) {
      throw BuildError(where + ": 読み込みに失敗しました" + GdalSays());
    }
    if (features == 0) {
      throw BuildError(where + (options.Where.empty()
                                    ? ": 地物がありません（空のレイヤ）"
                                    : ": 条件 " + options.Where + " に合う地物がありません"));
    }
    // Checked per layer: a layer holding only points stops the build even if other layers have
    // lines, unless --layer picks one of those.
    if (collector.lines == 0) throw BuildError(where + ": 線も面もありません");
    input.Features += features;
  }
  return input;
}

namespace {

// Elevations beyond these are not of this planet: a no-data value the file does not declare.
constexpr double kLowest = -12000;
constexpr double kHighest = 9000;
// Bounds the memory: at 8 bytes a step, this many take about 80 MB for one axis.
constexpr std::size_t kMaxSteps = 10'000'000;

// Highest elevation per step along one axis. Steps lie on whole multiples of Step counted from 0,
// not from the start of the range, so the grid stays put when the range moves. With step 0.5, a
// range of 135.2 to 136.1 gives First 270 and last 272, hence three steps.
struct StepMaxima {
  double Origin = 0;  // the first step's index times the step
  long long First = 0;
  double Step = 1;
  std::vector<double> Max;  // NaN: no data

  StepMaxima(double from, double to, double step) : Step(step) {
    First = (long long)std::floor(from / step);
    const long long last = (long long)std::floor(to / step);
    const long long count = last - First + 1;
    // The count is not positive when to lies in an earlier step than from; that must be caught
    // before it is turned into an unsigned size.
    if (count <= 0 || std::size_t(count) > kMaxSteps) {
      throw BuildError("刻み " + std::to_string(step) + " 度では区切りが多すぎます");
    }
    Max.assign(std::size_t(count), std::numeric_limits<double>::quiet_NaN());
  }
  void Add(double position, double elevation) {
    const long long k = (long long)std::floor(position / Step) - First;
    if (k < 0 || k >= (long long)Max.size()) return;
    double& m = Max[std::size_t(k)];
    // Written as a negation so that the NaN of an untouched step, which compares false, is
    // replaced by the first elevation.
    if (!(m >= elevation)) m = elevation;
  }
  // Runs of consecutive steps with data, each point at the west (south) edge of its step,
  // clamped to the range; the last point of a run closes its last step.
  Outline ToOutline(double from, double to) const {
    Outline o;
    std::vector<OutlinePoint> run;
    // Goes one past the last step, where data is false, so a run that reaches the end is closed
    // like the others.
    for (std::size_t k = 0; k <= Max.size(); ++k) {
      const bool data = k < Max.size() && !std::isnan(Max[k]);
      // For the range 135.2 to 136.1 in steps of 0.5 the edges 135, 135.5, 136 and 136.5 become
      // 135.2, 135.5, 136 and 136.1.
      const double edge = std::clamp(double(First + (long long)k) * Step, from, to);
      if (data) {
        run.push_back({edge, Max[k]});
      } else if (!run.empty()) {
        run.push_back({edge, run.back().Elevation});
        o.Runs.push_back(std::move(run));
        run.clear();
      }
    }
    return o;
  }
};

// An opened raster with what is needed to place its cells. Gt is GDAL's affine transform from
// column and row to coordinates, and Extent is the box around the converted corners.
struct Model {
  std::string Path;
  GDALDatasetUniquePtr Dataset;
  double Gt[6] = {};
  std::unique_ptr<ToLonLat> Transform;
  Box Extent;
};

Model OpenModel(const std::string& path, bool assumeWgs84) {
  Model m;
  m.Path = path;
  m.Dataset.reset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  if (!m.Dataset)
    throw BuildError(path + ": GDAL で読めるラスタ（標高データ）ではありません" + GdalSays());
  if (m.Dataset->GetRasterCount() < 1) throw BuildError(path + ": バンドがありません");
  if (m.Dataset->GetGeoTransform(m.Gt) != CE_None) {
    throw BuildError(path + ": 位置の情報（ジオトランスフォーム）がありません");
  }
  const OGRSpatialReference* srs = m.Dataset->GetSpatialRef();
  if (!srs) {
    if (!assumeWgs84) {
      throw BuildError(path +
                       ": 参照系（座標系）が書かれていません。WGS 84 の経緯度なら --assume-wgs84 "
                       "を付けてください");
    }
  } else if (!srs->IsGeographic()) {
    throw BuildError(path + ": 参照系 " + SrsName(srs) +
                     " は経緯度ではありません（投影座標系の標高データは、先に gdalwarp -t_srs "
                     "EPSG:4326 で経緯度に直してください）");
  }
  m.Transform = std::make_unique<ToLonLat>(srs, path);
  const int w = m.Dataset->GetRasterXSize(), h = m.Dataset->GetRasterYSize();
  std::vector<double> x, y;
  // Uses the four outer corners, because rows may run north or south and the grid may be rotated;
  // the smallest and largest values then give the box in either case.
  for (auto [c, r] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
    x.push_back(m.Gt[0] + c * m.Gt[1] + r * m.Gt[2]);
    y.push_back(m.Gt[3] + c * m.Gt[4] + r * m.Gt[5]);
  }
  m.Transform->Apply(x, y);
  m.Extent = {*std::min_element(x.begin(), x.end()), *std::min_element(y.begin(), y.end()),
              *std::max_element(x.begin(), x.end()), *std::max_element(y.begin(), y.end())};
  return m;
}

// Boxes that merely touch at an edge count as overlapping.
bool Overlap(const Box& a, const Box& b) {
  return a.West <= b.East && b.West <= a.East && a.South <= b.North && b.South <= a.North;
}

std::string BoxText(const Box& b) {
  return std::to_string(b.West) + "," + std::to_string(b.South) + "," + std::to_string(b.East) +
         "," + std::to_string(b.North);
}

// Every cell of the model inside range into the maxima.
std::size_t Accumulate(Model& m, const Box& range, StepMaxima& lon, StepMaxima& lat) {
  // Only the first band is read as elevation.
  GDALRasterBand* band = m.Dataset->GetRasterBand(1);
  int hasNoData = 0;
  const double noData = band->GetNoDataValue(&hasNoData);
  const int w = m.Dataset->GetRasterXSize(), h = m.Dataset->GetRasterYSize();
  int col0 = 0, col1 = w, row0 = 0, row1 = h;
  // For a north-up model read only the window of the range (a margin of cells for a datum
  // shift).
  if (m.Gt[2] == 0 && m.Gt[4] == 0 && m.Gt[1] != 0 && m.Gt[5] != 0) {
    // The margin is in cells: one if coordinates are used as they are, otherwise 0.02 degrees'
    // worth plus one. With cells of 0.001 degrees that makes 21.
    const double margin = m.Transform->Identity() ? 1 : 0.02 / std::abs(m.Gt[1]) + 1;
    const double c0 = (range.West - m.Gt[0]) / m.Gt[1], c1 = (range.East - m.Gt[0]) / m.Gt[1];
    const double r0 = (range.North - m.Gt[3]) / m.Gt[5], r1 = (range.South - m.Gt[3]) / m.Gt[5];
    // Min and max are needed because row numbers usually grow southward, which swaps the two ends.
    // Clamping happens while the values are still doubles, so a distant range cannot overflow the
    // int; it gives an empty window instead.
    col0 = int(std::clamp(std::floor(std::min(c0, c1) - margin), 0.0, double(w)));
    col1 = int(std::clamp(std::ceil(std::max(c0, c1) + margin), 0.0, double(w)));
    row0 = int(std::clamp(std::floor(std::min(r0, r1) - margin), 0.0, double(h)));
    row1 = int(std::clamp(std::ceil(std::max(r0, r1) + margin), 0.0, double(h)));
  }
  const int n = col1 - col0;
  if (n <= 0) return 0;
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> values(count), x(count), y(count);
  std::size_t cells = 0;
  for (int r = row0; r < row1; ++r) {
    // Reads one row at a time, converted to double, so memory depends on the width of the window
    // and not on its height.
    if (band->RasterIO(GF_Read, col0, r, n, 1, values.data(), n, 1, GDT_Float64, 0, 0) != CE_None) {
      throw BuildError(m.Path + ": 行 " + std::to_string(r) + " を読めません" + GdalSays());
    }
    for (int i = 0; i < n; ++i) {
      // Half a cell is added to get the centre, and that point alone decides which step a cell
      // belongs to.
      const double c = col0 + i + 0.5, rr = r + 0.5;
      x[std::size_t(i)] = m.Gt[0] + c * m.Gt[1] + rr * m.Gt[2];
      y[std::size_t(i)] = m.Gt[3] + c * m.Gt[4] + rr * m.Gt[5];
    }
    // The whole row is converted before missing values are skipped, so a point that cannot be
    // converted stops the build even where its cell holds no data.
    m.Transform->Apply(x, y);
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
      const double v = values[i];
      // NaN needs its own test, since it compares false with the declared no-data value and with
      // both limits.
      if (std::isnan(v) || (hasNoData && v == noData) || v < kLowest || v > kHighest) continue;
      // The window above is only a coarse cut with a margin; this is the exact test.
      if (!range.Contains({x[i], y[i]})) continue;
      lon.Add(x[i], v);
      lat.Add(y[i], v);
      ++cells;
    }
  }
  return cells;
}

}  // namespace

// Combines the rasters into one pair of outlines; where they overlap, the higher elevation wins.
// paths must not be empty, which Build ensures by calling this only when elevation files were
// given.
Profiles ReadElevationModels(const std::vector<std::string>& paths, std::optional<Box> range,
                             ProfileSteps steps, bool assumeWgs84) {
  InitGdal();
  if (!(steps.Lon > 0) || !(steps.Lat > 0)) throw BuildError("刻みは正の数にしてください");
  std::vector<Model> models;
  // Opens all the models before reading cells, because the step arrays are sized from the joint
  // extent when no range is given.
  for (const std::string& path : paths) models.push_back(OpenModel(path, assumeWgs84));
  Box extent = models.front().Extent;
  for (const Model& m : models) {
    extent = {std::min(extent.West, m.Extent.West), std::min(extent.South, m.Extent.South),
              std::max(extent.East, m.Extent.East), std::max(extent.North, m.Extent.North)};
  }
  const Box r = range.value_or(extent);
  std::string names;
  for (const std::string& p : paths) names += (names.empty() ? "" : ", ") + p;
  if (!Overlap(r, extent)) {
    throw BuildError(names + ": 範囲 " + BoxText(r) + " は標高データ（" + BoxText(extent) +
                     "）の外です");
  }
  StepMaxima lon(r.West, r.East, steps.Lon), lat(r.South, r.North, steps.Lat);
  Profiles p;
  p.Range = r;
  for (Model& m : models) {
    // A model wholly outside the range is skipped without an error, so a large set of tiles can be
    // given for a small plot.
    if (Overlap(r, m.Extent)) p.Cells += Accumulate(m, r, lon, lat);
  }
  // Also reached when the range falls in a gap between models, since the joint extent is one box
  // around them all.
  if (p.Cells == 0)
    throw BuildError(names + ": 範囲 " + BoxText(r) +
                     " に標高のあるセルがありません（すべて欠測）");
  p.WestEast = lon.ToOutline(r.West, r.East);
  p.SouthNorth = lat.ToOutline(r.South, r.North);
  return p;
}

}  // namespace velna::basemap
