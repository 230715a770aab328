#include "chart/mark.h"

#include <QLine>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <algorithm>

namespace velna {

namespace {

// A filled polygon. On a raster surface at the screen's scale the inside by the brush alone,
// then the outline edge by edge: the raster engine's polygon outline leaves out a corner pixel
// of a triangle, and lines keep both ends, so the outline reaches every corner of the box. Any
// other surface (a metafile, SVG, PDF, or a bitmap drawn at a higher resolution, where the
// outline is wider than a pixel) gets one polygon with its outline pen, drawn closed through
// every corner.
void OutlinedPolygon(QPainter& painter, const QPoint* p, int n) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
      painter.deviceTransform().type() > QTransform::TxTranslate) {
    painter.drawPolygon(p, n);
    return;
  }
  const QPen pen = painter.pen();
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(p, n);
  painter.setPen(pen);
  QLine edges[4];
  for (int i = 0; i < n; ++i) edges[i] = QLine(p[i], p[(i + 1) % n]);
  painter.drawLines(edges, n);
}

// The one pixel of a square or circle of size 0: an empty box draws nothing on the raster
// engine.
void Dot(QPainter& painter, int x, int y) {
  if (painter.pen().style() != Qt::NoPen)
    painter.drawPoint(x, y);
  else
    painter.fillRect(QRect(x, y, 1, 1), painter.brush());
}

}  // namespace

bool IsLineOnly(PointerStyle style) {
  return style == PointerStyle::Cross || style == PointerStyle::DiagCross ||
         style == PointerStyle::Star;
}

void DrawMark(QPainter& painter, PointerStyle style, int x, int y, int size) {
  const int s = std::max(size, 0);
  const int l = x - s, t = y - s, r = x + s, b = y + s;
  // A stroked QRect covers width + 1 pixels, so these boxes cover l..r and t..b exactly.
  switch (style) {
    case PointerStyle::Rectangle:
      if (s == 0)
        Dot(painter, x, y);
      else
        painter.drawRect(QRect(l, t, 2 * s, 2 * s));
      break;
    case PointerStyle::Circle:
      if (s == 0)
        Dot(painter, x, y);
      else
        painter.drawEllipse(QRect(l, t, 2 * s, 2 * s));
      break;
    case PointerStyle::Triangle: {
      const QPoint p[3] = {{l, b}, {r, b}, {x, t}};
      OutlinedPolygon(painter, p, 3);
      break;
    }
    case PointerStyle::DownTriangle: {
      const QPoint p[3] = {{l, t}, {r, t}, {x, b}};
      OutlinedPolygon(painter, p, 3);
      break;
    }
    case PointerStyle::Diamond: {
      const QPoint p[4] = {{x, t}, {r, y}, {x, b}, {l, y}};
      OutlinedPolygon(painter, p, 4);
      break;
    }
    case PointerStyle::Cross: {
      const QLine lines[2] = {{l, y, r, y}, {x, t, x, b}};
      painter.drawLines(lines, 2);
      break;
    }
    case PointerStyle::DiagCross: {
      const QLine lines[2] = {{l, t, r, b}, {l, b, r, t}};
      painter.drawLines(lines, 2);
      break;
    }
    case PointerStyle::Star: {
      const QLine lines[4] = {{l, y, r, y}, {x, t, x, b}, {l, t, r, b}, {l, b, r, t}};
      painter.drawLines(lines, 4);
      break;
    }
  }
}

}  // namespace velna
