#!/usr/bin/env bash
# Makes the bundled base map examples/japan.mdt from the GSHHG shore lines shipped for GMT.
#
#   tools/make-basemap.sh [output file]      (default: examples/japan.mdt)
#
# The shore lines (sea coasts and lake shores of islands and lakes of at least 1 km2) of the
# region 122-154 E, 24-46 N come from the high-resolution GSHHG data through `gmt coast -M -W`.
# GMT hands them out cut at the edges of its 2-degree storage bins; the pieces are joined here
# again into whole shore lines, so that every island is one closed line. The same packages give
# the same file byte for byte.
#
# Output: "*H-MAP", one "longitude,latitude" line per point (5 decimals, so a latitude is 8
# characters, all the reader takes after the comma), a ";" line before the first point of each
# further shore line, "*END". Plain ASCII, CR LF line breaks.
#
# Administrative boundaries ("*G-MAP") and terrain profiles ("*WE-PROF", "*SN-PROF") are not
# made: the boundary polygons shipped for GMT (gmt-dcw) have no first-level units for Japan, and
# no open elevation data is available as a Debian package.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/common.sh"

out=${1:-$velna_root/examples/japan.mdt}
region=122/154/24/46
# GSHHG resolution h (high); -A: drop islands and lakes under 1 km2, keep levels 1 (sea coast)
# and 2 (lake shore).
resolution=h
min_area=1/1/2

if ! command -v gmt >/dev/null 2>&1 || ! command -v python3 >/dev/null 2>&1 ||
  [ "$(dpkg-query -W -f='${Status}' gmt-gshhg-high 2>/dev/null)" != "install ok installed" ]; then
  velna_install_packages "${VELNA_EXAMPLE_PACKAGES[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GMT writes its history file into the current folder; keep it in the scratch folder.
(cd "$work" && gmt coast -R"$region" -D"$resolution" -A"$min_area" -W -M >"$work/shore.txt")

python3 - "$work/shore.txt" "$out" "$region" "$resolution" "$min_area" <<'EOF'
import sys

src, out, region, resolution, min_area = sys.argv[1:6]

# Read GMT's multisegment text: ">" lines start a piece, other lines are "lon<TAB>lat".
pieces = []
for raw in open(src, encoding="ascii"):
    line = raw.strip()
    if not line:
        continue
    if line.startswith(">"):
        pieces.append([])
        continue
    fields = line.split()
    pieces[-1].append((fields[0], fields[1]))
pieces = [p for p in pieces if len(p) >= 2]

def key(pt):
    return (round(float(pt[0]), 6), round(float(pt[1]), 6))

# Join pieces whose end is the start of another (they meet on a bin edge), following the
# direction GMT gives them.
starts = {}
for i, p in enumerate(pieces):
    starts.setdefault(key(p[0]), []).append(i)
used = [False] * len(pieces)

def take_next(pt):
    for j in starts.get(key(pt), []):
        if not used[j]:
            used[j] = True
            return j
    return None

lines = []
for i in range(len(pieces)):
    if used[i]:
        continue
    used[i] = True
    chain = list(pieces[i])
    while key(chain[-1]) != key(chain[0]):
        j = take_next(chain[-1])
        if j is None:
            break
        chain.extend(pieces[j][1:])
    lines.append(chain)

# An open chain may have been started in its middle: glue chains whose end meets another's
# start until nothing changes.
changed = True
while changed:
    changed = False
    by_start = {}
    for idx, c in enumerate(lines):
        if key(c[0]) != key(c[-1]):
            by_start.setdefault(key(c[0]), idx)
    for idx, c in enumerate(lines):
        if c is None or key(c[0]) == key(c[-1]):
            continue
        j = by_start.get(key(c[-1]))
        if j is not None and j != idx and lines[j] is not None:
            c.extend(lines[j][1:])
            lines[j] = None
            changed = True
            break
    lines = [c for c in lines if c is not None]

def fmt(pt):
    return "%.5f,%.5f" % (float(pt[0]), float(pt[1]))

# Longest lines first (main islands before islets); ties by the first point, so the order does
# not depend on how GMT orders its bins.
rendered = []
for c in lines:
    pts = []
    for pt in c:
        text = fmt(pt)
        if not pts or pts[-1] != text:
            pts.append(text)
    if len(pts) >= 2:
        rendered.append(pts)
rendered.sort(key=lambda pts: (-len(pts), pts[0]))

closed = sum(1 for pts in rendered if pts[0] == pts[-1])
count = sum(len(pts) for pts in rendered)
with open(out, "w", encoding="ascii", newline="\r\n") as f:
    f.write("; Shore lines of Japan and its neighbours, %s (lon W/E/lat S/N)\n" % region.replace("/", " "))
    f.write("; GSHHG (LGPL-3.0) through GMT: gmt coast -D%s -A%s -W -M; made by tools/make-basemap.sh\n"
            % (resolution, min_area))
    f.write("*H-MAP\n")
    for n, pts in enumerate(rendered):
        if n > 0:
            f.write(";\n")
        for text in pts:
            f.write(text + "\n")
    f.write("*END\n")
print("%s: %d shore lines (%d closed), %d points" % (out, len(rendered), closed, count))
EOF
ls -l "$out"
