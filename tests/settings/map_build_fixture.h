// The files a map build reads in the tests, and what its views show in numbers; shared by
// the build's own tests (settings) and the window's (app).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QStringList>
#include <QStringView>
#include <string>
#include <vector>

#include "data/record_store.h"
#include "platform/cp932.h"

namespace velna::testing {

// Coast lines: three points, a break, one more; two boundary points; two profile points
// each. With the boundaries off SeriesH0 holds 5 entries (the break included), with them on
// 7; each profile outline is drawn in steps: 3 entries.
inline const QByteArray kBaseMap =
    "*H-MAP\r\n"
    "139.0,35.0\r\n"
    "139.5,35.5\r\n"
    "140.0,36.0\r\n"
    ";\r\n"
    "140.5,36.5\r\n"
    "*G-MAP\r\n"
    "139.2,35.2\r\n"
    "139.8,35.8\r\n"
    "*WE-PROF\r\n"
    "139.0,100\r\n"
    "139.5,800\r\n"
    "*SN-PROF\r\n"
    "35.0,200\r\n"
    "36.0,600\r\n"
    "*END\r\n";
inline constexpr int kCoastEntries = 5;
inline constexpr int kCoastAndBoundaryEntries = 7;
inline constexpr int kProfileEntries = 3;

// Two categories: three records (code, code with elevation, coordinates) and two
// coordinate records; a comment line and a short line in between.
inline QByteArray DataBytes() {
  return Cp932Encode(
      u"; survey 2001\r\n"
      u"標本記録 ; 2001\r\n"
      u"53394512\r\n"
      u"53394512.05\r\n"
      u"35.6812,139.7671,40\r\n"
      u"5339\r\n"
      u"野外観察\r\n"
      u"35.5,139.2,100\r\n"
      u"36.1,140.1\r\n");
}
inline constexpr int kDataLines = 8;  // the comment line is not stored

inline QByteArray Bytes(const char16_t* text) {
  return Cp932Encode(QStringView(text));
}

inline std::vector<std::string> StoreLines(const RecordStore& store) {
  std::vector<std::string> lines;
  for (qsizetype i = 0; i < store.Count(); ++i) {
    const QByteArrayView line = store.Line(i);
    lines.emplace_back(line.data(), std::size_t(line.size()));
  }
  return lines;
}

// What the views show, in numbers.
struct ViewCounts {
  std::size_t H0 = 0, W0 = 0, S0 = 0;
  std::vector<std::size_t> H, W, S;  // categories 1..6
  std::vector<QRect> Geometry;       // Chart0..Chart3
  QStringList Shown;
  bool operator==(const ViewCounts&) const = default;
};

}  // namespace velna::testing
