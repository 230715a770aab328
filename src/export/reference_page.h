// The metrics of a vector page of the 96 dpi reference screen, shared by the metafile and SVG
// paint devices: its size in pixels and millimetres, full colour, one pixel per device pixel.
#pragma once

#include <QPaintDevice>
#include <optional>

namespace velna {

inline constexpr int kReferenceDpi = 96;

// Millimetres of a length in pixels of the reference screen.
inline int ReferenceMillimetres(int pixels) {
  return static_cast<int>(pixels * 254L / (kReferenceDpi * 10L));
}

// The metric of a page of width x height pixels; nothing for a metric the page leaves to
// QPaintDevice.
inline std::optional<int> ReferencePageMetric(QPaintDevice::PaintDeviceMetric metric, int width,
                                              int height) {
  switch (metric) {
    case QPaintDevice::PdmWidth:
      return width;
    case QPaintDevice::PdmHeight:
      return height;
    case QPaintDevice::PdmWidthMM:
      return ReferenceMillimetres(width);
    case QPaintDevice::PdmHeightMM:
      return ReferenceMillimetres(height);
    case QPaintDevice::PdmNumColors:
      return 0x7FFFFFFF;
    case QPaintDevice::PdmDepth:
      return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
      return kReferenceDpi;
    case QPaintDevice::PdmDevicePixelRatio:
      return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
      return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
      return std::nullopt;
  }
}

}  // namespace velna
