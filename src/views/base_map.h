// The base-map file: coast lines and prefecture boundaries of the horizontal map and the
// terrain outlines of the two profiles, read into the map-line series at every map build.
//
// The file is text in sections: "*H-MAP" (coast lines), "*G-MAP" (boundaries), "*WE-PROF" and
// "*SN-PROF" (outlines), "*END". A section runs to the next line beginning with "*"; the
// sections are recognised in that order only, in one pass. Inside a section a line "a,b" is a
// point, a = 0 or a line beginning with ";" breaks the line being drawn.
#pragma once

#include <QString>
#include <string_view>

#include "chart/mark.h"
#include "state/map_state.h"

namespace velna {

class LineSeries;

// The file held in memory and the reading position: one line at a time, with no allocation
// per line. Lines end in LF or CRLF; the CR is dropped.
class MapFileCursor {
 public:
  explicit MapFileCursor(std::string_view text) : rest_(text) {}
  bool AtEnd() const { return rest_.empty(); }
  // The next line, or false at the end of the file.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
};

// One reading of a base-map file: the current line (the one that ended the last section) and
// the coordinate pair read last.
struct MapReading {
  explicit MapReading(std::string_view text) : Cursor(text) {}
  MapFileCursor Cursor;
  std::string_view Line;
  double A = 0;
  double B = 0;
  bool HavePair = false;  // a pair has been read during this reading
  int MapLineWidth = 1;
  bool Prefecture = true;
};

// Splits the current line into the pair (a, b) of reading.A/B. The comma is the first "," of
// the line; a is the number before it, b the number in at most the 8 bytes after it. Without
// a comma, or with the comma first, the pair read last stays and the line repeats that point;
// when no pair has been read yet the result is false and the line is passed over.
// Throws ConvertError when a number does not convert.
bool SplitPair(MapReading& reading);

// Reads one coast-line or boundary section into series, each point in colour; a "*G-MAP"
// section is skipped when reading.Prefecture is off. Leaves in reading.Line the line that
// ended the section (the last line read when the file ended).
void ReadMapSection(MapReading& reading, LineSeries& series, Colour colour);

// Reads one profile section as a stepped outline: each elevation is held level up to the next
// position. swap puts the elevation as x and the position as y (the turned south-north
// profile beside the map).
void ReadProfileSection(MapReading& reading, LineSeries& series, Colour colour, bool swap);

// Empties the three map-line series, in the order horizontal map, west-east, south-north.
void ClearMapLines(LineSeries& h0, LineSeries& w0, LineSeries& s0);

// Empties the series and reads the file mapFile into them: sections of the horizontal map
// when horizonMap, boundaries also when prefecture, the profiles when profileMap (the
// south-north outline turned when the map is drawn too). The file may be CP932, UTF-8 or
// UTF-16 with any line ends. A file that cannot be opened, is not a regular file (a FIFO, a
// device) or holds a line over 64 MB throws std::runtime_error naming it; a number that does
// not convert throws ConvertError and the points read so far stay.
void DrawMapLines(const QString& mapFile, bool horizonMap, bool profileMap, bool prefecture,
                  const MapState& state, LineSeries& h0, LineSeries& w0, LineSeries& s0);

// The same from a file already in memory (CP932 bytes).
void DrawMapLinesFromText(std::string_view text, bool horizonMap, bool profileMap, bool prefecture,
                          const MapState& state, LineSeries& h0, LineSeries& w0, LineSeries& s0);

}  // namespace velna
