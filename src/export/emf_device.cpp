#include "export/emf_device.h"

#include <algorithm>

#include "export/emf_engine.h"

namespace velna {

namespace {

// Millimetres of a length in pixels of the 96 dpi reference screen.
int Millimetres(int pixels) {
  return static_cast<int>(pixels * 254L / (EmfDevice::Dpi * 10L));
}

}  // namespace

EmfDevice::EmfDevice(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      engine_(std::make_unique<EmfEngine>(width_, height_)) {}

EmfDevice::~EmfDevice() = default;

QPaintEngine* EmfDevice::paintEngine() const {
  return engine_.get();
}

QByteArray EmfDevice::Bytes() const {
  return engine_->Bytes();
}

std::uint64_t EmfDevice::TotalBytes() const {
  return engine_->TotalBytes();
}

bool EmfDevice::TooLarge() const {
  return engine_->TooLarge();
}

void EmfDevice::SetSizeLimit(std::uint64_t bytes) {
  engine_->SetSizeLimit(bytes);
}

int EmfDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return width_;
    case PdmHeight:
      return height_;
    case PdmWidthMM:
      return Millimetres(width_);
    case PdmHeightMM:
      return Millimetres(height_);
    case PdmNumColors:
      return 0x7FFFFFFF;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return Dpi;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}

}  // namespace velna
