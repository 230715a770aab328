// A sheet in a scroll area with the four views on it, and the settings file's default map
// state: 128-146 E, 30-46 N, ceiling 3800 m, ratio 1.2208.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "state/map_state.h"
#include "chart/chart.h"
#include "views/map_views.h"

namespace velna::testing {

inline MapState DefaultState(int viewSet) {
  MapState s;
  s.LonWest = 128;
  s.LonEast = 146;
  s.LatSouth = 30;
  s.LatNorth = 46;
  s.HeightMin = 0;
  s.HeightMax = 3800;
  s.LatLonRatio = 1.2208;
  s.ViewSet = viewSet;
  s.Magnification = 1;
  s.FitToWidth = true;
  s.MeshSize = 1;
  s.MeshColor = 0xFFFF00;
  s.CoastColor = 0x000000;
  s.BoundaryColor = 0xA0A0A4;
  s.MapLineWidth = 1;
  return s;
}

// The main window's design client size.
inline const QSize DesignClient(792, 600);

struct Sheet {
  explicit Sheet(const MapState& state) : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);  // the area owns the sheet
    area->resize(792, 581);
    views = std::make_unique<MapViews>(sheet, area.get(), state);
  }
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  std::unique_ptr<MapViews> views;
};

}  // namespace velna::testing
