// An enhanced metafile as a QPainter target: width x height pixels of the reference device,
// a 96 dpi screen. Paint into it like any other device; once the painter has ended, Bytes()
// holds the complete metafile file.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <cstdint>
#include <memory>

#include "export/reference_page.h"

namespace velna {

class EmfEngine;

class EmfDevice : public QPaintDevice {
 public:
  // Sizes below one pixel are taken as one.
  EmfDevice(int width, int height);
  ~EmfDevice() override;
  EmfDevice(const EmfDevice&) = delete;
  EmfDevice& operator=(const EmfDevice&) = delete;

  QPaintEngine* paintEngine() const override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The finished metafile (empty before the first painter has ended, and when it grew
  // larger than the size limit).
  QByteArray Bytes() const;
  // The size the metafile has (or would have had, when too large to keep).
  std::uint64_t TotalBytes() const;
  bool TooLarge() const;
  // At most 4 GB less a byte (the header counts bytes in 32 bits); smaller for tests.
  void SetSizeLimit(std::uint64_t bytes);

  static constexpr int Dpi = kReferenceDpi;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  int width_;
  int height_;
  std::unique_ptr<EmfEngine> engine_;
};

}  // namespace velna
