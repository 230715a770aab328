// The chart component: a QWidget whose whole drawing is Draw(QPainter&, QRect), so the same
// code paints the screen, images, SVG, PDF and metafiles.
#pragma once

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "chart/axis.h"
#include "chart/series.h"

namespace velna {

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
  // ticks only; Visible false or AxesVisible false: nothing). The axes' mapping is kept
  // (IStartPos / IEndPos), and remembers that mapping in the axes (IStartPos / IEndPos), so
  // CalcXPosValue and the like answer for this surface until the next Draw. Then calls
  // OnAfterDraw with the painter in this state: pen black, width 1, solid; brush white,
  // solid; text background transparent; no clip beyond the caller's; the caller's font.
  // Antialiasing is off throughout. The painter's own state is restored on return.
  void Draw(QPainter& painter, const QRect& target);

  Axis& GetAxis(AxisSide side);
  const Axis& GetAxis(AxisSide side) const;

  // The plot area of the last Draw (where series are clipped), in that painter's coordinates.
  QRect PlotRect() const { return plotRect_; }

  // Value -> pixel on the bottom / left axis, in the coordinates of the surface last drawn.
  int CalcXPosValue(double value) const { return BottomAxis.CalcPosValue(value); }
  int CalcYPosValue(double value) const { return LeftAxis.CalcPosValue(value); }

  // Hooks. OnGetAxisLabel may rewrite the text of every label drawn (it sees the text as
  // formatted with AxisValuesFormat; the effective-step rule measures the formatted text).
  std::function<void(const Axis& axis, QString& text)> OnGetAxisLabel;
  std::function<void(QPainter& painter)> OnAfterDraw;

  // The chart drawn into a white bitmap (RGB32, opaque) of its client size, laid out in the
  // bitmap's coordinates (which equal the widget's).
  QImage CopyBitmap();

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
  void DrawLineSeries(QPainter& painter, const LineSeries& series, bool rasterOps);
  void DrawPointSeries(QPainter& painter, const PointSeries& series);

  std::vector<std::unique_ptr<Series>> series_;
  QRect plotRect_;
  QImage screenBuffer_;       // the off-screen buffer the widget paints through
  std::vector<QLine> lines_;  // reused by the line series, so a frame allocates nothing
  std::vector<QPoint> dots_;
  struct SpritePixel {
    int Dx, Dy;
    unsigned Colour;  // QRgb
  };
  std::vector<SpritePixel> sprite_;  // the opaque pixels of one series' mark
  struct SpriteRun {
    int Dx, Dy, Length, First;  // First: index of the run's first pixel in sprite_
  };
  std::vector<SpriteRun> spriteRuns_;
};

// Draws text with its top-left corner at (x, y) in the painter's font and pen colour (the
// overlays' way of placing text; QPainter::drawText(x, y, ...) takes the baseline).
void DrawTextTopLeft(QPainter& painter, int x, int y, const QString& text);

}  // namespace velna
