// Colours and the mark shapes the views draw at points, shared by the series and the legends.
#pragma once

#include <QColor>
#include <cstdint>

class QPainter;

namespace velna {

// A colour as the program stores it: red + 256 * green + 65536 * blue (0x00BBGGRR).
using Colour = std::uint32_t;

inline QColor ToQColor(Colour c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline Colour FromQColor(const QColor& c) {
  return Colour(c.red()) | (Colour(c.green()) << 8) | (Colour(c.blue()) << 16);
}

// The eight pointer styles of the views.
enum class PointerStyle {
  Rectangle,  // square
  Circle,
  Triangle,      // apex up
  DownTriangle,  // apex down
  Cross,         // upright cross, lines only
  DiagCross,     // diagonal cross, lines only
  Star,          // both crosses, lines only
  Diamond,
};

// True for the shapes drawn with lines only (in the point colour, no fill).
bool IsLineOnly(PointerStyle style);

// Draws one mark filling the box (x - size, y - size) .. (x + size, y + size), y growing
// downward: filled shapes with the painter's brush inside and its pen as outline, line-only
// shapes with the pen. The one function that draws a mark; series and legends both use it.
// Flat; the outline is the painter's pen (one pixel in the views). The triangles have their base
// along the bottom (apex up) or top side and the apex at the middle of the opposite side, the
// diamond its corners at the middles of the sides. size < 0 counts as 0 (one pixel); a style
// outside the eight draws nothing.
void DrawMark(QPainter& painter, PointerStyle style, int x, int y, int size);

}  // namespace velna
