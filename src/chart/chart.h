// The chart component: a QWidget whose whole drawing is Draw(QPainter&, QRect), so the same
// code paints the screen, images, SVG, PDF and metafiles.
#pragma once

#include <QImage>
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

  QString TitleText;            // first line of the title
  bool TitleVisible = true;
  QFont TitleFont;
  bool AxesVisible = true;      // false: a chart without axes (the corner chart)
  QFont LegendFont;             // the font the legends take their names in
  Colour LegendFontColor = 0;

  // Series are drawn in the order they were added; the chart owns them.
  LineSeries* AddLineSeries(const QString& name);
  PointSeries* AddPointSeries(const QString& name);
  const std::vector<std::unique_ptr<Series>>& AllSeries() const { return series_; }

  // Lays the chart out inside target (margins, title, axes, grid, series) in the painter's
  // coordinates, then calls OnAfterDraw with the painter in this state: pen black, width 1,
  // solid; brush white, solid; text background transparent.
  void Draw(QPainter& painter, const QRect& target);

  // Value -> pixel on the bottom / left axis, in the coordinates of the surface last drawn.
  int CalcXPosValue(double value) const { return BottomAxis.CalcPosValue(value); }
  int CalcYPosValue(double value) const { return LeftAxis.CalcPosValue(value); }

  // Hooks. OnGetAxisLabel may rewrite the text of every label.
  std::function<void(const Axis& axis, QString& text)> OnGetAxisLabel;
  std::function<void(QPainter& painter)> OnAfterDraw;

  // The chart drawn into a white bitmap of its client size.
  QImage CopyBitmap();

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::vector<std::unique_ptr<Series>> series_;
};

}  // namespace velna
