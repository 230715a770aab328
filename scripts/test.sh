#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
# Extra arguments go to CMake (for example -DVELNA_WERROR=ON).
set -euo pipefail
. "$(dirname "$0")/common.sh"
velna_install_packages "${VELNA_BUILD_PACKAGES[@]}" "${VELNA_TEST_PACKAGES[@]}"
build_dir=${VELNA_BUILD_DIR:-$velna_root/build}
velna_build "$build_dir" "$@"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
