// An SVG drawing as a QPainter target, written into a device as it is drawn (nothing of it is
// kept in memory but a small buffer): width x height pixels of a 96 dpi screen, the same
// physical size in millimetres. Lines, fills, rectangles and ellipses become SVG shapes in
// pixel coordinates, runs of drawings in one style share one group, text becomes filled
// outlines of its glyphs (a reader without the Japanese fonts shows the same letters), images
// embedded PNG. Raster operations are not offered, so masked lines are drawn plainly; clips
// are rectangles.
#pragma once

#include <QPaintDevice>
#include <memory>

class QIODevice;

namespace velna {

class SvgEngine;

class SvgDevice : public QPaintDevice {
 public:
  // out must stay open while a painter is active on this device. Sizes below one are one.
  SvgDevice(QIODevice& out, int width, int height);
  ~SvgDevice() override;
  SvgDevice(const SvgDevice&) = delete;
  SvgDevice& operator=(const SvgDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // False when a write to the device failed.
  bool Ok() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  int width_;
  int height_;
  std::unique_ptr<SvgEngine> engine_;
};

}  // namespace velna
