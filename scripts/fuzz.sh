#!/usr/bin/env bash
# Fuzz targets, built with clang, libFuzzer, ASan and UBSan into build-fuzz/.
#   scripts/fuzz.sh replay                 runs every target once over its saved corpus (seconds)
#   scripts/fuzz.sh run <target> [<seconds>] fuzzes one target (300 s unless given), adding
#                                          what it finds to its corpus
set -euo pipefail
usage() { echo "usage: $0 replay | run <target> [<seconds>]" >&2; exit 2; }
# The command is checked before anything is installed or built.
case "${1:-}" in
  replay) ;;
  run) [ $# -ge 2 ] || usage ;;
  *) usage ;;
esac
. "$(dirname "$0")/common.sh"
velna_install_packages "${VELNA_BUILD_PACKAGES[@]}" "${VELNA_TEST_PACKAGES[@]}"
build_dir=$velna_root/build-fuzz
CC=clang CXX=clang++ velna_build "$build_dir" -DVELNA_FUZZ=ON -DVELNA_TESTS=OFF -DVELNA_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
corpus=$velna_root/fuzz/corpus
case "$1" in
  replay)
    for exe in "$build_dir"/fuzz/fuzz_*; do
      [ -f "$exe" ] && [ -x "$exe" ] || continue
      name=$(basename "$exe")
      mkdir -p "$corpus/$name"
      echo "replaying $name"
      "$exe" -runs=0 "$corpus/$name"
    done ;;
  run)
    name=$2; seconds=${3:-300}
    mkdir -p "$corpus/$name"
    # Inputs up to 4 KiB, but data files also as a few lines of over a megabyte each: a
    # long line must cost time in proportion, nothing more.
    options=(-max_len=4096)
    case "$name" in fuzz_data_records) options=(-max_len=1100000 -len_control=0) ;; esac
    "$build_dir/fuzz/$name" -max_total_time="$seconds" "${options[@]}" "$corpus/$name" ;;
esac
