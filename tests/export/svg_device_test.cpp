#include "export/svg_device.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "chart/mark.h"

namespace velna {
namespace {

QByteArray Paint(int w, int h, const std::function<void(QPainter&)>& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SvgDevice svg(buffer, w, h);
  {
    QPainter painter(&svg);
    draw(painter);
  }
  EXPECT_TRUE(svg.Ok());
  return buffer.data();
}

TEST(SvgDevice, RunsShareAStyleDotsEndFlatClipsAndTextAreShapes) {
  const QByteArray svg = Paint(200, 100, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 255));
    for (int i = 0; i < 50; ++i) DrawMark(p, PointerStyle::Triangle, 10 + 3 * i, 50, 4);
    QPen dots(QColor(0, 255, 255));
    dots.setWidth(1);
    dots.setDashPattern({1.0, 1.0});
    p.setPen(dots);
    p.setClipRect(QRect(10, 20, 30, 40));
    p.drawLine(15, 0, 15, 100);
    p.setClipping(false);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(20, 90, QStringLiteral("凡例"));
  });
  EXPECT_TRUE(svg.startsWith("<?xml"));
  EXPECT_TRUE(svg.contains("viewBox=\"0 0 200 100\""));
  EXPECT_TRUE(svg.contains("width=\"52.917mm\""));  // 200 px at 96 dpi
  EXPECT_EQ(svg.count("<polygon"), 50);
  // The fifty marks in one group: one fill and rim for all of them.
  EXPECT_EQ(svg.count("fill=\"#0000ff\""), 1);
  EXPECT_TRUE(svg.contains("points=\"6,54 14,54 10,46\""));
  // The dotted line: one on, one off, with flat ends, inside its clip.
  EXPECT_TRUE(svg.contains("stroke-linecap=\"butt\""));
  EXPECT_TRUE(svg.contains("stroke-dasharray=\"1,1\""));
  EXPECT_TRUE(
      svg.contains("<clipPath id=\"c1\"><rect x=\"10\" y=\"20\" width=\"30\" height=\"40\""));
  EXPECT_TRUE(svg.contains("clip-path=\"url(#c1)\""));
  // Text as glyph outlines, nothing left for a reader's fonts.
  EXPECT_FALSE(svg.contains("<text"));
  EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
  EXPECT_EQ(svg.count("<g"), svg.count("</g>"));
}

TEST(SvgDevice, AFailedWriteIsReported) {
  QBuffer closed;  // never opened: every write fails
  SvgDevice svg(closed, 10, 10);
  {
    QPainter painter(&svg);
    painter.drawLine(0, 0, 5, 5);
  }
  EXPECT_FALSE(svg.Ok());
}

}  // namespace
}  // namespace velna
