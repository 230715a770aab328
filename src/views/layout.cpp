#include "views/layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/convert.h"

namespace velna {

namespace {

// Limited to +-2^30 so a size beyond any screen stays a large number rather than wrapping
// around; the caller refuses such sizes.
int Rnd(long double x) {
  constexpr std::int64_t Limit = std::int64_t(1) << 30;
  return int(std::clamp(Nearest(x), -Limit, Limit));
}

}  // namespace

double ComputeAspectRatio(double lonWest, double latSouth, double lonEast, double latNorth,
                          double latLonRatio) {
  const long double span = (static_cast<long double>(latNorth) - latSouth) /
                           (static_cast<long double>(lonEast) - lonWest);
  return double(span * latLonRatio);
}

ViewLayout ComputeLayout(int viewSet, QSize client, int magnification, bool fitToWidth,
                         double aspectRatio) {
  ViewLayout out;
  const long double cw = client.width();
  const long double ch = client.height();
  const int m = magnification;
  const long double ar = aspectRatio;

  if (viewSet == 1) {
    int w = 0;
    int h = 0;
    if (fitToWidth) {
      w = client.width() * m;
      h = Rnd(w * ar);
    } else {
      h = client.height() * m;
      w = Rnd(h / ar);
    }
    out.Visible[HorizonView] = true;
    out.Rect[HorizonView] = QRect(0, 0, w, h);
  } else if (viewSet == 2) {
    const int hp = Rnd(ch * m / 2) - 20;
    int w2 = 0;
    int w3 = 0;
    // The longer of the two ground extents takes the full width; the other keeps the scale.
    if (aspectRatio >= 1) {
      w3 = client.width() * m - 10;
      w2 = Rnd(w3 / ar);
    } else {
      w2 = client.width() * m - 10;
      w3 = Rnd(w2 * ar);
    }
    out.ProfileHeight = hp;
    out.Visible[WestEastView] = true;
    out.Visible[SouthNorthView] = true;
    out.Rect[WestEastView] = QRect(0, 0, w2, hp);
    out.Rect[SouthNorthView] = QRect(0, hp, w3, hp);
  } else if (viewSet == 3) {
    int w1 = 0;
    int h1 = 0;
    if (fitToWidth) {
      w1 = Rnd(cw * 3 / 4) * m;
      h1 = Rnd(w1 * ar);
    } else {
      h1 = Rnd(ch * m * 3 / 4);
      w1 = Rnd(h1 / ar);
    }
    const int b = Rnd(static_cast<long double>(std::max(w1, h1)) / 4);
    // The map reaches 3 % of its height up into the band of the west-east profile.
    const int top = b - Rnd(h1 * 0.03L);
    out.Visible.fill(true);
    out.Rect[HorizonView] = QRect(b, top, w1, h1);
    out.Rect[WestEastView] = QRect(b, 0, w1, b);
    out.Rect[SouthNorthView] = QRect(0, top, b, h1);
    out.Rect[CornerView] = QRect(0, 0, b, top);
  }
  return out;
}

}  // namespace velna
