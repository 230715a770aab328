#include "views/pointer_readout.h"

#include <QByteArrayView>

#include "chart/chart.h"
#include "geo/angle.h"
#include "geo/grid_code.h"
#include "platform/convert.h"
#include "platform/cp932.h"
#include "views/map_views.h"

namespace velna {

namespace {

struct AxisValues {
  double Horizontal;
  double Vertical;
};

// The values under pixel (x, y) on the axes that place the series' points.
AxisValues ValuesAt(const Chart& chart, const Series& series, int x, int y) {
  return {chart.CalcPosPoint(series.HorizAxis, x), chart.CalcPosPoint(series.VertAxis, y)};
}

void Show(const StatusTextSink& status, int panel, const QString& text) {
  if (status) status(panel, text);
}

}  // namespace

QString AngleReadout(double degrees) {
  const std::string text = DegreesToDmsText(degrees);  // CP932: the degree mark is 0xDF
  return Cp932Decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

QString ElevationReadout(double metres) {
  return QString::fromLatin1(ElevationText(metres).c_str());
}

void Chart1MouseDown(const Chart& chart1, const Series& seriesH1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status) {
  const AxisValues at = ValuesAt(chart1, seriesH1, x, y);
  state.LegendLon = at.Horizontal;
  state.LegendLat = at.Vertical;
  if (button != Qt::LeftButton) return;
  Show(status, LatitudePanel, AngleReadout(state.LegendLat));
  Show(status, LongitudePanel, AngleReadout(state.LegendLon));
  Show(status, ElevationPanel, QString());
  const std::string code = GridCodeAtPoint({.Lon = state.LegendLon, .Lat = state.LegendLat});
  Show(status, CodePanel, QStringLiteral(" ") + QString::fromLatin1(code.c_str()));
}

void Chart2MouseDown(const Chart& chart2, const Series& seriesW1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status) {
  const AxisValues at = ValuesAt(chart2, seriesW1, x, y);
  state.LegendLon = at.Horizontal;
  state.LegendLat = at.Vertical;
  if (button != Qt::LeftButton) return;
  Show(status, LatitudePanel, QString());
  Show(status, LongitudePanel, AngleReadout(state.LegendLon));
  Show(status, ElevationPanel, ElevationReadout(state.LegendLat) + QStringLiteral(" m"));
  Show(status, CodePanel, QString());
}

void Chart3MouseDown(const Chart& chart3, const Series& seriesS1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status) {
  const AxisValues at = ValuesAt(chart3, seriesS1, x, y);
  if (state.ViewSet == 2) {  // upright: latitude across, elevation up
    state.LegendLon = at.Horizontal;
    state.LegendLat = at.Vertical;
  } else if (state.ViewSet == 3) {  // turned: latitude up, elevation across
    state.LegendLon = at.Vertical;
    state.LegendLat = at.Horizontal;
  }
  if (button != Qt::LeftButton) return;
  Show(status, LatitudePanel, AngleReadout(state.LegendLon));
  Show(status, LongitudePanel, QString());
  Show(status, ElevationPanel, ElevationReadout(state.LegendLat) + QStringLiteral("m"));
  Show(status, CodePanel, QString());
}

void SetLegendPosClick(QObject* sender, MapViews& views, MapState& state) {
  if (sender == nullptr) return;
  if (sender == views.SetLegendPos) {
    // The pressed point is already in LegendLon/LegendLat; the map's drawing turns it into
    // LegendX/LegendY, and the corner chart, redrawn afterwards, then leaves its corner empty.
    // The map's repaint paints at once whatever else is waiting in the window, the corner
    // chart too, while LegendX may still say "corner": so the corner is asked again after.
    views.Series1->Clear();
    views.Chart0->update();
    views.Chart1->repaint();
    views.Chart0->update();
  } else if (sender == views.SetLegendPos0) {
    state.LegendLon = 0.0;
    state.LegendLat = 0.0;
    state.LegendX = -1;
    state.LegendY = -1;
    views.Chart0->repaint();
    views.Chart1->repaint();
  }
}

}  // namespace velna
