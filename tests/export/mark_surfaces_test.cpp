// The marks on the two kinds of surface: on raster images the same pixels as an outline drawn
// edge by edge over the fill, on vector surfaces one shape with its rim.
#include <gtest/gtest.h>

#include <QImage>
#include <QLine>
#include <QPainter>

#include "chart/mark.h"

namespace velna {
namespace {

// The marks as they were drawn before: the fill without a pen, then each edge as a line.
void FillThenEdges(QPainter& painter, PointerStyle style, int x, int y, int s) {
  const int l = x - s, t = y - s, r = x + s, b = y + s;
  std::vector<QPoint> p;
  switch (style) {
    case PointerStyle::Triangle:
      p = {{l, b}, {r, b}, {x, t}};
      break;
    case PointerStyle::DownTriangle:
      p = {{l, t}, {r, t}, {x, b}};
      break;
    case PointerStyle::Diamond:
      p = {{x, t}, {r, y}, {x, b}, {l, y}};
      break;
    default:
      DrawMark(painter, style, x, y, s);  // squares, circles and lines did not change
      return;
  }
  const QPen pen = painter.pen();
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(p.data(), int(p.size()));
  painter.setPen(pen);
  for (std::size_t i = 0; i < p.size(); ++i) painter.drawLine(p[i], p[(i + 1) % p.size()]);
}

TEST(MarkSurfaces, RasterPixelsAreThoseOfTheFillAndItsEdges) {
  for (int style = 0; style < 8; ++style)
    for (int size : {0, 1, 2, 3, 4, 5, 8, 13, 20, 64}) {
      SCOPED_TRACE(::testing::Message() << "style " << style << " size " << size);
      QImage before(160, 160, QImage::Format_RGB32), now(160, 160, QImage::Format_RGB32);
      for (QImage* image : {&before, &now}) {
        image->fill(Qt::white);
        QPainter p(image);
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(QColor(0, 0, 255));
        if (image == &before)
          FillThenEdges(p, PointerStyle(style), 80, 80, size);
        else
          DrawMark(p, PointerStyle(style), 80, 80, size);
      }
      EXPECT_EQ(before, now);
      EXPECT_NE(now.pixel(80, 80), QColor(Qt::white).rgb());  // something was drawn
    }
}

}  // namespace
}  // namespace velna
