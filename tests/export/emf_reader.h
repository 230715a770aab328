// A small reader of enhanced-metafile records for the tests: the header's fields and every
// record's type, offset and size, with the few record bodies the tests look into.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velna::testing {

// The fixed underlying type is that of EmfRecord::Type, so the names compare directly with it. A
// record whose type has no name here is still read.
enum EmrType : std::uint32_t {
  EmrHeader = 1,
  EmrEof = 14,
  EmrSetBkMode = 18,
  EmrSetPolyFillMode = 19,
  EmrSetRop2 = 20,
  EmrSetTextAlign = 22,
  EmrSetTextColor = 24,
  EmrIntersectClipRect = 30,
  EmrSaveDc = 33,
  EmrRestoreDc = 34,
  EmrSelectObject = 37,
  EmrCreateBrushIndirect = 39,
  EmrDeleteObject = 40,
  EmrEllipse = 42,
  EmrRectangle = 43,
  EmrStretchDibits = 81,
  EmrExtCreateFontIndirectW = 82,
  EmrExtTextOutW = 84,
  EmrPolygon16 = 86,
  EmrPolyline16 = 87,
  EmrPolyPolyline16 = 90,
  EmrPolyPolygon16 = 91,
  EmrExtCreatePen = 95,
};

// Offset counts bytes from the start of the file; Size includes the 8 bytes of type and size that
// open the record.
struct EmfRecord {
  std::uint32_t Type;
  std::uint32_t Offset;
  std::uint32_t Size;
};

// Owns the bytes and splits them into records once, on construction; the accessors read fields on
// demand. A method that takes a record expects one of the type whose layout it reads.
class EmfReader {
 public:
  explicit EmfReader(QByteArray bytes) : b_(std::move(bytes)) {
    std::uint32_t at = 0;
    while (at + 8 <= std::uint32_t(b_.size())) {
      EmfRecord r{U32(at), at, U32(at + 4)};
      // A size below 8 would not cover the record's own head, and with 0 the loop would stay in
      // the same place forever.
      if (r.Size < 8 || at + r.Size > std::uint32_t(b_.size()))
        throw std::runtime_error("record runs past the end");
      Records.push_back(r);
      at += r.Size;
      if (r.Type == EmrEof) break;
    }
    // Counts what follows EOF, or a rest too short for a record head; ExpectWellFormed wants 0.
    TrailingBytes = std::uint32_t(b_.size()) - at;
  }

  // Copied with memcpy because a field need not be aligned in memory. The value is taken in the
  // host's byte order, which has to be little-endian like the file's.
  std::uint32_t U32(std::uint32_t at) const {
    std::uint32_t v;
    std::memcpy(&v, b_.constData() + at, 4);
    return v;
  }
  std::int32_t I32(std::uint32_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::uint16_t U16(std::uint32_t at) const {
    std::uint16_t v;
    std::memcpy(&v, b_.constData() + at, 2);
    return v;
  }
  std::int16_t I16(std::uint32_t at) const { return static_cast<std::int16_t>(U16(at)); }
  // A QRect made from two points is inclusive, so right() and bottom() return the stored numbers;
  // for a record with exclusive edges they name the first pixel outside.
  QRect Rectl(std::uint32_t at) const {  // left, top, right, bottom as given
    return QRect(QPoint(I32(at), I32(at + 4)), QPoint(I32(at + 8), I32(at + 12)));
  }

  // Header fields.
  QRect Bounds() const { return Rectl(8); }
  QRect Frame() const { return Rectl(24); }
  std::uint32_t Signature() const { return U32(40); }
  std::uint32_t NBytes() const { return U32(48); }
  std::uint32_t NRecords() const { return U32(52); }
  std::uint16_t NHandles() const { return U16(56); }
  QSize Device() const { return QSize(I32(72), I32(76)); }
  QSize Millimeters() const { return QSize(I32(80), I32(84)); }
  // These are the last 8 bytes of the 108 byte header; a shorter header does not have them.
  QSize Micrometers() const { return QSize(I32(100), I32(104)); }

  // The one 32-bit argument of a simple record (SETROP2, SELECTOBJECT, ...).
  std::uint32_t Arg(const EmfRecord& r, int i = 0) const { return U32(r.Offset + 8 + 4 * i); }

  // EXTTEXTOUTW: the text, its reference point and its advances.
  QString Text(const EmfRecord& r) const {
    // The count is in UTF-16 code units, and the text's offset is counted from the start of the
    // record.
    const std::uint32_t n = U32(r.Offset + 44), off = U32(r.Offset + 48);
    QString s;
    for (std::uint32_t i = 0; i < n; ++i) s.append(QChar(U16(r.Offset + off + 2 * i)));
    return s;
  }
  std::vector<std::int32_t> Advances(const EmfRecord& r) const {
    const std::uint32_t n = U32(r.Offset + 44), off = U32(r.Offset + 72);
    std::vector<std::int32_t> dx;
    for (std::uint32_t i = 0; i < n; ++i) dx.push_back(I32(r.Offset + off + 4 * i));
    return dx;
  }
  QPoint TextReference(const EmfRecord& r) const {
    return QPoint(I32(r.Offset + 36), I32(r.Offset + 40));
  }
  // EXTCREATEFONTINDIRECTW: the face name and the height.
  QString FontFace(const EmfRecord& r) const {
    QString s;
    // The field holds 32 code units, so the loop also ends for a name without a closing zero.
    for (std::uint32_t i = 0; i < 32; ++i) {
      const std::uint16_t c = U16(r.Offset + 12 + 28 + 2 * i);
      if (c == 0) break;
      s.append(QChar(c));
    }
    return s;
  }
  std::int32_t FontHeight(const EmfRecord& r) const { return I32(r.Offset + 12); }
  // POLYLINE16 / POLYGON16: the points.
  std::vector<QPoint> Points16(const EmfRecord& r) const {
    // The count follows the 16 bytes of bounds; each point is two signed 16-bit numbers.
    const std::uint32_t n = U32(r.Offset + 24);
    std::vector<QPoint> pts;
    for (std::uint32_t i = 0; i < n; ++i)
      pts.emplace_back(I16(r.Offset + 28 + 4 * i), I16(r.Offset + 30 + 4 * i));
    return pts;
  }

  std::vector<EmfRecord> Records;
  std::uint32_t TrailingBytes = 0;

 private:
  QByteArray b_;
};

}  // namespace velna::testing
