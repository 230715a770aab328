#include "views/overlays.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/chart.h"
#include "platform/cp932.h"
#include "views/axis_labels.h"

namespace velna {

namespace {

// Degrees beyond this are no map's range; the label rules would overflow their integers.
constexpr double MaxLabelDegrees = 1 << 30;
// No drawable view carries more labels; an absurd range or ceiling must not loop for ages.
constexpr std::size_t MaxLabels = 4096;

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;
constexpr int LegendRowPitch = 24;

// The whole-degree walk shared by both edges: from the first whole degree at or a hair
// (0.001) before `from`, by `step`, while within `to`.
std::vector<int> DegreeWalk(double from, double to, long long stepCount, long long step) {
  std::vector<int> values;
  long long v = static_cast<long long>(std::trunc(from + 0.999));
  if (v % 2 != 0 && stepCount > 3) ++v;
  while (static_cast<double>(v) <= to && values.size() < MaxLabels) {
    values.push_back(static_cast<int>(v));
    // A range running backwards gives a negative step: one label, as with a step of 0.
    if (step <= 0) break;
    v += step;
  }
  return values;
}

bool LabelRange(double from, double to) {
  return std::isfinite(from) && std::isfinite(to) && std::fabs(from) <= MaxLabelDegrees &&
         std::fabs(to) <= MaxLabelDegrees;
}

// Text in the painter's font with its top-left corner at (x, y), in the font's colour; the
// pen is left as it was.
void DrawLabel(QPainter& painter, int x, int y, const QString& text, Colour colour) {
  const QPen pen = painter.pen();
  painter.setPen(ToQColor(colour));
  DrawTextTopLeft(painter, x, y, text);
  painter.setPen(pen);
}

int LegendRows(const MapState& state) {
  return std::clamp(state.CategoryCount, 0, MaxCategories);
}

// The categories in reverse order, row r = count + 1 - i, rows 24 pixels apart: the mark of
// row r centred at (markX, markY + 24 r), the name's top-left corner at (textX, textY + 24 r).
void DrawLegendRows(QPainter& painter, const Chart& chart0, const MapState& state, int markX,
                    int markY, int textX, int textY) {
  const int count = LegendRows(state);
  for (int i = 1; i <= count; ++i) {
    const int row = count + 1 - i;
    const CategoryMark& mark = state.CategoryMarks[i];
    painter.setBrush(ToQColor(mark.FillColor));
    painter.setPen(QPen(ToQColor(mark.RimColor), 1));
    DrawMark(painter, MarkShape(mark.Style), markX, markY + LegendRowPitch * row,
             ClampMarkSize(mark.Size));
    painter.setBrush(ToQColor(White));
    painter.setPen(QPen(ToQColor(Black), 1));
    DrawLabel(painter, textX, textY + LegendRowPitch * row, Cp932Decode(state.LegendNames[i]),
              chart0.LegendFontColor);
  }
}

}  // namespace

std::vector<int> LongitudeLabelValues(double lonWest, double lonEast) {
  if (!LabelRange(lonWest, lonEast)) return {};
  const double span = lonEast - lonWest;
  long long n = static_cast<long long>(std::clamp(std::trunc(span), 1.0, 6.0));
  if (n % 2 == 0) ++n;
  const long long step = static_cast<long long>(std::trunc(span / static_cast<double>(n)));
  return DegreeWalk(lonWest, lonEast, n, step);
}

std::vector<int> LatitudeLabelValues(double latSouth, double latNorth) {
  if (!LabelRange(latSouth, latNorth)) return {};
  const double span = latNorth - latSouth;
  const long long m = static_cast<long long>(std::clamp(std::trunc(span), 1.0, 5.0));
  long long step = static_cast<long long>(std::trunc(span / static_cast<double>(m)));
  step = std::min(step, 2LL);
  return DegreeWalk(latSouth, latNorth, m, step);
}

QString DegreeLabel(int degrees) {
  return QString::number(degrees) + QChar(DegreeMark);
}

std::vector<ProfileLabel> WestEastElevationLabels(double heightMin, double heightMax) {
  std::vector<ProfileLabel> labels;
  for (double h = 1000; h <= heightMax && labels.size() < MaxLabels; h += 1000) {
    labels.push_back({h, -8, QString::number(h, 'f', 0)});
  }
  if (heightMax < 1000) labels.push_back({500, -8, QStringLiteral(" 500")});
  // The unit sits 18 pixels above the last text (a ceiling that is not a number has none).
  if (!labels.empty()) labels.push_back({labels.back().Value, -8 - 18, QStringLiteral("   m")});
  labels.push_back({heightMin, -8, QStringLiteral("   0")});
  return labels;
}

std::vector<ProfileLabel> SouthNorthElevationLabels(double heightMax) {
  std::vector<ProfileLabel> labels;
  if (heightMax > 1000) {
    const double k = std::trunc(heightMax / 1000) * 1000;
    labels.push_back({k, -16, QString::number(k, 'f', 0) + QStringLiteral("m")});
  } else {
    labels.push_back({500, -24, QStringLiteral(" 500m")});
  }
  labels.push_back({0, -2, QStringLiteral("0")});
  return labels;
}

void Chart0AfterDraw(QPainter& painter, const Chart& chart0, const MapState& state) {
  if (state.LegendX > 0) return;  // the legend is on the map
  painter.setFont(chart0.LegendFont);
  DrawLegendRows(painter, chart0, state, 24, 20, 40, 12);
}

void Chart1AfterDraw(QPainter& painter, const Chart& chart1, const Chart& chart0, MapState& state) {
  // Recomputed at every drawing, so a metafile drawing gives the metafile's pixels.
  state.LegendX = chart1.CalcXPosValue(state.LegendLon);
  state.LegendY = chart1.CalcYPosValue(state.LegendLat);

  if (state.LegendX > 0) {
    painter.setFont(chart0.LegendFont);
    const int count = LegendRows(state);
    const QFontMetrics metrics = painter.fontMetrics();
    int widest = 0;
    for (int i = 1; i <= count; ++i) {
      widest = std::max(widest, metrics.horizontalAdvance(Cp932Decode(state.LegendNames[i])));
    }
    const QRect box(state.LegendX, state.LegendY, widest + 70, LegendRowPitch * count + 20);
    painter.setPen(QPen(ToQColor(Black), 1));
    painter.fillRect(box, ToQColor(White));
    // The outline on the box's outermost pixels: an unantialiased 1-pixel pen covers one
    // pixel more than the rectangle's width and height, hence the smaller rectangle.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setBrush(ToQColor(White));
    DrawLegendRows(painter, chart0, state, state.LegendX + 20, state.LegendY, state.LegendX + 40,
                   state.LegendY - 8);
  }

  if (state.ViewSet == 3) {
    const Axis& labels = chart1.LeftAxis;
    painter.setFont(labels.LabelsFont);
    const int southRow = chart1.CalcYPosValue(state.LatSouth) + 6;
    for (int v : LongitudeLabelValues(state.LonWest, state.LonEast)) {
      DrawLabel(painter, chart1.CalcXPosValue(v) - 10, southRow, DegreeLabel(v),
                labels.LabelsColor);
    }
    const int westColumn = chart1.CalcXPosValue(state.LonWest) - 30;
    for (int v : LatitudeLabelValues(state.LatSouth, state.LatNorth)) {
      DrawLabel(painter, westColumn, chart1.CalcYPosValue(v) - 6, DegreeLabel(v),
                labels.LabelsColor);
    }
  }
}

void Chart2AfterDraw(QPainter& painter, const Chart& chart2, const MapState& state) {
  if (state.ViewSet != 3) return;
  const Axis& labels = chart2.BottomAxis;
  painter.setFont(labels.LabelsFont);
  const int column = chart2.CalcXPosValue(state.LonWest) - 36;
  for (const ProfileLabel& label : WestEastElevationLabels(state.HeightMin, state.HeightMax)) {
    DrawLabel(painter, column, chart2.CalcYPosValue(label.Value) + label.Offset, label.Text,
              labels.LabelsColor);
  }
  const int row = chart2.CalcYPosValue(state.HeightMin) + 10;
  for (int v : LongitudeLabelValues(state.LonWest, state.LonEast)) {
    DrawLabel(painter, chart2.CalcXPosValue(v) - 10, row, DegreeLabel(v), labels.LabelsColor);
  }
}

void Chart3AfterDraw(QPainter& painter, const Chart& chart3, const Chart& chart1,
                     const MapState& state) {
  if (state.ViewSet != 3) return;
  const Axis& labels = chart1.LeftAxis;
  painter.setFont(labels.LabelsFont);
  const int row = chart3.CalcYPosValue(state.LatSouth) + 6;
  for (const ProfileLabel& label : SouthNorthElevationLabels(state.HeightMax)) {
    DrawLabel(painter, chart3.CalcXPosValue(label.Value) + label.Offset, row, label.Text,
              labels.LabelsColor);
  }
}

}  // namespace velna
