// A paint device in front of Qt's SVG and PDF writers that hands every drawing on to them with
// two changes: dotted and dashed pens get flat ends (with Qt's default square ends a one-on,
// one-off pattern closes its own gaps), and, for SVG, text becomes filled outlines of its
// glyphs, so a reader without the Japanese fonts shows the same letters. PDF keeps its text,
// since the PDF writer embeds the fonts it uses.
#pragma once

#include <QPaintDevice>
#include <memory>

namespace velna {

class VectorTargetEngine;

class VectorTarget : public QPaintDevice {
 public:
  VectorTarget(QPaintDevice& target, bool textAsOutlines);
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
