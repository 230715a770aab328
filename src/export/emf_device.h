// An enhanced metafile as a QPainter target: width x height pixels of the reference device,
// a 96 dpi screen. Paint into it like any other device; once the painter has ended, Bytes()
// holds the complete metafile file.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <memory>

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
  // The finished metafile (empty before the first painter has ended).
  QByteArray Bytes() const;

  static constexpr int Dpi = 96;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  int width_;
  int height_;
  std::unique_ptr<EmfEngine> engine_;
};

}  // namespace velna
