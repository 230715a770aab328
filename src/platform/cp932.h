// The one crossing between CP932 (Shift-JIS, Windows code page 932) bytes and Unicode text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velna {

// Decodes a whole buffer. Invalid bytes (a lone lead byte at the end included) come out as
// U+FFFD and make *ok false; nothing is dropped.
QString Cp932Decode(QByteArrayView bytes, bool* ok = nullptr);

// Encodes text, first mapping the JIS-style characters to their CP932 twins (U+301C to
// U+FF5E, U+2212 to U+FF0D, U+2016 to U+2225, U+00A2/U+00A3/U+00AC to U+FFE0/U+FFE1/U+FFE2,
// U+2014 to U+2015). A character CP932 still cannot hold comes out as "?" and makes *ok
// false.
QByteArray Cp932Encode(QStringView text, bool* ok = nullptr);

}  // namespace velna
