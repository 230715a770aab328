#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program on the bundled example.
set -euo pipefail
. "$(dirname "$0")/common.sh"
velna_install_packages "${VELNA_BUILD_PACKAGES[@]}"
build_dir=${VELNA_BUILD_DIR:-$velna_root/build}
velna_build "$build_dir" -DVELNA_TESTS=OFF -DVELNA_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "Velna is built ($build_dir/src/app/velna), but there is no display to show it on." >&2
  echo "On a machine without a desktop, run it under a virtual display (Debian package xvfb):" >&2
  echo "  xvfb-run -s '-screen 0 1280x1024x24' scripts/run.sh" >&2
  exit 1
fi
cd "$velna_root/examples"
exec "$build_dir/src/app/velna" "$velna_root/examples/Velna.ini" "$@"
