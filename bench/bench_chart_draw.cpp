// Drawing a horizontal map: 128..146 E by 30..46 N with grid-square lines, 40,000 map-line
// points and many plotted records, into a 1200 x 1300 bitmap.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "chart/chart.h"

namespace {

using velna::Chart;
using velna::PointerStyle;

// Fills the chart once, before the timed loop in Draw starts, so the benchmark measures drawing
// and not the making of data. The fixed seed gives the same map on each run.
void SetUpMap(Chart& chart, int recordPoints) {
  chart.TitleVisible = false;
  QFont labels(QStringLiteral("IPAGothic"));
  labels.setPixelSize(15);
  auto axis = [&](velna::Axis& a, double min, double max, double step, int separation) {
    a.Minimum = min;
    a.Maximum = max;
    a.Increment = step;
    a.LabelsSeparation = separation;
    a.LabelsFont = labels;
    a.LabelsColor = 0xFFFF00;  // aqua
    a.Grid = velna::ChartPen{true, 0x808080, 1, false, true};
    a.MinorGrid = velna::ChartPen{true, 0x808080, 1, true, false};
    a.MinorTickCount = 7;
  };
  axis(chart.BottomAxis, 128, 146, 1, 1);
  // Steps of 2/3 degree divide the 16 degrees of latitude into 24 intervals; the longitude axis
  // has 18 of one degree.
  axis(chart.LeftAxis, 30, 46, 2.0 / 3.0, 20);

  std::mt19937 random(42);
  std::uniform_real_distribution<double> lon(128, 146), lat(30, 46), wiggle(-0.02, 0.02);
  velna::LineSeries* coast = chart.AddLineSeries(QStringLiteral("SeriesH0"));
  coast->PenMask = true;
  coast->PointDots = true;
  double x = 135, y = 38;
  for (int i = 0; i < 40000; ++i) {
    // True at i = 0 as well, so the starting 135, 38 is replaced before use. The 40,000 points
    // become 80 random walks of 500, each preceded by a null point.
    if (i % 500 == 0) {
      coast->AddNull();
      x = lon(random);
      y = lat(random);
    }
    x += wiggle(random);
    y += wiggle(random);
    // 30,000 is a multiple of 500, so the colour changes between walks: 60 black ones, then 20 in
    // the other colour.
    coast->AddXY(x, y, i < 30000 ? 0x000000 : 0x0000C0);
  }
  const PointerStyle shapes[6] = {PointerStyle::Rectangle, PointerStyle::Circle,
                                  PointerStyle::Triangle,  PointerStyle::DownTriangle,
                                  PointerStyle::Star,      PointerStyle::Diamond};
  for (int k = 0; k < 6; ++k) {
    velna::PointSeries* s = chart.AddPointSeries(QStringLiteral("SeriesH%1").arg(k + 1));
    s->Style = shapes[k];
    s->HorizSize = s->VertSize = 3;
    s->FillColor = 0xFF0000;
    s->RimColor = 0;
    // Deals the records out in turn: of 100,000, series 0 to 3 get 16,667 each and series 4 and 5
    // get 16,666.
    for (int i = k; i < recordPoints; i += 6) s->AddXY(lon(random), lat(random), 0x0000FF);
  }
}

void Draw(benchmark::State& state) {
  Chart chart;
  SetUpMap(chart, static_cast<int>(state.range(0)));
  QImage image(1200, 1300, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, image.rect());
    // The painter must finish with the image before its pixels are read below.
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(Draw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which picks the platform plugin; no display is
  // then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
