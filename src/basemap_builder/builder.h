// velna-basemap: the base map of the program made from GIS files. The options as parsed, and
// the build from them (reading, shared boundaries, clipping, simplification, the outlines),
// apart from the command line so the tests can run it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basemap_builder/base_map_writer.h"
#include "basemap_builder/gis_input.h"
#include "basemap_builder/map_lines.h"

namespace velna::basemap {

// A vector file with the layer and attribute filter given before it on the command line.
struct VectorFile {
  std::string Path;
  VectorOptions Options;
};

struct BuildOptions {
  std::vector<VectorFile> Coast;       // files whose lines and rings become "*H-MAP"
  std::vector<VectorFile> Boundaries;  // files whose lines and rings become "*G-MAP"
  std::vector<std::string> Dems;       // elevation models for "*WE-PROF" and "*SN-PROF"
  bool SharedEdges = false;  // boundaries: only the edges neighbouring areas share, once each
  std::optional<Box> Range;
  double SimplifyMetres = 0;
  ProfileSteps Steps;
  bool AssumeWgs84 = false;
  std::vector<std::string> Comments;
  std::string Output;
};

// Parses the arguments (without the program name). Throws UsageError on a bad argument;
// help is set (and nothing else checked) for -h/--help.
BuildOptions ParseArguments(const std::vector<std::string>& args, bool& help);

// The text of --help.
std::string HelpText();

// Reads every input and makes the content of the base map.
BaseMapContent Build(const BuildOptions& options);

// Builds and writes options.Output atomically (nothing is left half-written); returns the
// report of what was written.
std::string BuildAndWrite(const BuildOptions& options);

}  // namespace velna::basemap
