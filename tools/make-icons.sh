#!/usr/bin/env bash
# Makes the program's PNG icons and the Windows icon from packaging/linux/icons/velna.svg
# (Debian packages: inkscape, imagemagick). The results are checked in; run this after
# changing the drawing.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/linux/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
  inkscape --export-type=png --export-filename="$icons/velna-$size.png" -w "$size" -h "$size" \
    "$icons/velna.svg" >/dev/null
done
convert "$icons"/velna-{16,24,32,48,64,256}.png "$(dirname "$0")/../packaging/windows/velna.ico"
