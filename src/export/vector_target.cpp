/*
 * Repeats everything drawn on it on another paint device through a second painter. A QPainter
 * opened on VectorTarget gets its engine from paintEngine(); that engine opens out_ on the target
 * in begin, copies state changes to it in updateState, repeats the drawing calls on it and closes
 * it in end. Pens take a detour through SetPen, which adjusts some of them. Size and resolution
 * are answered from the target, so both painters share one coordinate system. The target is held
 * by reference and must outlive the VectorTarget.
 */
#include "export/vector_target.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

namespace velna {

class VectorTargetEngine : public QPaintEngine {
 public:
  // QPainter emulates what an engine does not claim to support, so the target's own features are
  // claimed here.
  explicit VectorTargetEngine(QPaintDevice& target)
      : QPaintEngine(FeaturesOf(target)), target_(target) {}

  // The pen is set after out_.begin because that call resets the painter's settings. A target that
  // cannot be opened makes the outer painter's begin fail too.
  bool begin(QPaintDevice*) override {
    if (!out_.begin(&target_)) return false;
    SetPen(QPen());  // the painter's first pen, which it does not hand on
    return true;
  }
  bool end() override { return out_.end(); }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) SetPen(state.pen());
    if (flags & DirtyBrush) out_.setBrush(state.brush());
    if (flags & DirtyBrushOrigin) out_.setBrushOrigin(state.brushOrigin());
    if (flags & DirtyFont) out_.setFont(state.font());
    if (flags & DirtyBackground) out_.setBackground(state.backgroundBrush());
    if (flags & DirtyBackgroundMode) out_.setBackgroundMode(state.backgroundMode());
    if (flags & DirtyHints) out_.setRenderHints(state.renderHints());
    if (flags & DirtyCompositionMode) out_.setCompositionMode(state.compositionMode());
    if (flags & DirtyOpacity) out_.setOpacity(state.opacity());
    if (flags & DirtyTransform) out_.setTransform(state.transform());
    if (flags & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath)) {
      // The clip as the painter holds it now, in its current coordinates.
      QPainter* source = painter();
      if (source != nullptr && source->hasClipping()) {
        // clipPath() is in the source's logical coordinates, so out_ borrows the source's full
        // transform while taking it: at scale 2, an edge at 10 lands on device pixel 20 for both
        // painters. The path is the whole resulting clip, so it replaces the old one instead of
        // being intersected with it.
        const QTransform keep = out_.transform();
        out_.setTransform(source->combinedTransform());
        out_.setClipPath(source->clipPath());
        out_.setTransform(keep);
      } else {
        out_.setClipping(false);
      }
    }
  }

  void drawRects(const QRectF* rects, int n) override { out_.drawRects(rects, n); }
  void drawRects(const QRect* rects, int n) override { out_.drawRects(rects, n); }
  void drawLines(const QLineF* lines, int n) override { out_.drawLines(lines, n); }
  void drawLines(const QLine* lines, int n) override { out_.drawLines(lines, n); }
  void drawEllipse(const QRectF& r) override { out_.drawEllipse(r); }
  void drawEllipse(const QRect& r) override { out_.drawEllipse(r); }
  void drawPath(const QPainterPath& path) override { out_.drawPath(path); }
  void drawPoints(const QPointF* points, int n) override { out_.drawPoints(points, n); }
  void drawPoints(const QPoint* points, int n) override { out_.drawPoints(points, n); }
  void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
    ForwardPolygon(points, n, mode);
  }
  void drawPolygon(const QPoint* points, int n, PolygonDrawMode mode) override {
    ForwardPolygon(points, n, mode);
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    out_.drawPixmap(r, pm, sr);
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
    out_.drawTiledPixmap(r, pm, s);
  }
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                 Qt::ImageConversionFlags flags) override {
    out_.drawImage(r, image, sr, flags);
  }
  // The item's own font is set first, as it need not be the one last passed to updateState. out_
  // lays the string out anew from the baseline point p.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    out_.setFont(item.font());
    out_.drawText(p, item.text());
  }

 private:
  // Both point types of a polygon, in each of the engine's drawing modes.
  template <class Point>
  void ForwardPolygon(const Point* points, int n, PolygonDrawMode mode) {
    // A polyline stays open and unfilled. The fill rule matters where an outline crosses itself:
    // the middle of a five-pointed star drawn in one stroke is filled by WindingMode and left
    // empty by the default, odd-even case.
    switch (mode) {
      case PolylineMode:
        out_.drawPolyline(points, n);
        break;
      case ConvexMode:
        out_.drawConvexPolygon(points, n);
        break;
      case WindingMode:
        out_.drawPolygon(points, n, Qt::WindingFill);
        break;
      default:
        out_.drawPolygon(points, n, Qt::OddEvenFill);
        break;
    }
  }

  void SetPen(QPen pen) {
    // A square cap adds half the pen width to both ends of a dash: at width 2, dashes and gaps of
    // 2 would leave gaps of 0.
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) pen.setCapStyle(Qt::FlatCap);
    // A one-pixel outline with mitred corners (within the miter limit it is the same line):
    // the PDF writer strokes such a pen itself, where with Qt's default bevelled corners it
    // fills an outline of every stroke, five times the size and time.
    if (pen.widthF() <= 1.0 && pen.joinStyle() == Qt::BevelJoin) pen.setJoinStyle(Qt::MiterJoin);
    out_.setPen(pen);
  }

  // Static, since it runs for the base class before target_ and out_ exist. The features can only
  // be queried one at a time, hence the walk over all 32 bits; a target without an engine yields
  // none.
  static PaintEngineFeatures FeaturesOf(QPaintDevice& target) {
    PaintEngineFeatures features;
    if (QPaintEngine* engine = target.paintEngine())
      for (int bit = 0; bit < 32; ++bit) {
        const auto f = static_cast<PaintEngineFeature>(1u << bit);
        if (engine->hasFeature(f)) features |= f;
      }
    return features;
  }

  QPaintDevice& target_;
  QPainter out_;
};

VectorTarget::VectorTarget(QPaintDevice& target)
    : target_(target), engine_(std::make_unique<VectorTargetEngine>(target)) {}

// Defined here, where VectorTargetEngine is complete, as unique_ptr needs that to delete it.
VectorTarget::~VectorTarget() = default;

QPaintEngine* VectorTarget::paintEngine() const {
  return engine_.get();
}

int VectorTarget::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return target_.width();
    case PdmHeight:
      return target_.height();
    case PdmWidthMM:
      return target_.widthMM();
    case PdmHeightMM:
      return target_.heightMM();
    case PdmNumColors:
      return target_.colorCount();
    case PdmDepth:
      return target_.depth();
    case PdmDpiX:
      return target_.logicalDpiX();
    case PdmDpiY:
      return target_.logicalDpiY();
    case PdmPhysicalDpiX:
      return target_.physicalDpiX();
    case PdmPhysicalDpiY:
      return target_.physicalDpiY();
    case PdmDevicePixelRatio:
      return static_cast<int>(target_.devicePixelRatio());
    case PdmDevicePixelRatioScaled:
      // The scaled form keeps the fraction that the plain ratio cuts off: 1.5 gives 1 above, but
      // 98304 (1.5 × 65536) here.
      return static_cast<int>(target_.devicePixelRatio() * devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}

}  // namespace velna
