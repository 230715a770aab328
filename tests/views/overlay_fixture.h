// The four views on a sheet built on a writable map state, so the charts draw their
// overlays and the presses store the legend position; and pixel helpers for the drawings.
#pragma once

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "chart/chart.h"
#include "state/map_state.h"
#include "views/map_views.h"

namespace velna::testing {

struct WritableSheet {
  explicit WritableSheet(MapState& state) : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);
    area->resize(792, 581);
    views = std::make_unique<MapViews>(sheet, area.get(), state);
  }
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  std::unique_ptr<MapViews> views;
};

// The chart drawn into target of a white image of the given size (opaque RGB32), as an
// export draws it; the mapping of that drawing into *mapping when given.
inline QImage DrawInto(Chart& chart, QSize imageSize, QRect target,
                       ChartMapping* mapping = nullptr) {
  QImage image(imageSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const ChartMapping drawn = chart.Draw(painter, target);
  if (mapping != nullptr) *mapping = drawn;
  return image;
}

// The chart painted as on screen: its widget paint, whose mapping a press reads.
inline QImage DrawWhole(Chart& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  chart.render(&image);
  return image;
}

inline QRgb At(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}
inline constexpr QRgb BlackRgb = 0x000000;
inline constexpr QRgb WhiteRgb = 0xFFFFFF;

// Pixels inside rect that pass the test.
template <typename Test>
int CountPixels(const QImage& image, QRect rect, Test test) {
  rect = rect.intersected(image.rect());
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) n += test(QColor(image.pixel(x, y))) ? 1 : 0;
  }
  return n;
}

// Text in aqua (antialiased onto white: red low, green and blue high) and in black.
inline bool Aquaish(const QColor& c) {
  return c.red() < 160 && c.green() > 200 && c.blue() > 200;
}
inline bool Darkish(const QColor& c) {
  return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

}  // namespace velna::testing
