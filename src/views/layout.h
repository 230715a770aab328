// The pixel arithmetic of the view layout: which of the four charts are shown, and their
// rectangles on the sheet, from the client size, the zoom and the map's aspect ratio. Pure
// functions, so the layout can be checked without any widget.
#pragma once

#include <QRect>
#include <QSize>
#include <array>

namespace velna {

// Index of the four charts in a ViewLayout.
enum ViewIndex { CornerView = 0, HorizonView = 1, WestEastView = 2, SouthNorthView = 3 };

struct ViewLayout {
  // Per chart 0..3: shown or hidden, and its rectangle on the sheet (undefined when hidden;
  // in the profile layout the corner chart and the map keep whatever they had).
  std::array<bool, 4> Visible{};
  std::array<QRect, 4> Rect{};
  int ProfileHeight = 0;  // profile layout: the height of each profile
};

// Height over width of the horizontal map: the latitude span over the longitude span, one
// degree of latitude counted latLonRatio times a degree of longitude. Worked in long double.
double ComputeAspectRatio(double lonWest, double latSouth, double lonEast, double latNorth,
                          double latLonRatio);

// viewSet 1 (the map alone), 2 (the two profiles), 3 (all three). client is the main
// window's client size, magnification 1, 2 or 4, fitToWidth sizes the views from the client
// width (else from its height). Sizes derived from real numbers are rounded half to even.
// The caller checks that aspectRatio is a positive finite number and viewSet is 1..3.
ViewLayout ComputeLayout(int viewSet, QSize client, int magnification, bool fitToWidth,
                         double aspectRatio);

}  // namespace velna
