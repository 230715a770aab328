#include "export/emf_engine.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/convert.h"

namespace velna {

namespace {

// Record types.
constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETBKMODE = 18;
constexpr std::uint32_t EMR_SETPOLYFILLMODE = 19;
constexpr std::uint32_t EMR_SETROP2 = 20;
constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_SAVEDC = 33;
constexpr std::uint32_t EMR_RESTOREDC = 34;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_DELETEOBJECT = 40;
constexpr std::uint32_t EMR_ELLIPSE = 42;
constexpr std::uint32_t EMR_RECTANGLE = 43;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_POLYGON16 = 86;
constexpr std::uint32_t EMR_POLYLINE16 = 87;
constexpr std::uint32_t EMR_POLYPOLYLINE16 = 90;
constexpr std::uint32_t EMR_POLYPOLYGON16 = 91;
constexpr std::uint32_t EMR_EXTCREATEPEN = 95;

// Stock objects.
constexpr std::uint32_t NULL_BRUSH = 0x80000005;
constexpr std::uint32_t NULL_PEN = 0x80000008;
constexpr std::uint32_t SYSTEM_FONT = 0x8000000D;

// Pen styles.
constexpr std::uint32_t PS_COSMETIC = 0x00000000;
constexpr std::uint32_t PS_GEOMETRIC = 0x00010000;
constexpr std::uint32_t PS_SOLID = 0;
constexpr std::uint32_t PS_DASH = 1;
constexpr std::uint32_t PS_DOT = 2;
constexpr std::uint32_t PS_DASHDOT = 3;
constexpr std::uint32_t PS_DASHDOTDOT = 4;
constexpr std::uint32_t PS_ALTERNATE = 8;
constexpr std::uint32_t PS_ENDCAP_ROUND = 0x0000;
constexpr std::uint32_t PS_ENDCAP_SQUARE = 0x0100;
constexpr std::uint32_t PS_ENDCAP_FLAT = 0x0200;
constexpr std::uint32_t PS_JOIN_ROUND = 0x0000;
constexpr std::uint32_t PS_JOIN_BEVEL = 0x1000;
constexpr std::uint32_t PS_JOIN_MITER = 0x2000;

constexpr std::uint32_t R2_NOTCOPYPEN = 4;
constexpr std::uint32_t R2_XORPEN = 7;
constexpr std::uint32_t R2_MASKPEN = 9;
constexpr std::uint32_t R2_COPYPEN = 13;
constexpr std::uint32_t R2_MERGEPEN = 15;
constexpr std::uint32_t TRANSPARENT = 1;
constexpr std::uint32_t TA_BASELINE = 24;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCAND = 0x008800C6;

// The reference device: a 96 dpi screen whose size in millimetres is exact.
constexpr int RefWidthPx = 1920;
constexpr int RefHeightPx = 1440;
constexpr int RefWidthMm = 508;
constexpr int RefHeightMm = 381;

constexpr int MaxPointsPerRecord = 16384;

std::uint32_t ColorRef(const QColor& c) {
  const QColor rgb = c.toRgb();
  return std::uint32_t(rgb.red()) | (std::uint32_t(rgb.green()) << 8) |
         (std::uint32_t(rgb.blue()) << 16);
}

std::int16_t Clamp16(long v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L));
}

int ClampInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// The Windows face a font names: the installed stand-ins are mapped back.
QString FaceName(const QFont& font) {
  const QString family = font.family();
  struct Pair {
    const char16_t* Installed;
    const char16_t* Face;
  };
  static const Pair pairs[] = {
      {u"IPAGothic", u"ＭＳ ゴシック"},
      {u"IPAMincho", u"ＭＳ 明朝"},
      {u"IPAPGothic", u"ＭＳ Ｐゴシック"},
      {u"IPAPMincho", u"ＭＳ Ｐ明朝"},
  };
  for (const Pair& p : pairs)
    if (family.compare(QString::fromUtf16(p.Installed), Qt::CaseInsensitive) == 0)
      return QString::fromUtf16(p.Face);
  return family;
}

double FontPixels(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
  return pt * 96.0 / 72.0;
}

}  // namespace

// One record under construction; Emit pads it to four bytes and writes its size.
class EmfEngine::Record {
 public:
  explicit Record(std::uint32_t type) {
    U32(type);
    U32(0);
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.append(char((v >> (8 * i)) & 0xFF));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U16(std::uint16_t v) {
    data_.append(char(v & 0xFF));
    data_.append(char(v >> 8));
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U8(std::uint8_t v) { data_.append(char(v)); }
  void F32(float v) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof v);
    U32(bits);
  }
  void Rect(int l, int t, int r, int b) {
    I32(l);
    I32(t);
    I32(r);
    I32(b);
  }
  void Point16(const QPoint& p) {
    I16(Clamp16(p.x()));
    I16(Clamp16(p.y()));
  }
  void Bytes(const QByteArray& b) { data_.append(b); }
  void Pad() {
    while (data_.size() % 4 != 0) data_.append('\0');
  }
  qsizetype Size() const { return data_.size(); }
  QByteArray& Data() { return data_; }

 private:
  QByteArray data_;
};

EmfEngine::EmfEngine(int width, int height)
    : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PerspectiveTransform) &
                   ~PaintEngineFeatures(PorterDuff) & ~PaintEngineFeatures(BlendModes)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {}

EmfEngine::~EmfEngine() = default;

void EmfEngine::Emit(Record& record) {
  record.Pad();
  QByteArray& d = record.Data();
  const auto size = static_cast<std::uint32_t>(d.size());
  for (int i = 0; i < 4; ++i) d[4 + i] = char((size >> (8 * i)) & 0xFF);
  bytes_.append(d);
  ++records_;
}

void EmfEngine::EmitSimple(std::uint32_t type, std::uint32_t value) {
  Record r(type);
  r.U32(value);
  Emit(r);
}

bool EmfEngine::begin(QPaintDevice*) {
  bytes_.clear();
  records_ = 0;
  handleUsed_.assign(1, true);
  handleCount_ = 1;
  penKey_.reset();
  penHandle_ = 0;
  brushKey_.reset();
  brushHandle_ = 0;
  fontKey_.reset();
  fontHandle_ = 0;
  dc_ = DcState{};
  emittedClip_.reset();
  clip_.reset();
  clipEnabled_ = false;
  transform_ = QTransform();
  composition_ = QPainter::CompositionMode_SourceOver;

  // Header; nBytes, nRecords and nHandles are filled in by end().
  Record h(EMR_HEADER);
  h.Rect(0, 0, width_ - 1, height_ - 1);  // rclBounds, pixels, inclusive
  auto frame = [](int px) {
    return static_cast<int>(Nearest(static_cast<long double>(px) * 2540 / 96)) - 1;
  };
  h.Rect(0, 0, frame(width_), frame(height_));  // rclFrame, 0.01 mm, inclusive
  h.U32(0x464D4520);                            // " EMF"
  h.U32(0x00010000);                            // version
  h.U32(0);                                     // nBytes
  h.U32(0);                                     // nRecords
  h.U16(0);                                     // nHandles
  h.U16(0);                                     // reserved
  h.U32(0);                                     // nDescription
  h.U32(0);                                     // offDescription
  h.U32(0);                                     // nPalEntries
  h.I32(RefWidthPx);                            // szlDevice
  h.I32(RefHeightPx);
  h.I32(RefWidthMm);  // szlMillimeters
  h.I32(RefHeightMm);
  h.U32(0);                  // cbPixelFormat
  h.U32(0);                  // offPixelFormat
  h.U32(0);                  // bOpenGL
  h.I32(RefWidthMm * 1000);  // szlMicrometers
  h.I32(RefHeightMm * 1000);
  Emit(h);

  EmitSimple(EMR_SETBKMODE, TRANSPARENT);
  EmitSimple(EMR_SETTEXTALIGN, TA_BASELINE);
  return true;
}

bool EmfEngine::end() {
  ReleaseObjects();
  if (emittedClip_) {
    Record r(EMR_RESTOREDC);
    r.I32(-1);
    Emit(r);
    emittedClip_.reset();
  }
  Record eof(EMR_EOF);
  eof.U32(0);   // nPalEntries
  eof.U32(16);  // offPalEntries
  eof.U32(20);  // SizeLast
  Emit(eof);

  auto put32 = [this](int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = char((v >> (8 * i)) & 0xFF);
  };
  put32(48, static_cast<std::uint32_t>(bytes_.size()));
  put32(52, records_);
  bytes_[56] = char(handleCount_ & 0xFF);
  bytes_[57] = char((handleCount_ >> 8) & 0xFF);
  return true;
}

void EmfEngine::updateState(const QPaintEngineState& state) {
  const QPaintEngine::DirtyFlags flags = state.state();
  if (flags & DirtyTransform) transform_ = state.transform();
  if (flags & DirtyPen) pen_ = state.pen();
  if (flags & DirtyBrush) brush_ = state.brush();
  if (flags & DirtyFont) font_ = state.font();
  if (flags & DirtyCompositionMode) composition_ = state.compositionMode();
  if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
  auto applyClip = [this](Qt::ClipOperation op, const QRect& rect) {
    if (op == Qt::NoClip) {
      clip_.reset();
    } else if (op == Qt::IntersectClip && clip_) {
      clip_ = *clip_ & rect;
    } else {
      clip_ = rect;
    }
  };
  if (flags & DirtyClipRegion) {
    QRect bounds;
    for (const QRect& r : state.clipRegion()) bounds |= transform_.mapRect(r);
    if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
    applyClip(state.clipOperation(), bounds);
  }
  if (flags & DirtyClipPath) {
    const QRect bounds = transform_.map(state.clipPath()).boundingRect().toAlignedRect();
    if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
    applyClip(state.clipOperation(), bounds);
  }
}

// ---- objects ----

std::uint32_t EmfEngine::AllocHandle() {
  for (std::size_t i = 1; i < handleUsed_.size(); ++i) {
    if (!handleUsed_[i]) {
      handleUsed_[i] = true;
      return static_cast<std::uint32_t>(i);
    }
  }
  handleUsed_.push_back(true);
  const auto h = static_cast<std::uint32_t>(handleUsed_.size() - 1);
  handleCount_ = std::max(handleCount_, h + 1);
  return h;
}

void EmfEngine::FreeHandle(std::uint32_t handle) {
  if (handle > 0 && handle < handleUsed_.size()) handleUsed_[handle] = false;
}

bool EmfEngine::CosmeticPen() const {
  if (pen_.isCosmetic()) return true;
  const double scale = std::sqrt(std::abs(transform_.determinant()));
  return pen_.widthF() * scale <= 1.0;
}

void EmfEngine::SelectPen() {
  PenKey key;
  if (HasPen()) {
    key.Null = false;
    key.Color = ColorRef(pen_.color());
    const bool cosmetic = CosmeticPen();
    if (cosmetic) {
      key.Width = 1;
      switch (pen_.style()) {
        case Qt::SolidLine:
          key.Style = PS_COSMETIC | PS_SOLID;
          break;
        case Qt::DashLine:
          key.Style = PS_COSMETIC | PS_DASH;
          break;
        case Qt::DotLine:
          key.Style = PS_COSMETIC | PS_DOT;
          break;
        case Qt::DashDotLine:
          key.Style = PS_COSMETIC | PS_DASHDOT;
          break;
        case Qt::DashDotDotLine:
          key.Style = PS_COSMETIC | PS_DASHDOTDOT;
          break;
        default:  // a custom pattern: the views' small dots
          key.Style = PS_COSMETIC | PS_ALTERNATE;
          break;
      }
    } else {
      const double scale = std::sqrt(std::abs(transform_.determinant()));
      key.Width = static_cast<std::uint32_t>(std::max(1L, std::lround(pen_.widthF() * scale)));
      key.Style = PS_GEOMETRIC | PS_SOLID;
      switch (pen_.capStyle()) {
        case Qt::FlatCap:
          key.Style |= PS_ENDCAP_FLAT;
          break;
        case Qt::RoundCap:
          key.Style |= PS_ENDCAP_ROUND;
          break;
        default:
          key.Style |= PS_ENDCAP_SQUARE;
          break;
      }
      switch (pen_.joinStyle()) {
        case Qt::RoundJoin:
          key.Style |= PS_JOIN_ROUND;
          break;
        case Qt::BevelJoin:
          key.Style |= PS_JOIN_BEVEL;
          break;
        default:
          key.Style |= PS_JOIN_MITER;
          break;
      }
    }
  }
  if (penKey_ && *penKey_ == key) return;
  const std::uint32_t old = penHandle_;
  if (key.Null) {
    EmitSimple(EMR_SELECTOBJECT, NULL_PEN);
    penHandle_ = 0;
  } else {
    penHandle_ = AllocHandle();
    Record r(EMR_EXTCREATEPEN);
    r.U32(penHandle_);
    r.U32(0);  // offBmi
    r.U32(0);  // cbBmi
    r.U32(0);  // offBits
    r.U32(0);  // cbBits
    r.U32(key.Style);
    r.U32(key.Width);
    r.U32(0);  // BS_SOLID
    r.U32(key.Color);
    r.U32(0);  // hatch
    r.U32(0);  // no style entries
    Emit(r);
    EmitSimple(EMR_SELECTOBJECT, penHandle_);
  }
  if (old != 0) {
    EmitSimple(EMR_DELETEOBJECT, old);
    FreeHandle(old);
  }
  penKey_ = key;
}

void EmfEngine::SelectBrush() {
  BrushKey key;
  if (HasBrush()) {
    key.Null = false;
    QColor c = brush_.color();
    if (const QGradient* g = brush_.gradient(); g != nullptr && !g->stops().isEmpty())
      c = g->stops().first().second;
    key.Color = ColorRef(c);
  }
  if (brushKey_ && *brushKey_ == key) return;
  const std::uint32_t old = brushHandle_;
  if (key.Null) {
    EmitSimple(EMR_SELECTOBJECT, NULL_BRUSH);
    brushHandle_ = 0;
  } else {
    brushHandle_ = AllocHandle();
    Record r(EMR_CREATEBRUSHINDIRECT);
    r.U32(brushHandle_);
    r.U32(0);  // BS_SOLID
    r.U32(key.Color);
    r.U32(0);  // hatch
    Emit(r);
    EmitSimple(EMR_SELECTOBJECT, brushHandle_);
  }
  if (old != 0) {
    EmitSimple(EMR_DELETEOBJECT, old);
    FreeHandle(old);
  }
  brushKey_ = key;
}

void EmfEngine::SelectFont(const FontKey& key) {
  if (fontKey_ && *fontKey_ == key) return;
  const std::uint32_t old = fontHandle_;
  fontHandle_ = AllocHandle();
  Record r(EMR_EXTCREATEFONTINDIRECTW);
  r.U32(fontHandle_);
  // LOGFONTW
  r.I32(-key.Height);  // character height in pixels
  r.I32(0);            // width: from the face
  r.I32(0);            // escapement
  r.I32(0);            // orientation
  r.I32(key.Weight);
  r.U8(key.Italic ? 1 : 0);
  r.U8(key.Underline ? 1 : 0);
  r.U8(key.StrikeOut ? 1 : 0);
  bool japanese = false;
  for (QChar ch : key.Face) japanese = japanese || ch.unicode() > 0xFF;
  r.U8(japanese ? 128 : 1);  // SHIFTJIS_CHARSET or DEFAULT_CHARSET
  r.U8(0);                   // out precision
  r.U8(0);                   // clip precision
  r.U8(0);                   // quality
  r.U8(0);                   // pitch and family
  auto wide = [&r](const QString& text, int units) {
    const QString t = text.left(units - 1);
    for (int i = 0; i < units; ++i) r.U16(i < t.size() ? t.at(i).unicode() : 0);
  };
  wide(key.Face, 32);
  // The rest of the extended logical font: full name, style, version .. panose, padding.
  wide(key.Face, 64);
  wide(QString(), 32);
  for (int i = 0; i < 6; ++i) r.U32(0);
  for (int i = 0; i < 12; ++i) r.U8(0);
  Emit(r);
  EmitSimple(EMR_SELECTOBJECT, fontHandle_);
  if (old != 0) {
    EmitSimple(EMR_DELETEOBJECT, old);
    FreeHandle(old);
  }
  fontKey_ = key;
}

// Selects stock objects and deletes ours, so a SAVEDC never keeps one of them selected and a
// RESTOREDC never brings back a deleted one.
void EmfEngine::ReleaseObjects() {
  if (penHandle_ != 0) {
    EmitSimple(EMR_SELECTOBJECT, NULL_PEN);
    EmitSimple(EMR_DELETEOBJECT, penHandle_);
    FreeHandle(penHandle_);
    penHandle_ = 0;
    penKey_ = PenKey{};
  }
  if (brushHandle_ != 0) {
    EmitSimple(EMR_SELECTOBJECT, NULL_BRUSH);
    EmitSimple(EMR_DELETEOBJECT, brushHandle_);
    FreeHandle(brushHandle_);
    brushHandle_ = 0;
    brushKey_ = BrushKey{};
  }
  if (fontHandle_ != 0) {
    EmitSimple(EMR_SELECTOBJECT, SYSTEM_FONT);
    EmitSimple(EMR_DELETEOBJECT, fontHandle_);
    FreeHandle(fontHandle_);
    fontHandle_ = 0;
    fontKey_.reset();
  }
}

void EmfEngine::SyncClip() {
  const std::optional<QRect> want = clipEnabled_ ? clip_ : std::nullopt;
  if (want == emittedClip_) return;
  ReleaseObjects();
  if (emittedClip_) {
    Record r(EMR_RESTOREDC);
    r.I32(-1);
    Emit(r);
    dc_ = savedDc_;
    // The selections revert to the stock ones of the SAVEDC.
    emittedClip_.reset();
  }
  if (want) {
    savedDc_ = dc_;
    Record s(EMR_SAVEDC);
    Emit(s);
    Record r(EMR_INTERSECTCLIPRECT);
    const QRect c = want->isValid() ? *want : QRect(0, 0, 0, 0);
    // The clip rectangle leaves out its right and bottom edges.
    r.Rect(Clamp16(c.left()), Clamp16(c.top()), Clamp16(long(c.left()) + c.width()),
           Clamp16(long(c.top()) + c.height()));
    Emit(r);
    emittedClip_ = want;
  }
}

void EmfEngine::SyncRop() {
  std::uint32_t rop = R2_COPYPEN;
  switch (composition_) {
    case QPainter::RasterOp_SourceAndDestination:
      rop = R2_MASKPEN;
      break;
    case QPainter::RasterOp_SourceOrDestination:
      rop = R2_MERGEPEN;
      break;
    case QPainter::RasterOp_SourceXorDestination:
      rop = R2_XORPEN;
      break;
    case QPainter::RasterOp_NotSource:
      rop = R2_NOTCOPYPEN;
      break;
    default:
      break;
  }
  if (rop == dc_.Rop2) return;
  EmitSimple(EMR_SETROP2, rop);
  dc_.Rop2 = rop;
}

void EmfEngine::SyncPolyFill(Qt::FillRule rule) {
  const std::uint32_t mode = rule == Qt::WindingFill ? 2 : 1;
  if (mode == dc_.PolyFillMode) return;
  EmitSimple(EMR_SETPOLYFILLMODE, mode);
  dc_.PolyFillMode = mode;
}

void EmfEngine::PrepareStroke() {
  SyncClip();
  SyncRop();
  SelectPen();
}

void EmfEngine::PrepareFill() {
  SyncClip();
  SyncRop();
  SelectPen();
  SelectBrush();
}

QPoint EmfEngine::Dev(const QPointF& p) const {
  return QPoint(ClampInt(p.x()), ClampInt(p.y()));
}

// ---- records of shapes ----

namespace {

QRect BoundsOf(const std::vector<std::vector<QPoint>>& lists) {
  int l = 32767, t = 32767, r = -32768, b = -32768;
  for (const auto& list : lists)
    for (const QPoint& p : list) {
      l = std::min(l, p.x());
      t = std::min(t, p.y());
      r = std::max(r, p.x());
      b = std::max(b, p.y());
    }
  return QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace

void EmfEngine::EmitPolylines(const std::vector<std::vector<QPoint>>& lines) {
  std::vector<std::vector<QPoint>> chunk;
  std::size_t points = 0;
  auto flush = [&] {
    if (chunk.empty()) return;
    const QRect b = BoundsOf(chunk);
    if (chunk.size() == 1) {
      Record r(EMR_POLYLINE16);
      r.Rect(b.left(), b.top(), b.right(), b.bottom());
      r.U32(static_cast<std::uint32_t>(chunk[0].size()));
      for (const QPoint& p : chunk[0]) r.Point16(p);
      Emit(r);
    } else {
      Record r(EMR_POLYPOLYLINE16);
      r.Rect(b.left(), b.top(), b.right(), b.bottom());
      r.U32(static_cast<std::uint32_t>(chunk.size()));
      r.U32(static_cast<std::uint32_t>(points));
      for (const auto& l : chunk) r.U32(static_cast<std::uint32_t>(l.size()));
      for (const auto& l : chunk)
        for (const QPoint& p : l) r.Point16(p);
      Emit(r);
    }
    chunk.clear();
    points = 0;
  };
  for (const auto& l : lines) {
    if (l.size() < 2) continue;
    if (points + l.size() > MaxPointsPerRecord) flush();
    chunk.push_back(l);
    points += l.size();
  }
  flush();
}

void EmfEngine::EmitPolygons(const std::vector<std::vector<QPoint>>& polygons) {
  std::vector<std::vector<QPoint>> usable;
  std::size_t points = 0;
  for (const auto& p : polygons)
    if (p.size() >= 2) {
      usable.push_back(p);
      points += p.size();
    }
  if (usable.empty()) return;
  const QRect b = BoundsOf(usable);
  if (usable.size() == 1) {
    Record r(EMR_POLYGON16);
    r.Rect(b.left(), b.top(), b.right(), b.bottom());
    r.U32(static_cast<std::uint32_t>(usable[0].size()));
    for (const QPoint& p : usable[0]) r.Point16(p);
    Emit(r);
    return;
  }
  Record r(EMR_POLYPOLYGON16);
  r.Rect(b.left(), b.top(), b.right(), b.bottom());
  r.U32(static_cast<std::uint32_t>(usable.size()));
  r.U32(static_cast<std::uint32_t>(points));
  for (const auto& l : usable) r.U32(static_cast<std::uint32_t>(l.size()));
  for (const auto& l : usable)
    for (const QPoint& p : l) r.Point16(p);
  Emit(r);
}

// A rectangle or ellipse: the screen covers both corners with a pen and leaves out the right
// and bottom edges without one; the metafile box leaves out its right and bottom edges with a
// pen and one pixel more without one. So the box ends one pixel past the far corner.
void EmfEngine::EmitBox(std::uint32_t type, const QRectF& rect) {
  const QPoint a = Map(rect.topLeft()), b = Map(rect.bottomRight());
  const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
  const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
  PrepareFill();
  Record rec(type);
  rec.Rect(Clamp16(l), Clamp16(t), Clamp16(long(r) + 1), Clamp16(long(bo) + 1));
  Emit(rec);
}

void EmfEngine::drawRects(const QRectF* rects, int rectCount) {
  if (!HasPen() && !HasBrush()) return;
  for (int i = 0; i < rectCount; ++i) {
    if (transform_.type() > QTransform::TxScale) {
      QPainterPath path;
      path.addRect(rects[i]);
      drawPath(path);
      continue;
    }
    EmitBox(EMR_RECTANGLE, rects[i]);
  }
}

void EmfEngine::drawEllipse(const QRectF& rect) {
  if (!HasPen() && !HasBrush()) return;
  if (transform_.type() > QTransform::TxScale) {
    QPainterPath path;
    path.addEllipse(rect);
    drawPath(path);
    return;
  }
  EmitBox(EMR_ELLIPSE, rect);
}

namespace {

// A one-pixel line covers its last point on the screen; the metafile line stops before it,
// so the last point moves on by one pixel along the line's main direction.
void ExtendLast(std::vector<QPoint>& line) {
  if (line.size() < 2) return;
  QPoint& last = line.back();
  const QPoint& before = line[line.size() - 2];
  const int dx = last.x() - before.x(), dy = last.y() - before.y();
  if (dx == 0 && dy == 0)
    last.rx() += 1;
  else if (std::abs(dx) >= std::abs(dy))
    last.rx() += dx > 0 ? 1 : -1;
  else
    last.ry() += dy > 0 ? 1 : -1;
}

}  // namespace

void EmfEngine::drawLines(const QLineF* lines, int lineCount) {
  if (!HasPen() || lineCount <= 0) return;
  PrepareStroke();
  const bool cosmetic = CosmeticPen();
  std::vector<std::vector<QPoint>> polylines;
  QPoint lastEnd;
  for (int i = 0; i < lineCount; ++i) {
    const QPoint a = Map(lines[i].p1()), b = Map(lines[i].p2());
    // Segments that continue one another become one polyline.
    if (!polylines.empty() && a == lastEnd && polylines.back().size() < MaxPointsPerRecord) {
      polylines.back().push_back(b);
    } else {
      polylines.push_back({a, b});
    }
    lastEnd = b;
  }
  if (cosmetic)
    for (auto& l : polylines) ExtendLast(l);
  EmitPolylines(polylines);
}

void EmfEngine::drawPoints(const QPointF* points, int pointCount) {
  if (!HasPen() || pointCount <= 0) return;
  PrepareStroke();
  // A point is a line one pixel long.
  std::vector<std::vector<QPoint>> polylines;
  polylines.reserve(pointCount);
  for (int i = 0; i < pointCount; ++i) {
    const QPoint p = Map(points[i]);
    polylines.push_back({p, p + QPoint(1, 0)});
  }
  EmitPolylines(polylines);
}

void EmfEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) {
  if (pointCount <= 0) return;
  std::vector<QPoint> mapped;
  mapped.reserve(pointCount);
  for (int i = 0; i < pointCount; ++i) mapped.push_back(Map(points[i]));
  if (mode == PolylineMode) {
    if (!HasPen()) return;
    PrepareStroke();
    if (CosmeticPen()) ExtendLast(mapped);
    EmitPolylines({mapped});
    return;
  }
  if (!HasPen() && !HasBrush()) return;
  PrepareFill();
  if (mode != ConvexMode) SyncPolyFill(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
  EmitPolygons({mapped});
}

void EmfEngine::drawPath(const QPainterPath& path) {
  const QList<QPolygonF> polygons = path.toSubpathPolygons(transform_);
  std::vector<std::vector<QPoint>> lists;
  for (const QPolygonF& poly : polygons) {
    std::vector<QPoint> l;
    l.reserve(poly.size());
    for (const QPointF& p : poly) l.push_back(Dev(p));
    lists.push_back(std::move(l));
  }
  if (HasBrush()) {
    PrepareFill();
    SyncPolyFill(path.fillRule());
    EmitPolygons(lists);
  } else if (HasPen()) {
    PrepareStroke();
    if (CosmeticPen())
      for (auto& l : lists) ExtendLast(l);
    EmitPolylines(lists);
  }
}

// ---- images ----

void EmfEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
  drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void EmfEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                          Qt::ImageConversionFlags) {
  const QRect source = sr.toAlignedRect() & image.rect();
  if (source.isEmpty()) return;
  // Onto white: the bitmap carries no alpha.
  QImage flat(source.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(QPoint(0, 0), image, source);
  }
  const QRectF target = transform_.mapRect(r);
  const QPoint a = Dev(target.topLeft()), b = Dev(target.bottomRight());
  const int w = flat.width(), h = flat.height();
  const int stride = (w * 3 + 3) / 4 * 4;
  QByteArray bits(qsizetype(stride) * h, '\0');
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(h - 1 - y));  // bottom-up
    char* out = bits.data() + qsizetype(y) * stride;
    for (int x = 0; x < w; ++x) {
      out[3 * x] = char(qBlue(line[x]));
      out[3 * x + 1] = char(qGreen(line[x]));
      out[3 * x + 2] = char(qRed(line[x]));
    }
  }
  SyncClip();
  Record rec(EMR_STRETCHDIBITS);
  rec.Rect(a.x(), a.y(), b.x() - 1, b.y() - 1);
  rec.I32(a.x());
  rec.I32(a.y());
  rec.I32(0);
  rec.I32(0);
  rec.I32(w);
  rec.I32(h);
  rec.U32(80);  // offBmiSrc
  rec.U32(40);  // cbBmiSrc
  rec.U32(120);
  rec.U32(static_cast<std::uint32_t>(bits.size()));
  rec.U32(0);  // DIB_RGB_COLORS
  rec.U32(composition_ == QPainter::RasterOp_SourceAndDestination ? SRCAND : SRCCOPY);
  rec.I32(b.x() - a.x());
  rec.I32(b.y() - a.y());
  // BITMAPINFOHEADER
  rec.U32(40);
  rec.I32(w);
  rec.I32(h);
  rec.U16(1);
  rec.U16(24);
  rec.U32(0);  // BI_RGB
  rec.U32(static_cast<std::uint32_t>(bits.size()));
  rec.I32(3780);  // 96 dpi in pixels per metre
  rec.I32(3780);
  rec.U32(0);
  rec.U32(0);
  rec.Bytes(bits);
  Emit(rec);
}

// ---- text ----

void EmfEngine::drawTextItem(const QPointF& p, const QTextItem& textItem) {
  const QString text = textItem.text();
  if (text.isEmpty()) return;
  const QFont font = textItem.font();
  const double sx = std::hypot(transform_.m11(), transform_.m12());
  const double sy = std::hypot(transform_.m21(), transform_.m22());

  FontKey key;
  key.Face = FaceName(font);
  key.Height = std::max(1, static_cast<int>(std::lround(FontPixels(font) * sy)));
  key.Weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
  key.Italic = font.italic();
  key.Underline = font.underline();
  key.StrikeOut = font.strikeOut();

  SyncClip();
  SyncRop();
  SelectFont(key);
  const std::uint32_t colour = ColorRef(pen_.color());
  if (dc_.TextColor != colour) {
    EmitSimple(EMR_SETTEXTCOLOR, colour);
    dc_.TextColor = colour;
  }

  // One advance per UTF-16 code unit, from the positions the font gives each character
  // (rounded as a running total, so the line keeps its length); the second unit of a pair
  // advances by nothing.
  QFontMetricsF fm(font, paintDevice());
  const int n = static_cast<int>(text.size());
  std::vector<std::int32_t> dx(n, 0);
  double run = 0;
  long placed = 0;
  for (int i = 0; i < n; ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      run += fm.horizontalAdvance(text.mid(i, 2)) * sx;
      const long next = std::lround(run);
      dx[i] = static_cast<std::int32_t>(next - placed);
      placed = next;
      ++i;
      continue;
    }
    run += fm.horizontalAdvance(text.at(i)) * sx;
    const long next = std::lround(run);
    dx[i] = static_cast<std::int32_t>(next - placed);
    placed = next;
  }

  const QPoint ref = Map(p);
  const int ascent = static_cast<int>(std::ceil(fm.ascent() * sy));
  const int descent = static_cast<int>(std::ceil(fm.descent() * sy));
  const QRect bounds(QPoint(ref.x(), ref.y() - ascent),
                     QPoint(ref.x() + std::max<long>(placed, 1) - 1, ref.y() + descent));

  Record r(EMR_EXTTEXTOUTW);
  r.Rect(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
  r.U32(1);  // GM_COMPATIBLE
  r.F32(float(2540.0 / 96.0));
  r.F32(float(2540.0 / 96.0));
  r.I32(ref.x());
  r.I32(ref.y());
  r.U32(static_cast<std::uint32_t>(n));
  const std::uint32_t offString = 76;
  const std::uint32_t stringBytes = (static_cast<std::uint32_t>(n) * 2 + 3) / 4 * 4;
  r.U32(offString);
  r.U32(0);  // options
  r.Rect(bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1);
  r.U32(offString + stringBytes);
  for (QChar ch : text) r.U16(ch.unicode());
  r.Pad();
  for (std::int32_t d : dx) r.I32(d);
  Emit(r);
}

}  // namespace velna
