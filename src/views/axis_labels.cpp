#include "views/axis_labels.h"

#include <cmath>
#include <string>

#include "platform/convert.h"

namespace velna {

QString AxisLabelText(const QString& text, bool rewrite) {
  if (!rewrite || text.isEmpty() || text.back() == u'm') return text;
  double x = 0;
  try {
    // Label texts are made of digits, signs and points: plain ASCII.
    x = StrToFloat(text.toStdString());
  } catch (const ConvertError&) {
    return text;
  }
  if (std::trunc(x) != x) return QStringLiteral(" ");
  // Shortest decimal text of a whole number: its digits (no "-0").
  QString digits = std::fabs(x) < 1e15 ? QString::number(static_cast<long long>(x))
                                       : QString::number(x, 'g', 15);
  digits.append(QChar(DegreeMark));
  return digits;
}

}  // namespace velna
