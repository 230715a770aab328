#include "chart/chart.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/axis_math.h"
#include "platform/convert.h"
#include "platform/guard.h"

namespace velna {

namespace {

int Percent(int length, int percent) {
  return static_cast<int>(Nearest(static_cast<long double>(length) * percent / 100));
}

bool SupportsRasterOps(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  return engine != nullptr && engine->hasFeature(QPaintEngine::RasterOpModes);
}

// The loop's side of a drawing's progress: point i of the series being drawn (the marks are
// drawn in the order of their points, so i only grows). Nothing without a progress.
class ProgressTicker {
 public:
  explicit ProgressTicker(const DrawProgress* progress)
      : step_(progress != nullptr ? progress->Step : nullptr),
        done_(progress != nullptr ? progress->Done : 0) {}
  void operator()(std::size_t i) const {
    if (step_ != nullptr) step_->Tick(done_ + std::int64_t(i));
  }

 private:
  ProgressStep* step_;
  std::int64_t done_;
};

// Pen of a grid or axis line, with the mask expressed as a raster op where the engine has them.
void ApplyPen(QPainter& painter, const ChartPen& pen, bool rasterOps) {
  QPen qpen(ToQColor(pen.Color));
  qpen.setWidth(ClampLineWidth(pen.Width));
  if (pen.SmallDots) qpen.setDashPattern({1.0, 1.0});
  painter.setPen(qpen);
  painter.setCompositionMode(pen.Mask && rasterOps ? QPainter::RasterOp_SourceAndDestination
                                                   : QPainter::CompositionMode_SourceOver);
}

// The image a painter writes to, when marks may be copied into its pixels directly: a 32-bit
// QImage reached through a translation only, painted plainly.
QImage* DirectImage(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  if (painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::Raster)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  if (painter.deviceTransform().type() > QTransform::TxTranslate) return nullptr;
  if (painter.opacity() != 1.0) return nullptr;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return nullptr;
  return image;
}

}  // namespace

// A painter's target seen as pixels (see DirectTargetOf).
struct DirectTarget {
  QImage* Image = nullptr;
  int Ox = 0, Oy = 0;
  QRect Clip;
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRgb* Pixel(int x, int y) const { return reinterpret_cast<QRgb*>(Bits + y * Stride) + x; }
};

namespace {

// A painter's target seen as pixels: the image, the painter's translation and the clip
// (the caller's clip by its bounding rectangle, and the image's bounds), in device pixels.
// Only for raster images; Image is null for any other surface.
DirectTarget DirectTargetOf(QPainter& painter, const QRect& clip) {
  DirectTarget d;
  QImage* image = DirectImage(painter);
  if (image == nullptr) return d;
  const QTransform& t = painter.deviceTransform();
  d.Ox = static_cast<int>(std::lround(t.dx()));
  d.Oy = static_cast<int>(std::lround(t.dy()));
  QRect c = clip;
  if (painter.hasClipping()) c &= painter.clipBoundingRect().toAlignedRect();
  d.Clip = c.translated(d.Ox, d.Oy) & image->rect();
  d.Image = image;
  d.Bits = image->bits();
  d.Stride = image->bytesPerLine();
  return d;
}

// A one-pixel grid line straight into the image: pixels from..to (inclusive) along the row
// or column at `at`, every other one from `from` on when dotted, ANDed in mask mode. The same
// pixels as the painter's one-pixel line with a one-on, one-off pattern.
void DirectGridLine(const DirectTarget& d, bool vertical, int at, int from, int to,
                    const ChartPen& pen) {
  const QRgb colour = 0xFF000000u | ToQColor(pen.Color).rgb();
  const int stepBy = pen.SmallDots ? 2 : 1;
  if (vertical) {
    at += d.Ox;
    from += d.Oy;
    to += d.Oy;
    if (at < d.Clip.left() || at > d.Clip.right()) return;
    for (int y = from; y <= to; y += stepBy) {
      if (y < d.Clip.top() || y > d.Clip.bottom()) continue;
      QRgb* p = d.Pixel(at, y);
      *p = pen.Mask ? (*p & colour) : colour;
    }
  } else {
    at += d.Oy;
    from += d.Ox;
    to += d.Ox;
    if (at < d.Clip.top() || at > d.Clip.bottom()) return;
    QRgb* row = d.Pixel(0, at);
    for (int x = from; x <= to; x += stepBy) {
      if (x < d.Clip.left() || x > d.Clip.right()) continue;
      row[x] = pen.Mask ? (row[x] & colour) : colour;
    }
  }
}

QString FormatLabel(const Axis& axis, double value) {
  return QString::fromStdString(FormatFloat(axis.AxisValuesFormat, value));
}

// The labels of one axis as drawn: pixel along the axis and text (after the hook).
struct AxisTick {
  int Pixel;
  QString Text;
  bool operator==(const AxisTick&) const = default;
};

struct AxisPlan {
  std::vector<double> Majors;
  std::vector<AxisTick> Ticks;
  int Room = 0;  // pixels taken outside the plot area
  bool operator==(const AxisPlan&) const = default;
};

// Where an axis lies on the plot area: along its bottom or top row, or its left or right
// column, and which way is away from the plot area (ticks and labels go that way).
struct SideGeometry {
  bool Horizontal;  // the axis runs across
  int Edge;         // the row (across) or column (up) of the axis line
  int Outward;      // +1 or -1
};

SideGeometry GeometryOf(AxisSide side, const QRect& plot) {
  switch (side) {
    case AxisSide::Bottom:
      return {true, plot.bottom(), 1};
    case AxisSide::Top:
      return {true, plot.top(), -1};
    case AxisSide::Left:
      return {false, plot.left(), -1};
    case AxisSide::Right:
      return {false, plot.right(), 1};
  }
  return {true, plot.bottom(), 1};
}

constexpr AxisSide kSides[4] = {AxisSide::Bottom, AxisSide::Left, AxisSide::Right, AxisSide::Top};

int Index(AxisSide side) {
  return static_cast<int>(side);
}

int HalfPen(const ChartPen& pen) {
  return ClampLineWidth(pen.Width) / 2;
}

}  // namespace

int ClampMarkSize(int size) {
  return std::clamp(size, 0, MaxMarkSize);
}

int ClampLineWidth(int width) {
  return std::clamp(width, 1, MaxLineWidth);
}

int ChartMapping::CalcPosValue(AxisSide side, double value) const {
  if (chart_ == nullptr) return 0;
  return chart_->GetAxis(side).CalcPosValue(value, Pixels(side));
}

double ChartMapping::CalcPosPoint(AxisSide side, int pixel) const {
  if (chart_ == nullptr) return 0;
  return chart_->GetAxis(side).CalcPosPoint(pixel, Pixels(side));
}

// One drawing's plan: where everything goes, worked out before anything is drawn.
struct Chart::Frame {
  QRect Target;
  QRect Inner;          // inside the margins
  int TitleHeight = 0;  // 0: no title
  AxisPlan Plans[4];
  ChartMapping Map;
  bool RasterOps = false;
  const AxisPlan& Plan(AxisSide side) const { return Plans[Index(side)]; }
};

// What the screen's picture of the unchanging part was drawn from: when all of it is the same
// at the next paint, so is the picture.
struct Chart::BaseKey {
  QSize Size;
  QRect Inner;
  QString TitleText;
  bool TitleVisible;
  QFont TitleFont;
  Colour TitleColor, BackColor;
  bool BackTransparent, AxesVisible, RasterOps;
  Axis Axes[4];
  AxisPlan Plans[4];
  AxisPixels Pixels[4];
  QRect PlotRect;
  struct LineState {
    const LineSeries* Line;
    std::uint64_t Revision;
    bool Active;
    AxisSide HorizAxis, VertAxis;
    int PenWidth;
    bool PenMask, PenSmallDots, PointDots;
    bool operator==(const LineState&) const = default;
  };
  std::vector<LineState> Lines;
  bool operator==(const BaseKey&) const = default;
};

struct Chart::BaseCache {
  bool Valid = false;
  BaseKey Key;
  QImage Image;
};

Chart::Chart(QWidget* parent) : QWidget(parent) {
  BottomAxis.Side = AxisSide::Bottom;
  LeftAxis.Side = AxisSide::Left;
  RightAxis.Side = AxisSide::Right;
  TopAxis.Side = AxisSide::Top;
  // The right and top axes are there for the layouts that turn a view; off by default.
  RightAxis.Visible = false;
  TopAxis.Visible = false;
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

Axis& Chart::GetAxis(AxisSide side) {
  switch (side) {
    case AxisSide::Bottom:
      return BottomAxis;
    case AxisSide::Left:
      return LeftAxis;
    case AxisSide::Right:
      return RightAxis;
    case AxisSide::Top:
      return TopAxis;
  }
  return BottomAxis;
}

const Axis& Chart::GetAxis(AxisSide side) const {
  return const_cast<Chart*>(this)->GetAxis(side);
}

LineSeries* Chart::AddLineSeries(const QString& name) {
  auto series = std::make_unique<LineSeries>(name);
  LineSeries* raw = series.get();
  series_.push_back(std::move(series));
  return raw;
}

PointSeries* Chart::AddPointSeries(const QString& name) {
  auto series = std::make_unique<PointSeries>(name);
  PointSeries* raw = series.get();
  series_.push_back(std::move(series));
  return raw;
}

ChartMapping Chart::Draw(QPainter& painter, const QRect& target, DrawProgress* progress) {
  DrawProgress* const outer = progress_;
  progress_ = progress != nullptr && progress->Step != nullptr ? progress : nullptr;
  ScopeExit restore([&] { progress_ = outer; });
  return DrawFrame(painter, target, nullptr);
}

std::int64_t Chart::PointsToDraw() const {
  std::int64_t points = 0;
  for (const auto& s : series_)
    if (s->Active) points += std::int64_t(s->Count());
  return points;
}

// The grid and labels of one axis whose pixel ends are already set.
void Chart::PlanAxis(QPaintDevice* device, Axis& axis, Frame& frame) {
  AxisPlan& plan = frame.Plans[Index(axis.Side)];
  AxisPixels& pixels = frame.Map.axes_[Index(axis.Side)];
  const QFontMetrics fm(axis.LabelsFont, device);
  const int labelSize = axis.Horizontal()
                            ? std::max(fm.horizontalAdvance(FormatLabel(axis, axis.Minimum)),
                                       fm.horizontalAdvance(FormatLabel(axis, axis.Maximum)))
                            : fm.height();
  const int length = std::abs(pixels.IEndPos - pixels.IStartPos);
  const double lo = std::min(axis.Minimum, axis.Maximum), hi = std::max(axis.Minimum, axis.Maximum);
  double step = EffectiveStep(lo, hi, axis.Increment, length, labelSize, axis.LabelsSeparation);
  // Never more lines than pixels, whatever the settings.
  while ((hi - lo) / step > 2.0 * (length + 2)) step = NextNiceStep(step);
  pixels.EffectiveIncrement = step;
  plan.Majors = MajorGridValues(lo, hi, step);
  plan.Ticks.clear();
  if (!AxesVisible || !axis.Visible || !axis.Labels) return;
  for (double v : plan.Majors) {
    QString text = FormatLabel(axis, v);
    if (OnGetAxisLabel) OnGetAxisLabel(axis, text);
    plan.Ticks.push_back({axis.CalcPosValue(v, pixels), text});
  }
}

// Margins, title, the room each axis takes, and so the plot area and every axis' pixel ends.
// Horizontal axes take the height of one label line; vertical axes the widest label, which
// depends on their step, which depends on the plot height: so vertical axes first. Labels
// centred on the ends of an axis reach half their size past it: the plot area keeps that much
// room inside the target.
void Chart::PlanFrame(QPaintDevice* device, const QRect& target, Frame& frame) {
  frame.Target = target;
  frame.Map = ChartMapping(this);
  frame.Inner = target.adjusted(std::max(Percent(target.width(), MarginLeft), MinMarginLeft),
                                std::max(Percent(target.height(), MarginTop), MinMarginTop),
                                -std::max(Percent(target.width(), MarginRight), MinMarginRight),
                                -std::max(Percent(target.height(), MarginBottom), MinMarginBottom));
  frame.TitleHeight = 0;
  if (TitleVisible && !TitleText.isEmpty())
    frame.TitleHeight = QFontMetrics(TitleFont, device).height() + 2;

  auto shown = [&](const Axis& a) { return AxesVisible && a.Visible; };
  auto labelled = [&](const Axis& a) { return shown(a) && a.Labels; };
  auto baseRoom = [&](const Axis& a) {
    const int fixed = FixedAxisRoom[Index(a.Side)];
    if (fixed >= 0) return fixed;
    return shown(a) ? std::max(a.TickLength, 0) + HalfPen(a.AxisPen) : 0;
  };
  auto fixedRoom = [&](const Axis& a) { return FixedAxisRoom[Index(a.Side)] >= 0; };

  for (AxisSide side : {AxisSide::Bottom, AxisSide::Top}) {
    const Axis& a = GetAxis(side);
    int room = baseRoom(a);
    if (!fixedRoom(a) && labelled(a)) room += QFontMetrics(a.LabelsFont, device).height() + 1;
    frame.Plans[Index(side)].Room = room;
  }
  int plotTop = frame.Inner.top() + frame.TitleHeight + frame.Plans[Index(AxisSide::Top)].Room;
  int plotBottom = frame.Inner.bottom() - frame.Plans[Index(AxisSide::Bottom)].Room;
  // Room for half a label line above the top and below the bottom label of a vertical axis.
  for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
    const Axis& a = GetAxis(side);
    if (!labelled(a)) continue;
    const int half = QFontMetrics(a.LabelsFont, device).height() / 2;
    plotTop = std::max(plotTop, target.top() + half);
    plotBottom = std::min(plotBottom, target.bottom() - half);
  }
  plotBottom = std::max(plotBottom, plotTop);
  for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
    Axis& a = GetAxis(side);
    AxisPlan& plan = frame.Plans[Index(side)];
    frame.Map.axes_[Index(side)].IStartPos = plotTop;
    frame.Map.axes_[Index(side)].IEndPos = plotBottom;
    PlanAxis(device, a, frame);
    plan.Room = baseRoom(a);
    if (!fixedRoom(a) && labelled(a)) {
      const QFontMetrics fm(a.LabelsFont, device);
      int widest = 0;
      for (const AxisTick& t : plan.Ticks) widest = std::max(widest, fm.horizontalAdvance(t.Text));
      plan.Room += widest + 2;
    }
  }
  int plotLeft = frame.Inner.left() + frame.Plans[Index(AxisSide::Left)].Room;
  int plotRight =
      std::max(frame.Inner.right() - frame.Plans[Index(AxisSide::Right)].Room, plotLeft);
  auto planAcross = [&] {
    for (AxisSide side : {AxisSide::Bottom, AxisSide::Top}) {
      frame.Map.axes_[Index(side)].IStartPos = plotLeft;
      frame.Map.axes_[Index(side)].IEndPos = plotRight;
      PlanAxis(device, GetAxis(side), frame);
    }
  };
  planAcross();
  // Half the first and last label of a horizontal axis: when the margins leave less, the plot
  // area narrows and the axes are planned again.
  int needLeft = 0, needRight = 0;
  for (AxisSide side : {AxisSide::Bottom, AxisSide::Top}) {
    const Axis& a = GetAxis(side);
    const std::vector<AxisTick>& ticks = frame.Plans[Index(side)].Ticks;
    if (ticks.empty()) continue;
    const QFontMetrics fm(a.LabelsFont, device);
    for (const AxisTick& t : ticks) {
      const int w = fm.horizontalAdvance(t.Text);
      // One pixel more on each side: the edge of the target stays clear.
      needLeft = std::max(needLeft, target.left() + 1 - (t.Pixel - w / 2));
      needRight = std::max(needRight, (t.Pixel - w / 2 + w) - target.right());
    }
  }
  if (needLeft > 0 || needRight > 0) {
    plotLeft += std::max(needLeft, 0);
    plotRight = std::max(plotRight - std::max(needRight, 0), plotLeft);
    planAcross();
  }
  frame.Map.plotRect_ = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
}

std::size_t Chart::FirstPointSeries() const {
  for (std::size_t i = 0; i < series_.size(); ++i)
    if (dynamic_cast<const PointSeries*>(series_[i].get()) != nullptr) return i;
  return series_.size();
}

Chart::BaseKey Chart::KeyOf(const Frame& frame) const {
  BaseKey key{frame.Target.size(),
              frame.Inner,
              TitleText,
              TitleVisible,
              TitleFont,
              TitleColor,
              BackColor,
              BackTransparent,
              AxesVisible,
              frame.RasterOps,
              {},
              {},
              {},
              frame.Map.PlotRect(),
              {}};
  for (int i = 0; i < 4; ++i) {
    key.Axes[i] = GetAxis(kSides[i]);
    key.Plans[i] = frame.Plans[i];
    key.Pixels[i] = frame.Map.axes_[i];
  }
  const std::size_t end = FirstPointSeries();
  for (std::size_t i = 0; i < end; ++i) {
    const auto* line = static_cast<const LineSeries*>(series_[i].get());
    key.Lines.push_back({line, line->Revision(), line->Active, line->HorizAxis, line->VertAxis,
                         line->PenWidth, line->PenMask, line->PenSmallDots, line->PointDots});
  }
  return key;
}

ChartMapping Chart::DrawFrame(QPainter& painter, const QRect& target, BaseCache* cache) {
  Frame frame;
  PlanFrame(painter.device(), target, frame);
  frame.RasterOps = SupportsRasterOps(painter);
  const ChartMapping* outer = drawing_;
  drawing_ = &frame.Map;
  ScopeExit restore([&] { drawing_ = outer; });

  const std::size_t firstPoints = FirstPointSeries();
  painter.save();
  // Also when a cancel leaves the drawing half done.
  bool restored = false;
  ScopeExit restoreOnCancel([&] {
    if (!restored) painter.restore();
  });
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (cache == nullptr) {
    DrawBase(painter, frame);
  } else {
    // The screen: the unchanging part from the picture kept of it, drawn again only when
    // anything it shows has changed.
    BaseKey key = KeyOf(frame);
    if (!cache->Valid || !(cache->Key == key)) {
      cache->Valid = false;
      cache->Image = QImage(target.size(), QImage::Format_RGB32);
      cache->Image.fill(Qt::white);
      {
        QPainter base(&cache->Image);
        base.setRenderHint(QPainter::Antialiasing, false);
        base.translate(-target.topLeft());
        DrawBase(base, frame);
      }
      cache->Key = std::move(key);
      cache->Valid = true;
      ++baseRedraws_;
    }
    painter.drawImage(target.topLeft(), cache->Image);
  }
  painter.setClipRect(frame.Map.PlotRect(), Qt::IntersectClip);
  DrawSeries(painter, frame, firstPoints, series_.size());
  painter.restore();
  restored = true;
  RunAfterDraw(painter);
  return frame.Map;
}

// Everything up to the first point series: background, title, grid, axes, labels, and the
// line series added before any point series.
void Chart::DrawBase(QPainter& painter, const Frame& frame) {
  DrawBackground(painter, frame);
  if (AxesVisible) {
    DrawGrid(painter, frame);
    DrawAxisLines(painter, frame);
    DrawTicksAndLabels(painter, frame);
  }
  painter.save();
  ScopeExit restore([&painter] { painter.restore(); });  // also when a cancel stops the lines
  painter.setClipRect(frame.Map.PlotRect(), Qt::IntersectClip);
  DrawSeries(painter, frame, 0, FirstPointSeries());
}

void Chart::DrawBackground(QPainter& painter, const Frame& frame) {
  if (!BackTransparent) painter.fillRect(frame.Target, ToQColor(BackColor));
  if (frame.TitleHeight == 0) return;
  painter.setFont(TitleFont);
  painter.setPen(ToQColor(TitleColor));
  const QRect titleRect(frame.Inner.left(), frame.Inner.top(), frame.Inner.width(),
                        frame.TitleHeight - 2);
  painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, TitleText);
}

// Minor lines first, then the major lines over them. On raster images the one-pixel lines
// go straight into the pixels (the painter would hand each long line's spans to worker
// threads, which costs more than the line).
void Chart::DrawGrid(QPainter& painter, const Frame& frame) {
  const QRect plot = frame.Map.PlotRect();
  const DirectTarget direct = DirectTargetOf(painter, frame.Target);
  for (AxisSide side : kSides) {
    const Axis& a = GetAxis(side);
    if (!a.Visible) continue;
    const AxisPixels& at = frame.Map.Pixels(side);
    const ChartPen* current = nullptr;
    auto lineAt = [&](int p, const ChartPen& pen) {
      if (direct.Image != nullptr && pen.Width <= 1) {
        if (a.Horizontal())
          DirectGridLine(direct, true, p, plot.top(), plot.bottom(), pen);
        else
          DirectGridLine(direct, false, p, plot.left(), plot.right(), pen);
        return;
      }
      if (current != &pen) {
        ApplyPen(painter, pen, frame.RasterOps);
        current = &pen;
      }
      if (a.Horizontal())
        painter.drawLine(p, plot.top(), p, plot.bottom());
      else
        painter.drawLine(plot.left(), p, plot.right(), p);
    };
    const double step = at.EffectiveIncrement;
    if (a.MinorGrid.Visible && a.MinorTickCount > 0) {
      const double lo = std::min(a.Minimum, a.Maximum), hi = std::max(a.Minimum, a.Maximum);
      std::vector<int> pixels;
      for (double v : MajorGridValues(lo - step, hi + step, step))
        pixels.push_back(a.CalcPosValue(v, at));
      for (int p : MinorGridPixels(pixels, a.MinorTickCount, std::min(at.IStartPos, at.IEndPos),
                                   std::max(at.IStartPos, at.IEndPos)))
        lineAt(p, a.MinorGrid);
    }
    if (a.Grid.Visible)
      for (double v : frame.Plan(side).Majors) lineAt(a.CalcPosValue(v, at), a.Grid);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Chart::DrawAxisLines(QPainter& painter, const Frame& frame) {
  const QRect plot = frame.Map.PlotRect();
  for (AxisSide side : kSides) {
    const Axis& a = GetAxis(side);
    if (!a.Visible || !a.AxisPen.Visible) continue;
    const SideGeometry g = GeometryOf(side, plot);
    ApplyPen(painter, a.AxisPen, frame.RasterOps);
    if (g.Horizontal)
      painter.drawLine(plot.left(), g.Edge, plot.right(), g.Edge);
    else
      painter.drawLine(g.Edge, plot.top(), g.Edge, plot.bottom());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

// Ticks outward from the axis line at the major values; the labels beyond them. With
// LabelsOnAxis off, a label whose value lies outside the axis is left out.
void Chart::DrawTicksAndLabels(QPainter& painter, const Frame& frame) {
  const QRect plot = frame.Map.PlotRect();
  for (AxisSide side : kSides) {
    const Axis& a = GetAxis(side);
    if (!a.Visible) continue;
    const SideGeometry g = GeometryOf(side, plot);
    const AxisPixels& at = frame.Map.Pixels(side);
    const int tick = std::max(a.TickLength, 0);
    const int off = HalfPen(a.AxisPen);
    if (tick > 0) {
      painter.setPen(QPen(ToQColor(a.AxisPen.Color), 1));
      const int from = g.Edge + g.Outward * (off + 1), to = g.Edge + g.Outward * (off + tick);
      for (double v : frame.Plan(side).Majors) {
        const int p = a.CalcPosValue(v, at);
        if (g.Horizontal)
          painter.drawLine(p, from, p, to);
        else
          painter.drawLine(from, p, to, p);
      }
    }
    const std::vector<AxisTick>& ticks = frame.Plan(side).Ticks;
    if (ticks.empty()) continue;
    painter.setFont(a.LabelsFont);
    painter.setPen(ToQColor(a.LabelsColor));
    const QFontMetrics fm = painter.fontMetrics();
    const int gap = off + tick + 1;
    const int axisLo = std::min(at.IStartPos, at.IEndPos),
              axisHi = std::max(at.IStartPos, at.IEndPos);
    for (const AxisTick& t : ticks) {
      if (!a.LabelsOnAxis && (t.Pixel < axisLo || t.Pixel > axisHi)) continue;
      const int w = fm.horizontalAdvance(t.Text), h = fm.height();
      int left, top;
      if (g.Horizontal) {
        const int near = g.Edge + g.Outward * gap;
        left = t.Pixel - w / 2;
        top = g.Outward > 0 ? near : near - h;
      } else {
        const int near = g.Edge + g.Outward * (gap + 1);
        left = g.Outward > 0 ? near : near - w;
        top = t.Pixel - h / 2;
      }
      painter.drawText(left, top + fm.ascent(), t.Text);
    }
  }
}

void Chart::DrawSeries(QPainter& painter, const Frame& frame, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const Series& s = *series_[i];
    if (!s.Active || s.Count() == 0) continue;
    if (auto* line = dynamic_cast<const LineSeries*>(&s))
      DrawLineSeries(painter, frame, *line);
    else if (auto* points = dynamic_cast<const PointSeries*>(&s))
      DrawPointSeries(painter, frame, *points);
    if (progress_ != nullptr) {
      progress_->Done += std::int64_t(s.Count());
      progress_->Step->Tick(progress_->Done);
    }
  }
}

void Chart::RunAfterDraw(QPainter& painter) {
  if (!OnAfterDraw) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
  painter.setBackgroundMode(Qt::TransparentMode);
  OnAfterDraw(painter);
  painter.restore();
}

void Chart::DrawLineSeries(QPainter& painter, const Frame& frame, const LineSeries& series) {
  const AxisTransform h = GetAxis(series.HorizAxis).Transform(frame.Map.Pixels(series.HorizAxis));
  const AxisTransform v = GetAxis(series.VertAxis).Transform(frame.Map.Pixels(series.VertAxis));
  const QRect plot = frame.Map.PlotRect();
  const int width = ClampLineWidth(series.PenWidth);
  const QRect clip = plot.adjusted(-width, -width, width, width);
  QPen pen;
  pen.setWidth(width);
  if (series.PenSmallDots) pen.setDashPattern({1.0, 1.0});
  painter.setCompositionMode(series.PenMask && frame.RasterOps
                                 ? QPainter::RasterOp_SourceAndDestination
                                 : QPainter::CompositionMode_SourceOver);
  auto flush = [&](Colour colour) {
    if (lines_.empty()) return;
    pen.setColor(ToQColor(colour));
    painter.setPen(pen);
    painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
  };
  lines_.clear();
  bool havePrevious = false;
  QPoint previous;
  Colour batch = 0;
  const std::size_t n = series.Count();
  const ProgressTicker tick(progress_);
  for (std::size_t i = 0; i < n; ++i) {
    tick(i);
    if (series.IsNull(i)) {
      havePrevious = false;
      continue;
    }
    const QPoint p(h(series.X(i)), v(series.Y(i)));
    if (havePrevious) {
      // A segment wholly beyond one side of the plot area cannot show.
      const bool hidden = (p.x() < clip.left() && previous.x() < clip.left()) ||
                          (p.x() > clip.right() && previous.x() > clip.right()) ||
                          (p.y() < clip.top() && previous.y() < clip.top()) ||
                          (p.y() > clip.bottom() && previous.y() > clip.bottom());
      if (!hidden) {
        const Colour colour = series.PointColor(i);
        if (colour != batch) {
          flush(batch);
          batch = colour;
        }
        lines_.emplace_back(previous, p);
      }
    }
    previous = p;
    havePrevious = true;
  }
  flush(batch);

  if (series.PointDots) {
    QPen dotPen;
    dotPen.setWidth(1);
    auto flushDots = [&](Colour colour) {
      if (dots_.empty()) return;
      dotPen.setColor(ToQColor(colour));
      painter.setPen(dotPen);
      painter.drawPoints(dots_.data(), static_cast<int>(dots_.size()));
      dots_.clear();
    };
    dots_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (series.IsNull(i)) continue;
      const QPoint p(h(series.X(i)), v(series.Y(i)));
      if (!plot.contains(p)) continue;
      const Colour colour = series.PointColor(i);
      if (colour != batch) {
        flushDots(batch);
        batch = colour;
      }
      dots_.push_back(p);
    }
    flushDots(batch);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

constexpr int kSpriteMargin = 2;  // room around the box, should a shape's outline reach past it
constexpr int kLargestSprite = 64;
constexpr std::size_t kMostSeenBits = std::size_t{1} << 28;

}  // namespace

// The marks of the series that can show (their box reaches into `reach`), each device
// position once, in the order drawn. Where several points fall on one pixel only the last of
// them is kept: every mark of a series has the same shape, so the last one at a position covers
// the earlier ones there wholly, and any pixel's final colour is that of the last mark covering
// it, which is always a kept one; keeping the order of the kept marks leaves the picture as
// drawing every point would.
void Chart::CollectMarks(const Frame& frame, const PointSeries& series, const QRect& reach) {
  marks_.clear();
  if (reach.isEmpty()) return;
  const AxisTransform h = GetAxis(series.HorizAxis).Transform(frame.Map.Pixels(series.HorizAxis));
  const AxisTransform v = GetAxis(series.VertAxis).Transform(frame.Map.Pixels(series.VertAxis));
  const long long width = reach.width();
  const std::size_t bits = static_cast<std::size_t>(width * reach.height());
  const int left = reach.left(), top = reach.top(), right = reach.right(), bottom = reach.bottom();
  if (bits > kMostSeenBits) {
    // A surface too large for a bit per pixel (32 MB): every point that can show, in order.
    for (std::size_t i = 0; i < series.Count(); ++i) {
      const int x = h(series.X(i)), y = v(series.Y(i));
      if (x >= left && x <= right && y >= top && y <= bottom)
        marks_.emplace_back(x, y, static_cast<std::uint32_t>(i));
    }
    return;
  }
  if (seen_.size() < (bits + 63) / 64) seen_.assign((bits + 63) / 64, 0);
  // Written without a branch on whether the position is new (that one is unpredictable):
  // every point is written at the end of the list, which grows only past a new one.
  marks_.resize(series.Count());
  // Plain pointers: the compiler need not assume the stores reach the chart's own members.
  MarkAt* const out = marks_.data();
  std::uint64_t* const seen = seen_.data();
  const double* const xs = series.XValues();
  const double* const ys = series.YValues();
  std::size_t count = 0;
  for (std::size_t i = series.Count(); i-- > 0;) {
    const int x = h(xs[i]);
    const int y = v(ys[i]);
    if (x < left || x > right || y < top || y > bottom) continue;
    const std::size_t bit = static_cast<std::size_t>((y - top) * width + (x - left));
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    const std::uint64_t word = seen[bit >> 6];
    seen[bit >> 6] = word | mask;
    out[count] = MarkAt(x, y, static_cast<std::uint32_t>(i));
    count += (word & mask) == 0 ? 1 : 0;
  }
  marks_.resize(count);
  // Back to all clear for the next series, touching only the words set.
  for (const MarkAt& m : marks_) {
    const std::size_t bit = static_cast<std::size_t>((m.Y - top) * width + (m.X - left));
    seen_[bit >> 6] = 0;
  }
  std::reverse(marks_.begin(), marks_.end());
}

// The series' mark drawn once by DrawMark into a transparent image, kept as its opaque
// pixels and as runs along its rows. False when the mark has no opaque pixel.
bool Chart::BuildSprite(const PointSeries& series, int size) {
  const bool lineOnly = IsLineOnly(series.Style);
  const int centre = size + kSpriteMargin;
  QImage sprite(2 * centre + 1, 2 * centre + 1, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  {
    QPainter sp(&sprite);
    sp.setRenderHint(QPainter::Antialiasing, false);
    if (lineOnly) {
      sp.setPen(QPen(Qt::black, 1));
      sp.setBrush(Qt::NoBrush);
    } else {
      sp.setPen(QPen(ToQColor(series.RimColor), 1));
      sp.setBrush(QBrush(ToQColor(series.FillColor)));
    }
    DrawMark(sp, series.Style, centre, centre, size);
  }
  sprite_.clear();
  for (int y = 0; y < sprite.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
    for (int x = 0; x < sprite.width(); ++x)
      if (qAlpha(line[x]) == 255) sprite_.push_back({x - centre, y - centre, line[x]});
  }
  if (sprite_.empty()) return false;
  int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
  for (const SpritePixel& p : sprite_) {
    minDx = std::min(minDx, p.Dx);
    maxDx = std::max(maxDx, p.Dx);
    minDy = std::min(minDy, p.Dy);
    maxDy = std::max(maxDy, p.Dy);
  }
  spriteBox_ = QRect(QPoint(minDx, minDy), QPoint(maxDx, maxDy));
  spriteColours_.clear();
  for (const SpritePixel& p : sprite_) spriteColours_.push_back(p.Colour);
  spriteRuns_.clear();
  for (std::size_t i = 0; i < sprite_.size(); ++i) {
    const SpritePixel& p = sprite_[i];
    if (!spriteRuns_.empty()) {
      SpriteRun& last = spriteRuns_.back();
      if (last.Dy == p.Dy && last.Dx + last.Length == p.Dx) {
        ++last.Length;
        continue;
      }
    }
    spriteRuns_.push_back({p.Dx, p.Dy, 1, static_cast<int>(i)});
  }
  return true;
}

// The sprite copied at every collected mark: whole runs where the mark lies inside the clip,
// pixel by pixel where it is cut. Rasterising at an integer offset gives the same pixels, so
// the result equals DrawMark at each point. Line-only shapes take the point's colour.
void Chart::CopySprites(const DirectTarget& direct, const PointSeries& series) {
  const QRect clip = direct.Clip;
  if (clip.isEmpty() || marks_.empty()) return;
  const bool lineOnly = IsLineOnly(series.Style);
  Colour lastColour = series.PointColor(marks_.front().Index);
  QRgb lineColour = 0xFF000000u | ToQColor(lastColour).rgb();
  const QRect inner(clip.left() - spriteBox_.left(), clip.top() - spriteBox_.top(),
                    clip.width() - spriteBox_.width() + 1, clip.height() - spriteBox_.height() + 1);
  const ProgressTicker tick(progress_);
  for (const MarkAt& m : marks_) {
    tick(m.Index);
    const int x = m.X + direct.Ox, y = m.Y + direct.Oy;
    if (lineOnly && series.PointColor(m.Index) != lastColour) {
      lastColour = series.PointColor(m.Index);
      lineColour = 0xFF000000u | ToQColor(lastColour).rgb();
    }
    if (inner.contains(x, y)) {
      for (const SpriteRun& r : spriteRuns_) {
        QRgb* out = direct.Pixel(x + r.Dx, y + r.Dy);
        if (lineOnly) {
          std::fill(out, out + r.Length, lineColour);
        } else {
          std::copy_n(spriteColours_.data() + r.First, r.Length, out);
        }
      }
      continue;
    }
    if (x + spriteBox_.right() < clip.left() || x + spriteBox_.left() > clip.right() ||
        y + spriteBox_.bottom() < clip.top() || y + spriteBox_.top() > clip.bottom())
      continue;
    for (const SpritePixel& p : sprite_) {
      const int px = x + p.Dx, py = y + p.Dy;
      if (!clip.contains(px, py)) continue;
      *direct.Pixel(px, py) = lineOnly ? lineColour : p.Colour;
    }
  }
}

void Chart::DrawPointSeries(QPainter& painter, const Frame& frame, const PointSeries& series) {
  const int size = ClampMarkSize(series.HorizSize);
  const bool lineOnly = IsLineOnly(series.Style);
  const QRect plot = frame.Map.PlotRect();
  // Marks whose box misses the plot area are skipped before any drawing.
  const int reachBy = size + kSpriteMargin;
  CollectMarks(frame, series, plot.adjusted(-reachBy, -reachBy, reachBy, reachBy));
  if (marks_.empty()) return;

  const DirectTarget direct =
      size <= kLargestSprite ? DirectTargetOf(painter, plot) : DirectTarget{};
  if (direct.Image != nullptr) {
    if (BuildSprite(series, size)) CopySprites(direct, series);
    return;
  }
  // Any other surface (vector targets, scaled painters): the marks one by one.
  if (lineOnly) {
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(QPen(ToQColor(series.RimColor), 1));
    painter.setBrush(QBrush(ToQColor(series.FillColor)));
  }
  Colour current = 0;
  bool penSet = false;
  const ProgressTicker tick(progress_);
  for (const MarkAt& m : marks_) {
    tick(m.Index);
    if (lineOnly && (!penSet || series.PointColor(m.Index) != current)) {
      current = series.PointColor(m.Index);
      painter.setPen(QPen(ToQColor(current), 1));
      penSet = true;
    }
    DrawMark(painter, series.Style, m.X, m.Y, size);
  }
}

QImage Chart::CopyBitmap() {
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Draw(painter, QRect(0, 0, width(), height()));
  return image;
}

void Chart::paintEvent(QPaintEvent*) {
  if (drawing_ != nullptr) {
    // A drawing of this chart is under way (an export, whose progress lets the window
    // repaint between its slices) and its lists are in use: the last picture is shown.
    QPainter painter(this);
    if (screenBuffer_.isNull())
      painter.fillRect(rect(), Qt::white);
    else
      painter.drawImage(0, 0, screenBuffer_);
    return;
  }
  // Through an off-screen buffer: the frame appears whole, and the fast image paths apply.
  // This is the one drawing whose mapping the widget keeps (a press reads with it).
  const QSize size(std::max(width(), 1), std::max(height(), 1));
  if (screenBuffer_.size() != size) screenBuffer_ = QImage(size, QImage::Format_RGB32);
  if (!cache_) cache_ = std::make_unique<BaseCache>();
  {
    QPainter buffer(&screenBuffer_);
    screen_ = DrawFrame(buffer, QRect(QPoint(0, 0), size), cache_.get());
  }
  QPainter painter(this);
  painter.drawImage(0, 0, screenBuffer_);
}

void Chart::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
  QWidget::mousePressEvent(event);
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
  // Not passed on: QWidget would turn the double click into a second press.
  emit DoubleClicked();
  event->accept();
}

void DrawTextTopLeft(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

}  // namespace velna
