/*
 * Copies the build-time version macros into a record and joins the first three, without the build
 * number, into its text.
 */
#include "app/version.h"

#include "version_config.h"

namespace velna {

TVersion Version;

TVersion ReadVersion() {
  TVersion v;
  v.Major = VELNA_VERSION_MAJOR;
  v.Minor = VELNA_VERSION_MINOR;
  v.Release = VELNA_VERSION_RELEASE;
  v.Build = VELNA_VERSION_BUILD;
  v.VersionText = QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Release);
  return v;
}

}  // namespace velna
