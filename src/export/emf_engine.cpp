/*
 * Turns QPainter calls into enhanced metafile records, appended to one growing byte buffer.
 * begin() resets the state and writes a header with blanks, updateState() just notes the painter's
 * settings, and a draw call brings the parts of the context it uses up to date before appending
 * its shape. end() deletes the objects and fills in the header. dc_ mirrors what a player of the
 * file has selected at that point, so a setting is written when it differs and skipped otherwise.
 * Points are transformed here and stored as device pixels. Past the size limit, records are
 * counted but no longer kept.
 */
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
// 1920 / 96 * 25.4 is 508 and 1440 / 96 * 25.4 is 381, so a reader that divides pixels by
// millimetres gets 96 dpi without a rounding error.
constexpr int RefWidthMm = 508;
constexpr int RefHeightMm = 381;

// EmitPolylines starts another record before a batch would pass this number, and drawLines starts
// another polyline at it. A single longer polyline still goes out whole, and polygons are not
// split.
constexpr int MaxPointsPerRecord = 16384;

// Packs a colour with red in the lowest byte: red 255, green 128, blue 0 becomes 0x000080FF. Alpha
// is dropped.
std::uint32_t ColorRef(const QColor& c) {
  const QColor rgb = c.toRgb();
  return std::uint32_t(rgb.red()) | (std::uint32_t(rgb.green()) << 8) |
         (std::uint32_t(rgb.blue()) << 16);
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536, so a far point stays
// on its own side of the page.
std::int16_t Clamp16(long v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L));
}

// Rounds to the nearest pixel, halves away from zero, within the range of the 16-bit point
// records. NaN and infinities are turned into 0 first, because std::clamp lets NaN through and
// lround has no specified result for it.
int ClampInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;

struct Face {
  QString Name;
  std::uint8_t Charset;
};

bool IsJapaneseFaceName(const QString& name) {
  for (QChar ch : name)
    if (ch.unicode() > 0xFF) return true;
  return false;
}

// The face and character set a text is written with. The installed stand-ins of the Windows
// faces are written as the Windows faces; a text holding Japanese in a face that has no
// Japanese (Qt's generic faces) is written in the Japanese face of its kind, since a reader
// otherwise picks a face without those characters.
Face FaceFor(const QFont& font, const QString& text) {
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
      return {QString::fromUtf16(p.Face), SHIFTJIS_CHARSET};
  if (IsJapaneseFaceName(family)) return {family, SHIFTJIS_CHARSET};
  bool japaneseText = false;
  // Everything from U+3000 up counts, kana and kanji as well as surrogate units, so one such
  // character in a text decides the face of the whole text.
  for (QChar ch : text) japaneseText = japaneseText || ch.unicode() >= 0x3000;
  if (!japaneseText) return {family, DEFAULT_CHARSET};
  // The style hint is enough by itself. Going by the name, "Sans Serif" also contains "Serif", so
  // a family holding both words is not taken as serif.
  const bool serif = font.styleHint() == QFont::Serif ||
                     (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
                      !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive)) ||
                     family.contains(QLatin1String("Mincho"), Qt::CaseInsensitive);
  return {serif ? QStringLiteral("ＭＳ Ｐ明朝") : QStringLiteral("ＭＳ Ｐゴシック"),
          SHIFTJIS_CHARSET};
}

// A font set in points has no pixel size and is converted at 96 dpi: 9 pt is 9 * 96 / 72 = 12
// pixels. With neither size set, 12 pt is assumed, which is 16 pixels.
double FontPixels(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
  return pt * 96.0 / 72.0;
}

}  // namespace

// One record being written straight into the engine's buffer; the destructor pads it to four
// bytes and writes its size.
class EmfEngine::Record {
 public:
  // The start is kept as an offset because Put() may move the buffer while the record grows. One
  // record has to be closed before the next is opened, since both would append at the same place;
  // hence the braces around records in the longer functions.
  Record(EmfEngine& engine, std::uint32_t type) : e_(engine), start_(engine.BeginRecord(type)) {}
  ~Record() { e_.EndRecord(start_); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  void U32(std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    e_.Put(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U16(std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    e_.Put(b, 2);
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U8(std::uint8_t v) { e_.Put(&v, 1); }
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
  // QRect's right() and bottom() are the last covered pixels, which is what the bounds fields of
  // the records hold, so they need no adjustment.
  void Rect(const QRect& r) { Rect(r.left(), r.top(), r.right(), r.bottom()); }
  // Points as 16-bit pairs, written in one piece.
  void Points16(const std::vector<QPoint>& points) {
    // Gathered in blocks of 128 points to save calls of Put(). The values are copied in the host's
    // byte order, which must be little-endian here, as for the sizes in BeginRecord() and
    // EndRecord().
    std::int16_t pairs[256];
    std::size_t n = 0;
    for (const QPoint& p : points) {
      pairs[n++] = Clamp16(p.x());
      pairs[n++] = Clamp16(p.y());
      // n grows by two and the array size is even, so it meets the size exactly and cannot step
      // over it. 300 points make two full blocks and a rest of 44 points.
      if (n == std::size(pairs)) {
        e_.Put(pairs, sizeof pairs);
        n = 0;
      }
    }
    e_.Put(pairs, n * sizeof(std::int16_t));
  }
  void Bytes(const char* data, std::size_t n) { e_.Put(data, n); }
  // For data that must start on a four-byte boundary inside a record, where the padding at the end
  // comes too late. A string of three UTF-16 units takes 6 bytes and gets 2 more before the
  // advances follow.
  void Pad() {
    static const char zeros[4] = {};
    const std::size_t written = e_.used_ - start_;
    if (written % 4 != 0) e_.Put(zeros, 4 - written % 4);
  }

 private:
  EmfEngine& e_;
  std::size_t start_;
};

// Perspective, Porter-Duff and blend modes are declared as not supported, so QPainter does not set
// those composition modes on this engine, and SyncRop() deals with plain source modes and raster
// operations.
EmfEngine::EmfEngine(int width, int height)
    : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PerspectiveTransform) &
                   ~PaintEngineFeatures(PorterDuff) & ~PaintEngineFeatures(BlendModes)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {}

EmfEngine::~EmfEngine() = default;

// used_ is the length of the data, while bytes_.size() is the room allotted, until end() cuts the
// two to the same length. Doubling keeps the number of moves low: with 4096 bytes full and 100
// more to come, the buffer grows to 8192. Since the buffer can move, data must not point into it.
void EmfEngine::Put(const void* data, std::size_t n) {
  if (used_ + n > static_cast<std::size_t>(bytes_.size())) {
    const std::size_t want =
        std::max<std::size_t>(used_ + n, std::max<std::size_t>(4096, 2 * bytes_.size()));
    bytes_.resize(static_cast<qsizetype>(want));
  }
  std::memcpy(bytes_.data() + used_, data, n);
  used_ += n;
}

// A whole record made by the caller, its size a multiple of four already written in it.
void EmfEngine::PutRecord(const void* record, std::uint32_t size) {
  // Does the same counting as EndRecord(), but without padding or writing a size, so the size
  // given here must equal the one stored in the record's second field.
  Put(record, size);
  ++records_;
  total_ += size;
  if (tooLarge_) {
    used_ = 0;
  } else if (total_ > limit_) {
    tooLarge_ = true;
    bytes_ = QByteArray();
    used_ = 0;
  }
}

// Writes the type and a zero where the size belongs. The offset returned is what EndRecord() needs
// to measure the record and to find that zero again.
std::size_t EmfEngine::BeginRecord(std::uint32_t type) {
  const std::size_t start = used_;
  const std::uint32_t head[2] = {type, 0};
  Put(head, sizeof head);
  return start;
}

void EmfEngine::EndRecord(std::size_t start) {
  static const char zeros[4] = {};
  // Padding comes before measuring because the size includes it: a record of 78 bytes is filled up
  // to 80, and 80 is stored. The buffer's address is taken after that, as Put() may have moved it.
  if ((used_ - start) % 4 != 0) Put(zeros, 4 - (used_ - start) % 4);
  const auto size = static_cast<std::uint32_t>(used_ - start);
  std::memcpy(bytes_.data() + start + 4, &size, 4);
  ++records_;
  total_ += size;
  // Records past the limit are still built, since that is how their size is found. Setting used_
  // back to 0 makes the next one overwrite this one, so the buffer serves as scratch space.
  if (tooLarge_) {
    used_ = 0;  // only counted from here on
  } else if (total_ > limit_) {
    // Too large to keep: the records are counted to the end, so the size can be told, but
    // nothing more is stored.
    tooLarge_ = true;
    bytes_ = QByteArray();
    used_ = 0;
  }
}

void EmfEngine::EmitSimple(std::uint32_t type, std::uint32_t value) {
  Record r(*this, type);
  r.U32(value);
}

// Grows the inclusive pixel box that end() puts into the header. Bounds are cut to the clip in
// force and to the page: on a page 100 pixels wide, a box from 90 to 120 counts up to 99.
// SyncClip() must have run for the drawing before this is called, or the clip of an earlier
// drawing would be applied.
void EmfEngine::Drawn(QRect bounds) {
  // Most drawings fall inside what is already covered.
  if (drawn_.contains(bounds)) return;
  if (emittedClip_) bounds &= *emittedClip_;
  bounds &= QRect(0, 0, width_, height_);
  if (!bounds.isEmpty()) drawn_ |= bounds;
}

// A complete reset, so a second painter on the same device starts a new metafile in place of the
// first. limit_ is left as it is, so a limit set before painting holds.
bool EmfEngine::begin(QPaintDevice*) {
  bytes_ = QByteArray();
  used_ = 0;
  total_ = 0;
  tooLarge_ = false;
  records_ = 0;
  drawn_ = QRect();
  // Slot 0 stands for the metafile itself and is not handed out, which lets a handle of 0 mean
  // "none" in the selections and cached handles.
  slots_.assign(1, Slot{});
  slots_[0].Live = true;
  handleCount_ = 1;
  liveObjects_ = 0;
  byHash_.clear();
  penHandle_ = 0;
  brushHandle_ = 0;
  // The defaults of DcState have to match the context a player starts with. If one differed, the
  // comparison in a Sync function could skip a record that is needed.
  dc_ = DcState{};
  emittedClip_.reset();
  clip_.reset();
  clipEnabled_ = false;
  transform_ = QTransform();
  composition_ = QPainter::CompositionMode_SourceOver;

  // Header; rclBounds, nBytes, nRecords and nHandles are filled in by end().
  {
    Record h(*this, EMR_HEADER);
    // From 0 to -1 is an empty inclusive box. It stays in the file when nothing has been drawn,
    // because end() then leaves these fields alone.
    h.Rect(0, 0, -1, -1);  // rclBounds, pixels, inclusive
    // Inclusive, hence the 1 taken off: 96 pixels are 2540 hundredths of a millimetre and give
    // 2539.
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
  }
  // These two are not tracked in dc_. They are written once, outside any saved context, so
  // restoring a clip does not undo them. The baseline setting is what lets drawTextItem() give the
  // text's baseline point as its position.
  EmitSimple(EMR_SETBKMODE, TRANSPARENT);
  EmitSimple(EMR_SETTEXTALIGN, TA_BASELINE);
  return true;
}

bool EmfEngine::end() {
  // An open clip is closed before the objects are deleted, so that DeleteObjects() sees the
  // selections of the outer context and no saved context still holds an object being deleted.
  if (emittedClip_) {
    {
      Record r(*this, EMR_RESTOREDC);
      r.I32(-1);
    }
    dc_ = savedDc_;
    emittedClip_.reset();
  }
  DeleteObjects();
  {
    Record eof(*this, EMR_EOF);
    eof.U32(0);   // nPalEntries
    eof.U32(16);  // offPalEntries
    // The record's whole size once more, 8 bytes of type and size and three fields of 4, so that a
    // reader can step back from the end of the file.
    eof.U32(20);  // SizeLast
  }
  // Tested after the last records, since these too can pass the limit. The buffer may hold scratch
  // bytes by then and is emptied, so that Bytes() returns nothing.
  if (tooLarge_) {
    bytes_ = QByteArray();
    return true;
  }
  bytes_.resize(static_cast<qsizetype>(used_));
  // The offsets count from the start of the file and follow the order of the fields in begin():
  // bounds at 8, the file's size at 48, the number of records at 52, the number of handles at 56.
  // A field added or moved there changes them here.
  auto put32 = [this](int offset, std::uint32_t v) { std::memcpy(bytes_.data() + offset, &v, 4); };
  if (!drawn_.isEmpty()) {
    put32(8, static_cast<std::uint32_t>(drawn_.left()));
    put32(12, static_cast<std::uint32_t>(drawn_.top()));
    put32(16, static_cast<std::uint32_t>(drawn_.right()));
    put32(20, static_cast<std::uint32_t>(drawn_.bottom()));
  }
  put32(48, static_cast<std::uint32_t>(used_));
  put32(52, records_);
  // Fits 16 bits: NewHandle() keeps the table to 1024 objects, which with slot 0 makes 1025.
  const auto handles = static_cast<std::uint16_t>(handleCount_);
  std::memcpy(bytes_.data() + 56, &handles, 2);
  return true;
}

// Nothing is written here, so a setting changed and changed back between two drawings costs no
// record. Setting penHandle_ or brushHandle_ to 0 makes the next drawing look its object up by
// value again.
void EmfEngine::updateState(const QPaintEngineState& state) {
  const QPaintEngine::DirtyFlags flags = state.state();
  // Has to come before the clip branches, which map with transform_ and would otherwise use the
  // matrix of the previous state.
  if (flags & DirtyTransform) {
    transform_ = state.transform();
    penHandle_ = 0;  // a pen's width follows the scale
  }
  if (flags & DirtyPen) {
    pen_ = state.pen();
    penHandle_ = 0;
  }
  if (flags & DirtyBrush) {
    brush_ = state.brush();
    brushHandle_ = 0;
  }
  if (flags & DirtyFont) font_ = state.font();
  if (flags & DirtyCompositionMode) composition_ = state.compositionMode();
  if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
  // The clip is held as one rectangle in device pixels, so a later change of transform does not
  // move it. Intersecting when there is no clip yet takes the new rectangle as it is, as does
  // replacing.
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
    // A region of several rectangles is reduced to the box around them: untransformed squares from
    // 0 to 9 and from 20 to 29 on both axes clip to 0 to 29.
    for (const QRect& r : state.clipRegion()) bounds |= transform_.mapRect(r);
    if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
    applyClip(state.clipOperation(), bounds);
  }
  if (flags & DirtyClipPath) {
    // A path is reduced to its box as well. toAlignedRect() rounds outwards, so a pixel the path
    // covers in part stays inside the clip.
    const QRect bounds = transform_.map(state.clipPath()).boundingRect().toAlignedRect();
    if (state.clipOperation() != Qt::NoClip) clipEnabled_ = true;
    applyClip(state.clipOperation(), bounds);
  }
}

// ---- objects ----
//
// Pens, brushes and fonts are kept by value: a drawing that needs one already made selects it
// again. The table holds at most MaxObjects of them; when it is full, the one used longest ago
// (and selected nowhere, also not in the saved context) is deleted to make room.

namespace {

constexpr int MaxObjects = 1024;

// Folds one value into the hash so that the order of the values counts. Pens, brushes and fonts
// start from 1, 2 and 3 to keep them apart, but collisions remain possible, so a lookup also
// compares the kind and the key.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// Returns a free slot, marked live and just used. The caller still has to store the key, enter the
// handle in byHash_ and write the record that creates the object. The kind is 0 for a pen, 1 for a
// brush and 2 for a font. A delete record may be written on the way, so no other record may be
// open.
std::uint32_t EmfEngine::NewHandle(int kind) {
  auto selectedSomewhere = [this](std::uint32_t h) {
    const Selection& a = dc_.Selected;
    const Selection& b = savedDc_.Selected;
    // savedDc_ means something just while a clip is in force; at other times it is left over from
    // an earlier one and must not keep objects alive.
    const bool saved = emittedClip_.has_value();
    return a.Pen == h || a.Brush == h || a.Font == h ||
           (saved && (b.Pen == h || b.Brush == h || b.Font == h));
  };
  if (liveObjects_ >= MaxObjects) {
    std::uint32_t oldest = 0;
    for (std::uint32_t h = 1; h < slots_.size(); ++h)
      if (slots_[h].Live && !selectedSomewhere(h) &&
          (oldest == 0 || slots_[h].LastUse < slots_[oldest].LastUse))
        oldest = h;
    if (oldest != 0) {
      // The cached handles go too. Otherwise SelectPen() or SelectBrush() would select a number
      // that may soon belong to a different object.
      if (penHandle_ == oldest) penHandle_ = 0;
      if (brushHandle_ == oldest) brushHandle_ = 0;
      EmitSimple(EMR_DELETEOBJECT, oldest);
      // A lookup by hash does not test Live, so an entry left behind could match a deleted object.
      // The hash of the old key is not at hand here, hence the pass over all lists.
      for (auto& [hash, list] : byHash_) std::erase(list, oldest);
      slots_[oldest].Live = false;
      --liveObjects_;
    }
  }
  // The lowest free number is taken, which keeps the table and the header's handle count small:
  // with 1 to 6 live and 7 just deleted, the next object is 7 again.
  std::uint32_t handle = 0;
  for (std::uint32_t h = 1; h < slots_.size(); ++h)
    if (!slots_[h].Live) {
      handle = h;
      break;
    }
  if (handle == 0) {
    slots_.emplace_back();
    handle = static_cast<std::uint32_t>(slots_.size() - 1);
    handleCount_ = std::max(handleCount_, handle + 1);
  }
  slots_[handle] = Slot{};
  slots_[handle].Live = true;
  slots_[handle].Kind = kind;
  ++liveObjects_;
  Touch(handle);
  return handle;
}

// selected is a field of dc_, passed by reference so that the record and the mirror change
// together.
void EmfEngine::Select(std::uint32_t& selected, std::uint32_t handle) {
  if (selected == handle) return;
  EmitSimple(EMR_SELECTOBJECT, handle);
  selected = handle;
}

bool EmfEngine::CosmeticPen() const {
  if (pen_.isCosmetic()) return true;
  const double scale = std::sqrt(std::abs(transform_.determinant()));
  return pen_.widthF() * scale <= 1.0;
}

void EmfEngine::SelectPen() {
  // The painter's pen has not changed since its object was found: select it again.
  if (penHandle_ != 0) {
    // Stock objects have the top bit set and no slot in the table, so there is no last use to note
    // for them.
    if ((penHandle_ & 0x80000000u) == 0) Touch(penHandle_);
    Select(dc_.Selected.Pen, penHandle_);
    return;
  }
  // Whatever is chosen ends up in dc_ and is remembered from there. The remembered handle outlives
  // the end of a clip: dc_ may then go back to another pen, and Select() writes this one again.
  SelectPenByValue();
  penHandle_ = dc_.Selected.Pen;
}

void EmfEngine::SelectPenByValue() {
  // Four steps, the cheapest first: the stock pen for "no pen", the pen now selected, an equal pen
  // found by hash, and last a new object.
  if (!HasPen()) {
    Select(dc_.Selected.Pen, NULL_PEN);
    return;
  }
  PenKey key;
  key.Color = ColorRef(pen_.color());
  if (CosmeticPen()) {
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
      default:
        // A custom pattern: the views' small dots. A one-pixel geometric dotted pen with
        // flat ends is one pixel on, one off; other readers draw it dotted too, where they
        // draw the cosmetic every-other-pixel style solid.
        key.Style = PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT | PS_JOIN_MITER;
        break;
    }
  } else {
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    // The width goes into the object already scaled, because the file carries no transform: 2.4
    // under a scale of 2 is 4.8 and becomes 5. Hence penHandle_ is cleared when the transform
    // changes. The minimum of 1 keeps the line visible.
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
  const std::uint64_t hash = Mix(Mix(Mix(1, key.Style), key.Width), key.Color);
  const std::uint32_t current = dc_.Selected.Pen;
  // The test for the top bit must stand before slots_[current], since a stock handle as an index
  // would lie far outside the table.
  if (current != 0 && (current & 0x80000000u) == 0 && slots_[current].Kind == 0 &&
      slots_[current].Pen == key) {
    Touch(current);
    return;
  }
  for (std::uint32_t h : byHash_[hash])
    if (slots_[h].Kind == 0 && slots_[h].Pen == key) {
      Touch(h);
      Select(dc_.Selected.Pen, h);
      return;
    }
  // Called before the record below is opened, as it may have to write a delete record of its own
  // first.
  const std::uint32_t handle = NewHandle(0);
  slots_[handle].Pen = key;
  byHash_[hash].push_back(handle);
  {
    Record r(*this, EMR_EXTCREATEPEN);
    r.U32(handle);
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
  }
  Select(dc_.Selected.Pen, handle);
}

// The same caching as in SelectPen(), except that a brush does not depend on the scale, so a
// change of transform leaves brushHandle_ valid.
void EmfEngine::SelectBrush() {
  if (brushHandle_ != 0) {
    if ((brushHandle_ & 0x80000000u) == 0) Touch(brushHandle_);
    Select(dc_.Selected.Brush, brushHandle_);
    return;
  }
  SelectBrushByValue();
  brushHandle_ = dc_.Selected.Brush;
}

void EmfEngine::SelectBrushByValue() {
  if (!HasBrush()) {
    Select(dc_.Selected.Brush, NULL_BRUSH);
    return;
  }
  BrushKey key;
  QColor c = brush_.color();
  // The brush record is solid, so a gradient is stood for by its first stop: a fade from red to
  // blue is filled with red. Without a gradient, or with one that has no stops, the brush's own
  // colour is used.
  if (const QGradient* g = brush_.gradient(); g != nullptr && !g->stops().isEmpty())
    c = g->stops().first().second;
  key.Color = ColorRef(c);
  const std::uint64_t hash = Mix(2, key.Color);
  const std::uint32_t current = dc_.Selected.Brush;
  if (current != 0 && (current & 0x80000000u) == 0 && slots_[current].Kind == 1 &&
      slots_[current].Brush == key) {
    Touch(current);
    return;
  }
  for (std::uint32_t h : byHash_[hash])
    if (slots_[h].Kind == 1 && slots_[h].Brush == key) {
      Touch(h);
      Select(dc_.Selected.Brush, h);
      return;
    }
  const std::uint32_t handle = NewHandle(1);
  slots_[handle].Brush = key;
  byHash_[hash].push_back(handle);
  {
    Record r(*this, EMR_CREATEBRUSHINDIRECT);
    r.U32(handle);
    r.U32(0);  // BS_SOLID
    r.U32(key.Color);
    r.U32(0);  // hatch
  }
  Select(dc_.Selected.Brush, handle);
}

// Unlike pen and brush, the font has no remembered handle: its height depends on the transform and
// its face and character set on the text being drawn, so the caller builds a key for each text.
void EmfEngine::SelectFont(const FontKey& key) {
  // The three flags take bits 0 to 2 and the character set starts at bit 3, so they do not
  // overlap: italic with SHIFTJIS_CHARSET is 1 + 128 * 8 = 1025.
  const std::uint64_t hash =
      Mix(Mix(Mix(Mix(3, qHash(key.Face)), std::uint64_t(key.Height)), std::uint64_t(key.Weight)),
          std::uint64_t(key.Italic) | std::uint64_t(key.Underline) << 1 |
              std::uint64_t(key.StrikeOut) << 2 | std::uint64_t(key.Charset) << 3);
  const std::uint32_t current = dc_.Selected.Font;
  if (current != 0 && (current & 0x80000000u) == 0 && slots_[current].Kind == 2 &&
      slots_[current].Font == key) {
    Touch(current);
    return;
  }
  for (std::uint32_t h : byHash_[hash])
    if (slots_[h].Kind == 2 && slots_[h].Font == key) {
      Touch(h);
      Select(dc_.Selected.Font, h);
      return;
    }
  const std::uint32_t handle = NewHandle(2);
  slots_[handle].Font = key;
  byHash_[hash].push_back(handle);
  {
    Record r(*this, EMR_EXTCREATEFONTINDIRECTW);
    r.U32(handle);
    // LOGFONTW
    r.I32(-key.Height);  // character height in pixels
    r.I32(0);            // width: from the face
    r.I32(0);            // escapement
    r.I32(0);            // orientation
    r.I32(key.Weight);
    r.U8(key.Italic ? 1 : 0);
    r.U8(key.Underline ? 1 : 0);
    r.U8(key.StrikeOut ? 1 : 0);
    r.U8(key.Charset);
    r.U8(0);  // out precision
    r.U8(0);  // clip precision
    r.U8(0);  // quality
    r.U8(0);  // pitch and family
    // Writes a fixed number of units whatever the length of the text, so the fields after it keep
    // their offsets. At least one zero remains at the end: of a name with 40 units, a field of 32
    // takes 31.
    auto wide = [&r](const QString& text, int units) {
      const QString t = text.left(units - 1);
      for (int i = 0; i < units; ++i) r.U16(i < t.size() ? t.at(i).unicode() : 0);
    };
    wide(key.Face, 32);
    // The rest of the extended logical font: full name, style, version .. panose, padding.
    wide(key.Face, 64);
    wide(QString(), 32);
    for (int i = 0; i < 6; ++i) r.U32(0);
    // Ten bytes of panose and two of padding. They bring the font structure to 320 bytes and the
    // whole record, with type, size and handle, to 332.
    for (int i = 0; i < 12; ++i) r.U8(0);
  }
  Select(dc_.Selected.Font, handle);
}

// At the end: stock objects selected again, then every object of ours deleted.
void EmfEngine::DeleteObjects() {
  // A pen or brush that is still selected cannot be deleted, so a stock object takes its place
  // first. A selection of 0 or of a stock object needs no change.
  if (dc_.Selected.Pen != 0 && (dc_.Selected.Pen & 0x80000000u) == 0)
    Select(dc_.Selected.Pen, NULL_PEN);
  if (dc_.Selected.Brush != 0 && (dc_.Selected.Brush & 0x80000000u) == 0)
    Select(dc_.Selected.Brush, NULL_BRUSH);
  if (dc_.Selected.Font != 0 && (dc_.Selected.Font & 0x80000000u) == 0)
    Select(dc_.Selected.Font, SYSTEM_FONT);
  for (std::uint32_t h = 1; h < slots_.size(); ++h)
    if (slots_[h].Live) {
      EmitSimple(EMR_DELETEOBJECT, h);
      slots_[h].Live = false;
    }
  liveObjects_ = 0;
  byHash_.clear();
  penHandle_ = 0;
  brushHandle_ = 0;
}

// A clip is a SAVEDC with INTERSECTCLIPRECT; a change of clip restores the saved context
// first. The objects selected then come back with it; none of them has been deleted, since
// an object selected in the saved context is never chosen to make room.
void EmfEngine::SyncClip() {
  // Clipping switched off and no clip set both become nullopt, so going from one to the other
  // writes nothing.
  const std::optional<QRect> want = clipEnabled_ ? clip_ : std::nullopt;
  if (want == emittedClip_) return;
  if (emittedClip_) {
    {
      Record r(*this, EMR_RESTOREDC);
      r.I32(-1);
    }
    // Restoring brings back everything the context held when it was saved: the selections, raster
    // operation, fill mode and text colour. The mirror has to go back as a whole, or later
    // comparisons would skip records that are needed again.
    dc_ = savedDc_;
    emittedClip_.reset();
  }
  if (want) {
    // Copied before the clip is set, so the copy and the context saved by the record below are the
    // same.
    savedDc_ = dc_;
    { Record s(*this, EMR_SAVEDC); }
    {
      Record r(*this, EMR_INTERSECTCLIPRECT);
      // An intersection with nothing left is an invalid QRect and is written as four zeros, a clip
      // that lets nothing through. A clip starting at 10 with width 5 is written as 10 to 15 and
      // covers pixels 10 to 14.
      const QRect c = want->isValid() ? *want : QRect(0, 0, 0, 0);
      // The clip rectangle leaves out its right and bottom edges.
      r.Rect(Clamp16(c.left()), Clamp16(c.top()), Clamp16(long(c.left()) + c.width()),
             Clamp16(long(c.top()) + c.height()));
    }
    emittedClip_ = want;
  }
}

// Modes without a case here are written as a plain copy. The result governs pens and brushes;
// bitmaps carry an operation of their own, chosen in drawImage().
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
  // First, because ending a clip puts older selections and an older raster operation back into
  // force. Anything set before it could be undone.
  SyncClip();
  SyncRop();
  SelectPen();
}

void EmfEngine::PrepareFill() {
  SyncClip();
  SyncRop();
  // Closed shapes are outlined and filled by one record, so both objects must be right. A missing
  // pen or brush has to be selected as a stock null object, or the previous one would draw.
  SelectPen();
  SelectBrush();
}

// Takes a point that is already in device space; the transform is the caller's part, as in
// drawPath() and drawImage().
QPoint EmfEngine::Dev(const QPointF& p) const {
  return QPoint(ClampInt(p.x()), ClampInt(p.y()));
}

// ---- records of shapes ----

namespace {

// Joins the box of the points to into, so a loop can gather several lists, and a list without
// points changes nothing. The box is inclusive: the single point (5, 5) gives one pixel, not an
// empty rectangle.
QRect BoundsOf(const QPoint* points, std::size_t n, QRect into = QRect()) {
  if (n == 0) return into;
  int l = points[0].x(), t = points[0].y(), r = l, b = t;
  for (std::size_t i = 1; i < n; ++i) {
    l = std::min(l, points[i].x());
    t = std::min(t, points[i].y());
    r = std::max(r, points[i].x());
    b = std::max(b, points[i].y());
  }
  return into | QRect(QPoint(l, t), QPoint(r, b));
}

// How far a stroke reaches past its points: half the width of a wide pen.
int Reach(std::uint32_t width) {
  // Half rounded up: a width of 5 reaches 3 pixels and a width of 2 reaches 1. A one-pixel pen
  // covers no more than its points.
  return width > 1 ? static_cast<int>((width + 1) / 2) : 0;
}

}  // namespace

// drawn tells that the caller has already passed the covered area to Drawn(). Callers that
// lengthen their lines by a pixel do so, since the bounds found here would include that extra
// pixel.
void EmfEngine::EmitPolylines(const std::vector<std::vector<QPoint>>& lines, bool drawn) {
  const int reach = Reach(slots_.size() > dc_.Selected.Pen && (dc_.Selected.Pen & 0x80000000u) == 0
                              ? slots_[dc_.Selected.Pen].Pen.Width
                              : 1);
  std::vector<const std::vector<QPoint>*> chunk;
  std::size_t points = 0;
  auto flush = [&] {
    if (chunk.empty()) return;
    QRect b;
    for (const auto* l : chunk) b = BoundsOf(l->data(), l->size(), b);
    // One line gets the plain record. Several share one that lists the number of points of each
    // line first and then all points in the same order.
    if (chunk.size() == 1) {
      Record r(*this, EMR_POLYLINE16);
      r.Rect(b);
      r.U32(static_cast<std::uint32_t>(chunk[0]->size()));
      r.Points16(*chunk[0]);
    } else {
      Record r(*this, EMR_POLYPOLYLINE16);
      r.Rect(b);
      r.U32(static_cast<std::uint32_t>(chunk.size()));
      r.U32(static_cast<std::uint32_t>(points));
      for (const auto* l : chunk) r.U32(static_cast<std::uint32_t>(l->size()));
      for (const auto* l : chunk) r.Points16(*l);
    }
    if (!drawn) Drawn(b.adjusted(-reach, -reach, reach, reach));
    chunk.clear();
    points = 0;
  };
  for (const auto& l : lines) {
    if (l.size() < 2) continue;
    // Flushing before the line is added keeps a batch within the limit: with 16000 points waiting,
    // a line of 500 opens a new record. With nothing waiting flush() does nothing, so an overlong
    // line is added whole.
    if (points + l.size() > MaxPointsPerRecord) flush();
    chunk.push_back(&l);
    points += l.size();
  }
  flush();
}

// All outlines go into one record because the fill rule works across them: the inner outline of a
// ring makes a hole when both are filled together, and would be painted over if each were filled
// alone. Lists of fewer than two points are left out.
void EmfEngine::EmitPolygons(const std::vector<std::vector<QPoint>>& polygons) {
  std::vector<const std::vector<QPoint>*> usable;
  std::size_t points = 0;
  for (const auto& p : polygons)
    if (p.size() >= 2) {
      usable.push_back(&p);
      points += p.size();
    }
  if (usable.empty()) return;
  QRect b;
  for (const auto* l : usable) b = BoundsOf(l->data(), l->size(), b);
  Drawn(b);
  if (usable.size() == 1) {
    Record r(*this, EMR_POLYGON16);
    r.Rect(b);
    r.U32(static_cast<std::uint32_t>(usable[0]->size()));
    r.Points16(*usable[0]);
    return;
  }
  Record r(*this, EMR_POLYPOLYGON16);
  r.Rect(b);
  r.U32(static_cast<std::uint32_t>(usable.size()));
  r.U32(static_cast<std::uint32_t>(points));
  for (const auto* l : usable) r.U32(static_cast<std::uint32_t>(l->size()));
  for (const auto* l : usable) r.Points16(*l);
}

// A rectangle or ellipse: the screen covers both corners with a pen and leaves out the right
// and bottom edges without one; the metafile box leaves out its right and bottom edges with a
// pen and one pixel more without one. So the box ends one pixel past the far corner.
void EmfEngine::EmitBox(std::uint32_t type, const QRectF& rect) {
  const QPoint a = Map(rect.topLeft()), b = Map(rect.bottomRight());
  // A negative scale mirrors the box and swaps its corners, so they are put in order again.
  const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
  const int t = std::min(a.y(), b.y()), bo = std::max(a.y(), b.y());
  PrepareFill();
  const std::int32_t rec[6] = {static_cast<std::int32_t>(type),
                               24,
                               Clamp16(l),
                               Clamp16(t),
                               Clamp16(long(r) + 1),
                               Clamp16(long(bo) + 1)};
  PutRecord(rec, sizeof rec);
  // For a rectangle at 10 with size 20 the corners map to 10 and 30 and the record says 31. The
  // area counted as covered runs to 30 with a pen and to 29 without one.
  Drawn(QRect(QPoint(l, t), QPoint(HasPen() ? r : r - 1, HasPen() ? bo : bo - 1)));
}

void EmfEngine::drawRects(const QRectF* rects, int rectCount) {
  if (!HasPen() && !HasBrush()) return;
  for (int i = 0; i < rectCount; ++i) {
    // Up to TxScale the sides stay upright. A rotated or sheared rectangle does not fit a box
    // record and is drawn as a path, and so is an ellipse in drawEllipse().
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
// so the last point moves on by one pixel along the line's main direction (along both on a
// 45-degree line, which would otherwise bend below its last pixel).
void ExtendLast(std::vector<QPoint>& line) {
  if (line.size() < 2) return;
  QPoint& last = line.back();
  const QPoint& before = line[line.size() - 2];
  // A line from (0, 0) to (10, 3) is moved on to (11, 3), and one from (0, 0) to (5, -5) to (6,
  // -6). A line of no length at (7, 7) ends at (8, 7), so that it still shows one pixel.
  const int dx = last.x() - before.x(), dy = last.y() - before.y();
  if (dx == 0 && dy == 0) {
    last.rx() += 1;
  } else if (std::abs(dx) == std::abs(dy)) {
    last.rx() += dx > 0 ? 1 : -1;
    last.ry() += dy > 0 ? 1 : -1;
  } else if (std::abs(dx) > std::abs(dy)) {
    last.rx() += dx > 0 ? 1 : -1;
  } else {
    last.ry() += dy > 0 ? 1 : -1;
  }
}

}  // namespace

void EmfEngine::drawLines(const QLineF* lines, int lineCount) {
  if (!HasPen() || lineCount <= 0) return;
  // Needed before Drawn() and EmitPolylines(), which read the clip and the pen's width from the
  // context set up here.
  PrepareStroke();
  const bool cosmetic = CosmeticPen();
  std::vector<std::vector<QPoint>> polylines;
  QPoint lastEnd;
  for (int i = 0; i < lineCount; ++i) {
    // The ends are compared after mapping, as whole pixels. (0, 0) to (5, 0) and (5, 0) to (5, 5)
    // become one polyline of three points, whose corner gets the pen's join instead of two caps.
    const QPoint a = Map(lines[i].p1()), b = Map(lines[i].p2());
    // Segments that continue one another become one polyline.
    if (!polylines.empty() && a == lastEnd && polylines.back().size() < MaxPointsPerRecord) {
      polylines.back().push_back(b);
    } else {
      polylines.push_back({a, b});
    }
    lastEnd = b;
  }
  if (cosmetic) {
    // What is drawn ends at the given points; the records end one pixel further.
    QRect b;
    for (const auto& l : polylines) b = BoundsOf(l.data(), l.size(), b);
    Drawn(b);
    for (auto& l : polylines) ExtendLast(l);
  }
  EmitPolylines(polylines, cosmetic);
}

void EmfEngine::drawPoints(const QPointF* points, int pointCount) {
  if (!HasPen() || pointCount <= 0) return;
  PrepareStroke();
  // A point is a line one pixel long.
  std::vector<std::vector<QPoint>> polylines;
  polylines.reserve(pointCount);
  for (int i = 0; i < pointCount; ++i) {
    const QPoint p = Map(points[i]);
    // The metafile line stops before its second point, so with a one-pixel pen just p is covered,
    // and this is the pixel counted as drawn.
    polylines.push_back({p, p + QPoint(1, 0)});
    Drawn(QRect(p, QSize(1, 1)));
  }
  EmitPolylines(polylines, true);
}

void EmfEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) {
  if (pointCount <= 0) return;
  if (mode != PolylineMode && pointCount >= 2 && pointCount <= 8) {
    // The marks' shapes: one small record, written without building lists.
    if (!HasPen() && !HasBrush()) return;
    QPoint mapped[8];
    for (int i = 0; i < pointCount; ++i) mapped[i] = Map(points[i]);
    PrepareFill();
    // A convex outline fills the same under either rule, so the mode in force can stay.
    if (mode != ConvexMode) SyncPolyFill(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    const QRect b = BoundsOf(mapped, std::size_t(pointCount));
    Drawn(b);
    // Type, size, bounds, count and the points in one piece.
    std::int32_t rec[2 + 4 + 1 + 8];
    // Seven fields of 4 bytes and 4 bytes for each point: a triangle takes 40, and eight points
    // take 60, which is the whole array.
    const auto size = static_cast<std::uint32_t>(28 + 4 * pointCount);
    rec[0] = static_cast<std::int32_t>(EMR_POLYGON16);
    rec[1] = static_cast<std::int32_t>(size);
    rec[2] = b.left();
    rec[3] = b.top();
    rec[4] = b.right();
    rec[5] = b.bottom();
    rec[6] = pointCount;
    // x goes into the low half and y into the high half. The step through 16 unsigned bits keeps
    // the sign of a negative x out of y: (-1, 2) becomes 0x0002FFFF.
    for (int i = 0; i < pointCount; ++i)
      rec[7 + i] =
          static_cast<std::int32_t>(std::uint32_t(std::uint16_t(Clamp16(mapped[i].x()))) |
                                    std::uint32_t(std::uint16_t(Clamp16(mapped[i].y()))) << 16);
    PutRecord(rec, size);
    return;
  }
  std::vector<QPoint> mapped;
  mapped.reserve(pointCount);
  for (int i = 0; i < pointCount; ++i) mapped.push_back(Map(points[i]));
  if (mode == PolylineMode) {
    if (!HasPen()) return;
    PrepareStroke();
    const bool cosmetic = CosmeticPen();
    if (cosmetic) {
      // The bounds are taken before ExtendLast() moves the end past what the screen would cover.
      Drawn(BoundsOf(mapped.data(), mapped.size()));
      ExtendLast(mapped);
    }
    EmitPolylines({mapped}, cosmetic);
    return;
  }
  if (!HasPen() && !HasBrush()) return;
  PrepareFill();
  if (mode != ConvexMode) SyncPolyFill(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
  EmitPolygons({mapped});
}

void EmfEngine::drawPath(const QPainterPath& path) {
  // Flattens curves into lines and applies the transform in the same step, which is why the points
  // go through Dev() below and not through Map().
  const QList<QPolygonF> polygons = path.toSubpathPolygons(transform_);
  std::vector<std::vector<QPoint>> lists;
  for (const QPolygonF& poly : polygons) {
    std::vector<QPoint> l;
    l.reserve(poly.size());
    for (const QPointF& p : poly) l.push_back(Dev(p));
    lists.push_back(std::move(l));
  }
  // With a brush, one polygon record makes both the filling and the outline, and it closes each
  // subpath. Without one, subpaths are written as polylines and open ones stay open.
  if (HasBrush()) {
    PrepareFill();
    SyncPolyFill(path.fillRule());
    EmitPolygons(lists);
  } else if (HasPen()) {
    PrepareStroke();
    const bool cosmetic = CosmeticPen();
    if (cosmetic) {
      QRect b;
      for (const auto& l : lists) b = BoundsOf(l.data(), l.size(), b);
      Drawn(b);
      for (auto& l : lists) ExtendLast(l);
    }
    EmitPolylines(lists, cosmetic);
  }
}

// ---- images ----

void EmfEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
  drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void EmfEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                          Qt::ImageConversionFlags) {
  // Rounded outwards to whole pixels and then cut to the image, so the rows read below exist. With
  // nothing left there is no bitmap to write.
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
  // Rows of a bitmap fill up to a multiple of four bytes: 5 pixels take 15 bytes and a row of 16.
  // The spare bytes keep the zero the array was filled with.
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
  SyncRop();
  Drawn(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
              QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1)));
  Record rec(*this, EMR_STRETCHDIBITS);
  rec.Rect(a.x(), a.y(), b.x() - 1, b.y() - 1);
  rec.I32(a.x());
  rec.I32(a.y());
  rec.I32(0);
  rec.I32(0);
  rec.I32(w);
  rec.I32(h);
  // The fixed fields take 80 bytes, the bitmap header follows with 40, and the pixels begin at
  // 120. A field added before them would shift these offsets.
  rec.U32(80);  // offBmiSrc
  rec.U32(40);  // cbBmiSrc
  rec.U32(120);
  rec.U32(static_cast<std::uint32_t>(bits.size()));
  rec.U32(0);  // DIB_RGB_COLORS
  // The raster operation set in the context does not apply to bitmaps, so the one for "and" is
  // given here; other modes copy.
  rec.U32(composition_ == QPainter::RasterOp_SourceAndDestination ? SRCAND : SRCCOPY);
  // The size comes from the rounded corners, not from a rounded width, so images that share an
  // edge meet without a gap: edges at 10.4 and 20.6 become 10 and 21, a width of 11.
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
  rec.Bytes(bits.constData(), static_cast<std::size_t>(bits.size()));
}

// ---- text ----

void EmfEngine::drawTextItem(const QPointF& p, const QTextItem& textItem) {
  const QString text = textItem.text();
  if (text.isEmpty()) return;
  const QFont font = textItem.font();
  // The lengths of the mapped unit vectors: sx stretches the advances and sy the heights. A pure
  // rotation gives 1 for both.
  const double sx = std::hypot(transform_.m11(), transform_.m12());
  const double sy = std::hypot(transform_.m21(), transform_.m22());

  FontKey key;
  const Face face = FaceFor(font, text);
  key.Face = face.Name;
  key.Charset = face.Charset;
  // At least 1, because a height of 0 in a font record asks for a default size. 12 pixels under a
  // scale of 1.5 become 18.
  key.Height = std::max(1, static_cast<int>(std::lround(FontPixels(font) * sy)));
  key.Weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
  key.Italic = font.italic();
  key.Underline = font.underline();
  key.StrikeOut = font.strikeOut();

  SyncClip();
  SyncRop();
  SelectFont(key);
  // Text is coloured by the context's text colour, taken from the painter's pen, so no pen object
  // has to be selected. Being part of dc_, the colour goes back to its older value when a clip
  // ends.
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
      // Steps over the second unit, whose advance keeps the 0 it was created with.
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
  // The right edge is inclusive: 22 pixels from x = 10 end at 31. Text whose advances add up to
  // nothing still counts as one pixel wide.
  const QRect bounds(QPoint(ref.x(), ref.y() - ascent),
                     QPoint(ref.x() + std::max<long>(placed, 1) - 1, ref.y() + descent));

  Drawn(bounds);
  Record r(*this, EMR_EXTTEXTOUTW);
  r.Rect(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
  r.U32(1);  // GM_COMPATIBLE
  // Hundredths of a millimetre per pixel at 96 dpi, about 26.46, across and then down.
  r.F32(float(2540.0 / 96.0));
  r.F32(float(2540.0 / 96.0));
  r.I32(ref.x());
  r.I32(ref.y());
  r.U32(static_cast<std::uint32_t>(n));
  const std::uint32_t offString = 76;
  // Rounds up just as Pad() does below, and the two must agree for the offset of the advances to
  // be right: three units take 6 bytes, filled to 8, so the advances start at 76 + 8 = 84.
  const std::uint32_t stringBytes = (static_cast<std::uint32_t>(n) * 2 + 3) / 4 * 4;
  r.U32(offString);
  r.U32(0);  // options
  r.Rect(bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1);
  r.U32(offString + stringBytes);
  for (QChar ch : text) r.U16(ch.unicode());
  r.Pad();
  for (std::int32_t d : dx) r.I32(d);
}

}  // namespace velna
