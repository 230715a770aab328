/*
 * Takes the command line through to a written map file. ParseArguments fills the options, Build
 * reads the inputs into map content, and BuildAndWrite formats that content, writes it and reports
 * the result. The vector inputs go through ReadLines, which picks whole rings or shared edges, and
 * then AddLines, which clips and simplifies. Bad arguments throw UsageError, while an input or
 * output that cannot be used throws BuildError.
 */
#include "basemap_builder/builder.h"

#include <QString>

#include <charconv>
#include <cmath>

#include "platform/atomic_file.h"

namespace velna::basemap {

namespace {

// The whole text must be a number: for "12m" the parse stops at the m, before the end, and is
// refused. Forms such as "inf" and "nan" do parse, so the finite check is needed to reject them.
double Number(const std::string& text, const std::string& option) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
    throw UsageError(option + ": " + text + " は数ではありません");
  }
  return value;
}

std::vector<double> Numbers(const std::string& text, const std::string& option) {
  std::vector<double> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For the last field comma is npos, and substr cuts the oversized length at the end of the
    // text. An empty field, as in "1,,2", reaches Number and throws, so the returned list has at
    // least one element.
    out.push_back(Number(text.substr(start, comma - start), option));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Appends to out the parts of the lines that survive clipping and simplification; path serves only
// the error message. An empty input returns quietly, but lines that all vanish under a given range
// are an error, since the range then probably does not match the data.
void AddLines(std::vector<Polyline>& out, std::vector<Polyline> lines, const BuildOptions& o,
              const std::string& path) {
  if (lines.empty()) return;
  const std::size_t before = out.size();
  for (Polyline& line : lines) {
    std::vector<Polyline> pieces;
    if (o.Range) {
      // Clips to a box slightly larger than the range, so that lines run on past the edge of the
      // plot instead of stopping at it.
      pieces = ClipToBox(line, o.Range->Grown(0.01));
    } else {
      pieces.push_back(std::move(line));
    }
    for (Polyline& piece : pieces) {
      if (o.SimplifyMetres > 0) piece = Simplify(piece, o.SimplifyMetres);
      if (piece.size() >= 2) out.push_back(std::move(piece));
    }
  }
  // out already holds the lines of earlier files, so the size is compared with the one on entry,
  // not with zero.
  if (out.size() == before && o.Range) {
    throw BuildError(path + ": 範囲 " + std::to_string(o.Range->West) + "," +
                     std::to_string(o.Range->South) + "," + std::to_string(o.Range->East) + "," +
                     std::to_string(o.Range->North) + " の中に線がありません");
  }
}

// With sharedEdges the areas of the files are pooled before their common edges are sought, and
// plain lines pass through unchanged. Without it, rings are treated as ordinary lines, so a border
// between two areas appears once for each of them.
std::vector<Polyline> ReadLines(const std::vector<VectorFile>& files, const BuildOptions& o,
                                bool sharedEdges) {
  std::vector<Polyline> out;
  if (sharedEdges) {
    // Areas of all the files together: neighbours may come from different files.
    std::vector<FeatureRings> areas;
    for (const VectorFile& file : files) {
      VectorInput input = ReadVectorFile(file.Path, file.Options);
      for (FeatureRings& f : input.Areas) areas.push_back(std::move(f));
      AddLines(out, std::move(input.Lines), o, file.Path);
    }
    // Files holding only plain lines are valid here; the error below is for areas that have no
    // edge in common.
    if (areas.empty()) return out;
    std::vector<Polyline> shared = SharedEdges(areas);
    if (shared.empty()) {
      throw BuildError(files.front().Path +
                       ": 隣り合う面が共有する境界がありません（--shared-edges）");
    }
    AddLines(out, std::move(shared), o, files.front().Path);
    return out;
  }
  for (const VectorFile& file : files) {
    const std::string& path = file.Path;
    VectorInput input = ReadVectorFile(path, file.Options);
    std::vector<Polyline> lines = std::move(input.Lines);
    // Rings join the plain lines before the single AddLines call, so the range error arises only
    // if neither kind leaves anything.
    for (FeatureRings& f : input.Areas) {
      for (Polyline& ring : f) lines.push_back(std::move(ring));
    }
    AddLines(out, std::move(lines), o, path);
  }
  return out;
}

}  // namespace

BuildOptions ParseArguments(const std::vector<std::string>& args, bool& help) {
  BuildOptions o;
  help = false;
  // Copied into each file entry as it is met, so "--layer a --coast x --layer b --coast y" reads
  // layer a from x and layer b from y.
  VectorOptions vectors;  // for the vector files that follow
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " の後ろに値がありません");
      // Advancing i consumes the value, so it is not parsed as an option even if it begins with a
      // dash.
      return args[++i];
    };
    if (a == "-h" || a == "--help") {
      help = true;
      // Leaves before the required options are checked, so help works without an output file; a
      // bad argument placed earlier has already thrown.
      return o;
    } else if (a == "--coast") {
      o.Coast.push_back({value(), vectors});
    } else if (a == "--boundaries") {
      o.Boundaries.push_back({value(), vectors});
    } else if (a == "--dem") {
      o.Dems.push_back(value());
    } else if (a == "--shared-edges") {
      o.SharedEdges = true;
    } else if (a == "--assume-wgs84") {
      o.AssumeWgs84 = true;
    } else if (a == "--layer") {
      vectors.Layer = value();
    } else if (a == "--where") {
      vectors.Where = value();
    } else if (a == "--comment") {
      o.Comments.push_back(value());
    } else if (a == "-o" || a == "--output") {
      o.Output = value();
    } else if (a == "--range") {
      const std::vector<double> v = Numbers(value(), a);
      // West must be the smaller number, so 170,30,-170,40 is refused.
      if (v.size() != 4 || !(v[0] < v[2]) || !(v[1] < v[3])) {
        throw UsageError("--range は 西,南,東,北 の 4 つの数で、西 < 東、南 < 北 にしてください");
      }
      o.Range = Box{v[0], v[1], v[2], v[3]};
    } else if (a == "--simplify") {
      o.SimplifyMetres = Number(value(), a);
      if (!(o.SimplifyMetres >= 0)) throw UsageError("--simplify は 0 以上のメートル数です");
    } else if (a == "--step") {
      const std::vector<double> v = Numbers(value(), a);
      if (v.size() > 2 || !(v.front() > 0) || !(v.back() > 0)) {
        throw UsageError("--step は 経度の刻み[,緯度の刻み] を正の度数で書いてください");
      }
      // With a single number front and back are the same element, so "--step 0.5" sets both steps
      // to 0.5.
      o.Steps = {v.front(), v.back()};
    } else {
      throw UsageError("知らないオプションです: " + a + "（--help で使い方を表示します）");
    }
  }
  // Applied after the loop, so --assume-wgs84 covers files named before it as well, unlike --layer
  // and --where.
  for (auto* files : {&o.Coast, &o.Boundaries}) {
    for (VectorFile& f : *files) f.Options.AssumeWgs84 = o.AssumeWgs84;
  }
  if (o.Output.empty()) throw UsageError("出力ファイルを -o FILE で指定してください");
  if (o.Coast.empty() && o.Boundaries.empty() && o.Dems.empty()) {
    throw UsageError("--coast、--boundaries、--dem のどれかを指定してください");
  }
  return o;
}

std::string HelpText() {
  return R"(使い方: velna-basemap [オプション] -o 出力.mdt

GIS のファイルから Velna の地図ファイル（.mdt）を作ります。

  --coast FILE        海岸線（*H-MAP）にする線・面のファイル（何度でも）
  --boundaries FILE   行政界（*G-MAP）にする線・面のファイル（何度でも）
  --shared-edges      行政界の面について、隣の面と共有する境界だけを 1 度ずつ書く
                      （どの面とも共有しない辺、つまり海岸は書かない）
  --dem FILE          標高データ（GeoTIFF、VRT など GDAL の読めるラスタ。何度でも）。
                      範囲内の経度の刻みごとの最高標高を *WE-PROF に、
                      緯度の刻みごとの最高標高を *SN-PROF に書く
  --step LON[,LAT]    断面の刻み（度）。既定は基準地域メッシュ 45 秒,30 秒
  --range W,S,E,N     作図の範囲（度）。線はこの範囲で切る（少し余白を残す）
  --simplify M        線を許容誤差 M メートルで間引く（Douglas-Peucker）
  --layer NAME        後ろに書いたファイルでは、このレイヤだけを読む
                      （既定はすべてのレイヤ。--layer "" で元に戻す）
  --where EXPR        後ろに書いたファイルでは、属性で地物を選ぶ
                      （OGR SQL、例: --where "adm0_a3 = 'JPN'"。--where "" で元に戻す）
  --assume-wgs84      参照系の書かれていないファイルを WGS 84 の経緯度とみなす
  --comment TEXT      ファイルの先頭に注釈の行を書く（何度でも）
  -o, --output FILE   書き出す地図ファイル
  -h, --help          この説明

ベクトルは GDAL の読める形式（Shapefile、GeoJSON、GeoPackage、KML など）、
座標はファイルの参照系（JGD2000、JGD2011、平面直角座標系など）から
WGS 84 の経緯度に変換します。失敗すると理由を表示し、0 以外で終わります。
途中まで書かれた地図ファイルが残ることはありません。
)";
}

// An input kind that was not given leaves its optional empty, and the writer then omits that
// section altogether, marker included.
BaseMapContent Build(const BuildOptions& o) {
  BaseMapContent content;
  content.Comments = o.Comments;
  if (!o.Coast.empty()) content.Coast = ReadLines(o.Coast, o, false);
  if (!o.Boundaries.empty()) content.Boundaries = ReadLines(o.Boundaries, o, o.SharedEdges);
  if (!o.Dems.empty()) {
    Profiles p = ReadElevationModels(o.Dems, o.Range, o.Steps, o.AssumeWgs84);
    content.WestEast = std::move(p.WestEast);
    content.SouthNorth = std::move(p.SouthNorth);
  }
  return content;
}

std::string BuildAndWrite(const BuildOptions& o) {
  const BaseMapContent content = Build(o);
  std::vector<SectionSummary> summary;
  // The text is complete in memory before the writer is created, so an error while reading or
  // formatting leaves an existing output file untouched.
  const std::string text = FormatBaseMap(content, &summary);
  const QString path = QString::fromStdString(o.Output);
  AtomicFileWriter file(path);
  // Commit is reached only when Write succeeded; a failure of either ends in the same error.
  if (!file.Write(QByteArrayView(text.data(), qsizetype(text.size()))) || !file.Commit()) {
    throw BuildError(CannotWriteMessage(path).toStdString());
  }
  std::string report = o.Output + ": " + std::to_string(text.size()) + " バイト\n";
  for (const SectionSummary& s : summary) {
    report += "  " + s.Marker + ": 線 " + std::to_string(s.Lines) + " 本, 点 " +
              std::to_string(s.Points) + "\n";
  }
  return report;
}

}  // namespace velna::basemap
