#include "views/map_views.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <stdexcept>

#include "chart/chart.h"
#include "platform/guard.h"
#include "views/axis_labels.h"
#include "views/base_map.h"
#include "views/grid_lines.h"
#include "views/layout.h"
#include "views/overlays.h"
#include "views/pointer_readout.h"

namespace velna {

namespace {

// Pixel room the three-view overlays need beside the axes (label font 15 px).
constexpr int kOverlayLabelsLeft = 40;
constexpr int kOverlayLabelsBelow = 24;
constexpr int kOverlayLabelsBelowProfile = 28;
// The elevation unit of the west-east profile: its top 8 + 18 pixels above the row of the
// highest label, which lies at most at the top of the plot.
constexpr int kOverlayUnitAbove = 26;
// The room outside the plot area of the axes two views share in the three-view layout (ticks
// of up to 4 pixels and half of a 2-pixel axis line): the same in both views whatever their
// tick lengths and line widths, so the shared axes coincide to the pixel.
constexpr int kSharedAxisRoom = 5;

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;
constexpr Colour Aqua = 0xFFFF00;  // red + 256 green + 65536 blue

QFont PixelFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

// Labels of the map views: "ＭＳ ゴシック" 15 px in aqua; the major grid drawn in mask mode
// where the views draw over the map lines; the minor grid in small dots.
void InitAxis(Axis& axis, const char* format, int separation, bool maskGrid) {
  axis.LabelsFont = PixelFont(QStringLiteral("ＭＳ ゴシック"), 15);
  axis.LabelsColor = Aqua;
  axis.AxisValuesFormat = format;
  axis.LabelsSeparation = separation;
  axis.Grid.Mask = maskGrid;
  axis.MinorGrid.SmallDots = true;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

QMenu* MakeMenu(Chart* chart, const char* name) {
  auto* menu = new QMenu(chart);
  menu->setObjectName(QString::fromLatin1(name));
  // A right press first reaches the chart's MouseDown signal (the legend position is taken
  // from it); the context-menu request follows the press.
  chart->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(chart, &QWidget::customContextMenuRequested, menu,
                   [chart, menu](const QPoint& pos) { menu->popup(chart->mapToGlobal(pos)); });
  return menu;
}

Chart* MakeChart(QWidget* sheet, const char* name) {
  auto* chart = new Chart(sheet);
  chart->setObjectName(QString::fromLatin1(name));
  return chart;
}

// The range check before anything is laid out: every size below is divided by the spans.
void CheckRange(const MapState& s) {
  auto text = [](double v) { return QString::number(v, 'g', 10); };
  if (!(s.LonEast > s.LonWest) || !(s.LatNorth > s.LatSouth) || !std::isfinite(s.LonWest) ||
      !std::isfinite(s.LonEast) || !std::isfinite(s.LatSouth) || !std::isfinite(s.LatNorth)) {
    throw std::runtime_error(
        QStringLiteral("作図の範囲が正しくありません: 経度 %1〜%2, 緯度 %3〜%4")
            .arg(text(s.LonWest), text(s.LonEast), text(s.LatSouth), text(s.LatNorth))
            .toStdString());
  }
  if (!(s.HeightMax > s.HeightMin) || !std::isfinite(s.HeightMax)) {
    throw std::runtime_error(QStringLiteral("標高の範囲が正しくありません: %1m〜%2m")
                                 .arg(text(s.HeightMin), text(s.HeightMax))
                                 .toStdString());
  }
  if (!(s.LatLonRatio > 0) || !std::isfinite(s.LatLonRatio)) {
    throw std::runtime_error(QStringLiteral("緯度と経度の比が正しくありません: %1")
                                 .arg(text(s.LatLonRatio))
                                 .toStdString());
  }
  if (s.ViewSet < 1 || s.ViewSet > 3) {
    throw std::runtime_error(
        QStringLiteral("表示する図が選ばれていません (%1)").arg(s.ViewSet).toStdString());
  }
}

// A very thin or very flat range gives views too large to draw or export (the metafile's
// coordinates are 16-bit): refused before anything is laid out.
void CheckSizes(const ViewLayout& layout) {
  constexpr int MaxViewPixels = 32767;
  for (int i = 0; i < 4; ++i) {
    const QRect& r = layout.Rect[i];
    if (!layout.Visible[i]) continue;
    if (r.width() > MaxViewPixels || r.height() > MaxViewPixels) {
      throw std::runtime_error(
          QStringLiteral("図が大きすぎます (%1 × %2 ピクセル): 作図の範囲か倍率を見直してください")
              .arg(r.width())
              .arg(r.height())
              .toStdString());
    }
  }
}

}  // namespace

MapViews::MapViews(QWidget* sheet, QScrollArea* scrollArea, const MapState& state)
    : MapViews(sheet, scrollArea, state, nullptr) {}

MapViews::MapViews(QWidget* sheet, QScrollArea* scrollArea, MapState& state)
    : MapViews(sheet, scrollArea, state, &state) {}

MapViews::MapViews(QWidget* sheet, QScrollArea* scrollArea, const MapState& state,
                   MapState* writable)
    : sheet_(sheet), scrollArea_(scrollArea), state_(state), writableState_(writable) {
  TeeDefaultCapacity = 64000;

  Chart0 = MakeChart(sheet, "Chart0");
  Chart1 = MakeChart(sheet, "Chart1");
  Chart2 = MakeChart(sheet, "Chart2");
  Chart3 = MakeChart(sheet, "Chart3");

  SeriesH0 = Chart1->AddLineSeries(QStringLiteral("SeriesH0"));
  SeriesH0->PointDots = true;
  PointSeries** h[] = {&SeriesH1, &SeriesH2, &SeriesH3, &SeriesH4, &SeriesH5, &SeriesH6};
  PointSeries** w[] = {&SeriesW1, &SeriesW2, &SeriesW3, &SeriesW4, &SeriesW5, &SeriesW6};
  PointSeries** s[] = {&SeriesS1, &SeriesS2, &SeriesS3, &SeriesS4, &SeriesS5, &SeriesS6};
  for (int n = 0; n < MaxCategories; ++n) {
    *h[n] = Chart1->AddPointSeries(QStringLiteral("SeriesH%1").arg(n + 1));
  }
  SeriesW0 = Chart2->AddLineSeries(QStringLiteral("SeriesW0"));
  SeriesW0->PenSmallDots = true;  // the west-east outline is drawn dotted at width 1
  for (int n = 0; n < MaxCategories; ++n) {
    *w[n] = Chart2->AddPointSeries(QStringLiteral("SeriesW%1").arg(n + 1));
  }
  SeriesS0 = Chart3->AddLineSeries(QStringLiteral("SeriesS0"));
  for (int n = 0; n < MaxCategories; ++n) {
    *s[n] = Chart3->AddPointSeries(QStringLiteral("SeriesS%1").arg(n + 1));
  }
  Series1 = Chart0->AddPointSeries(QStringLiteral("Series1"));

  InitAxis(Chart1->BottomAxis, "###.#", 1, true);
  InitAxis(Chart1->LeftAxis, "##.0", 20, true);
  InitAxis(Chart2->BottomAxis, "###.#", 2, true);
  InitAxis(Chart2->LeftAxis, "###0m", 40, true);
  InitAxis(Chart3->BottomAxis, "###.#", 10, true);
  InitAxis(Chart3->LeftAxis, "###0m", 40, false);
  InitAxis(Chart3->RightAxis, "##.0", 10, true);
  for (Chart* chart : {Chart1, Chart2, Chart3}) {
    chart->TitleVisible = false;
    chart->hide();
  }
  Chart3->RightAxis.Visible = false;

  // The corner chart: no axes, the legend's names in "ＭＳ Ｐ明朝" 16 px black.
  Chart0->AxesVisible = false;
  Chart0->TitleVisible = false;
  Chart0->LegendFont = PixelFont(QStringLiteral("ＭＳ Ｐ明朝"), 16);
  Chart0->LegendFontColor = Black;
  Chart0->BackColor = White;
  Chart0->show();

  const QString emfCopy = QStringLiteral("EMF形式でコピー");
  const QString bmpCopy = QStringLiteral("BMP形式でコピー");
  const QString legendPos = QStringLiteral("凡例の左上指定");
  const QString editLegend = QStringLiteral("凡例を編集する");

  PopupMenu1 = MakeMenu(Chart1, "PopupMenu1");
  EMFCopyTo_C1 = AddItem(PopupMenu1, "EMFCopyTo_C1", emfCopy);
  BMPCopyTo_C1 = AddItem(PopupMenu1, "BMPCopyTo_C1", bmpCopy);
  PopupMenu1->addSeparator();
  SetLegendPos = AddItem(PopupMenu1, "SetLegendPos", legendPos);
  EditLegend = AddItem(PopupMenu1, "EditLegend", editLegend);
  PopupMenu1->addSeparator();
  ReSetting = AddItem(PopupMenu1, "ReSetting", QStringLiteral("設定の表示・編集"));

  PopupMenu2 = MakeMenu(Chart2, "PopupMenu2");
  EMFCopyTo_C2 = AddItem(PopupMenu2, "EMFCopyTo_C2", emfCopy);
  BMPCopyTo_C2 = AddItem(PopupMenu2, "BMPCopyTo_C2", bmpCopy);

  PopupMenu3 = MakeMenu(Chart3, "PopupMenu3");
  EMFCopyTo_C3 = AddItem(PopupMenu3, "EMFCopyTo_C3", emfCopy);
  BMPCopyTo_C3 = AddItem(PopupMenu3, "BMPCopyTo_C3", bmpCopy);

  EditR0 = MakeMenu(Chart0, "EditR0");
  EMFCopyTo_C0 = AddItem(EditR0, "EMFCopyTo_C0", emfCopy);
  BMPCopyTo_C0 = AddItem(EditR0, "BMPCopyTo_C0", bmpCopy);
  EditR0->addSeparator();
  SetLegendPos0 = AddItem(EditR0, "SetLegendPos0", legendPos);
  EditLegend0 = AddItem(EditR0, "EditLegend0", editLegend);
  EditR0->addSeparator();
  ReSetting0 = AddItem(EditR0, "ReSetting0", QStringLiteral("描画設定をやり直す"));

  Chart1->OnGetAxisLabel = [this](const Axis& axis, QString& text) {
    Chart1GetAxisLabel(axis, text);
  };
  Chart2->OnGetAxisLabel = [this](const Axis& axis, QString& text) {
    Chart2GetAxisLabel(axis, text);
  };
  Chart3->OnGetAxisLabel = [this](const Axis& axis, QString& text) {
    Chart3GetAxisLabel(axis, text);
  };
  if (writableState_ != nullptr) BindOverlays(*writableState_);
}

void MapViews::BindOverlays(MapState& state) {
  Chart0->OnAfterDraw = [this, &state](QPainter& p) { Chart0AfterDraw(p, *Chart0, state); };
  Chart1->OnAfterDraw = [this, &state](QPainter& p) {
    Chart1AfterDraw(p, *Chart1, *Chart0, state);
  };
  Chart2->OnAfterDraw = [this, &state](QPainter& p) { Chart2AfterDraw(p, *Chart2, state); };
  Chart3->OnAfterDraw = [this, &state](QPainter& p) {
    Chart3AfterDraw(p, *Chart3, *Chart1, state);
  };

  // A right press reaches these before the pop-up menu opens, so "凡例の左上指定" finds the
  // pressed point in LegendLon/LegendLat.
  QObject::connect(Chart1, &Chart::MouseDown, Chart1,
                   [this, &state](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                     Chart1MouseDown(*Chart1, *SeriesH1, state, button, x, y, SetStatusText);
                   });
  QObject::connect(Chart2, &Chart::MouseDown, Chart2,
                   [this, &state](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                     Chart2MouseDown(*Chart2, *SeriesW1, state, button, x, y, SetStatusText);
                   });
  QObject::connect(Chart3, &Chart::MouseDown, Chart3,
                   [this, &state](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                     Chart3MouseDown(*Chart3, *SeriesS1, state, button, x, y, SetStatusText);
                   });
  for (QAction* item : {SetLegendPos, SetLegendPos0}) {
    QObject::connect(item, &QAction::triggered, item, [this, item] { SetLegendPosClick(item); });
  }
}

void MapViews::SetLegendPosClick(QObject* sender) {
  if (writableState_ != nullptr) velna::SetLegendPosClick(sender, *this, *writableState_);
}

void MapViews::FillCategoryTable(CategoryTable& table) const {
  PointSeries* h[] = {SeriesH1, SeriesH2, SeriesH3, SeriesH4, SeriesH5, SeriesH6};
  PointSeries* w[] = {SeriesW1, SeriesW2, SeriesW3, SeriesW4, SeriesW5, SeriesW6};
  PointSeries* s[] = {SeriesS1, SeriesS2, SeriesS3, SeriesS4, SeriesS5, SeriesS6};
  for (int n = 1; n <= MaxCategories; ++n) {
    CategoryRow& row = table[n];
    row.H = h[n - 1];
    row.W = w[n - 1];
    row.S = s[n - 1];
    for (PointSeries* profile : {row.W, row.S}) {
      profile->Style = row.H->Style;
      profile->HorizSize = row.H->HorizSize;
      profile->VertSize = row.H->VertSize;
      profile->FillColor = row.H->FillColor;
      profile->RimColor = row.H->RimColor;
    }
  }
}

void MapViews::SetChartLabels(Chart* chart, bool on) {
  chart->LeftAxis.Labels = on;
  chart->BottomAxis.Labels = on;
  chart->TitleVisible = on;
  if (chart == Chart3) chart->RightAxis.Labels = on;
}

void MapViews::ReplaceMaps(MapState& state, QSize clientSize, const QString& title) {
  CheckRange(state);

  const double aspectRatio = ComputeAspectRatio(state.LonWest, state.LatSouth, state.LonEast,
                                                state.LatNorth, state.LatLonRatio);
  const ViewLayout layout =
      ComputeLayout(state.ViewSet, clientSize, state.Magnification, state.FitToWidth, aspectRatio);
  CheckSizes(layout);

  if (scrollArea_ != nullptr) scrollArea_->verticalScrollBar()->setValue(0);
  state.AspectRatio = aspectRatio;

  // Horizontal map.
  Chart1->show();
  Chart1->TitleText = title;
  Chart1->BottomAxis.Minimum = state.LonWest;
  Chart1->BottomAxis.Maximum = state.LonEast;
  Chart1->BottomAxis.Increment = 1;
  Chart1->LeftAxis.Minimum = state.LatSouth;
  Chart1->LeftAxis.Maximum = state.LatNorth;
  Chart1->TitleVisible = false;

  // The two profiles, upright.
  auto setUpProfile = [&](Chart* chart, const QString& suffix, double from, double to) {
    chart->show();
    chart->TitleText = title + suffix;
    chart->TitleVisible = false;
    chart->BottomAxis.AxisPen.Color = Black;
    chart->BottomAxis.AxisPen.Width = 2;
    chart->BottomAxis.Minimum = from;
    chart->BottomAxis.Maximum = to;
    chart->LeftAxis.Increment = 500;
    chart->LeftAxis.AxisValuesFormat = "###0m";
    chart->LeftAxis.Minimum = state.HeightMin;
    chart->LeftAxis.Maximum = state.HeightMax;
  };
  setUpProfile(Chart2, QStringLiteral("　東西断面図"), state.LonWest, state.LonEast);
  setUpProfile(Chart3, QStringLiteral("　南北断面図"), state.LatSouth, state.LatNorth);

  Chart* charts[] = {Chart0, Chart1, Chart2, Chart3};
  // The views label their own axes, except in the three-view layout (below).
  for (Chart* chart : {Chart1, Chart2, Chart3}) {
    chart->MinMarginLeft = chart->MinMarginBottom = chart->MinMarginTop = 0;
    for (int& room : chart->FixedAxisRoom) room = -1;
  }
  if (state.ViewSet == 1) {
    Chart0->hide();
    Chart2->hide();
    Chart3->hide();
    Chart1->setGeometry(layout.Rect[HorizonView]);
    SetChartLabels(Chart1, true);
    Chart1->TitleVisible = true;
  } else if (state.ViewSet == 2) {
    Chart0->hide();
    Chart1->hide();
    SetChartLabels(Chart2, true);
    SetChartLabels(Chart3, true);
    for (Chart* chart : {Chart2, Chart3}) {
      chart->setGeometry(layout.Rect[chart == Chart2 ? WestEastView : SouthNorthView]);
      chart->RightAxis.Visible = false;
      chart->RightAxis.Labels = false;
      chart->BottomAxis.AxisPen.Visible = true;
      chart->BottomAxis.Inverted = false;
      chart->BottomAxis.Labels = true;
      chart->TitleVisible = true;
      chart->LeftAxis.Inverted = false;
      chart->LeftAxis.Visible = true;
      chart->LeftAxis.AxisPen.Visible = true;
      chart->LeftAxis.AxisPen.Width = 1;
      chart->LeftAxis.TickLength = 3;
    }
  } else {
    for (int i = 0; i < 4; ++i) charts[i]->setGeometry(layout.Rect[i]);
    Chart2->BottomAxis.AxisPen.Width = 2;
    Chart0->show();
    // No axis labels and no titles here: the overlays draw the labels that are wanted.
    SetChartLabels(Chart1, false);
    SetChartLabels(Chart2, false);
    SetChartLabels(Chart3, false);
    // Room for the labels the overlays draw beside the axes: latitudes 30 pixels left of the
    // map, the elevation column 36 pixels left of the west-east profile, longitudes and
    // elevations below the map and both profiles. The map and the west-east profile share
    // their left margin, the map and the south-north profile their bottom margin, so the
    // views stay aligned on their shared axes.
    Chart1->MinMarginLeft = Chart2->MinMarginLeft = kOverlayLabelsLeft;
    Chart1->MinMarginBottom = Chart3->MinMarginBottom = kOverlayLabelsBelow;
    Chart2->MinMarginBottom = kOverlayLabelsBelowProfile;
    Chart2->MinMarginTop = kOverlayUnitAbove;
    // The west edges of the map and the west-east profile, the south edges of the map and the
    // south-north profile: equal margins (equal widths and heights) and equal axis rooms.
    Chart1->FixedAxisRoom[static_cast<int>(AxisSide::Left)] = kSharedAxisRoom;
    Chart2->FixedAxisRoom[static_cast<int>(AxisSide::Left)] = kSharedAxisRoom;
    Chart1->FixedAxisRoom[static_cast<int>(AxisSide::Bottom)] = kSharedAxisRoom;
    Chart3->FixedAxisRoom[static_cast<int>(AxisSide::Bottom)] = kSharedAxisRoom;
    // The south-north profile turned a quarter: elevation across, 0 m next to the map.
    Axis& left = Chart3->LeftAxis;
    left.AxisPen.Visible = false;
    left.Minimum = state.LatSouth;
    left.Maximum = state.LatNorth;
    Axis& right = Chart3->RightAxis;
    right.AxisPen.Visible = true;
    right.AxisPen.Width = 2;
    right.AxisPen.Color = Black;
    right.Inverted = false;
    right.Minimum = state.LatSouth;
    right.Maximum = state.LatNorth;
    right.Labels = false;
    Axis& bottom = Chart3->BottomAxis;
    bottom.Visible = true;
    bottom.Inverted = true;
    bottom.Minimum = state.HeightMin;
    bottom.Maximum = state.HeightMax;
    bottom.AxisPen.Visible = true;
    bottom.Increment = 500;
  }
  for (Chart* chart : charts) chart->update();
  UpdateSheetExtent();
}

void MapViews::UpdateSheetExtent() {
  QRect extent(0, 0, 0, 0);
  for (QObject* child : sheet_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isHidden() || widget->isWindow()) continue;
    extent = extent.united(QRect(QPoint(0, 0), widget->geometry().bottomRight()));
  }
  const QSize size = extent.size();
  sheet_->setMinimumSize(size);
  QSize shown = size;
  if (scrollArea_ != nullptr) shown = shown.expandedTo(scrollArea_->viewport()->size());
  sheet_->resize(shown);
}

void MapViews::Zoom(MapState& state, QSize clientSize, const QString& title, int magnification,
                    bool fitToWidth) {
  if (state.ViewSet == 2) return;
  state.Magnification = magnification;
  state.FitToWidth = fitToWidth;
  if (state.ViewSet == 1 || state.ViewSet == 3) ReplaceMaps(state, clientSize, title);
}

void MapViews::ShowHeightFillClick(MapState& state, QSize clientSize, const QString& title) {
  Zoom(state, clientSize, title, 1, false);
}
void MapViews::ShowWidthFillClick(MapState& state, QSize clientSize, const QString& title) {
  Zoom(state, clientSize, title, 1, true);
}
void MapViews::ShowBigMapClick(MapState& state, QSize clientSize, const QString& title) {
  Zoom(state, clientSize, title, 2, true);
}
void MapViews::ShowMegaMapClick(MapState& state, QSize clientSize, const QString& title) {
  Zoom(state, clientSize, title, 4, true);
}

void MapViews::SetGridType(const MapState& state) {
  ApplyGridType(state, *Chart1, *Chart2, *Chart3);
  for (Chart* chart : {Chart1, Chart2, Chart3}) chart->update();
}

void MapViews::DrawMapLines(const QString& mapFile, bool horizonMap, bool profileMap,
                            bool prefecture, const MapState& state) {
  // Repaint also when the reading stops half-way: the points read so far stay.
  ScopeExit repaint([this] {
    for (Chart* c : {Chart1, Chart2, Chart3}) c->update();
  });
  velna::DrawMapLines(mapFile, horizonMap, profileMap, prefecture, state, *SeriesH0, *SeriesW0,
                      *SeriesS0);
}

void MapViews::ClearMapLines() {
  velna::ClearMapLines(*SeriesH0, *SeriesW0, *SeriesS0);
  for (Chart* chart : {Chart1, Chart2, Chart3}) chart->update();
}

void MapViews::Chart1GetAxisLabel(const Axis&, QString& text) const {
  text = AxisLabelText(text, state_.ViewSet == 1);
}
void MapViews::Chart2GetAxisLabel(const Axis&, QString& text) const {
  text = AxisLabelText(text, state_.ViewSet == 2);
}
void MapViews::Chart3GetAxisLabel(const Axis&, QString& text) const {
  text = AxisLabelText(text, state_.ViewSet == 2);
}

}  // namespace velna
