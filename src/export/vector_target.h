// A paint device in front of Qt's PDF writer (and of a bitmap drawn larger than the screen)
// that hands every drawing on to it with two changes: dotted and dashed pens get flat ends (with
// Qt's default square ends a one-on, one-off pattern closes its own gaps), and one-pixel pens get
// mitred corners (the PDF writer then strokes them itself instead of filling an outline of each
// stroke, five times the size and time). Text stays text: the PDF writer embeds the fonts it uses.
#pragma once

#include <QPaintDevice>
#include <memory>

namespace velna {

class VectorTargetEngine;

class VectorTarget : public QPaintDevice {
 public:
  explicit VectorTarget(QPaintDevice& target);
  ~VectorTarget() override;
  VectorTarget(const VectorTarget&) = delete;
  VectorTarget& operator=(const VectorTarget&) = delete;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QPaintDevice& target_;
  std::unique_ptr<VectorTargetEngine> engine_;
};

}  // namespace velna
