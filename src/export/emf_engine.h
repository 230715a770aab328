// The paint engine behind EmfDevice: turns QPainter calls into enhanced-metafile records.
//
// What it writes: a 108-byte header (rclBounds: the pixels drawn, inclusive, or 0,0,-1,-1 for
// an empty picture; rclFrame in 0.01 mm of the whole picture, inclusive; the reference device
// is a 96 dpi screen of 1920 x 1440 pixels, 508 x 381 mm); lines as POLYLINE16 /
// POLYPOLYLINE16, fills as RECTANGLE, ELLIPSE, POLYGON16 and POLYPOLYGON16, one record with
// its outline pen (a filled mark is one record); pens as EXTCREATEPEN, brushes as
// CREATEBRUSHINDIRECT, with the stock null pen and brush for Qt::NoPen / Qt::NoBrush; clipping
// as SAVEDC + INTERSECTCLIPRECT, undone by RESTOREDC; text as EXTCREATEFONTINDIRECTW +
// EXTTEXTOUTW (baseline-aligned, transparent background, UTF-16 text with one advance per code
// unit; the Windows face and SHIFTJIS_CHARSET for Japanese texts); images as STRETCHDIBITS
// (24-bit rows padded to four bytes, flattened onto white: a metafile carries no alpha); the
// mask pen mode (RasterOp_SourceAndDestination) as SETROP2(R2_MASKPEN), R2_COPYPEN again
// after it.
//
// Pens, brushes and fonts are kept by value in the handle table (at most 1024 at a time, the
// one used longest ago deleted to make room): a drawing selects one already made instead of
// making and deleting one. The records go into one growing buffer; past the size limit (4 GB,
// the header's 32-bit byte count) they are only counted, so the caller can refuse the picture
// and name its size.
//
// Pixel rules follow the screen's one-pixel drawing: a one-pixel line covers both of its end
// points (metafile lines leave out the last one, so the last point is moved on by a pixel, along
// both axes on a 45-degree line), a point is a line one pixel long, and a rectangle or ellipse
// drawn in a QRect of w x h covers w + 1 x h + 1 pixels with a pen and w x h without one, as on
// the screen.
//
// Small dots (a one-pixel pen with a custom one-on, one-off pattern) are a one-pixel geometric
// PS_DOT pen with flat ends: one pixel on, one off, and drawn dotted by LibreOffice, Inkscape
// and emf2svg, which draw the cosmetic PS_ALTERNATE style solid. A pen wider than a pixel is a
// geometric pen with its cap and join; its dash pattern is not kept (the views draw wide
// small-dots lines solid).
//
// Coordinates are 16-bit in these records: everything is clamped to -32768..32767. Text is
// drawn upright whatever the painter's rotation; alpha is ignored (colours are drawn opaque).
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <unordered_map>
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

  // The metafile written by the last begin()..end(); empty when it grew past the size limit.
  const QByteArray& Bytes() const { return bytes_; }
  // The metafile's size in bytes, also when it grew past the limit and was not kept.
  std::uint64_t TotalBytes() const { return total_; }
  bool TooLarge() const { return tooLarge_; }
  // The largest metafile kept (the header's byte count is 32 bits); for tests, smaller.
  void SetSizeLimit(std::uint64_t bytes) { limit_ = bytes; }
  static constexpr std::uint64_t MaxBytes = 0xFFFFFFFFu;

 private:
  struct PenKey {
    std::uint32_t Style = 0;
    std::uint32_t Width = 1;
    std::uint32_t Color = 0;
    bool operator==(const PenKey&) const = default;
  };
  struct BrushKey {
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
    std::uint8_t Charset = 1;
    bool operator==(const FontKey&) const = default;
  };
  // One object of the metafile's handle table, kept until the table is full.
  struct Slot {
    bool Live = false;
    int Kind = 0;  // 0 pen, 1 brush, 2 font
    std::uint64_t LastUse = 0;
    PenKey Pen;
    BrushKey Brush;
    FontKey Font;
  };
  // Objects selected in the device context (stock objects by their stock value).
  struct Selection {
    std::uint32_t Pen = 0, Brush = 0, Font = 0;  // 0: not known (the context's start)
  };
  // What the metafile's device context holds at this point of the record stream.
  struct DcState {
    std::uint32_t Rop2 = 13;  // R2_COPYPEN
    std::int64_t TextColor = 0;
    std::uint32_t PolyFillMode = 1;  // ALTERNATE
    Selection Selected;
  };

  class Record;
  friend class Record;
  std::size_t BeginRecord(std::uint32_t type);
  void EndRecord(std::size_t start);
  void Put(const void* data, std::size_t n);
  void EmitSimple(std::uint32_t type, std::uint32_t value);

  std::uint32_t NewHandle(int kind);
  void Select(std::uint32_t& selected, std::uint32_t handle);
  void Touch(std::uint32_t handle) { slots_[handle].LastUse = ++useClock_; }
  void SelectPen();
  void SelectBrush();
  void SelectPenByValue();
  void SelectBrushByValue();
  void PutRecord(const void* record, std::uint32_t size);
  void SelectFont(const FontKey& key);
  void DeleteObjects();
  void SyncClip();
  void SyncRop();
  void SyncPolyFill(Qt::FillRule rule);
  void PrepareStroke();
  void PrepareFill();
  void Drawn(QRect bounds);

  bool HasPen() const { return pen_.style() != Qt::NoPen; }
  bool HasBrush() const { return brush_.style() != Qt::NoBrush; }
  bool CosmeticPen() const;
  QPoint Dev(const QPointF& devicePoint) const;
  QPoint Map(const QPointF& point) const { return Dev(transform_.map(point)); }
  // drawn: the caller has already counted what the lines cover in the picture's bounds.
  void EmitPolylines(const std::vector<std::vector<QPoint>>& lines, bool drawn = false);
  void EmitPolygons(const std::vector<std::vector<QPoint>>& polygons);
  void EmitBox(std::uint32_t type, const QRectF& rect);

  int width_;
  int height_;
  // The records: one growing buffer, used_ bytes of it written. Past the size limit the
  // records are only counted.
  QByteArray bytes_;
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t limit_ = MaxBytes;
  bool tooLarge_ = false;
  std::uint32_t records_ = 0;
  QRect drawn_;  // device pixels covered by the records so far

  // The handle table: index 0 is the metafile itself.
  std::vector<Slot> slots_;
  std::uint32_t handleCount_ = 1;
  std::uint64_t useClock_ = 0;
  int liveObjects_ = 0;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash_;

  // Painter state as last given.
  QPen pen_;
  QBrush brush_;
  QFont font_;
  QTransform transform_;
  QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
  bool clipEnabled_ = false;
  std::optional<QRect> clip_;  // in device pixels

  // The objects of the painter's pen and brush as last selected (0: to be found again).
  std::uint32_t penHandle_ = 0;
  std::uint32_t brushHandle_ = 0;

  // What has been written.
  DcState dc_;
  DcState savedDc_;
  std::optional<QRect> emittedClip_;
};

}  // namespace velna
