// The bundled example as the user first sees it: its settings tick the boundaries, and the
// horizontal map drawn from its base map shows them in the boundary colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "chart/chart.h"
#include "platform/profile_file.h"
#include "state/map_state.h"
#include "views/map_views.h"

namespace velna {
namespace {

// Pixels of the map drawn in exactly the boundary colour (white beneath, so the mask pen
// leaves the colour as it is).
int BoundaryPixels(bool prefecture) {
  MapState state;
  state.LonWest = 128;
  state.LonEast = 146;
  state.LatSouth = 30;
  state.LatNorth = 46;
  state.HeightMax = 3800;
  state.LatLonRatio = 1.2208;
  state.ViewSet = 3;
  state.Magnification = 1;
  state.FitToWidth = true;
  state.MeshSize = 1;
  state.MeshColor = 0xFFFF00;
  state.CoastColor = 0x000000;
  state.BoundaryColor = 0xA0A0A4;  // red 0xA4, green and blue 0xA0
  state.MapLineWidth = 1;
  auto area = std::make_unique<QScrollArea>();
  auto* sheet = new QWidget;
  area->setWidget(sheet);
  area->resize(792, 581);
  MapViews views(sheet, area.get(), state);
  views.ReplaceMaps(state, QSize(792, 600), QStringLiteral("日本の植物分布"));
  views.SetGridType(state);
  views.DrawMapLines(QStringLiteral(VELNA_EXAMPLES "/japan.mdt"), true, true, prefecture, state);
  const QImage image = views.Chart1->CopyBitmap();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(0xA4, 0xA0, 0xA0);
  }
  return count;
}

TEST(BundledExampleTest, TheFirstMapShowsThePrefectureBoundaries) {
  const ProfileFile settings(QStringLiteral(VELNA_EXAMPLES "/Velna.ini"));
  EXPECT_EQ(settings.ReadInteger("Map", "Prefecture", 0), 1);
  EXPECT_GT(BoundaryPixels(true), 1000);  // about 2,000 at this size
  EXPECT_EQ(BoundaryPixels(false), 0);
}

}  // namespace
}  // namespace velna
