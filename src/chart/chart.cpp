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

namespace velna {

namespace {

int Percent(int length, int percent) {
  return static_cast<int>(Nearest(static_cast<long double>(length) * percent / 100));
}

bool SupportsRasterOps(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  return engine != nullptr && engine->hasFeature(QPaintEngine::RasterOpModes);
}

// Pen of a grid or axis line, with the mask expressed as a raster op where the engine has them.
void ApplyPen(QPainter& painter, const ChartPen& pen, bool rasterOps) {
  QPen qpen(ToQColor(pen.Color));
  qpen.setWidth(std::max(pen.Width, 1));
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

// A painter's target seen as pixels: the image, the painter's translation and the clip
// (the caller's clip by its bounding rectangle, and the image's bounds), in device pixels.
struct DirectTarget {
  QImage* Image = nullptr;
  int Ox = 0, Oy = 0;
  QRect Clip;
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRgb* Pixel(int x, int y) const { return reinterpret_cast<QRgb*>(Bits + y * Stride) + x; }
};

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
};

struct AxisPlan {
  std::vector<double> Majors;
  std::vector<AxisTick> Ticks;
  int Room = 0;  // pixels taken outside the plot area
};

}  // namespace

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

void Chart::Draw(QPainter& painter, const QRect& target) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (!BackTransparent) painter.fillRect(target, ToQColor(BackColor));

  QRect inner = target.adjusted(std::max(Percent(target.width(), MarginLeft), MinMarginLeft),
                                std::max(Percent(target.height(), MarginTop), MinMarginTop),
                                -std::max(Percent(target.width(), MarginRight), MinMarginRight),
                                -std::max(Percent(target.height(), MarginBottom), MinMarginBottom));
  int top = inner.top();
  if (TitleVisible && !TitleText.isEmpty()) {
    painter.setFont(TitleFont);
    painter.setPen(ToQColor(TitleColor));
    QFontMetrics fm = painter.fontMetrics();
    QRect titleRect(inner.left(), top, inner.width(), fm.height());
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, TitleText);
    top += fm.height() + 2;
  }

  Axis* axes[4] = {&BottomAxis, &LeftAxis, &RightAxis, &TopAxis};
  AxisPlan plans[4];
  auto shown = [&](const Axis& a) { return AxesVisible && a.Visible; };

  // Plans the grid and labels of one axis whose mapping is already set.
  auto planAxis = [&](Axis& axis, AxisPlan& plan) {
    painter.setFont(axis.LabelsFont);
    QFontMetrics fm = painter.fontMetrics();
    int labelSize;
    if (axis.Horizontal()) {
      labelSize = std::max(fm.horizontalAdvance(FormatLabel(axis, axis.Minimum)),
                           fm.horizontalAdvance(FormatLabel(axis, axis.Maximum)));
    } else {
      labelSize = fm.height();
    }
    int length = std::abs(axis.IEndPos - axis.IStartPos);
    double lo = std::min(axis.Minimum, axis.Maximum), hi = std::max(axis.Minimum, axis.Maximum);
    double step = EffectiveStep(lo, hi, axis.Increment, length, labelSize, axis.LabelsSeparation);
    // Never more lines than pixels, whatever the settings.
    while ((hi - lo) / step > 2.0 * (length + 2)) step = NextNiceStep(step);
    axis.EffectiveIncrement = step;
    plan.Majors = MajorGridValues(lo, hi, step);
    plan.Ticks.clear();
    if (!shown(axis) || !axis.Labels) return;
    for (double v : plan.Majors) {
      QString text = FormatLabel(axis, v);
      if (OnGetAxisLabel) OnGetAxisLabel(axis, text);
      plan.Ticks.push_back({axis.CalcPosValue(v), text});
    }
  };

  auto tickRoom = [](const Axis& a) { return std::max(a.TickLength, 0); };

  // Horizontal axes take the height of one label line; vertical axes the widest label, which
  // depends on their step, which depends on the plot height: so vertical axes first.
  for (AxisSide side : {AxisSide::Bottom, AxisSide::Top}) {
    Axis& a = GetAxis(side);
    int room = 0;
    if (shown(a)) {
      room = tickRoom(a) + std::max(a.AxisPen.Width, 1) / 2;
      if (a.Labels) room += QFontMetrics(a.LabelsFont, painter.device()).height() + 1;
    }
    plans[static_cast<int>(side)].Room = room;
  }
  int plotTop = top + plans[static_cast<int>(AxisSide::Top)].Room;
  int plotBottom =
      std::max(inner.bottom() - plans[static_cast<int>(AxisSide::Bottom)].Room, plotTop);
  for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
    Axis& a = GetAxis(side);
    AxisPlan& plan = plans[static_cast<int>(side)];
    a.IStartPos = plotTop;
    a.IEndPos = plotBottom;
    planAxis(a, plan);
    plan.Room = 0;
    if (shown(a)) {
      plan.Room = tickRoom(a) + std::max(a.AxisPen.Width, 1) / 2;
      if (a.Labels) {
        painter.setFont(a.LabelsFont);
        QFontMetrics fm = painter.fontMetrics();
        int widest = 0;
        for (const AxisTick& t : plan.Ticks)
          widest = std::max(widest, fm.horizontalAdvance(t.Text));
        plan.Room += widest + 2;
      }
    }
  }
  int plotLeft = inner.left() + plans[static_cast<int>(AxisSide::Left)].Room;
  int plotRight = std::max(inner.right() - plans[static_cast<int>(AxisSide::Right)].Room, plotLeft);
  for (AxisSide side : {AxisSide::Bottom, AxisSide::Top}) {
    Axis& a = GetAxis(side);
    a.IStartPos = plotLeft;
    a.IEndPos = plotRight;
    planAxis(a, plans[static_cast<int>(side)]);
  }
  plotRect_ = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));

  const bool rasterOps = SupportsRasterOps(painter);
  if (AxesVisible) {
    // Grid: minor lines first, then the major lines over them. On raster images the
    // one-pixel lines go straight into the pixels (the painter would hand each long line's
    // spans to worker threads, which costs more than the line).
    const DirectTarget direct = DirectTargetOf(painter, target);
    for (int i = 0; i < 4; ++i) {
      Axis& a = *axes[i];
      if (!a.Visible) continue;
      const ChartPen* current = nullptr;
      auto lineAt = [&](int p, const ChartPen& pen) {
        if (direct.Image != nullptr && pen.Width <= 1) {
          if (a.Horizontal())
            DirectGridLine(direct, true, p, plotTop, plotBottom, pen);
          else
            DirectGridLine(direct, false, p, plotLeft, plotRight, pen);
          return;
        }
        if (current != &pen) {
          ApplyPen(painter, pen, rasterOps);
          current = &pen;
        }
        if (a.Horizontal())
          painter.drawLine(p, plotTop, p, plotBottom);
        else
          painter.drawLine(plotLeft, p, plotRight, p);
      };
      double step = a.EffectiveIncrement;
      if (a.MinorGrid.Visible && a.MinorTickCount > 0) {
        double lo = std::min(a.Minimum, a.Maximum), hi = std::max(a.Minimum, a.Maximum);
        std::vector<double> around = MajorGridValues(lo - step, hi + step, step);
        std::vector<int> pixels;
        pixels.reserve(around.size());
        for (double v : around) pixels.push_back(a.CalcPosValue(v));
        for (int p : MinorGridPixels(pixels, a.MinorTickCount, std::min(a.IStartPos, a.IEndPos),
                                     std::max(a.IStartPos, a.IEndPos)))
          lineAt(p, a.MinorGrid);
      }
      if (a.Grid.Visible)
        for (double v : plans[i].Majors) lineAt(a.CalcPosValue(v), a.Grid);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Axis lines, ticks and labels.
    for (int i = 0; i < 4; ++i) {
      Axis& a = *axes[i];
      if (!a.Visible) continue;
      if (a.AxisPen.Visible) {
        ApplyPen(painter, a.AxisPen, rasterOps);
        switch (a.Side) {
          case AxisSide::Bottom:
            painter.drawLine(plotLeft, plotBottom, plotRight, plotBottom);
            break;
          case AxisSide::Top:
            painter.drawLine(plotLeft, plotTop, plotRight, plotTop);
            break;
          case AxisSide::Left:
            painter.drawLine(plotLeft, plotTop, plotLeft, plotBottom);
            break;
          case AxisSide::Right:
            painter.drawLine(plotRight, plotTop, plotRight, plotBottom);
            break;
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
      const int tick = a.TickLength;
      const int off = std::max(a.AxisPen.Width, 1) / 2;
      if (tick > 0) {
        painter.setPen(QPen(ToQColor(a.AxisPen.Color), 1));
        for (double v : plans[i].Majors) {
          int p = a.CalcPosValue(v);
          switch (a.Side) {
            case AxisSide::Bottom:
              painter.drawLine(p, plotBottom + off + 1, p, plotBottom + off + tick);
              break;
            case AxisSide::Top:
              painter.drawLine(p, plotTop - off - 1, p, plotTop - off - tick);
              break;
            case AxisSide::Left:
              painter.drawLine(plotLeft - off - 1, p, plotLeft - off - tick, p);
              break;
            case AxisSide::Right:
              painter.drawLine(plotRight + off + 1, p, plotRight + off + tick, p);
              break;
          }
        }
      }
      if (plans[i].Ticks.empty()) continue;
      painter.setFont(a.LabelsFont);
      painter.setPen(ToQColor(a.LabelsColor));
      QFontMetrics fm = painter.fontMetrics();
      const int gap = off + std::max(tick, 0) + 1;
      const int axisLo = std::min(a.IStartPos, a.IEndPos),
                axisHi = std::max(a.IStartPos, a.IEndPos);
      for (const AxisTick& t : plans[i].Ticks) {
        int w = fm.horizontalAdvance(t.Text), h = fm.height();
        QRect box;
        switch (a.Side) {
          case AxisSide::Bottom:
            box = QRect(t.Pixel - w / 2, plotBottom + gap, w, h);
            break;
          case AxisSide::Top:
            box = QRect(t.Pixel - w / 2, plotTop - gap - h, w, h);
            break;
          case AxisSide::Left:
            box = QRect(plotLeft - gap - 1 - w, t.Pixel - h / 2, w, h);
            break;
          case AxisSide::Right:
            box = QRect(plotRight + gap + 1, t.Pixel - h / 2, w, h);
            break;
        }
        if (!a.LabelsOnAxis) {
          int first = a.Horizontal() ? box.left() : box.top();
          int last = a.Horizontal() ? box.right() : box.bottom();
          if (first < axisLo || last > axisHi) continue;
        }
        painter.drawText(box.left(), box.top() + fm.ascent(), t.Text);
      }
    }
  }

  // Series, clipped to the plot area.
  painter.setClipRect(plotRect_, Qt::IntersectClip);
  for (const auto& s : series_) {
    if (!s->Active || s->Count() == 0) continue;
    if (auto* line = dynamic_cast<LineSeries*>(s.get()))
      DrawLineSeries(painter, *line, rasterOps);
    else if (auto* points = dynamic_cast<PointSeries*>(s.get()))
      DrawPointSeries(painter, *points);
  }
  painter.restore();

  if (OnAfterDraw) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setBackgroundMode(Qt::TransparentMode);
    OnAfterDraw(painter);
    painter.restore();
  }
}

void Chart::DrawLineSeries(QPainter& painter, const LineSeries& series, bool rasterOps) {
  const Axis& h = GetAxis(series.HorizAxis);
  const Axis& v = GetAxis(series.VertAxis);
  const QRect clip =
      plotRect_.adjusted(-series.PenWidth, -series.PenWidth, series.PenWidth, series.PenWidth);
  QPen pen;
  pen.setWidth(std::max(series.PenWidth, 1));
  if (series.PenSmallDots) pen.setDashPattern({1.0, 1.0});
  painter.setCompositionMode(series.PenMask && rasterOps ? QPainter::RasterOp_SourceAndDestination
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
  for (std::size_t i = 0; i < n; ++i) {
    if (series.IsNull(i)) {
      havePrevious = false;
      continue;
    }
    QPoint p(h.CalcPosValue(series.X(i)), v.CalcPosValue(series.Y(i)));
    if (havePrevious) {
      // A segment wholly beyond one side of the plot area cannot show.
      bool hidden = (p.x() < clip.left() && previous.x() < clip.left()) ||
                    (p.x() > clip.right() && previous.x() > clip.right()) ||
                    (p.y() < clip.top() && previous.y() < clip.top()) ||
                    (p.y() > clip.bottom() && previous.y() > clip.bottom());
      if (!hidden) {
        Colour colour = series.PointColor(i);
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
      QPoint p(h.CalcPosValue(series.X(i)), v.CalcPosValue(series.Y(i)));
      if (!plotRect_.contains(p)) continue;
      Colour colour = series.PointColor(i);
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

}  // namespace

void Chart::DrawPointSeries(QPainter& painter, const PointSeries& series) {
  const Axis& h = GetAxis(series.HorizAxis);
  const Axis& v = GetAxis(series.VertAxis);
  const int size = std::max(series.HorizSize, 0);
  const bool lineOnly = IsLineOnly(series.Style);
  const QPen rim(ToQColor(series.RimColor), 1);
  const QBrush fill(ToQColor(series.FillColor));
  // Marks whose box misses the plot area are skipped before any drawing.
  const QRect reach = plotRect_.adjusted(-size - kSpriteMargin, -size - kSpriteMargin,
                                         size + kSpriteMargin, size + kSpriteMargin);
  const std::size_t n = series.Count();

  const DirectTarget direct =
      size <= kLargestSprite ? DirectTargetOf(painter, plotRect_) : DirectTarget{};
  if (direct.Image == nullptr) {
    // Any other surface (vector targets, scaled painters): the marks one by one.
    if (lineOnly) {
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setPen(rim);
      painter.setBrush(fill);
    }
    Colour current = 0;
    bool penSet = false;
    for (std::size_t i = 0; i < n; ++i) {
      int x = h.CalcPosValue(series.X(i)), y = v.CalcPosValue(series.Y(i));
      if (!reach.contains(x, y)) continue;
      if (lineOnly && (!penSet || series.PointColor(i) != current)) {
        current = series.PointColor(i);
        painter.setPen(QPen(ToQColor(current), 1));
        penSet = true;
      }
      DrawMark(painter, series.Style, x, y, size);
    }
    return;
  }

  // One sprite for the whole series: the mark drawn once by DrawMark into a transparent
  // image, then its opaque pixels copied at every point. Rasterising at an integer offset
  // gives the same pixels, so the result equals DrawMark at each point.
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
      sp.setPen(rim);
      sp.setBrush(fill);
    }
    DrawMark(sp, series.Style, centre, centre, size);
  }
  sprite_.clear();
  for (int y = 0; y < sprite.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
    for (int x = 0; x < sprite.width(); ++x)
      if (qAlpha(line[x]) == 255) sprite_.push_back({x - centre, y - centre, line[x]});
  }
  if (sprite_.empty()) return;
  int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
  for (const SpritePixel& p : sprite_) {
    minDx = std::min(minDx, p.Dx);
    maxDx = std::max(maxDx, p.Dx);
    minDy = std::min(minDy, p.Dy);
    maxDy = std::max(maxDy, p.Dy);
  }

  // Rows of the sprite as runs, so a mark inside the clip is a few short copies.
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

  const QRect clip = direct.Clip;
  if (clip.isEmpty()) return;
  Colour lastColour = series.PointColor(0);
  QRgb lineColour = 0xFF000000u | ToQColor(lastColour).rgb();
  for (std::size_t i = 0; i < n; ++i) {
    const int x = h.CalcPosValue(series.X(i)) + direct.Ox;
    const int y = v.CalcPosValue(series.Y(i)) + direct.Oy;
    if (x + maxDx < clip.left() || x + minDx > clip.right() || y + maxDy < clip.top() ||
        y + minDy > clip.bottom())
      continue;
    if (lineOnly && series.PointColor(i) != lastColour) {
      lastColour = series.PointColor(i);
      lineColour = 0xFF000000u | ToQColor(lastColour).rgb();
    }
    const bool inside = x + minDx >= clip.left() && x + maxDx <= clip.right() &&
                        y + minDy >= clip.top() && y + maxDy <= clip.bottom();
    if (inside) {
      for (const SpriteRun& r : spriteRuns_) {
        QRgb* out = direct.Pixel(x + r.Dx, y + r.Dy);
        if (lineOnly) {
          std::fill(out, out + r.Length, lineColour);
        } else {
          for (int k = 0; k < r.Length; ++k) out[k] = sprite_[r.First + k].Colour;
        }
      }
      continue;
    }
    for (const SpritePixel& p : sprite_) {
      const int px = x + p.Dx, py = y + p.Dy;
      if (!clip.contains(px, py)) continue;
      *direct.Pixel(px, py) = lineOnly ? lineColour : p.Colour;
    }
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
  // Through an off-screen buffer: the frame appears whole, and the fast image paths apply.
  QSize size(std::max(width(), 1), std::max(height(), 1));
  if (screenBuffer_.size() != size) screenBuffer_ = QImage(size, QImage::Format_RGB32);
  screenBuffer_.fill(Qt::white);
  {
    QPainter buffer(&screenBuffer_);
    Draw(buffer, rect());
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
