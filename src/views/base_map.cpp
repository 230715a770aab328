#include "views/base_map.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "chart/series.h"
#include "platform/convert.h"

namespace velna {

namespace {

bool StartsWith(std::string_view line, char c) {
  return !line.empty() && line.front() == c;
}

// Reads the next line of a section into reading.Line, taking the line after a separator in
// its place (after a null point added by onSeparator). False when the section has no more
// lines.
template <typename OnSeparator>
bool NextSectionLine(MapReading& reading, OnSeparator onSeparator) {
  if (!reading.Cursor.Next(reading.Line)) return false;
  if (StartsWith(reading.Line, ';')) {
    onSeparator();
    // The line after a separator is read in its place and is not itself tested for ";".
    if (!reading.Cursor.Next(reading.Line)) return false;
  }
  return true;
}

void SetSectionPen(LineSeries& series, int width) {
  series.PenMask = true;
  series.PenWidth = width;
}

}  // namespace

bool MapFileCursor::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const std::size_t lf = rest_.find('\n');
  if (lf == std::string_view::npos) {
    line = rest_;
    rest_ = {};
  } else {
    line = rest_.substr(0, lf);
    rest_.remove_prefix(lf + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool SplitPair(MapReading& reading) {
  const std::string_view line = reading.Line;
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma == 0) return reading.HavePair;
  reading.A = StrToFloat(line.substr(0, comma));
  reading.B = StrToFloat(line.substr(comma + 1, 8));
  reading.HavePair = true;
  return true;
}

void ReadMapSection(MapReading& reading, LineSeries& series, Colour colour) {
  if (reading.Line == "*G-MAP" && !reading.Prefecture) {
    while (reading.Cursor.Next(reading.Line)) {
      if (StartsWith(reading.Line, '*')) return;
    }
    return;
  }
  SetSectionPen(series, reading.MapLineWidth);
  while (NextSectionLine(reading, [&] { series.AddNull(); })) {
    if (StartsWith(reading.Line, '*')) return;
    if (reading.Line.empty() || !SplitPair(reading)) continue;
    if (reading.A == 0) {
      series.AddNull();
    } else {
      series.AddXY(reading.A, reading.B, colour);
    }
  }
}

void ReadProfileSection(MapReading& reading, LineSeries& series, Colour colour, bool swap) {
  SetSectionPen(series, reading.MapLineWidth);
  // The previous elevation, held in single precision; -1 or less is never carried into a
  // step point.
  float previous = -1;
  auto add = [&](double position, double elevation) {
    if (swap) {
      series.AddXY(elevation, position, colour);
    } else {
      series.AddXY(position, elevation, colour);
    }
  };
  while (NextSectionLine(reading, [&] { series.AddNull(); })) {
    if (StartsWith(reading.Line, '*')) return;
    if (reading.Line.empty() || !SplitPair(reading)) continue;
    if (reading.A == 0) {
      series.AddNull();
      previous = -1;
      continue;
    }
    if (previous > -1) add(reading.A, previous);
    add(reading.A, reading.B);
    previous = static_cast<float>(reading.B);
  }
}

void ClearMapLines(LineSeries& h0, LineSeries& w0, LineSeries& s0) {
  h0.Clear();
  w0.Clear();
  s0.Clear();
}

void DrawMapLinesFromText(std::string_view text, bool horizonMap, bool profileMap, bool prefecture,
                          const MapState& state, LineSeries& h0, LineSeries& w0, LineSeries& s0) {
  ClearMapLines(h0, w0, s0);
  MapReading reading(text);
  reading.MapLineWidth = state.MapLineWidth;
  reading.Prefecture = prefecture;
  while (reading.Cursor.Next(reading.Line)) {
    if (StartsWith(reading.Line, ';') && !reading.Cursor.Next(reading.Line)) break;
    // A marker that ends one section is tested at once against the markers after it.
    if (horizonMap) {
      if (reading.Line == "*H-MAP") ReadMapSection(reading, h0, state.CoastColor);
      if (reading.Line == "*G-MAP") ReadMapSection(reading, h0, state.BoundaryColor);
    }
    if (profileMap) {
      if (reading.Line == "*WE-PROF") ReadProfileSection(reading, w0, state.CoastColor, false);
      if (reading.Line == "*SN-PROF") ReadProfileSection(reading, s0, state.CoastColor, horizonMap);
      // With the map alone "*END" is not looked for: the reading goes on to the end.
      if (reading.Line == "*END") break;
    }
  }
}

void DrawMapLines(const QString& mapFile, bool horizonMap, bool profileMap, bool prefecture,
                  const MapState& state, LineSeries& h0, LineSeries& w0, LineSeries& s0) {
  ClearMapLines(h0, w0, s0);
  QFile file(mapFile);
  // A folder opens on some systems; it is not a base map either way.
  if (QFileInfo(mapFile).isDir() || !file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(QStringLiteral("%1 を開けません").arg(mapFile).toStdString());
  }
  const QByteArray bytes = file.readAll();
  file.close();
  DrawMapLinesFromText(std::string_view(bytes.constData(), std::size_t(bytes.size())), horizonMap,
                       profileMap, prefecture, state, h0, w0, s0);
}

}  // namespace velna
