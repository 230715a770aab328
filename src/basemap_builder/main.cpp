// velna-basemap: makes a base map for Velna from GIS files and elevation models.
// Exit status: 0 written, 1 an input could not be read or the map not written, 2 bad arguments.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "basemap_builder/builder.h"

int main(int argc, char** argv) {
  using namespace velna::basemap;
  try {
    bool help = false;
    const BuildOptions options =
        ParseArguments(std::vector<std::string>(argv + 1, argv + argc), help);
    if (help) {
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    }
    std::fputs(BuildAndWrite(options).c_str(), stdout);
    return 0;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "velna-basemap: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velna-basemap: %s\n", e.what());
    return 1;
  }
}
