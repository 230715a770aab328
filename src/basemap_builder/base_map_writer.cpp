/*
 * Turns base-map content into the bytes of a map file. FormatBaseMap writes the comments, then the
 * sections that are present in a fixed order, then the end marker; its local helpers for polylines
 * and for outlines append to one shared string. Both print a point as a first number kept away
 * from zero and a second number held to 8 characters.
 */
#include "basemap_builder/base_map_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velna::basemap {

namespace {

// Fixed notation with the given decimals, whatever the process locale says.
std::string Fixed(double value, int decimals) {
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) throw std::runtime_error("number too large to write");
  std::string text(buf, end);
  // "-0.00000" reads as 0 but looks odd; write it as 0.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// Tests the rounded text, not the value: -0.000003 prints as 0.00000 and so becomes -0.00001,
// keeping its side of zero.
std::string FirstNumber(double value) {
  std::string text = Fixed(value, 5);
  if (text.find_first_not_of("-0.") == std::string::npos) text = value < 0 ? "-0.00001" : "0.00001";
  return text;
}

}  // namespace

std::string FormatSecondNumber(double value) {
  if (!std::isfinite(value)) throw std::runtime_error("not a finite number");
  // Gives up one decimal at a time: -35.123456 is 9 characters as -35.12346, so it is written as
  // -35.1235, which is 8.
  for (int decimals = 5; decimals >= 0; --decimals) {
    std::string text = Fixed(value, decimals);
    if (text.size() <= 8) return text;
  }
  throw std::runtime_error("number " + Fixed(value, 0) + " does not fit in 8 characters");
}

std::string FormatBaseMap(const BaseMapContent& content, std::vector<SectionSummary>* summary) {
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  for (const std::string& comment : content.Comments) {
    std::string text = "; ";
    for (char c : comment) text += (c >= 0x20 && c < 0x7F) ? c : '?';
    line(text);
  }

  auto lines = [&](const char* marker, const std::vector<Polyline>& polylines, bool breakFirst) {
    SectionSummary s{marker};
    line(marker);
    std::vector<std::string> texts;
    for (const Polyline& pl : polylines) {
      texts.clear();
      for (const LonLat& p : pl) {
        if (!std::isfinite(p.Lon) || !std::isfinite(p.Lat)) continue;
        std::string text = FirstNumber(p.Lon) + "," + FormatSecondNumber(p.Lat);
        // Compares the printed text, so neighbouring points that differ only beyond the written
        // decimals collapse into one.
        if (texts.empty() || texts.back() != text) texts.push_back(std::move(text));
      }
      if (texts.size() < 2) continue;
      // Comes after the length check, so a dropped line leaves no stray break behind.
      if (s.Lines > 0 || breakFirst) line(";");
      for (const std::string& t : texts) line(t);
      ++s.Lines;
      s.Points += texts.size();
    }
    if (summary) summary->push_back(s);
  };
  auto outline = [&](const char* marker, const Outline& o) {
    SectionSummary s{marker};
    line(marker);
    for (const auto& run : o.Runs) {
      if (run.empty()) continue;
      if (s.Lines > 0) line("0,0");
      for (const OutlinePoint& p : run) {
        line(FirstNumber(p.Position) + "," + FormatSecondNumber(p.Elevation));
      }
      ++s.Lines;
      s.Points += run.size();
    }
    if (summary) summary->push_back(s);
  };

  if (content.Coast) lines("*H-MAP", *content.Coast, false);
  if (content.Boundaries) lines("*G-MAP", *content.Boundaries, content.Coast.has_value());
  if (content.WestEast) outline("*WE-PROF", *content.WestEast);
  if (content.SouthNorth) outline("*SN-PROF", *content.SouthNorth);
  line("*END");
  return out;
}

}  // namespace velna::basemap
