// The base-map text the program reads: sections "*H-MAP" (coast lines), "*G-MAP" (boundaries),
// "*WE-PROF" and "*SN-PROF" (terrain outlines), then "*END"; CR LF line breaks, plain ASCII.
//
// Points are "a,b" lines. The reader takes at most 8 characters after the comma, so b is
// written with 5 decimals, fewer when it would not fit (a negative latitude, an elevation of
// four digits). A ";" line before the first point of every line after the first breaks the
// line; the boundaries start with one too, since the reader does not break between sections.
// A first number of 0 would be read as a break, so a position that rounds to 0 is written as
// 0.00001 (about a metre off). In the outlines a "0,0" line ends a run of steps (no data
// beyond it) without joining the next run to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basemap_builder/map_lines.h"

namespace velna::basemap {

// One point of a terrain outline: a position (longitude or latitude) and an elevation in
// metres.
struct OutlinePoint {
  double Position = 0;
  double Elevation = 0;
};

// A terrain outline as the reader draws it: each run is a series of steps, each elevation
// held level up to the next point's position; the last point of a run closes its last step.
struct Outline {
  std::vector<std::vector<OutlinePoint>> Runs;
};

struct BaseMapContent {
  std::vector<std::string> Comments;  // written as "; ..." lines before the first section
  std::optional<std::vector<Polyline>> Coast;
  std::optional<std::vector<Polyline>> Boundaries;
  std::optional<Outline> WestEast;
  std::optional<Outline> SouthNorth;
};

// What one section holds as written: lines (or runs) and coordinate lines.
struct SectionSummary {
  std::string Marker;
  std::size_t Lines = 0;
  std::size_t Points = 0;
};

// The file's bytes; summary (when given) gets one entry per section written. Lines that keep
// fewer than two distinct points at 5 decimals are left out.
std::string FormatBaseMap(const BaseMapContent& content,
                          std::vector<SectionSummary>* summary = nullptr);

// b as written after the comma: at most 8 characters, 5 decimals or as many as fit.
std::string FormatSecondNumber(double value);

}  // namespace velna::basemap
