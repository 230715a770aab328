// The program's version record, compiled in from the project version.
#pragma once

#include <QString>

namespace velna {

struct TVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
  QString VersionText;  // "Major.Minor.Release"
};

TVersion ReadVersion();

// Filled once at program start.
extern TVersion Version;

}  // namespace velna
