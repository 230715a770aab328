// The paint engine behind EmfDevice: turns QPainter calls into enhanced-metafile records.
//
// What it writes: a 108-byte header (bounds in pixels and frame in 0.01 mm, both inclusive, of
// the whole picture; the reference device is a 96 dpi screen of 1920 x 1440 pixels, 508 x 381
// mm); lines as POLYLINE16 / POLYPOLYLINE16, fills as RECTANGLE, ELLIPSE, POLYGON16 and
// POLYPOLYGON16; pens as EXTCREATEPEN, brushes as CREATEBRUSHINDIRECT, with the stock null pen
// and brush for Qt::NoPen / Qt::NoBrush; clipping as SAVEDC + INTERSECTCLIPRECT, undone by
// RESTOREDC; text as EXTCREATEFONTINDIRECTW + EXTTEXTOUTW (baseline-aligned, transparent
// background, UTF-16 text with one advance per code unit); images as STRETCHDIBITS (24-bit,
// flattened onto white: a metafile carries no alpha); the mask pen mode
// (RasterOp_SourceAndDestination) as SETROP2(R2_MASKPEN), R2_COPYPEN again after it.
//
// Pixel rules follow the screen's one-pixel drawing: a one-pixel line covers both of its end
// points (metafile lines leave out the last one, so the last point is moved on by a pixel), a
// point is a line one pixel long, and a rectangle or ellipse drawn in a QRect of w x h covers
// w + 1 x h + 1 pixels with a pen and w x h without one, as on the screen.
//
// Small dots (a one-pixel pen with a one-on, one-off dash pattern) are a cosmetic
// PS_ALTERNATE pen: every other pixel, the same pixels the screen shows. A pen wider than a
// pixel is a geometric pen with its cap and join; its dash pattern is not kept (the views draw
// wide small-dots lines solid).
//
// Coordinates are 16-bit in these records: everything is clamped to -32768..32767. Text is
// drawn upright whatever the painter's rotation; alpha is ignored (colours are drawn opaque).
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

namespace velna {

class EmfEngine : public QPaintEngine {
 public:
  EmfEngine(int width, int height);
  ~EmfEngine() override;

  bool begin(QPaintDevice* device) override;
  bool end() override;
  void updateState(const QPaintEngineState& state) override;
  Type type() const override { return QPaintEngine::User; }

  void drawRects(const QRectF* rects, int rectCount) override;
  void drawLines(const QLineF* lines, int lineCount) override;
  void drawEllipse(const QRectF& rect) override;
  void drawPath(const QPainterPath& path) override;
  void drawPoints(const QPointF* points, int pointCount) override;
  void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                 Qt::ImageConversionFlags flags) override;
  void drawTextItem(const QPointF& p, const QTextItem& textItem) override;

  // The metafile written by the last begin()..end().
  const QByteArray& Bytes() const { return bytes_; }

 private:
  struct PenKey {
    bool Null = true;
    std::uint32_t Style = 0;
    std::uint32_t Width = 1;
    std::uint32_t Color = 0;
    bool operator==(const PenKey&) const = default;
  };
  struct BrushKey {
    bool Null = true;
    std::uint32_t Color = 0;
    bool operator==(const BrushKey&) const = default;
  };
  struct FontKey {
    QString Face;
    int Height = 0;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const FontKey&) const = default;
  };
  // What the metafile's device context holds at this point of the record stream.
  struct DcState {
    std::uint32_t Rop2 = 13;  // R2_COPYPEN
    std::int64_t TextColor = 0;
    std::uint32_t PolyFillMode = 1;  // ALTERNATE
  };

  class Record;
  void Emit(Record& record);
  void EmitSimple(std::uint32_t type, std::uint32_t value);

  std::uint32_t AllocHandle();
  void FreeHandle(std::uint32_t handle);
  void SelectPen();
  void SelectBrush();
  void SelectFont(const FontKey& key);
  void ReleaseObjects();
  void SyncClip();
  void SyncRop();
  void SyncPolyFill(Qt::FillRule rule);
  void PrepareStroke();
  void PrepareFill();

  bool HasPen() const { return pen_.style() != Qt::NoPen; }
  bool HasBrush() const { return brush_.style() != Qt::NoBrush; }
  bool CosmeticPen() const;
  QPoint Dev(const QPointF& devicePoint) const;
  QPoint Map(const QPointF& point) const { return Dev(transform_.map(point)); }
  void EmitPolylines(const std::vector<std::vector<QPoint>>& lines);
  void EmitPolygons(const std::vector<std::vector<QPoint>>& polygons);
  void EmitBox(std::uint32_t type, const QRectF& rect);

  int width_;
  int height_;
  QByteArray bytes_;
  std::uint32_t records_ = 0;
  std::vector<bool> handleUsed_;  // index 0 is the metafile itself
  std::uint32_t handleCount_ = 1;

  // Painter state as last given.
  QPen pen_;
  QBrush brush_;
  QFont font_;
  QTransform transform_;
  QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
  bool clipEnabled_ = false;
  std::optional<QRect> clip_;  // in device pixels

  // What has been written.
  // Selected objects; nullopt: the device context's initial stock object. A handle of 0 is a
  // stock object (the null pen or brush, the system font).
  std::optional<PenKey> penKey_;
  std::uint32_t penHandle_ = 0;
  std::optional<BrushKey> brushKey_;
  std::uint32_t brushHandle_ = 0;
  std::optional<FontKey> fontKey_;
  std::uint32_t fontHandle_ = 0;
  DcState dc_;
  DcState savedDc_;
  std::optional<QRect> emittedClip_;
};

}  // namespace velna
