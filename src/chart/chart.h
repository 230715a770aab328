// The chart component: a QWidget whose whole drawing is Draw(QPainter&, QRect), so the same
// code paints the screen, images, SVG, PDF and metafiles.
#pragma once

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chart/axis.h"
#include "chart/series.h"
#include "platform/progress.h"

namespace velna {

class Chart;
struct DirectTarget;

// The pixel mapping of one drawing of a chart, in the coordinates of the surface drawn on:
// where each axis lay and the plot area. With the chart's axes (their ranges) it answers
// value -> pixel and pixel -> value exactly as that drawing placed the points.
class ChartMapping {
 public:
  ChartMapping() = default;
  explicit ChartMapping(const Chart* chart) : chart_(chart) {}

  QRect PlotRect() const { return plotRect_; }
  const AxisPixels& Pixels(AxisSide side) const { return axes_[static_cast<int>(side)]; }

  int CalcPosValue(AxisSide side, double value) const;
  double CalcPosPoint(AxisSide side, int pixel) const;
  // Value -> pixel on the bottom / left axis.
  int CalcXPosValue(double value) const { return CalcPosValue(AxisSide::Bottom, value); }
  int CalcYPosValue(double value) const { return CalcPosValue(AxisSide::Left, value); }

 private:
  friend class Chart;
  const Chart* chart_ = nullptr;
  QRect plotRect_;
  AxisPixels axes_[4];
};

// A drawing that tells how far it got (an export of many records): Step hears the points of
// the series drawn, counted on from Done, which the drawing moves on by the chart's
// PointsToDraw(). Step throws WorkCancelled out of the drawing when the user cancels; the
// painter's state and the chart's mapping are put back on the way out.
struct DrawProgress {
  ProgressStep* Step = nullptr;
  std::int64_t Done = 0;
};

// The largest mark half-size and line width drawn, in pixels: sizes from files are brought
// into 0 .. MaxMarkSize and 1 .. MaxLineWidth before any arithmetic.
inline constexpr int MaxMarkSize = 500;
inline constexpr int MaxLineWidth = 100;
int ClampMarkSize(int size);
int ClampLineWidth(int width);

class Chart : public QWidget {
  Q_OBJECT

 public:
  explicit Chart(QWidget* parent = nullptr);
  ~Chart() override;

  Axis BottomAxis;
  Axis LeftAxis;
  Axis RightAxis;
  Axis TopAxis;

  QString TitleText;  // first line of the title
  bool TitleVisible = true;
  QFont TitleFont;
  Colour TitleColor = 0;

  // Background of the whole target rectangle, filled first unless BackTransparent.
  Colour BackColor = 0xFFFFFF;
  bool BackTransparent = false;

  // Margins between the target rectangle and the chart's contents, in per cent of the
  // target's width (left, right) and height (top, bottom), each rounded to a pixel.
  int MarginLeft = 3;
  int MarginTop = 4;
  int MarginRight = 3;
  int MarginBottom = 4;
  // Smallest margins in pixels, whatever the per cent gives: room for labels drawn after the
  // chart beside its axes.
  int MinMarginLeft = 0;
  int MinMarginTop = 0;
  int MinMarginRight = 0;
  int MinMarginBottom = 0;

  // Pixels the axis of each side (indexed by AxisSide) takes outside the plot area in place
  // of what its line, ticks and labels need; -1: what they need. Views that must share an
  // edge to the pixel give it the same room.
  int FixedAxisRoom[4] = {-1, -1, -1, -1};

  bool AxesVisible = true;  // false: a chart without axes (the corner chart)
  QFont LegendFont;         // the font the legends take their names in
  Colour LegendFontColor = 0;

  // Series are drawn in the order they were added; the chart owns them.
  LineSeries* AddLineSeries(const QString& name);
  PointSeries* AddPointSeries(const QString& name);
  const std::vector<std::unique_ptr<Series>>& AllSeries() const { return series_; }

  // Lays the chart out inside target (background, margins, title, minor and major grid, axis
  // lines, ticks, labels, then the series in the order added, clipped to the plot area) in the
  // painter's coordinates. Room for the axes: the bottom and top axes take TickLength plus one
  // label line, the left and right axes TickLength plus their widest label (labels hidden:
  // ticks only; Visible false or AxesVisible false: nothing); the plot area keeps room inside
  // the target for the outer halves of the labels at the axes' ends. Marks of one point
  // series that fall on the same pixel are drawn once (the last of them, which covers the
  // others), which leaves the picture as it would be. Then calls OnAfterDraw with the painter in
  // this state: pen black, width 1, solid; brush white, solid; text background transparent; no clip
  // beyond the caller's; the caller's font. Antialiasing is off throughout. The painter's own
  // state is restored on return.
  // Returns the mapping of this drawing. While the drawing runs (in the hooks) CalcXPosValue
  // and the like answer with it; afterwards they answer for the screen again: only the
  // widget's own paint sets the screen's mapping, so drawing into an image or a file never
  // changes what a press on the widget reads.
  // With a progress, the drawing reports the points of its series as it draws them.
  ChartMapping Draw(QPainter& painter, const QRect& target, DrawProgress* progress = nullptr);
  // The points a drawing counts: those of every active series.
  std::int64_t PointsToDraw() const;

  Axis& GetAxis(AxisSide side);
  const Axis& GetAxis(AxisSide side) const;

  // The mapping the value <-> pixel calls below answer with: that of the drawing in progress,
  // otherwise that of the widget's last paint (all zero before the first).
  const ChartMapping& Mapping() const { return drawing_ != nullptr ? *drawing_ : screen_; }
  const ChartMapping& ScreenMapping() const { return screen_; }

  // The plot area (where series are clipped).
  QRect PlotRect() const { return Mapping().PlotRect(); }

  // Value -> pixel on the bottom / left axis; value <-> pixel on any axis.
  int CalcXPosValue(double value) const { return Mapping().CalcXPosValue(value); }
  int CalcYPosValue(double value) const { return Mapping().CalcYPosValue(value); }
  int CalcPosValue(AxisSide side, double value) const {
    return Mapping().CalcPosValue(side, value);
  }
  double CalcPosPoint(AxisSide side, int pixel) const {
    return Mapping().CalcPosPoint(side, pixel);
  }

  // Hooks. OnGetAxisLabel may rewrite the text of every label drawn (it sees the text as
  // formatted with AxisValuesFormat; the effective-step rule measures the formatted text).
  std::function<void(const Axis& axis, QString& text)> OnGetAxisLabel;
  std::function<void(QPainter& painter)> OnAfterDraw;

  // The chart drawn into a white bitmap (RGB32, opaque) of its client size, laid out in the
  // bitmap's coordinates (which equal the widget's).
  QImage CopyBitmap();

  // How many times the widget's paint has drawn its unchanging part (background, title,
  // grid, axes, labels and the line series before the first point series) since it was made;
  // between those the paint copies its picture of them and draws only the point series and
  // the after-draw hook.
  int BaseRedraws() const { return baseRedraws_; }

 signals:
  // A press: the button, the modifier keys and the pixel under the pointer in widget
  // coordinates (the coordinates the screen's Draw uses, so CalcPosPoint applies directly).
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // A double click; it does not emit a second MouseDown.
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct Frame;
  struct BaseKey;
  struct BaseCache;

  ChartMapping DrawFrame(QPainter& painter, const QRect& target, BaseCache* cache);
  void PlanFrame(QPaintDevice* device, const QRect& target, Frame& frame);
  void PlanAxis(QPaintDevice* device, Axis& axis, Frame& frame);
  std::size_t FirstPointSeries() const;
  BaseKey KeyOf(const Frame& frame) const;
  void DrawBase(QPainter& painter, const Frame& frame);
  void DrawBackground(QPainter& painter, const Frame& frame);
  void DrawGrid(QPainter& painter, const Frame& frame);
  void DrawAxisLines(QPainter& painter, const Frame& frame);
  void DrawTicksAndLabels(QPainter& painter, const Frame& frame);
  void DrawSeries(QPainter& painter, const Frame& frame, std::size_t from, std::size_t to);
  void RunAfterDraw(QPainter& painter);
  void DrawLineSeries(QPainter& painter, const Frame& frame, const LineSeries& series);
  void DrawPointSeries(QPainter& painter, const Frame& frame, const PointSeries& series);
  void CollectMarks(const Frame& frame, const PointSeries& series, const QRect& reach);
  bool BuildSprite(const PointSeries& series, int size);
  void CopySprites(const DirectTarget& direct, const PointSeries& series);

  std::vector<std::unique_ptr<Series>> series_;
  ChartMapping screen_{this};
  const ChartMapping* drawing_ = nullptr;  // the mapping of the drawing in progress
  DrawProgress* progress_ = nullptr;       // the progress of the drawing in progress, if any
  QImage screenBuffer_;                    // the off-screen buffer the widget paints through
  std::unique_ptr<BaseCache> cache_;       // the screen's picture of what does not change
  int baseRedraws_ = 0;
  std::vector<QLine> lines_;  // reused by the line series, so a frame allocates nothing
  std::vector<QPoint> dots_;
  struct MarkAt {
    MarkAt() {}  // left unset: the list is sized before it is filled
    MarkAt(int x, int y, std::uint32_t index) : X(x), Y(y), Index(index) {}
    int X, Y;
    std::uint32_t Index;  // the point drawn there
  };
  std::vector<MarkAt> marks_;        // one series' marks, each position once
  std::vector<std::uint64_t> seen_;  // a bit per pixel of the marks' reach
  struct SpritePixel {
    int Dx, Dy;
    unsigned Colour;  // QRgb
  };
  std::vector<SpritePixel> sprite_;  // the opaque pixels of one series' mark
  std::vector<QRgb> spriteColours_;  // their colours, in the same order
  struct SpriteRun {
    int Dx, Dy, Length, First;  // First: index of the run's first pixel in sprite_
  };
  std::vector<SpriteRun> spriteRuns_;
  QRect spriteBox_;  // the box of sprite_'s pixels, relative to the mark's centre
};

// Draws text with its top-left corner at (x, y) in the painter's font and pen colour (the
// overlays' way of placing text; QPainter::drawText(x, y, ...) takes the baseline).
void DrawTextTopLeft(QPainter& painter, int x, int y, const QString& text);

}  // namespace velna
