/*
 * Turns QPainter calls into an SVG document on a QIODevice. The device answers Qt's questions
 * about page size and lends the painter its engine. updateState records pen, brush, transform and
 * clip; the drawing calls then map their coordinates to page pixels themselves and append elements
 * to a text buffer, so no transform attribute is written. Groups nest at most two deep, the clip
 * outside and the style inside, and stay open until a later drawing needs another. The buffer goes
 * out in large pieces and the rest in end(), which also writes the closing tags; a failed write is
 * remembered, not thrown.
 */
#include "export/svg_device.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "export/reference_page.h"

namespace velna {

namespace {

// A number as short as it reads back to within a thousandth of a pixel.
void AppendNumber(std::string& out, double v) {
  // NaN and infinity have no spelling in SVG numbers, so they become 0.
  if (!std::isfinite(v)) v = 0;
  const double r = std::round(v);
  char buf[32];
  // Near-whole values lose their fraction, and a tiny negative its sign: 1.9996 gives "2", -0.0003
  // gives "0".
  if (std::abs(v - r) < 0.0005 && std::abs(r) < 1e15) {
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
    out.append(buf, res.ptr);
    return;
  }
  // to_chars ignores the locale, so the decimal mark is the point SVG requires. Trailing zeros
  // then go: 12.34 is first "12.340", then "12.34".
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  char* end = res.ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  out.append(buf, end);
}

// Writes #rrggbb, two hex digits a channel (200 gives "c8"). Alpha is dropped here; Style writes
// it as a separate opacity.
void AppendColour(std::string& out, const QColor& c) {
  static const char hex[] = "0123456789abcdef";
  const QColor rgb = c.toRgb();
  const int parts[3] = {rgb.red(), rgb.green(), rgb.blue()};
  out.push_back('#');
  for (int p : parts) {
    out.push_back(hex[(p >> 4) & 15]);
    out.push_back(hex[p & 15]);
  }
}

}  // namespace

class SvgEngine : public QPaintEngine {
 public:
  SvgEngine(QIODevice& out, int width, int height)
      : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(RasterOpModes) &
                     ~PaintEngineFeatures(PerspectiveTransform) & ~PaintEngineFeatures(PorterDuff) &
                     ~PaintEngineFeatures(BlendModes)),
        out_(out),
        width_(width),
        height_(height) {}

  bool Ok() const { return ok_; }

  bool begin(QPaintDevice*) override {
    buf_.clear();
    ok_ = true;
    clipId_ = 0;
    groupStyle_.clear();
    inGroup_ = false;
    emittedClip_.reset();
    clip_.reset();
    clipEnabled_ = false;
    transform_ = QTransform();
    buf_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"";
    // The outer size is physical and the viewBox is in pixels, so one user unit is one reference
    // pixel. A width of 1600 gives 423.333 mm, where the integer device metric would say 423.
    AppendNumber(buf_, width_ * 25.4 / kReferenceDpi);
    buf_ += "mm\" height=\"";
    AppendNumber(buf_, height_ * 25.4 / kReferenceDpi);
    buf_ += "mm\" viewBox=\"0 0 ";
    AppendNumber(buf_, width_);
    buf_ += ' ';
    AppendNumber(buf_, height_);
    buf_ += "\">\n";
    return true;
  }

  bool end() override {
    // The style group lies inside the clip group, so it must close first for the tags to nest.
    CloseGroup();
    if (emittedClip_) buf_ += "</g>\n";
    emittedClip_.reset();
    buf_ += "</svg>\n";
    Flush();
    return ok_;
  }

  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    // Must come before the clip branches, which map the new clip with transform_. The clip is then
    // held in page pixels, and later transform changes do not move it.
    if (flags & DirtyTransform) transform_ = state.transform();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
    // Intersecting without an earlier clip simply sets the new one. Disjoint rectangles leave an
    // empty clip, not an absent one: absent means draw everything, empty means draw nothing.
    auto applyClip = [this](Qt::ClipOperation op, const QRectF& rect) {
      if (op == Qt::NoClip)
        clip_.reset();
      else if (op == Qt::IntersectClip && clip_)
        clip_ = *clip_ & rect;
      else
        clip_ = rect;
    };
    if (flags & DirtyClipRegion) {
      QRectF bounds;
      // The clip is held as one rectangle, so a region of several rectangles is reduced to their
      // common bounds.
      for (const QRect& r : state.clipRegion()) bounds |= transform_.mapRect(QRectF(r));
      if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
      applyClip(state.clipOperation(), bounds);
    }
    if (flags & DirtyClipPath) {
      const QRectF bounds = transform_.map(state.clipPath()).boundingRect();
      if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
      applyClip(state.clipOperation(), bounds);
    }
  }

  void drawRects(const QRectF* rects, int n) override {
    if (!HasPen() && !HasBrush()) return;
    for (int i = 0; i < n; ++i) {
      // Beyond translation and scaling a rectangle no longer lies along the axes, so it goes
      // through drawPath, which maps each corner. The path is passed unmapped, or the transform
      // would apply twice.
      if (transform_.type() > QTransform::TxScale) {
        QPainterPath path;
        path.addRect(rects[i]);
        drawPath(path);
        continue;
      }
      const QRectF r = transform_.mapRect(rects[i]).normalized();
      Begin(true, Qt::OddEvenFill);
      buf_ += "<rect x=\"";
      AppendNumber(buf_, r.x());
      buf_ += "\" y=\"";
      AppendNumber(buf_, r.y());
      buf_ += "\" width=\"";
      AppendNumber(buf_, r.width());
      buf_ += "\" height=\"";
      AppendNumber(buf_, r.height());
      buf_ += "\"/>\n";
      Written();
    }
  }

  void drawEllipse(const QRectF& rect) override {
    if (!HasPen() && !HasBrush()) return;
    if (transform_.type() > QTransform::TxScale) {
      QPainterPath path;
      path.addEllipse(rect);
      drawPath(path);
      return;
    }
    const QRectF r = transform_.mapRect(rect).normalized();
    Begin(true, Qt::OddEvenFill);
    buf_ += "<ellipse cx=\"";
    AppendNumber(buf_, r.center().x());
    buf_ += "\" cy=\"";
    AppendNumber(buf_, r.center().y());
    buf_ += "\" rx=\"";
    AppendNumber(buf_, r.width() / 2);
    buf_ += "\" ry=\"";
    AppendNumber(buf_, r.height() / 2);
    buf_ += "\"/>\n";
    Written();
  }

  void drawLines(const QLineF* lines, int n) override {
    if (!HasPen() || n <= 0) return;
    Begin(false, Qt::OddEvenFill);
    buf_ += "<path d=\"";
    // NaN equals nothing, so the first line always starts with a move. Lines that meet share one
    // subpath: (0,0)-(5,5) and (5,5)-(9,5) give "M0,0L5,5L9,5", which keeps the join and runs
    // dashes on across the corner.
    QPointF last(qQNaN(), qQNaN());
    for (int i = 0; i < n; ++i) {
      const QPointF a = transform_.map(lines[i].p1()), b = transform_.map(lines[i].p2());
      if (a != last) {
        buf_ += 'M';
        Point(a);
      }
      buf_ += 'L';
      Point(b);
      last = b;
    }
    buf_ += "\"/>\n";
    Written();
  }

  void drawPoints(const QPointF* points, int n) override {
    if (!HasPen() || n <= 0) return;
    // A point is the pixel around it, in the pen's colour.
    const QBrush keepBrush = brush_;
    // Style reads the members, so the pen's colour is lent to the brush for this call. Both must
    // be put back, since updateState brings only what changed.
    const QPen keepPen = pen_;
    brush_ = QBrush(pen_.color());
    pen_ = QPen(Qt::NoPen);
    Begin(true, Qt::OddEvenFill);
    buf_ += "<path d=\"";
    for (int i = 0; i < n; ++i) {
      const QPointF p = transform_.map(points[i]);
      buf_ += 'M';
      // The half-pixel shift follows the mapping, so the square stays one pixel at any scale: a
      // point mapped to (10,20) gives "M9.5,19.5h1v1h-1z".
      Point(p - QPointF(0.5, 0.5));
      buf_ += "h1v1h-1z";
    }
    buf_ += "\"/>\n";
    Written();
    brush_ = keepBrush;
    pen_ = keepPen;
  }

  void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
    if (n <= 0) return;
    // A polyline is open and never filled, so without a pen it draws nothing, whatever the brush.
    const bool fill = mode != PolylineMode;
    if (fill ? (!HasPen() && !HasBrush()) : !HasPen()) return;
    Begin(fill, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    buf_ += fill ? "<polygon points=\"" : "<polyline points=\"";
    for (int i = 0; i < n; ++i) {
      if (i > 0) buf_ += ' ';
      Point(transform_.map(points[i]));
    }
    buf_ += "\"/>\n";
    Written();
  }

  void drawPath(const QPainterPath& path) override {
    const bool fill = HasBrush();
    if (!fill && !HasPen()) return;
    if (path.isEmpty()) return;
    Begin(fill, path.fillRule());
    buf_ += "<path d=\"";
    PathData(path);
    buf_ += "\"/>\n";
    Written();
  }

  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                 Qt::ImageConversionFlags) override {
    const QRect source = sr.toAlignedRect() & image.rect();
    if (source.isEmpty()) return;
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.copy(source).save(&buffer, "PNG");
    }
    const QRectF target = transform_.mapRect(r);
    SyncClip();
    // An image takes no fill or stroke, so it stands outside the style group but inside the clip.
    // The next shape opens a group again, even for an unchanged style.
    CloseGroup();
    buf_ += "<image x=\"";
    AppendNumber(buf_, target.x());
    buf_ += "\" y=\"";
    AppendNumber(buf_, target.y());
    buf_ += "\" width=\"";
    AppendNumber(buf_, target.width());
    buf_ += "\" height=\"";
    AppendNumber(buf_, target.height());
    buf_ += "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
    const QByteArray b64 = png.toBase64();
    buf_.append(b64.constData(), std::size_t(b64.size()));
    buf_ += "\"/>\n";
    Written();
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty()) return;
    QPainterPath glyphs;
    glyphs.addText(p, item.font(), text);
    // Contours within a glyph may overlap; the odd-even rule would punch holes there.
    glyphs.setFillRule(Qt::WindingFill);
    const QBrush keepBrush = brush_;
    const QPen keepPen = pen_;
    brush_ = QBrush(pen_.color());
    pen_ = QPen(Qt::NoPen);
    drawPath(glyphs);
    brush_ = keepBrush;
    pen_ = keepPen;
  }

 private:
  bool HasPen() const { return pen_.style() != Qt::NoPen; }
  bool HasBrush() const { return brush_.style() != Qt::NoBrush; }

  void Point(const QPointF& p) {
    AppendNumber(buf_, p.x());
    buf_ += ',';
    AppendNumber(buf_, p.y());
  }

  // A cubic curve arrives as one CurveToElement and two CurveToDataElements, which together become
  // "C" and three points: both control points, then the end.
  void PathData(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      const QPointF p = transform_.map(QPointF(e.x, e.y));
      switch (e.type) {
        case QPainterPath::MoveToElement:
          buf_ += 'M';
          Point(p);
          break;
        case QPainterPath::LineToElement:
          buf_ += 'L';
          Point(p);
          break;
        case QPainterPath::CurveToElement:
          buf_ += 'C';
          Point(p);
          break;
        case QPainterPath::CurveToDataElement:
          buf_ += ' ';
          Point(p);
          break;
      }
    }
  }

  // The group style of a drawing: its fill and its stroke.
  std::string Style(bool fill, Qt::FillRule rule) const {
    std::string s;
    s += " fill=\"";
    if (fill && HasBrush()) {
      QColor c = brush_.color();
      // A gradient is drawn as one flat colour, that of its first stop.
      if (const QGradient* g = brush_.gradient(); g != nullptr && !g->stops().isEmpty())
        c = g->stops().first().second;
      AppendColour(s, c);
      s += "\" fill-rule=\"";
      s += rule == Qt::WindingFill ? "nonzero" : "evenodd";
      if (c.alpha() < 255) {
        s += "\" fill-opacity=\"";
        AppendNumber(s, c.alphaF());
      }
    } else {
      s += "none";
    }
    s += '"';
    if (!HasPen()) {
      s += " stroke=\"none\"";
      return s;
    }
    // Coordinates are already mapped, so the pen width has to be scaled by hand, with the
    // geometric mean of both axes: a 2 by 8 scale has determinant 16, so a pen of 3 becomes 12.
    // Cosmetic pens keep their width.
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    const double width =
        pen_.isCosmetic() ? std::max(1.0, pen_.widthF()) : std::max(pen_.widthF(), 1.0) * scale;
    s += " stroke=\"";
    AppendColour(s, pen_.color());
    s += "\" stroke-width=\"";
    AppendNumber(s, width);
    const bool dashed = pen_.style() != Qt::SolidLine;
    // Dashes end flat: with square ends a one-on, one-off pattern closes its own gaps.
    const Qt::PenCapStyle cap = dashed ? Qt::FlatCap : pen_.capStyle();
    // Each piece begins by closing the quote the previous attribute left open; the quote after the
    // join closes the last.
    s += cap == Qt::FlatCap    ? "\" stroke-linecap=\"butt"
         : cap == Qt::RoundCap ? "\" stroke-linecap=\"round"
                               : "\" stroke-linecap=\"square";
    const Qt::PenJoinStyle join = pen_.joinStyle();
    s += join == Qt::RoundJoin   ? "\" stroke-linejoin=\"round"
         : join == Qt::BevelJoin ? "\" stroke-linejoin=\"bevel"
                                 : "\" stroke-linejoin=\"miter";
    s += '"';
    if (dashed) {
      s += " stroke-dasharray=\"";
      const QList<qreal> pattern = pen_.dashPattern();
      for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (i > 0) s += ',';
        // Qt counts dashes in pen widths, SVG in user units: the pattern 4, 2 at width 2 becomes
        // "8,4".
        AppendNumber(s, pattern[i] * std::max(width, 1.0));
      }
      s += '"';
    }
    if (pen_.color().alpha() < 255) {
      s += " stroke-opacity=\"";
      AppendNumber(s, pen_.color().alphaF());
      s += '"';
    }
    return s;
  }

  // Call before writing a shape. The clip is settled first because changing it closes the style
  // group; after that, an identical style string reuses the open group.
  void Begin(bool fill, Qt::FillRule rule) {
    SyncClip();
    std::string style = Style(fill, rule);
    if (inGroup_ && style == groupStyle_) return;
    CloseGroup();
    buf_ += "<g";
    buf_ += style;
    buf_ += ">\n";
    groupStyle_ = std::move(style);
    inGroup_ = true;
  }

  void CloseGroup() {
    if (!inGroup_) return;
    buf_ += "</g>\n";
    inGroup_ = false;
  }

  void SyncClip() {
    const std::optional<QRectF> want = clipEnabled_ ? clip_ : std::nullopt;
    if (want == emittedClip_) return;
    CloseGroup();
    if (emittedClip_) buf_ += "</g>\n";
    emittedClip_ = want;
    if (!want) return;
    // An empty clip becomes a rectangle of zero size, which in SVG hides everything in the group.
    const QRectF c = want->isValid() ? *want : QRectF(0, 0, 0, 0);
    // Each clip group gets a fresh id, since url(#...) must find exactly one clipPath in the
    // document.
    ++clipId_;
    buf_ += "<clipPath id=\"c";
    buf_ += std::to_string(clipId_);
    buf_ += "\"><rect x=\"";
    AppendNumber(buf_, c.x());
    buf_ += "\" y=\"";
    AppendNumber(buf_, c.y());
    buf_ += "\" width=\"";
    AppendNumber(buf_, c.width());
    buf_ += "\" height=\"";
    AppendNumber(buf_, c.height());
    buf_ += "\"/></clipPath>\n<g clip-path=\"url(#c";
    buf_ += std::to_string(clipId_);
    buf_ += ")\">\n";
  }

  // Called after a complete element; flushing from 1 MiB up keeps large figures from piling up in
  // memory.
  void Written() {
    if (buf_.size() >= (1u << 20)) Flush();
  }

  void Flush() {
    if (buf_.empty()) return;
    // A short write clears ok_ until the next begin(). The text is discarded all the same, and
    // drawing goes on.
    if (out_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size())) ok_ = false;
    buf_.clear();
  }

  // Held by reference, so the stream must outlive the engine.
  QIODevice& out_;
  int width_;
  int height_;
  std::string buf_;
  bool ok_ = true;
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  bool clipEnabled_ = false;
  // The clip the painter wants, in page pixels; emittedClip_ is the one whose group is open in the
  // output. SyncClip brings the second in line with the first.
  std::optional<QRectF> clip_;
  std::optional<QRectF> emittedClip_;
  int clipId_ = 0;
  std::string groupStyle_;
  bool inGroup_ = false;
};

// Sides are at least 1, since a viewBox with a zero side turns off rendering. The engine is built
// from width_ and height_, so the class must declare both before engine_.
SvgDevice::SvgDevice(QIODevice& out, int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      engine_(std::make_unique<SvgEngine>(out, width_, height_)) {}

// Defined here, where SvgEngine is complete, as unique_ptr needs to delete it.
SvgDevice::~SvgDevice() = default;

QPaintEngine* SvgDevice::paintEngine() const {
  return engine_.get();
}

bool SvgDevice::Ok() const {
  return engine_->Ok();
}

int SvgDevice::metric(PaintDeviceMetric metric) const {
  if (const std::optional<int> value = ReferencePageMetric(metric, width_, height_)) return *value;
  return QPaintDevice::metric(metric);
}

}  // namespace velna
