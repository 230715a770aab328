#!/usr/bin/env bash
# The same three-view figure made by GMT 6 and by `velna --export`, timed side by side for
# 10 k, 100 k and 1 M records: the coast of the bundled example's range (GSHHG high
# resolution), the records in six symbol kinds, three panels (the map, the west-east and the
# south-north profile), PDF and PNG. Prints each time and the ratio GMT / Velna.
#
# Usage: bench/compare-gmt.sh [N ...]     (default: 10000 100000 1000000)
# Needs: a built velna (build/src/app/velna, or VELNA=path), Debian's gmt, gmt-gshhg-high,
# ghostscript (GMT's PNG and PDF go through it) and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
velna_install_packages gmt gmt-gshhg-high ghostscript python3
velna=${VELNA:-$root/build/src/app/velna}
[ -x "$velna" ] || { echo "error: $velna not found; build first (scripts/test.sh)" >&2; exit 1; }
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/Velna.ini" "$root/examples/japan.mdt" "$work/"
# The drawing range of the example: 128-146 E, 30-46 N, elevations up to 3800 m.
W=128 E=146 S=30 N=46 H=3800

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$1" "$2"; }

printf '%-9s %-4s %9s %9s %7s\n' records fmt gmt_s velna_s ratio
for n in "${counts[@]}"; do
  # The same points for both: uniform over 129-145 E, 31-45 N, 0-3000 m, six categories.
  python3 - "$n" "$work" <<'PY'
import random, sys
n, work = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20261220)
cats = [[] for _ in range(6)]
for i in range(n):
    cats[i % 6].append((rng.uniform(129, 145), rng.uniform(31, 45), rng.randint(0, 3000)))
with open(f"{work}/records.grd", "w", newline="") as grd:
    for k, points in enumerate(cats, 1):
        grd.write(f"Category {k}\r\n")
        for lon, lat, z in points:
            grd.write(f"{lat:.6f},{lon:.6f},{z}\r\n")
for k, points in enumerate(cats, 1):
    with open(f"{work}/cat{k}.txt", "w") as f:
        for lon, lat, z in points:
            f.write(f"{lon:.6f} {lat:.6f} {z}\n")
PY
  (
    cd "$work"
    start=$(now)
    gmt begin gmtfig pdf,png E96 >/dev/null 2>&1
      gmt coast -R$W/$E/$S/$N -JX12c/12c -Dh -W0.25p -Baf -BWSne -Y5c
      k=0
      for sym in s c t i d x; do
        k=$((k + 1))
        gmt plot "cat$k.txt" -S${sym}0.08c -Gred -W0.1p
      done
      gmt basemap -R$W/$E/0/$H -JX12c/4c -Baf -BWsNe -Y12.5c
      k=0
      for sym in s c t i d x; do
        k=$((k + 1))
        gmt plot "cat$k.txt" -i0,2 -S${sym}0.08c -Gred -W0.1p
      done
      gmt basemap -R0/$H/$S/$N -JX-4c/12c -Baf -BwSnE -X-4.5c -Y-12.5c
      k=0
      for sym in s c t i d x; do
        k=$((k + 1))
        gmt plot "cat$k.txt" -i2,1 -S${sym}0.08c -Gred -W0.1p
      done
    gmt end >/dev/null 2>&1
    gmt_end=$(now)
    "$velna" --export velna.pdf --data records.grd Velna.ini
    "$velna" --export velna.png --data records.grd Velna.ini
    velna_end=$(now)
    g=$(elapsed "$start" "$gmt_end")
    v=$(elapsed "$gmt_end" "$velna_end")
    r=$(python3 -c "import sys; print(f'{float(sys.argv[1]) / max(float(sys.argv[2]), 0.01):.1f}')" "$g" "$v")
    printf '%-9s %-4s %9s %9s %7s\n' "$n" pdf+png "$g" "$v" "$r"
  )
done
