/*
 * Draws small pictures with QPainter on an EmfDevice and compares the metafile that comes out,
 * record by record, with exact expected values. Paint turns a drawing callback into finished
 * bytes, EmfReader splits them into records, and OfType picks the records of one type. The tests
 * then read fields at byte offsets counted from a record's start, so they depend on the EMF record
 * layout as well as on the engine's choices. Each test builds its own device and reader, and none
 * relies on another having run.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <functional>

#include "chart/mark.h"
#include "emf_check.h"
#include "emf_reader.h"
#include "export/emf_device.h"

namespace velna {
namespace {

using testing::EmfReader;
using testing::EmfRecord;

QByteArray Paint(int w, int h, const std::function<void(QPainter&)>& draw) {
  EmfDevice device(w, h);
  {
    // The painter has a scope of its own because its destructor ends the painting; the bytes are
    // read after that, when the engine has been able to finish the file.
    QPainter painter(&device);
    draw(painter);
  }
  return device.Bytes();
}

// Keeps file order, so index 0 is the first shape of that type that was drawn. The offsets in the
// copies count into r's bytes and mean nothing to another reader.
std::vector<EmfRecord> OfType(const EmfReader& r, std::uint32_t type) {
  std::vector<EmfRecord> out;
  for (const EmfRecord& rec : r.Records)
    if (rec.Type == type) out.push_back(rec);
  return out;
}

TEST(EmfEngine, HeaderDescribesThePictureOnA96DpiScreen) {
  const QByteArray bytes = Paint(1500, 1260, [](QPainter& p) { p.drawLine(0, 0, 10, 10); });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  // The bounds are those of what was drawn, inclusive.
  EXPECT_EQ(r.Bounds(), QRect(QPoint(0, 0), QPoint(10, 10)));
  // 1500 px = 396.875 mm -> 39688 hundredths, inclusive.
  EXPECT_EQ(r.Frame(), QRect(QPoint(0, 0), QPoint(39687, 33337)));
  // The reference screen is 96 dpi in both directions.
  const QSize px = r.Device(), mm = r.Millimeters(), um = r.Micrometers();
  // Cross-multiplied to stay in whole numbers: 96 dpi is 960 px on 254 mm, so 1920 px would have
  // to go with 508 mm, both products being 487680.
  EXPECT_EQ(px.width() * 254, mm.width() * 960);
  EXPECT_EQ(px.height() * 254, mm.height() * 960);
  EXPECT_EQ(um, mm * 1000);
  EXPECT_GE(r.NHandles(), 2);  // the metafile itself and the pen
}

// GDI leaves out a line's end point and a box's right and bottom edge, so the coordinates in a
// record must run past the last pixel Qt paints. The test fixes how far for each kind of shape.
TEST(EmfEngine, OnePixelShapesCoverTheScreensPixels) {
  const QByteArray bytes = Paint(100, 100, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(0, 5, 9, 5);  // both ends drawn: the record ends one past
    p.drawLine(3, 3, 3, 3);  // a single pixel
    p.setBrush(Qt::red);
    p.drawRect(QRect(10, 10, 4, 4));            // outline covers 10..14
    p.drawEllipse(QRect(20, 20, 6, 6));         // 20..26
    p.fillRect(QRect(30, 30, 5, 5), Qt::blue);  // 30..34, no pen: one pixel smaller box
    const QPoint pts[] = {{1, 1}, {2, 2}};
    p.drawPoints(pts, 2);
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const auto lines = OfType(r, testing::EmrPolyline16);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(r.Points16(lines[0]), (std::vector<QPoint>{{0, 5}, {10, 5}}));
  // A single pixel has to become a line one pixel long, since a line from a point to itself draws
  // nothing in GDI.
  EXPECT_EQ(r.Points16(lines[1]), (std::vector<QPoint>{{3, 3}, {4, 3}}));
  const auto rects = OfType(r, testing::EmrRectangle);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(r.Rectl(rects[0].Offset + 8), QRect(QPoint(10, 10), QPoint(15, 15)));
  // Without a pen GDI's box loses one more pixel at the right and bottom: 30 + 5 is the first
  // column outside, and one more makes 36.
  EXPECT_EQ(r.Rectl(rects[1].Offset + 8), QRect(QPoint(30, 30), QPoint(36, 36)));
  const auto ellipses = OfType(r, testing::EmrEllipse);
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(r.Rectl(ellipses[0].Offset + 8), QRect(QPoint(20, 20), QPoint(27, 27)));
  // The fill without a pen selects the stock null pen first.
  bool nullPenBeforeFill = false;
  for (const EmfRecord& rec : r.Records) {
    if (rec.Type == testing::EmrSelectObject && r.Arg(rec) == 0x80000008u) nullPenBeforeFill = true;
    if (rec.Offset == rects[1].Offset) break;
  }
  EXPECT_TRUE(nullPenBeforeFill);
  // Points are lines one pixel long.
  const auto poly = OfType(r, testing::EmrPolyPolyline16);
  ASSERT_EQ(poly.size(), 1u);
  // The record has 16 bytes of bounds first, so argument 4 is the number of polylines and argument
  // 5 the number of points in all.
  EXPECT_EQ(r.Arg(poly[0], 4), 2u);  // two polylines
  EXPECT_EQ(r.Arg(poly[0], 5), 4u);  // four points
}

TEST(EmfEngine, PensBrushesAndSmallDots) {
  const QByteArray bytes = Paint(100, 100, [](QPainter& p) {
    QPen dots(QColor(0, 255, 255), 1);
    dots.setDashPattern({1.0, 1.0});
    p.setPen(dots);
    p.drawLine(0, 0, 50, 0);
    QPen wide(QColor(255, 0, 0), 3);
    wide.setDashPattern({1.0, 1.0});  // wider than a pixel: solid
    p.setPen(wide);
    p.drawLine(0, 10, 50, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255));
    p.drawRect(QRect(0, 20, 10, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 40, 10, 10));
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const auto pens = OfType(r, testing::EmrExtCreatePen);
  // Qt::NoPen and Qt::NoBrush select stock objects and create nothing, which leaves the dotted,
  // the wide and the black pen here and one brush below.
  ASSERT_EQ(pens.size(), 3u);
  // style, width, brush style, colour at 28..40
  // PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, one pixel wide: other readers
  // draw it dotted, where they draw the every-other-pixel cosmetic style solid.
  EXPECT_EQ(r.U32(pens[0].Offset + 28), 0x00012202u);
  EXPECT_EQ(r.U32(pens[0].Offset + 32), 1u);
  // COLORREF keeps red in the low byte: (0, 255, 255) becomes 0xFFFF00, and the blue brush further
  // down 0xFF0000.
  EXPECT_EQ(r.U32(pens[0].Offset + 40), 0xFFFF00u);                  // aqua as COLORREF
  // The mask drops the end cap and join bits, so only the geometric type and the solid line style
  // are checked.
  EXPECT_EQ(r.U32(pens[1].Offset + 28) & 0x000F00FFu, 0x00010000u);  // geometric, solid
  EXPECT_EQ(r.U32(pens[1].Offset + 32), 3u);
  EXPECT_EQ(r.U32(pens[2].Offset + 28), 0u);  // cosmetic solid
  const auto brushes = OfType(r, testing::EmrCreateBrushIndirect);
  ASSERT_EQ(brushes.size(), 1u);
  EXPECT_EQ(r.Arg(brushes[0], 1), 0u);         // BS_SOLID
  EXPECT_EQ(r.Arg(brushes[0], 2), 0xFF0000u);  // blue as COLORREF
  bool nullBrush = false;
  for (const EmfRecord& rec : r.Records)
    nullBrush = nullBrush || (rec.Type == testing::EmrSelectObject && r.Arg(rec) == 0x80000005u);
  EXPECT_TRUE(nullBrush);
}

// The mode is written when it changes, not for each line: the first line needs no SETROP2, the two
// masked lines share one, and the last line gets the change back.
TEST(EmfEngine, MaskModeIsMaskPenThenCopyPenAgain) {
  const QByteArray bytes = Paint(100, 100, [](QPainter& p) {
    // QPainter refuses raster operation modes on an engine without this feature, and the sequence
    // below would then have no SETROP2 with 9.
    ASSERT_TRUE(p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes));
    p.drawLine(0, 0, 10, 0);
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawLine(0, 1, 10, 1);
    p.drawLine(0, 3, 10, 3);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawLine(0, 2, 10, 2);
  });
  EmfReader r(bytes);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seq;  // SETROP2 value, or line's y
  for (const EmfRecord& rec : r.Records) {
    if (rec.Type == testing::EmrSetRop2) seq.push_back({testing::EmrSetRop2, r.Arg(rec)});
    if (rec.Type == testing::EmrPolyline16)
      seq.push_back({testing::EmrPolyline16, std::uint32_t(r.Points16(rec)[0].y())});
  }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {testing::EmrPolyline16, 0}, {testing::EmrSetRop2, 9},  {testing::EmrPolyline16, 1},
      {testing::EmrPolyline16, 3}, {testing::EmrSetRop2, 13}, {testing::EmrPolyline16, 2}};
  EXPECT_EQ(seq, want);
}

TEST(EmfEngine, ClippingSavesAndRestoresTheContext) {
  const QByteArray bytes = Paint(200, 200, [](QPainter& p) {
    p.setPen(Qt::red);
    p.drawLine(0, 0, 5, 5);
    p.save();
    p.setClipRect(QRect(10, 20, 30, 40));
    p.drawLine(0, 0, 100, 100);
    p.restore();
    p.drawLine(0, 0, 5, 5);  // after the restore: unclipped, with the pen made again
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const auto clips = OfType(r, testing::EmrIntersectClipRect);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(r.Rectl(clips[0].Offset + 8),
            QRect(QPoint(10, 20), QPoint(40, 60)));  // right, bottom out
  // INTERSECTCLIPRECT can only shrink the clip region, so the way back is RESTOREDC. It has to
  // stand before the last line, which would otherwise stay cut to the clip.
  std::vector<std::uint32_t> order;
  for (const EmfRecord& rec : r.Records)
    if (rec.Type == testing::EmrSaveDc || rec.Type == testing::EmrRestoreDc ||
        rec.Type == testing::EmrPolyline16)
      order.push_back(rec.Type);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{testing::EmrPolyline16, testing::EmrSaveDc,
                                               testing::EmrPolyline16, testing::EmrRestoreDc,
                                               testing::EmrPolyline16}));
}

// The text has 8 UTF-16 code units, as the flower outside the basic plane takes two, and each of
// the two needs its own entry in the advance array.
TEST(EmfEngine, TextIsUtf16WithTheJapaneseFaceAndOneAdvancePerCodeUnit) {
  const QString text = QStringLiteral("北緯35ﾟ \U0001F338");  // a surrogate pair at the end
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(15);
  QPoint baseline(40, 50);
  const QByteArray bytes = Paint(300, 100, [&](QPainter& p) {
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(baseline, text);
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const auto fonts = OfType(r, testing::EmrExtCreateFontIndirectW);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(r.FontFace(fonts[0]), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(r.FontHeight(fonts[0]), -15);
  const auto outs = OfType(r, testing::EmrExtTextOutW);
  ASSERT_FALSE(outs.empty());
  QString drawn;
  int total = 0;
  // A string may arrive split over several records, so text and advances are joined in file order
  // before they are compared with the whole.
  for (const EmfRecord& rec : outs) {
    drawn += r.Text(rec);
    const auto dx = r.Advances(rec);
    EXPECT_EQ(dx.size(), std::size_t(r.Text(rec).size()));
    for (int d : dx) total += d;
  }
  EXPECT_EQ(drawn, text);
  EXPECT_EQ(r.TextReference(outs[0]), baseline);
  EXPECT_NEAR(total, QFontMetricsF(font).horizontalAdvance(text), 2.0);
  // Baseline alignment, transparent background and the pen's colour as text colour.
  bool baselineAlign = false, transparent = false, colour = false;
  for (const EmfRecord& rec : r.Records) {
    baselineAlign |= rec.Type == testing::EmrSetTextAlign && r.Arg(rec) == 24;
    transparent |= rec.Type == testing::EmrSetBkMode && r.Arg(rec) == 1;
    colour |= rec.Type == testing::EmrSetTextColor && r.Arg(rec) == 0xFF0000u;
  }
  EXPECT_TRUE(baselineAlign);
  EXPECT_TRUE(transparent);
  EXPECT_TRUE(colour);
}

TEST(EmfEngine, CoordinatesBeyondSixteenBitsAreClampedAndImagesAreBitmaps) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray bytes = Paint(100, 100, [&](QPainter& p) {
    p.drawLine(-100000, 5, 100000, 5);
    p.drawImage(QPoint(10, 20), image);
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  const auto lines = OfType(r, testing::EmrPolyline16);
  ASSERT_EQ(lines.size(), 1u);
  // Each coordinate is clamped by itself: x goes from -100000 to -32768 while y stays 5. A plain
  // cast to 16 bits would wrap x to 31072.
  EXPECT_EQ(r.Points16(lines[0])[0], QPoint(-32768, 5));
  EXPECT_EQ(r.Points16(lines[0])[1].x(), 32767);
  const auto dibs = OfType(r, testing::EmrStretchDibits);
  ASSERT_EQ(dibs.size(), 1u);
  EXPECT_EQ(r.I32(dibs[0].Offset + 24), 10);  // xDest
  EXPECT_EQ(r.I32(dibs[0].Offset + 28), 20);  // yDest
  EXPECT_EQ(r.I32(dibs[0].Offset + 72), 4);   // cxDest
  EXPECT_EQ(r.I32(dibs[0].Offset + 76), 3);   // cyDest
  // The first pixel of the bottom row, blue-green-red.
  const std::uint32_t bits = dibs[0].Offset + r.U32(dibs[0].Offset + 56);
  // Red is stored as the bytes 00 00 FF, which read as a little-endian number give 0xFF0000. The
  // mask drops the fourth byte, which belongs to the next pixel.
  EXPECT_EQ(r.U32(bits) & 0xFFFFFFu, 0xFF0000u);
}

TEST(EmfEngine, BoundsAreWhatWasDrawnInsideTheClip) {
  EmfReader empty(Paint(50, 40, [](QPainter&) {}));
  // Inclusive edges from 0 to -1 give a width and height of 0, which tells an empty picture from
  // one with a single pixel at the origin.
  EXPECT_EQ(empty.Bounds(), QRect(QPoint(0, 0), QPoint(-1, -1)));  // nothing drawn
  EmfReader r(Paint(200, 100, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::red);
    p.drawRect(QRect(20, 30, 10, 5));  // 20..30 x 30..35 with its outline
    p.setClipRect(QRect(0, 0, 100, 60));
    p.drawLine(50, 50, 150, 80);  // clipped at column 99 and row 59
  }));
  // The clip cuts the line's box, not the line: 50..150 x 50..80 within 0..99 x 0..59 leaves
  // 50..99 x 50..59. The line itself is already at row 59 near column 80, so its visible pixels
  // alone would give a smaller right edge. The rectangle adds the left 20 and the top 30.
  EXPECT_EQ(r.Bounds(), QRect(QPoint(20, 30), QPoint(99, 59)));
}

TEST(EmfEngine, PensBrushesAndFontsAreMadeOnceAndSelectedAgain) {
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  const QByteArray bytes = Paint(400, 400, [&](QPainter& p) {
    for (int i = 0; i < 100; ++i) {
      p.setPen(QPen(i % 2 ? Qt::black : Qt::blue, 1));
      p.setBrush(i % 3 ? QColor(Qt::red) : QColor(Qt::green));
      DrawMark(p, PointerStyle::Triangle, 10 + 3 * i, 20, 3);
      p.setFont(font);
      p.drawText(10, 300, QStringLiteral("凡例"));
      p.save();  // clips come and go: the objects stay
      // The width differs in each round, so no round can reuse the clip of the one before, and the
      // objects must outlive each change.
      p.setClipRect(QRect(0, 0, 200 + i, 200));
      DrawMark(p, PointerStyle::Diamond, 10 + 3 * i, 60, 3);
      p.restore();
    }
  });
  testing::ExpectWellFormed(bytes);
  EmfReader r(bytes);
  EXPECT_EQ(OfType(r, testing::EmrExtCreatePen).size(), 2u);
  EXPECT_EQ(OfType(r, testing::EmrCreateBrushIndirect).size(), 2u);
  EXPECT_EQ(OfType(r, testing::EmrExtCreateFontIndirectW).size(), 1u);
  // Deleted only at the end, after the last drawing.
  std::uint32_t lastDrawing = 0, firstDelete = 0xFFFFFFFFu;
  for (const EmfRecord& rec : r.Records) {
    if (rec.Type == testing::EmrPolygon16 || rec.Type == testing::EmrExtTextOutW)
      lastDrawing = rec.Offset;
    // With no delete at all firstDelete would keep its maximum and pass the comparison below, so
    // the count of 5 (two pens, two brushes, one font) is checked as well.
    if (rec.Type == testing::EmrDeleteObject) firstDelete = std::min(firstDelete, rec.Offset);
  }
  EXPECT_GT(firstDelete, lastDrawing);
  EXPECT_EQ(OfType(r, testing::EmrDeleteObject).size(), 5u);
}

TEST(EmfEngine, AFilledMarkIsOnePolygonWithItsRimAndLinesReachTheirLastPixel) {
  struct Case {
    PointerStyle style;
    std::uint32_t record;  // the one record of a filled mark
  };
  const Case filled[] = {{PointerStyle::Rectangle, testing::EmrRectangle},
                         {PointerStyle::Circle, testing::EmrEllipse},
                         {PointerStyle::Triangle, testing::EmrPolygon16},
                         {PointerStyle::DownTriangle, testing::EmrPolygon16},
                         {PointerStyle::Diamond, testing::EmrPolygon16}};
  for (const Case& c : filled) {
    SCOPED_TRACE(static_cast<int>(c.style));
    EmfReader r(Paint(100, 100, [&](QPainter& p) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::blue);
      for (int i = 0; i < 5; ++i) DrawMark(p, c.style, 20 + 10 * i, 50, 4);
    }));
    std::size_t shapes = 0, others = 0, selects = 0;
    for (const EmfRecord& rec : r.Records) {
      if (rec.Type == c.record) ++shapes;
      if (rec.Type == testing::EmrPolyline16 || rec.Type == testing::EmrPolyPolyline16 ||
          (rec.Type != c.record &&
           (rec.Type == testing::EmrPolygon16 || rec.Type == testing::EmrRectangle)))
        ++others;
      if (rec.Type == testing::EmrSelectObject) ++selects;
    }
    EXPECT_EQ(shapes, 5u);
    EXPECT_EQ(others, 0u);
    // Selecting pen and brush again for each of the five marks would make 10 selects before the
    // end instead of 2.
    EXPECT_EQ(selects, 2u + 2u);  // pen and brush once, stock objects at the end
  }
  // The line-only marks: a 45-degree one-pixel line covers its last pixel, so its record
  // runs one pixel on along both axes (along one it would bend below the corner).
  EmfReader star(Paint(100, 100, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    DrawMark(p, PointerStyle::Star, 50, 50, 4);
    DrawMark(p, PointerStyle::DiagCross, 20, 20, 3);
  }));
  std::vector<std::vector<QPoint>> lines;
  for (const EmfRecord& rec : star.Records)
    if (rec.Type == testing::EmrPolyline16) lines.push_back(star.Points16(rec));
  for (const EmfRecord& rec : star.Records)
    if (rec.Type == testing::EmrPolyPolyline16) {
      const std::uint32_t n = star.Arg(rec, 4);
      // The point counts, 4 bytes for each polyline, start at 32, and the points of all polylines
      // follow in one run: with n = 2 they begin at 40. So the position moves on through the inner
      // loop and is not reset for the next polyline.
      std::uint32_t at = rec.Offset + 32 + 4 * n;
      for (std::uint32_t k = 0; k < n; ++k) {
        std::vector<QPoint> l;
        for (std::uint32_t j = 0; j < star.U32(rec.Offset + 32 + 4 * k); ++j, at += 4)
          l.emplace_back(star.I16(at), star.I16(at + 2));
        lines.push_back(l);
      }
    }
  // The star around (50, 50) with size 4 covers 46..54, so its lines end at 55. A rising diagonal
  // goes one step right and one up: from (17, 23) past (23, 17) to (24, 16).
  const std::vector<std::vector<QPoint>> want = {{{46, 50}, {55, 50}}, {{50, 46}, {50, 55}},
                                                 {{46, 46}, {55, 55}}, {{46, 54}, {55, 45}},
                                                 {{17, 17}, {24, 24}}, {{17, 23}, {24, 16}}};
  EXPECT_EQ(lines, want);
}

TEST(EmfEngine, BitmapRowsArePaddedToFourBytes) {
  // At three bytes a pixel these widths give rows of 3, 6, 9, 12, 15 and 21 bytes, so each padding
  // from 0 to 3 occurs.
  for (int width : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(width);
    QImage image(width, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(width - 1, 0, QColor(10, 20, 30));  // top row, last pixel
    EmfReader r(Paint(50, 50, [&](QPainter& p) { p.drawImage(QPoint(5, 5), image); }));
    const auto dibs = OfType(r, testing::EmrStretchDibits);
    ASSERT_EQ(dibs.size(), 1u);
    const std::uint32_t stride = (3 * std::uint32_t(width) + 3) / 4 * 4;
    EXPECT_EQ(r.U32(dibs[0].Offset + 60), 2 * stride);  // cbBitsSrc
    // Rows run bottom-up: the top row is the second, starting one stride in.
    const std::uint32_t bits = dibs[0].Offset + r.U32(dibs[0].Offset + 56);
    const std::uint32_t at = bits + stride + 3 * std::uint32_t(width - 1);
    // Reading from one byte before the pixel and shifting that byte out takes just the pixel's
    // three bytes, not what follows them. The byte before is still in the bitmap, since the bottom
    // row comes first.
    EXPECT_EQ(r.U32(at - 1) >> 8, 0x0A141Eu);  // blue 30, green 20, red 10 in that order
  }
}

TEST(EmfEngine, AMetafilePastItsSizeLimitIsCountedButNotKept) {
  auto draw = [](QPainter& p) {
    // A polyline of two points takes 36 bytes (28 up to the points, 4 for each), so 2000 of them
    // are far beyond the 4096 bytes allowed below.
    for (int i = 0; i < 2000; ++i) p.drawLine(i % 90, 0, i % 90, 50 + i % 7);
  };
  EmfDevice whole(100, 100);
  {
    QPainter p(&whole);
    draw(p);
  }
  EXPECT_FALSE(whole.TooLarge());
  EXPECT_EQ(whole.TotalBytes(), std::uint64_t(whole.Bytes().size()));
  EmfDevice limited(100, 100);
  limited.SetSizeLimit(4096);
  {
    QPainter p(&limited);
    draw(p);
  }
  EXPECT_TRUE(limited.TooLarge());
  EXPECT_TRUE(limited.Bytes().isEmpty());
  // Counting goes on after the limit is passed, so a caller can still name the full size of the
  // metafile it refuses.
  EXPECT_EQ(limited.TotalBytes(), whole.TotalBytes());
}

// Font and text together decide the face: the same generic QFont gives two EMF fonts, one for the
// Japanese string and one for the Latin string, which keeps the name and the default charset.
TEST(EmfEngine, JapaneseTextInAGenericFaceGetsAJapaneseFaceAndCharset) {
  QFont generic(QStringLiteral("Sans Serif"));
  generic.setPixelSize(14);
  EmfReader r(Paint(300, 100, [&](QPainter& p) {
    p.setFont(generic);
    p.drawText(10, 20, QStringLiteral("日本の植物分布"));
    p.drawText(10, 40, QStringLiteral("Abies"));
    QFont mincho(QStringLiteral("IPAPMincho"));
    mincho.setPixelSize(16);
    p.setFont(mincho);
    p.drawText(10, 60, QStringLiteral("モミ"));
  }));
  const auto fonts = OfType(r, testing::EmrExtCreateFontIndirectW);
  ASSERT_EQ(fonts.size(), 3u);
  // The LOGFONTW starts at byte 12 of the record and its charset is byte 23 within it, so byte 35
  // of the record: the top byte of the word at 32.
  auto charset = [&](const EmfRecord& rec) { return std::uint8_t(r.U32(rec.Offset + 32) >> 24); };
  EXPECT_EQ(r.FontFace(fonts[0]), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(charset(fonts[0]), 128);  // SHIFTJIS_CHARSET
  EXPECT_EQ(r.FontFace(fonts[1]), QStringLiteral("Sans Serif"));
  EXPECT_EQ(charset(fonts[1]), 1);                                 // DEFAULT_CHARSET
  EXPECT_EQ(r.FontFace(fonts[2]), QStringLiteral("ＭＳ Ｐ明朝"));  // the Windows face
  EXPECT_EQ(charset(fonts[2]), 128);
}

}  // namespace
}  // namespace velna
