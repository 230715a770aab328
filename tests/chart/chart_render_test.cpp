// Rendering tests: the chart is drawn into images and its pixels read back.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#if VELNA_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <climits>
#include <functional>
#include <set>

#include "chart/axis_math.h"
#include "chart/chart.h"

namespace velna {
namespace {

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kGrey = 0x808080;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;

Colour At(const QImage& image, int x, int y) {
  return FromQColor(image.pixelColor(x, y));
}

QFont LabelFont() {
  QFont f(QStringLiteral("IPAGothic"));
  f.setPixelSize(15);
  return f;
}

// A chart with nothing but what a test turns on: no grid, no title, plain axes.
void Plain(Chart& chart) {
  chart.TitleVisible = false;
  for (Axis* a : {&chart.BottomAxis, &chart.LeftAxis, &chart.RightAxis, &chart.TopAxis}) {
    a->Grid.Visible = false;
    a->MinorGrid.Visible = false;
    a->LabelsFont = LabelFont();
  }
}

// A chart that keeps the mapping of its last drawing through Render and answers the
// value <-> pixel questions with it (the widget's own answers are those of its screen paint).
class DrawnChart : public Chart {
 public:
  ChartMapping Last;
  int CalcXPosValue(double v) const { return Last.CalcXPosValue(v); }
  int CalcYPosValue(double v) const { return Last.CalcYPosValue(v); }
  QRect PlotRect() const { return Last.PlotRect(); }
  const AxisPixels& Pixels(AxisSide side) const { return Last.Pixels(side); }
  int PosOf(const Axis& a, double v) const { return a.CalcPosValue(v, Last.Pixels(a.Side)); }
  double ValueAt(const Axis& a, int p) const { return a.CalcPosPoint(p, Last.Pixels(a.Side)); }
};

QImage Render(DrawnChart& chart, QSize size, QRect target = QRect()) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart.Last = chart.Draw(painter, target.isNull() ? QRect(QPoint(0, 0), size) : target);
  return image;
}

// The horizontal map's axes: 128..146 E by 30..46 N, solid grid every degree and 2/3 degree.
void HorizontalMap(Chart& chart) {
  Plain(chart);
  chart.BottomAxis.Minimum = 128;
  chart.BottomAxis.Maximum = 146;
  chart.BottomAxis.Increment = 1;
  chart.BottomAxis.LabelsSeparation = 1;
  chart.LeftAxis.Minimum = 30;
  chart.LeftAxis.Maximum = 46;
  chart.LeftAxis.Increment = 2.0 / 3.0;
  chart.LeftAxis.LabelsSeparation = 20;
  for (Axis* a : {&chart.BottomAxis, &chart.LeftAxis}) {
    a->Grid.Visible = true;
    a->Grid.Color = kGrey;
  }
}

TEST(ChartGrid, MajorLinesFallOnTheColumnsOfWholeDegrees) {
  DrawnChart chart;
  HorizontalMap(chart);
  QImage image = Render(chart, {1200, 1300});
  ASSERT_EQ(chart.Pixels(AxisSide::Bottom).EffectiveIncrement, 1);
  ASSERT_EQ(chart.Pixels(AxisSide::Left).EffectiveIncrement, 2.0 / 3.0);

  // A row between two latitude lines: grey exactly at the degree columns, white elsewhere.
  int row = (chart.CalcYPosValue(30 + 1.0 / 3.0));
  std::set<int> columns;
  for (int d = 128; d <= 146; ++d) columns.insert(chart.CalcXPosValue(d));
  ASSERT_EQ(columns.size(), 19u);
  QRect plot = chart.PlotRect();
  for (int x = plot.left() + 1; x < plot.right(); ++x)
    EXPECT_EQ(At(image, x, row), columns.count(x) ? kGrey : kWhite) << x;

  // A column between two degrees: grey exactly on the 25 rows of multiples of 2/3, the two
  // ends (30 and 46, multiples only up to rounding) included.
  int column = chart.CalcXPosValue(128.5);
  std::set<int> rows;
  for (int k = 0; k <= 24; ++k) rows.insert(chart.CalcYPosValue(30 + k * (2.0 / 3.0)));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_TRUE(rows.count(plot.top()));
  EXPECT_TRUE(rows.count(plot.bottom()));
  for (int y = plot.top() + 1; y < plot.bottom(); ++y)
    EXPECT_EQ(At(image, column, y), rows.count(y) ? kGrey : kWhite) << y;
}

TEST(ChartGrid, StepWidensWhenLabelsDoNotFitEvenWhenHidden) {
  for (bool labels : {true, false}) {
    DrawnChart chart;
    HorizontalMap(chart);
    chart.BottomAxis.Increment = 0.125;
    chart.LeftAxis.Increment = 1.0 / 12.0;
    chart.BottomAxis.Labels = labels;
    chart.LeftAxis.Labels = labels;
    QImage image = Render(chart, {600, 650});
    EXPECT_GT(chart.Pixels(AxisSide::Bottom).EffectiveIncrement, 0.125) << labels;
    EXPECT_GT(chart.Pixels(AxisSide::Left).EffectiveIncrement, 1.0 / 12.0) << labels;
    // The lines follow the effective step: none at 128.125.
    int row = chart.CalcYPosValue(30 + 1.0 / 7);
    EXPECT_EQ(At(image, chart.CalcXPosValue(128.125), row), kWhite);
    EXPECT_EQ(At(image, chart.CalcXPosValue(129), row), kGrey);
  }
}

TEST(ChartGrid, MinorLinesSplitEachStepEvenlyIntoThePartialEnds) {
  DrawnChart chart;
  Plain(chart);
  Axis& a = chart.BottomAxis;
  a.Minimum = 0.3;  // partial steps at both ends
  a.Maximum = 6.8;
  a.Increment = 1;
  a.LabelsSeparation = 0;
  a.MinorTickCount = 3;
  a.MinorGrid = ChartPen{true, kRed, 1, false, false};
  a.Grid.Visible = true;
  a.Grid.Color = kBlue;
  QImage image = Render(chart, {437, 200});
  int row = chart.CalcYPosValue(0.5);

  std::vector<int> majors;
  for (int k = 1; k <= 6; ++k) majors.push_back(chart.CalcXPosValue(k));
  std::set<int> minors;
  for (int k = 0; k <= 6; ++k) {
    int from = chart.CalcXPosValue(k), to = chart.CalcXPosValue(k + 1);
    for (int j = 1; j <= 3; ++j) {
      int p = from + static_cast<int>(std::nearbyint(j * (to - from) / 4.0));
      if (p >= chart.Pixels(a.Side).IStartPos && p <= chart.Pixels(a.Side).IEndPos)
        minors.insert(p);
    }
  }
  // Both partial ends carry minor lines (0.3..1: at 0.5 and 0.75; 6..6.8: at 6.25, 6.5, 6.75).
  EXPECT_EQ(minors.size(), 2u + 5 * 3 + 3);
  std::set<int> seenMinor, seenMajor;
  for (int x = chart.Pixels(a.Side).IStartPos + 1; x < chart.Pixels(a.Side).IEndPos; ++x) {
    Colour c = At(image, x, row);
    if (c == kRed) seenMinor.insert(x);
    if (c == kBlue) seenMajor.insert(x);
  }
  EXPECT_EQ(seenMinor, minors);
  EXPECT_EQ(seenMajor, std::set<int>(majors.begin(), majors.end()));
}

TEST(ChartGrid, MaskAndsTheLineWithWhatLiesBeneath) {
  const QColor back(0x30, 0x60, 0xF0), red(0xFF, 0x20, 0x10);
  const Colour anded = FromQColor(QColor(0x30, 0x20, 0x10));
  for (bool mask : {true, false}) {
    DrawnChart chart;
    Plain(chart);
    chart.BackColor = FromQColor(back);
    chart.BottomAxis.Minimum = 0;
    chart.BottomAxis.Maximum = 10;
    chart.BottomAxis.Increment = 5;
    chart.BottomAxis.Grid = ChartPen{true, FromQColor(red), 1, false, mask};
    chart.LeftAxis.Minimum = 0;
    chart.LeftAxis.Maximum = 10;
    LineSeries* line = chart.AddLineSeries(QStringLiteral("line"));
    line->PenMask = mask;
    line->AddXY(1, 3, FromQColor(red));
    line->AddXY(4, 3, FromQColor(red));
    QImage image = Render(chart, {300, 300});
    Colour expected = mask ? anded : FromQColor(red);
    EXPECT_EQ(At(image, chart.CalcXPosValue(5), chart.CalcYPosValue(7)), expected);
    EXPECT_EQ(At(image, chart.CalcXPosValue(2), chart.CalcYPosValue(3)), expected);
    EXPECT_EQ(At(image, chart.CalcXPosValue(2), chart.CalcYPosValue(7)), FromQColor(back));
  }
}

TEST(ChartGrid, SmallDotsDrawEveryOtherPixel) {
  DrawnChart chart;
  Plain(chart);
  chart.LeftAxis.Minimum = 0;
  chart.LeftAxis.Maximum = 10;
  chart.LeftAxis.Increment = 5;
  chart.LeftAxis.Grid = ChartPen{true, kGrey, 1, true, false};
  QImage image = Render(chart, {300, 300});
  int row = chart.CalcYPosValue(5);
  QRect plot = chart.PlotRect();
  int on = 0;
  for (int x = plot.left() + 2; x < plot.right() - 1; ++x) {
    bool here = At(image, x, row) == kGrey;
    EXPECT_NE(here, At(image, x + 1, row) == kGrey) << x;
    on += here;
  }
  EXPECT_GT(on, plot.width() / 2 - 3);
}

QImage MarkImage(PointerStyle style, int size) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(ToQColor(kRed), 1));
  painter.setBrush(QBrush(ToQColor(kBlue)));
  DrawMark(painter, style, 20, 20, size);
  return image;
}

QRect Drawn(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (At(image, x, y) != kWhite) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(DrawMark, EveryShapeFillsItsBox) {
  const PointerStyle styles[] = {
      PointerStyle::Rectangle,    PointerStyle::Circle,  PointerStyle::Triangle,
      PointerStyle::DownTriangle, PointerStyle::Cross,   PointerStyle::DiagCross,
      PointerStyle::Star,         PointerStyle::Diamond,
  };
  for (int size : {1, 3, 5, 8}) {
    for (PointerStyle style : styles) {
      SCOPED_TRACE(testing::Message() << "style " << int(style) << " size " << size);
      QImage image = MarkImage(style, size);
      EXPECT_EQ(Drawn(image), QRect(20 - size, 20 - size, 2 * size + 1, 2 * size + 1));
      // Filled shapes: fill inside, outline in the pen; line-only shapes: the pen alone.
      Colour centre = At(image, 20, 20);
      if (IsLineOnly(style)) {
        EXPECT_EQ(centre, kRed);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) ASSERT_NE(At(image, x, y), kBlue);
      } else if (size > 1) {
        EXPECT_EQ(centre, kBlue);
      }
    }
  }
  // Where the shapes differ: the square fills its corners, the diamond leaves them; the
  // triangles have their base at the bottom / top.
  EXPECT_EQ(At(MarkImage(PointerStyle::Rectangle, 5), 15, 15), kRed);
  EXPECT_EQ(At(MarkImage(PointerStyle::Diamond, 5), 15, 15), kWhite);
  EXPECT_EQ(At(MarkImage(PointerStyle::Triangle, 5), 15, 25), kRed);
  EXPECT_EQ(At(MarkImage(PointerStyle::Triangle, 5), 15, 15), kWhite);
  EXPECT_EQ(At(MarkImage(PointerStyle::DownTriangle, 5), 15, 15), kRed);
  EXPECT_EQ(At(MarkImage(PointerStyle::Cross, 5), 15, 15), kWhite);
  EXPECT_EQ(At(MarkImage(PointerStyle::DiagCross, 5), 15, 15), kRed);
  EXPECT_EQ(At(MarkImage(PointerStyle::DiagCross, 5), 15, 20), kWhite);
  EXPECT_EQ(At(MarkImage(PointerStyle::Star, 5), 15, 20), kRed);
}

TEST(PointSeries, MarksAndGridOnImagesEqualThePaintersOwnDrawing) {
  const PointerStyle styles[] = {PointerStyle::Rectangle, PointerStyle::Circle,
                                 PointerStyle::Triangle,  PointerStyle::DownTriangle,
                                 PointerStyle::Cross,     PointerStyle::DiagCross,
                                 PointerStyle::Star,      PointerStyle::Diamond};
  DrawnChart chart;
  Plain(chart);
  chart.BackColor = 0xF0E0D0;
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 100;
  chart.BottomAxis.Increment = 20;
  chart.BottomAxis.Grid = ChartPen{true, 0x3070F0, 1, true, true};  // dotted, mask
  chart.BottomAxis.MinorGrid = ChartPen{true, 0x808080, 1, true, false};
  chart.BottomAxis.MinorTickCount = 3;
  chart.LeftAxis.Minimum = 0;
  chart.LeftAxis.Maximum = 100;
  chart.LeftAxis.Increment = 25;
  chart.LeftAxis.Grid = ChartPen{true, 0x30F070, 1, false, true};  // solid, mask
  chart.LeftAxis.MinorGrid = ChartPen{true, 0x808080, 1, true, true};
  chart.LeftAxis.MinorTickCount = 4;
  int k = 0;
  for (PointerStyle style : styles) {
    PointSeries* s = chart.AddPointSeries(QStringLiteral("s"));
    s->Style = style;
    s->HorizSize = 2 + k % 3;
    s->FillColor = kBlue;
    s->RimColor = 0x202020;
    // Some points at the plot's edges, whose marks are cut by the clip.
    for (int i = 0; i < 12; ++i)
      s->AddXY((i * 37 + k * 11) % 101, (i * 53 + k * 7) % 101, i % 2 ? kRed : kGreen);
    ++k;
  }
  // Through the direct-to-image path (RGB32) and through QPainter line by line and mark by
  // mark (RGB888).
  QImage direct = Render(chart, {400, 300});
  QImage viaPainter(400, 300, QImage::Format_RGB888);
  viaPainter.fill(Qt::white);
  {
    QPainter painter(&viaPainter);
    chart.Draw(painter, QRect(0, 0, 400, 300));
  }
#ifdef Q_OS_WIN
  // Qt for Windows blends the edges of the axis labels' glyphs one level apart on the two
  // formats; the marks and grid inside the plot are still equal to the pixel.
  const QImage other = viaPainter.convertToFormat(QImage::Format_RGB32);
  const QRect plot = chart.PlotRect();
  for (int y = 0; y < direct.height(); ++y)
    for (int x = 0; x < direct.width(); ++x) {
      const QRgb a = direct.pixel(x, y), b = other.pixel(x, y);
      if (plot.contains(x, y)) {
        ASSERT_EQ(a, b) << x << "," << y;
      } else {
        ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                      std::abs(qBlue(a) - qBlue(b)),
                  1)
            << x << "," << y;
      }
    }
#else
  EXPECT_EQ(direct, viaPainter.convertToFormat(QImage::Format_RGB32));
#endif

  // Line-only marks in the point's colour, filled ones in the series' colours.
  const Series& cross = *chart.AllSeries()[4];
  int x = chart.CalcXPosValue(cross.X(1)), y = chart.CalcYPosValue(cross.Y(1));
  EXPECT_EQ(At(direct, x, y), kRed);
}

// Points of one series that fall on the same pixel: the picture is that of drawing every
// point in order, mark over mark (the later of two overlapping marks on top, also where an
// earlier point comes back at a position), pixel for pixel and so byte for byte as PNG.
TEST(PointSeries, MarksAtTheSamePixelDrawOnceAndThePictureStaysTheSame) {
  for (PointerStyle style : {PointerStyle::Rectangle, PointerStyle::Triangle, PointerStyle::Circle,
                             PointerStyle::Star, PointerStyle::Diamond}) {
    SCOPED_TRACE(static_cast<int>(style));
    DrawnChart chart;
    Plain(chart);
    chart.BottomAxis.Minimum = chart.LeftAxis.Minimum = 0;
    chart.BottomAxis.Maximum = chart.LeftAxis.Maximum = 100;
    PointSeries* s = chart.AddPointSeries(QStringLiteral("s"));
    s->Style = style;
    s->HorizSize = 4;
    s->FillColor = kBlue;
    s->RimColor = 0x202020;
    // A and B overlap; A comes back after B, so A must end on top. C repeats in place with
    // another point colour (the line-only shapes take the last one). D is cut by the clip.
    const double a[2] = {50, 50}, b[2] = {51, 51.5}, c[2] = {20, 70}, d[2] = {0.5, 99.5};
    for (int k = 0; k < 3; ++k) s->AddXY(a[0], a[1], kRed);
    s->AddXY(b[0], b[1], kGreen);
    s->AddXY(a[0], a[1], kRed);
    s->AddXY(c[0], c[1], kGreen);
    s->AddXY(c[0] + 0.1, c[1] + 0.1, kRed);  // the same pixel at this scale
    for (int k = 0; k < 5; ++k) s->AddXY(d[0], d[1], kRed);
    const QImage drawn = Render(chart, {220, 200});

    // Every point drawn one by one by DrawMark over the chart without the series.
    s->Active = false;
    QImage reference = Render(chart, {220, 200});
    s->Active = true;
    {
      QPainter painter(&reference);
      painter.setClipRect(chart.PlotRect());
      painter.setBrush(ToQColor(s->FillColor));
      for (std::size_t i = 0; i < s->Count(); ++i) {
        painter.setPen(QPen(ToQColor(IsLineOnly(style) ? s->PointColor(i) : s->RimColor), 1));
        DrawMark(painter, style, chart.CalcXPosValue(s->X(i)), chart.CalcYPosValue(s->Y(i)), 4);
      }
    }
    ASSERT_EQ(drawn, reference);
    QByteArray drawnPng, referencePng;
    QBuffer one(&drawnPng), two(&referencePng);
    ASSERT_TRUE(drawn.save(&one, "PNG"));
    ASSERT_TRUE(reference.save(&two, "PNG"));
    EXPECT_EQ(drawnPng, referencePng);
  }
}

// On vector surfaces a repeated position costs nothing either: the recorded picture of fifty
// points at one place is that of one point.
TEST(PointSeries, VectorSurfacesGetOneMarkPerPosition) {
  auto recorded = [](int repeats) {
    DrawnChart chart;
    Plain(chart);
    PointSeries* s = chart.AddPointSeries(QStringLiteral("s"));
    s->Style = PointerStyle::Triangle;
    for (int k = 0; k < repeats; ++k) s->AddXY(0.5, 0.5, kRed);
    s->AddXY(0.25, 0.25, kRed);
    QPicture picture;
    {
      QPainter painter(&picture);
      chart.Draw(painter, QRect(0, 0, 200, 200));
    }
    return picture.size();
  };
  EXPECT_EQ(recorded(50), recorded(1));
  EXPECT_GT(recorded(1), recorded(0));
}

// A progress that keeps every report and cancels from a given count on.
class RecordingProgress : public Progress {
 public:
  explicit RecordingProgress(std::int64_t cancelFrom) : cancelFrom_(cancelFrom) {}
  void Begin(const QString&, std::int64_t total) override { Total = total; }
  bool Advance(std::int64_t done) override {
    Reports.push_back(done);
    return done < cancelFrom_;
  }
  std::int64_t Total = -1;
  std::vector<std::int64_t> Reports;

 private:
  std::int64_t cancelFrom_;
};

// A long drawing reports the points of its series as it goes, in order, and changes nothing
// in the picture; a cancel stops it with the painter and the chart as they were before.
TEST(ChartDraw, ALongDrawingReportsItsPointsAndCanBeCancelled) {
  DrawnChart chart;
  HorizontalMap(chart);
  LineSeries* coast = chart.AddLineSeries(QStringLiteral("coast"));
  PointSeries* marks = chart.AddPointSeries(QStringLiteral("marks"));
  marks->Style = PointerStyle::Triangle;
  marks->HorizSize = 2;
  std::uint32_t seed = 7;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / double(1u << 24);
  };
  for (int i = 0; i < 150000; ++i) coast->AddXY(next(128, 146), next(30, 46), kGrey);
  for (int i = 0; i < 250000; ++i) marks->AddXY(next(128, 146), next(30, 46), kRed);
  const std::int64_t points = chart.PointsToDraw();
  ASSERT_EQ(points, 400000);
  const QSize size(900, 800);
  const QImage plain = Render(chart, size);

  auto drawWith = [&](RecordingProgress& progress, QImage& image, QPainter& painter) {
    ProgressStep step(&progress, QStringLiteral("step"), points);
    DrawProgress drawn{&step, 100};  // counted on from what came before
    chart.Draw(painter, QRect(QPoint(0, 0), image.size()), &drawn);
    return drawn.Done;
  };
  {
    RecordingProgress progress(INT64_MAX);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(drawWith(progress, image, painter), 100 + points);
    painter.end();
    EXPECT_EQ(image, plain);
    ASSERT_GT(progress.Reports.size(), 5u);
    EXPECT_TRUE(std::is_sorted(progress.Reports.begin(), progress.Reports.end()));
    EXPECT_LE(progress.Reports.back(), 100 + points);
    EXPECT_GT(progress.Reports.back(), 100 + points - 65536);
    // The marks report too (not only the lines), and often enough for a dialog.
    EXPECT_GT(progress.Reports[progress.Reports.size() - 2], 100 + 150000 + 65536);
    for (std::size_t i = 1; i < progress.Reports.size(); ++i)
      EXPECT_LE(progress.Reports[i] - progress.Reports[i - 1], 2 * 65536);
  }
  for (std::int64_t cancelFrom : {std::int64_t(70000), std::int64_t(300000)}) {
    SCOPED_TRACE(cancelFrom);  // in the lines, in the marks
    RecordingProgress progress(cancelFrom);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 3));
    EXPECT_THROW(drawWith(progress, image, painter), WorkCancelled);
    EXPECT_GE(progress.Reports.back(), cancelFrom);  // stopped part-way, at the cancel
    EXPECT_LT(progress.Reports.back(), 100 + points);
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().width(), 3);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(&chart.Mapping(), &chart.ScreenMapping());
    painter.end();
    EXPECT_EQ(Render(chart, size), plain);
  }
}

// The window repaints while an export's progress is up, the exported view among them: that
// paint must neither disturb the drawing under way nor draw from its half-used lists.
TEST(ChartDraw, APaintOfTheViewWhileItIsExportedShowsItsLastPicture) {
  Chart chart;
  HorizontalMap(chart);
  PointSeries* marks = chart.AddPointSeries(QStringLiteral("marks"));
  marks->Style = PointerStyle::Diamond;
  marks->HorizSize = 3;
  for (int i = 0; i < 300000; ++i)
    marks->AddXY(128 + (i % 997) * 0.018, 30 + (i % 991) * 0.016, kRed);
  chart.resize(400, 300);
  const QImage screen = chart.grab().toImage();

  auto exported = [&](bool paintMeanwhile) {
    class Repainting : public Progress {
     public:
      Repainting(Chart& chart, bool paint) : chart_(chart), paint_(paint) {}
      void Begin(const QString&, std::int64_t) override {}
      bool Advance(std::int64_t) override {
        if (paint_) {
          Shown = chart_.grab().toImage();  // the widget's paint, at once
          ++Paints;
        }
        return true;
      }
      int Paints = 0;
      QImage Shown;

     private:
      Chart& chart_;
      bool paint_;
    } progress(chart, paintMeanwhile);
    ProgressStep step(&progress, QStringLiteral("step"), chart.PointsToDraw());
    DrawProgress drawn{&step, 0};
    QImage image(900, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      chart.Draw(painter, image.rect(), &drawn);
    }
    if (paintMeanwhile) {
      EXPECT_GT(progress.Paints, 2);
      EXPECT_EQ(progress.Shown, screen);
    }
    return image;
  };
  EXPECT_EQ(exported(true), exported(false));
  EXPECT_EQ(chart.grab().toImage(), screen);
}

// Sizes from files: a mark half-size or line width far out of range is brought into the
// drawable range before any arithmetic (no overflow, no endless drawing).
TEST(PointSeries, SizesAndWidthsOutOfRangeAreClamped) {
  EXPECT_EQ(ClampMarkSize(INT_MAX), MaxMarkSize);
  EXPECT_EQ(ClampMarkSize(INT_MIN), 0);
  EXPECT_EQ(ClampMarkSize(7), 7);
  EXPECT_EQ(ClampLineWidth(INT_MAX), MaxLineWidth);
  EXPECT_EQ(ClampLineWidth(INT_MIN), 1);
  EXPECT_EQ(ClampLineWidth(2), 2);
  // Drawn as the nearest size in range would be.
  auto render = [](int size, int width) {
    DrawnChart chart;
    Plain(chart);
    chart.BottomAxis.AxisPen.Width = width;
    chart.LeftAxis.Grid = ChartPen{true, kGrey, width, false, false};
    LineSeries* line = chart.AddLineSeries(QStringLiteral("l"));
    line->PenWidth = width;
    line->AddXY(0.1, 0.2, kGreen);
    line->AddXY(0.9, 0.3, kGreen);
    PointSeries* s = chart.AddPointSeries(QStringLiteral("s"));
    s->HorizSize = s->VertSize = size;
    s->FillColor = kRed;
    s->AddXY(0.5, 0.5, 0);
    return Render(chart, {200, 200});
  };
  EXPECT_EQ(render(INT_MAX, INT_MAX), render(MaxMarkSize, MaxLineWidth));
  EXPECT_EQ(render(INT_MIN, INT_MIN), render(0, 1));
  EXPECT_EQ(render(-1, -1), render(0, 1));
  const QImage largest = render(INT_MAX, 1);
  EXPECT_EQ(At(largest, 100, 100), kRed) << "the largest mark covers the plot";
}

TEST(PointSeries, InactiveOrEmptySeriesDrawNothing) {
  DrawnChart chart;
  Plain(chart);
  QImage blank = Render(chart, {200, 200});
  PointSeries* s = chart.AddPointSeries(QStringLiteral("s"));
  chart.AddLineSeries(QStringLiteral("empty"));
  s->AddXY(0.5, 0.5, kRed);
  s->Active = false;
  EXPECT_EQ(Render(chart, {200, 200}), blank);
  s->Active = true;
  EXPECT_NE(Render(chart, {200, 200}), blank);
}

TEST(LineSeries, NullPointsBreakTheLineAndSegmentsTakeTheirEndPointsColour) {
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 10;
  chart.LeftAxis.Minimum = 0;
  chart.LeftAxis.Maximum = 10;
  LineSeries* line = chart.AddLineSeries(QStringLiteral("line"));
  line->AddXY(1, 5, kRed);
  line->AddXY(3, 5, kGreen);  // 1 -> 3 in green
  line->AddNull();
  line->AddXY(5, 5, kRed);
  line->AddXY(7, 5, kBlue);  // 5 -> 7 in blue
  line->AddXY(7, 8, kRed);   // 7 -> 7 up in red
  QImage image = Render(chart, {300, 300});
  int row = chart.CalcYPosValue(5);
  EXPECT_EQ(At(image, chart.CalcXPosValue(2), row), kGreen);
  EXPECT_EQ(At(image, chart.CalcXPosValue(4), row), kWhite);  // the break
  EXPECT_EQ(At(image, chart.CalcXPosValue(3.5), row), kWhite);
  EXPECT_EQ(At(image, chart.CalcXPosValue(6), row), kBlue);
  EXPECT_EQ(At(image, chart.CalcXPosValue(7), chart.CalcYPosValue(6.5)), kRed);
  EXPECT_EQ(At(image, chart.CalcXPosValue(0.5), row), kWhite);

  // A line series clipped to the plot area, with one-pixel dots at its points.
  line->Clear();
  line->AddXY(-5, 5.3, kRed);
  line->AddXY(15, 5.3, kRed);
  line->PenWidth = 1;
  image = Render(chart, {300, 300});
  row = chart.CalcYPosValue(5.3);
  QRect plot = chart.PlotRect();
  EXPECT_EQ(At(image, plot.left(), row), kRed);
  EXPECT_EQ(At(image, plot.left() - 1, row), kWhite);
  EXPECT_EQ(At(image, plot.right() + 1, row), kWhite);
}

TEST(LineSeries, PointDotsMarkEveryPointWithOnePixel) {
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 10;
  chart.LeftAxis.Minimum = 0;
  chart.LeftAxis.Maximum = 10;
  LineSeries* line = chart.AddLineSeries(QStringLiteral("line"));
  line->PointDots = true;
  line->AddXY(2.3, 6.3, kRed);  // lone points: only their dots show
  line->AddNull();
  line->AddXY(7.3, 3.3, kBlue);
  QImage image = Render(chart, {300, 300});
  QImage plot = image.copy(chart.PlotRect().adjusted(1, 0, 0, -1));
  QPoint a(chart.CalcXPosValue(2.3), chart.CalcYPosValue(6.3));
  QPoint b(chart.CalcXPosValue(7.3), chart.CalcYPosValue(3.3));
  EXPECT_EQ(At(image, a.x(), a.y()), kRed);
  EXPECT_EQ(At(image, b.x(), b.y()), kBlue);
  EXPECT_EQ(Drawn(plot), QRect(a - chart.PlotRect().topLeft() - QPoint(1, 0),
                               b - chart.PlotRect().topLeft() - QPoint(1, 0))
                             .normalized());
}

TEST(LineSeries, WideAndDottedPens) {
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 10;
  chart.LeftAxis.Minimum = 0;
  chart.LeftAxis.Maximum = 10;
  LineSeries* line = chart.AddLineSeries(QStringLiteral("line"));
  line->AddXY(1, 5, kRed);
  line->AddXY(9, 5, kRed);
  line->PenWidth = 3;
  QImage image = Render(chart, {300, 300});
  int row = chart.CalcYPosValue(5), x = chart.CalcXPosValue(5);
  EXPECT_EQ(At(image, x, row - 1), kRed);
  EXPECT_EQ(At(image, x, row + 1), kRed);
  EXPECT_EQ(At(image, x, row + 2), kWhite);

  line->PenWidth = 1;
  line->PenSmallDots = true;
  image = Render(chart, {300, 300});
  for (int px = x; px < x + 20; ++px)
    EXPECT_NE(At(image, px, row) == kRed, At(image, px + 1, row) == kRed) << px;

  // Small dots are a one-pixel pen's pattern: a wider line is drawn solid, plainly and in
  // mask mode alike (the west-east outline is dotted only at map-line width 1).
  line->PenWidth = 2;
  for (bool mask : {false, true}) {
    SCOPED_TRACE(mask);
    line->PenMask = mask;
    image = Render(chart, {300, 300});
    for (int px = x - 20; px < x + 20; ++px) EXPECT_EQ(At(image, px, row), kRed) << px;
  }
}

TEST(AxisMapping, CalcPosPointInvertsCalcPosValueOnEveryAxis) {
  for (bool inverted : {false, true}) {
    DrawnChart chart;
    Plain(chart);
    chart.RightAxis.Visible = true;
    chart.TopAxis.Visible = true;
    for (Axis* a : {&chart.BottomAxis, &chart.LeftAxis, &chart.RightAxis, &chart.TopAxis}) {
      a->Minimum = 30;
      a->Maximum = 46;
      a->Increment = 2;
      a->Inverted = inverted;
    }
    Render(chart, {500, 400}, QRect(40, 30, 420, 330));
    QRect plot = chart.PlotRect();
    ASSERT_TRUE(QRect(40, 30, 420, 330).contains(plot));
    for (Axis* a : {&chart.BottomAxis, &chart.LeftAxis, &chart.RightAxis, &chart.TopAxis}) {
      SCOPED_TRACE(testing::Message() << int(a->Side) << " inverted " << inverted);
      for (int p = chart.Pixels(a->Side).IStartPos - 20; p <= chart.Pixels(a->Side).IEndPos + 20;
           ++p)
        ASSERT_EQ(chart.PosOf(*a, chart.ValueAt(*a, p)), p);
      // Which end the minimum lies at.
      bool minimumAtStart = a->Horizontal() != inverted;
      EXPECT_EQ(chart.PosOf(*a, 30),
                minimumAtStart ? chart.Pixels(a->Side).IStartPos : chart.Pixels(a->Side).IEndPos);
      EXPECT_EQ(a->Horizontal() ? chart.Pixels(a->Side).IStartPos : chart.Pixels(a->Side).IEndPos,
                a->Horizontal() ? plot.left() : plot.bottom());
      // Outside pixels give outside values.
      double before = chart.ValueAt(*a, chart.Pixels(a->Side).IStartPos - 5);
      EXPECT_TRUE(before < 30 || before > 46);
    }
  }
}

TEST(AxisMapping, RangeWithoutExtentDoesNotDivideByZero) {
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = chart.BottomAxis.Maximum = 135;
  chart.LeftAxis.Minimum = chart.LeftAxis.Maximum = 0;
  chart.BottomAxis.Grid.Visible = true;
  chart.BottomAxis.MinorGrid.Visible = true;
  chart.BottomAxis.MinorTickCount = 3;
  chart.AddPointSeries(QStringLiteral("p"))->AddXY(135, 0, kRed);
  Render(chart, {200, 200});
  EXPECT_EQ(chart.CalcXPosValue(135), chart.Pixels(AxisSide::Bottom).IStartPos);
  EXPECT_EQ(chart.ValueAt(chart.BottomAxis, 100), 135);
}

TEST(AxisMapping, SeriesFollowTheirOwnAxes) {
  // A turned profile: elevation across an inverted bottom axis, latitude up the right axis.
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 3000;
  chart.BottomAxis.Inverted = true;
  chart.BottomAxis.Increment = 500;
  chart.LeftAxis.AxisPen.Visible = false;
  chart.RightAxis.Visible = true;
  chart.RightAxis.Labels = false;
  chart.RightAxis.Minimum = 30;
  chart.RightAxis.Maximum = 46;
  chart.RightAxis.AxisPen = ChartPen{true, 0, 2, false, false};
  PointSeries* s = chart.AddPointSeries(QStringLiteral("p"));
  s->VertAxis = AxisSide::Right;
  s->Style = PointerStyle::Rectangle;
  s->HorizSize = 1;
  s->FillColor = kBlue;
  s->RimColor = kBlue;
  s->AddXY(2500, 32, kRed);
  QImage image = Render(chart, {300, 400});
  int x = chart.PosOf(chart.BottomAxis, 2500), y = chart.PosOf(chart.RightAxis, 32);
  EXPECT_LT(x, chart.PosOf(chart.BottomAxis, 0));  // the highest elevation on the left
  EXPECT_EQ(At(image, x, y), kBlue);
  EXPECT_EQ(Drawn(image.copy(x - 3, y - 3, 7, 7)), QRect(2, 2, 3, 3));
  // The right axis line is drawn at the plot's right edge; the hidden left one is not.
  int mid = chart.PlotRect().center().y();
  EXPECT_EQ(At(image, chart.PlotRect().right(), mid), 0u);
  EXPECT_EQ(At(image, chart.PlotRect().left() + 1, mid), kWhite);
}

TEST(ChartDraw, WithoutAxesOnlyTheSeriesShow) {
  DrawnChart chart;
  HorizontalMap(chart);
  chart.AxesVisible = false;
  QImage image = Render(chart, {200, 200});
  EXPECT_TRUE(Drawn(image).isEmpty());
  // The mapping is still set: the plot fills the target within the margins.
  EXPECT_EQ(chart.PlotRect().left(), 6);
  EXPECT_EQ(chart.PlotRect().top(), 8);
}

TEST(ChartDraw, AfterDrawGetsThePainterPlainAndInTheTargetsCoordinates) {
  DrawnChart chart;
  HorizontalMap(chart);
  PointSeries* s = chart.AddPointSeries(QStringLiteral("p"));
  s->Style = PointerStyle::Cross;
  s->HorizSize = 4;
  s->AddXY(135, 40, kRed);
  bool called = false;
  QPoint markAt;
  chart.OnAfterDraw = [&](QPainter& painter) {
    called = true;
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
    EXPECT_EQ(painter.pen().width(), 1);
    EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::white));
    EXPECT_EQ(painter.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(painter.backgroundMode(), Qt::TransparentMode);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_FALSE(painter.hasClipping());
    // Inside the drawing the chart answers with that drawing's mapping.
    markAt = QPoint(chart.Mapping().CalcXPosValue(135), chart.Mapping().CalcYPosValue(40));
    painter.setPen(QPen(ToQColor(kGreen), 1));
    painter.drawPoint(markAt + QPoint(1, 1));
  };
  const QRect target(150, 120, 600, 500);
  QImage image = Render(chart, {900, 700}, target);
  ASSERT_TRUE(called);
  EXPECT_TRUE(target.contains(chart.PlotRect()));
  EXPECT_EQ(chart.PlotRect().left(), chart.CalcXPosValue(128));
  EXPECT_GE(chart.PlotRect().left(), target.left() + 18);        // margin and labels
  EXPECT_EQ(At(image, markAt.x(), markAt.y()), kRed);            // the series' mark
  EXPECT_EQ(At(image, markAt.x() + 1, markAt.y() + 1), kGreen);  // the overlay beside it
  // Nothing outside the target.
  EXPECT_TRUE(target.contains(Drawn(image)));

  // A bitmap copy lays the chart out in the bitmap's coordinates instead.
  chart.resize(400, 300);
  chart.OnAfterDraw = nullptr;
  QImage copy = chart.CopyBitmap();
  EXPECT_EQ(copy.size(), QSize(400, 300));
  EXPECT_EQ(copy.format(), QImage::Format_RGB32);
  EXPECT_EQ(copy, Render(chart, {400, 300}));
  EXPECT_LT(chart.PlotRect().right(), 400);
  EXPECT_LT(chart.CalcXPosValue(128), 150);
}

TEST(ChartDraw, AxisLabelHookRewritesEveryLabel) {
  DrawnChart chart;
  Plain(chart);
  chart.BottomAxis.Minimum = 0;
  chart.BottomAxis.Maximum = 4;
  chart.BottomAxis.Increment = 1;
  chart.BottomAxis.AxisValuesFormat = "###0m";
  chart.BottomAxis.LabelsColor = kRed;
  chart.LeftAxis.Labels = false;
  std::vector<QString> seen;
  chart.OnGetAxisLabel = [&](const Axis& axis, QString& text) {
    EXPECT_EQ(axis.Side, AxisSide::Bottom);
    seen.push_back(text);
  };
  QImage withLabels = Render(chart, {300, 200});
  EXPECT_EQ(seen, (std::vector<QString>{"0m", "1m", "2m", "3m", "4m"}));
  // Below the axis line and its ticks.
  const int below = chart.PlotRect().bottom() + chart.BottomAxis.TickLength + 1;
  QRect strip(0, below, 300, 200 - below);
  auto redIn = [&](const QImage& image) {
    int n = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = strip.left(); x <= strip.right(); ++x) n += At(image, x, y) != kWhite;
    return n;
  };
  EXPECT_GT(redIn(withLabels), 20);
  chart.OnGetAxisLabel = [](const Axis&, QString& text) { text = QStringLiteral(" "); };
  QImage blanked = Render(chart, {300, 200});
  EXPECT_EQ(redIn(blanked), 0);
}

// Labels are placed by their values: with LabelsOnAxis off only a value outside the axis
// loses its label. The labels at both ends, centred on the axis' first and last pixel, are
// drawn, and the plot area keeps room for their outer halves inside the target however
// narrow the margins.
TEST(ChartDraw, LabelsAtTheEndsOfTheAxisAreDrawnWithRoomKept) {
  struct Case {
    double Minimum, Maximum;
    int MarginPercent;
    bool OnAxis;
  };
  for (const Case& c : {Case{0, 4, 3, false}, Case{0, 4, 0, false}, Case{0, 4, 0, true},
                        Case{128, 146, 0, false}, Case{0, 4 - 1e-12, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.Minimum << ".." << c.Maximum << " margin "
                                    << c.MarginPercent << " on axis " << c.OnAxis);
    DrawnChart chart;
    Plain(chart);
    chart.MarginLeft = chart.MarginRight = c.MarginPercent;
    chart.BottomAxis.Minimum = c.Minimum;
    chart.BottomAxis.Maximum = c.Maximum;
    chart.BottomAxis.Increment = 1;
    chart.BottomAxis.LabelsSeparation = 0;
    chart.BottomAxis.LabelsOnAxis = c.OnAxis;
    chart.BottomAxis.LabelsColor = kRed;
    chart.BottomAxis.AxisValuesFormat = "###0m";
    chart.LeftAxis.Labels = false;
    chart.LeftAxis.TickLength = 0;
    chart.LeftAxis.AxisPen.Visible = false;
    const QImage image = Render(chart, {300, 200});
    const int first = chart.Pixels(AxisSide::Bottom).IStartPos;
    const int last = chart.Pixels(AxisSide::Bottom).IEndPos;
    EXPECT_EQ(first, chart.PlotRect().left());
    EXPECT_EQ(last, chart.PlotRect().right());
    // Label pixels under the axis on either side of its first and of its last pixel.
    const int top = chart.PlotRect().bottom() + chart.BottomAxis.TickLength + 1;
    auto inked = [&](int from, int to) {
      int n = 0;
      for (int y = top; y < 200; ++y)
        for (int x = std::max(from, 0); x <= std::min(to, 299); ++x) n += At(image, x, y) != kWhite;
      return n;
    };
    EXPECT_GT(inked(first - 20, first - 1), 3) << "the first label's outer half";
    EXPECT_GT(inked(first + 1, first + 20), 3) << "the first label's inner half";
    EXPECT_GT(inked(last - 20, last - 1), 3) << "the last label's inner half";
    EXPECT_GT(inked(last + 1, last + 20), 3) << "the last label's outer half";
    // The whole label inside the image: its outer column is white.
    EXPECT_EQ(inked(0, 0) + inked(299, 299), 0);
  }
}

std::vector<QString> warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) warnings.push_back(text);
}

TEST(ChartDraw, VectorTargetsDrawMaskedLinesPlainlyWithoutComplaint) {
  DrawnChart chart;
  HorizontalMap(chart);
  chart.BottomAxis.Grid = ChartPen{true, 0x1020FF, 1, false, true};  // masked, red-ish
  chart.LeftAxis.MinorGrid = ChartPen{true, 0x808080, 1, true, true};
  chart.LeftAxis.MinorTickCount = 3;
  LineSeries* line = chart.AddLineSeries(QStringLiteral("coast"));
  line->PenMask = true;
  line->AddXY(130, 35, 0x00A000);
  line->AddXY(140, 40, 0x00A000);
  PointSeries* points = chart.AddPointSeries(QStringLiteral("p"));
  points->Style = PointerStyle::Triangle;
  points->AddXY(135, 38, 0);

  warnings.clear();
  QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
  QBuffer svgBytes;
#if VELNA_HAVE_SVG
  {
    QSvgGenerator svg;
    svg.setOutputDevice(&svgBytes);
    svg.setSize(QSize(600, 650));
    svg.setViewBox(QRect(0, 0, 600, 650));
    QPainter painter(&svg);
    chart.Draw(painter, QRect(0, 0, 600, 650));
  }
#endif
  QBuffer pdfBytes;
  pdfBytes.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&pdfBytes);
    QPainter painter(&pdf);
    chart.Draw(painter, QRect(0, 0, 600, 650));
  }
  qInstallMessageHandler(previous);
  for (const QString& w : warnings) ADD_FAILURE() << w.toStdString();
  EXPECT_GT(pdfBytes.size(), 1000);
#if VELNA_HAVE_SVG
  QString svgText = QString::fromUtf8(svgBytes.data());
  EXPECT_TRUE(svgText.contains(QStringLiteral("#ff2010"))) << "the masked grid, drawn plainly";
  EXPECT_TRUE(svgText.contains(QStringLiteral("#00a000"))) << "the masked line, drawn plainly";
  EXPECT_FALSE(svgText.contains(QStringLiteral("<image")));  // marks stay vectors
#endif
}

// The widget's paint keeps a picture of what does not change between redraws (background,
// grid, axes, labels, map lines) and draws only the points over it; anything that picture
// shows, changed, makes it anew. At every step the screen equals a fresh drawing.
TEST(ChartWidget, PaintKeepsThePictureOfWhatDoesNotChange) {
  DrawnChart chart;
  HorizontalMap(chart);
  chart.resize(320, 260);
  LineSeries* line = chart.AddLineSeries(QStringLiteral("coast"));
  line->AddXY(130, 35, 0x00A000);
  line->AddXY(140, 40, 0x00A000);
  PointSeries* points = chart.AddPointSeries(QStringLiteral("p"));
  points->AddXY(135, 38, 0);
  auto painted = [&] {
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    chart.render(&image);
    return image;
  };
  struct Step {
    const char* What;
    std::function<void()> Change;
    bool Redrawn;
  };
  const Step steps[] = {
      {"first paint", [] {}, true},
      {"again", [] {}, false},
      {"a point added", [&] { points->AddXY(131, 44, 0); }, false},
      {"the marks restyled", [&] { points->Style = PointerStyle::Circle; }, false},
      {"the points cleared", [&] { points->Clear(); }, false},
      {"a map-line point added", [&] { line->AddXY(141, 41, 0x00A000); }, true},
      {"the map lines wider", [&] { line->PenWidth = 2; }, true},
      {"another step", [&] { chart.LeftAxis.Increment = 1; }, true},
      {"a label rewritten",
       [&] { chart.OnGetAxisLabel = [](const Axis&, QString& t) { t += "x"; }; }, true},
      {"another margin", [&] { chart.MarginLeft = 9; }, true},
      {"another size", [&] { chart.resize(300, 280); }, true},
      {"the map lines hidden", [&] { line->Active = false; }, true},
  };
  int redraws = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    const QImage screen = painted();
    redraws += step.Redrawn ? 1 : 0;
    EXPECT_EQ(chart.BaseRedraws(), redraws);
    EXPECT_EQ(screen, Render(chart, chart.size()));
  }
}

TEST(ChartWidget, MousePressReportsWidgetPixels) {
  DrawnChart chart;
  chart.resize(200, 100);
  std::vector<QPoint> presses;
  int doubles = 0;
  QObject::connect(&chart, &Chart::MouseDown,
                   [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                     EXPECT_EQ(b, Qt::LeftButton);
                     presses.emplace_back(x, y);
                   });
  QObject::connect(&chart, &Chart::DoubleClicked, [&] { ++doubles; });
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(37, 21), QPointF(37, 21), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &press);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(37, 21), QPointF(37, 21), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &dbl);
  EXPECT_EQ(presses, std::vector<QPoint>{QPoint(37, 21)});
  EXPECT_EQ(doubles, 1);
}

}  // namespace
}  // namespace velna
