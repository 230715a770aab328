#include "views/base_map.h"

#include <QFile>
#include <cstring>
#include <stdexcept>

#include "chart/series.h"
#include "platform/convert.h"
#include "platform/cp932.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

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

// The base map as CP932 text with LF or CR LF line ends: a UTF-8 or UTF-16 file is turned
// into CP932 (a character CP932 cannot hold becomes "?": such a line is no point either
// way), the lone CRs of an old Mac file become LFs, and a line longer than kMaxLineBytes
// is refused with its number.
QByteArray ReadMapFile(const QString& mapFile) {
  QFile file;
  // A folder, a missing file, a FIFO or a device throws before anything is read.
  OpenRegularFile(file, mapFile, QStringLiteral("%1 を開けません").arg(mapFile));
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw std::runtime_error(CannotReadMessage(mapFile).toStdString());
  }
  file.close();
  const TextKind kind = DetectEncoding(bytes);
  if (kind.Encoding != TextEncoding::Cp932) bytes = Cp932Encode(DecodeText(bytes, kind));
  // Lone CRs become LFs in place; a CR LF stays, the cursor drops its CR.
  for (char* cr = bytes.data();
       (cr = static_cast<char*>(
            std::memchr(cr, '\r', std::size_t(bytes.constData() + bytes.size() - cr))));
       ++cr) {
    if (cr + 1 == bytes.constData() + bytes.size() || cr[1] != '\n') *cr = '\n';
  }
  if (bytes.size() > kMaxLineBytes) {
    qint64 number = 1;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    for (;;) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
      if ((lf ? lf : end) - p > kMaxLineBytes) {
        throw std::runtime_error(LineTooLongMessage(mapFile, number).toStdString());
      }
      if (!lf) break;
      p = lf + 1;
      ++number;
    }
  }
  return bytes;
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
  const QByteArray bytes = ReadMapFile(mapFile);
  DrawMapLinesFromText(std::string_view(bytes.constData(), std::size_t(bytes.size())), horizonMap,
                       profileMap, prefecture, state, h0, w0, s0);
}

}  // namespace velna
