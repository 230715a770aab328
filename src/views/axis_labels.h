// Labels of the longitude and latitude axes: whole degrees with a degree mark, the labels
// between whole degrees blanked, elevation labels ("1500m") kept.
#pragma once

#include <QString>

namespace velna {

// The degree mark of every displayed angle (U+FF9F; the byte 0xDF in CP932).
inline constexpr char16_t DegreeMark = u'\uFF9F';

// The label the view shows for the text the chart formatted. When rewrite is false (the
// view's labels are not rewritten in the current layout) the text is returned as it is.
// Otherwise: an empty text or one ending in "m" is kept; a whole number becomes its digits
// and the degree mark ("30.0" -> "30ﾟ"); any other number becomes a single blank. A text that
// is not a number at all is kept rather than failing inside the drawing.
QString AxisLabelText(const QString& text, bool rewrite);

}  // namespace velna
