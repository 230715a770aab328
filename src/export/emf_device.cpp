/*
 * Forwards a paint device's calls to the metafile engine it owns, and answers metric queries from
 * the reference page where that has a value, otherwise from QPaintDevice.
 */
#include "export/emf_device.h"

#include <algorithm>

#include "export/emf_engine.h"
#include "export/reference_page.h"

namespace velna {

// The engine is built from the clamped sizes, which requires width_ and height_ to be declared
// before engine_.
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
  if (const std::optional<int> value = ReferencePageMetric(metric, width_, height_)) return *value;
  return QPaintDevice::metric(metric);
}

}  // namespace velna
