#!/usr/bin/env python3
"""Writes the bundled example data file examples/sample.grd.

    tools/make-sample-data.py [base map] [output]
        (defaults: examples/japan.mdt, examples/sample.grd)

The records are made up for demonstration: places are drawn with a fixed random seed from the
land of the base map (an even-odd test against its closed shore lines, so lakes are water), in
areas that suit three familiar plants; elevations are plausible but invented. Every record is
kept only if the point the program plots for it lies on land and inside the default drawing
range (128-146 E, 30-46 N) at every plotting precision the record allows, so that no mark falls
into the sea however the precision is set.

The file shows every form of record: grid-square codes of 6 digits (second-order square),
7 digits (fivefold square), 8 digits (standard square), 9 digits (half square 1-4, or double
square ending in 5), the letter N, elevation codes ".ee" (hundreds of metres), coordinate records
"lat,lon[,elev]", comment lines and comments after a record. Shift-JIS (CP932) text with CR LF
line breaks. The same base map gives the same file byte for byte.
"""
import math
import os
import random
import sys

SEED = 20240601
RANGE = (128.0, 30.0, 146.0, 46.0)  # west, south, east, north
BAND = 0.05  # latitude band of the edge index, degrees


# --- base map -----------------------------------------------------------------------------

def read_shore_lines(path):
    """The lines of the *H-MAP section as lists of (lon, lat)."""
    lines, cur, inside = [], [], False
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if line.startswith("*"):
                if cur:
                    lines.append(cur)
                cur = []
                inside = line == "*H-MAP"
                continue
            if not inside:
                continue
            if line.startswith(";"):
                if cur:
                    lines.append(cur)
                cur = []
                continue
            a, b = line.split(",", 1)
            cur.append((float(a), float(b[:8])))
    if cur:
        lines.append(cur)
    return lines


class Land:
    """Even-odd land test against the closed shore lines, and distance to the nearest shore."""

    def __init__(self, lines):
        self.bands = {}
        self.cells = {}
        for ln in lines:
            for lon, lat in ln:
                self.cells.setdefault((int(lon * 10), int(lat * 10)), []).append((lon, lat))
            if ln[0] != ln[-1]:
                continue  # lines cut by the map's edge enclose nothing
            for (x0, y0), (x1, y1) in zip(ln, ln[1:]):
                if y0 == y1:
                    continue
                lo, hi = min(y0, y1), max(y0, y1)
                for band in range(math.floor(lo / BAND), math.floor(hi / BAND) + 1):
                    self.bands.setdefault(band, []).append((x0, y0, x1, y1))

    def is_land(self, lon, lat):
        crossings = 0
        for x0, y0, x1, y1 in self.bands.get(math.floor(lat / BAND), ()):
            if (y0 > lat) != (y1 > lat):
                x = x0 + (lat - y0) * (x1 - x0) / (y1 - y0)
                if x > lon:
                    crossings += 1
        return crossings % 2 == 1

    def shore_distance(self, lon, lat, limit=0.3):
        """Distance in degrees (longitude scaled by cos(lat)) to the nearest shore point, at most limit."""
        best = limit
        k = math.cos(math.radians(lat))
        r = int(limit * 10) + 1
        cx, cy = int(lon * 10), int(lat * 10)
        for ix in range(cx - r, cx + r + 1):
            for iy in range(cy - r, cy + r + 1):
                for x, y in self.cells.get((ix, iy), ()):
                    d = math.hypot((x - lon) * k, y - lat)
                    if d < best:
                        best = d
        return best


# --- grid-square codes --------------------------------------------------------------------

def code_parts(lon, lat):
    """Digits of the square that holds the point: (first-order 4 digits, q, v, r, w, north, east).

    north and east say in which half of the standard square the point lies."""
    la = math.floor(lat * 240)          # units of a half square's latitude extent (1/240 degree)
    lo = math.floor((lon - 100) * 160)  # units of its longitude extent (1/160 degree)
    p, rem_la = divmod(la, 160)
    u, rem_lo = divmod(lo, 160)
    q, rem_la = divmod(rem_la, 20)
    v, rem_lo = divmod(rem_lo, 20)
    r, north = divmod(rem_la, 2)
    w, east = divmod(rem_lo, 2)
    return "%02d%02d" % (p, u), q, v, r, w, north, east


def make_code(lon, lat, kind):
    first, q, v, r, w, north, east = code_parts(lon, lat)
    second = "%s%d%d" % (first, q, v)
    if kind == 6:
        return second
    if kind == 7:  # fivefold square: quadrant of the second-order square
        return second + str(1 + (w >= 5) + 2 * (r >= 5))
    if kind == 8:
        return "%s%d%d" % (second, r, w)
    if kind == 9:  # half square
        return "%s%d%d%d" % (second, r, w, 1 + east + 2 * north)
    if kind == 95:  # double square: row and column 0-4, then 5
        return "%s%d%d5" % (second, r // 2, w // 2)
    raise ValueError(kind)


def plotted_code(code, grid_size):
    """The point the program plots for a bare code (no letter, no elevation), or None."""
    n = len(code)
    if n < 6:
        return None
    c = code + "0000"
    a7, a8, a9 = int(c[6]), int(c[7]), int(c[8])
    lat = int(c[0:2]) * 2 / 3 + int(c[4]) / 12
    lon = int(c[2:4]) + 100 + int(c[5]) / 8
    if grid_size == 10:
        lat += 1 / 24
        lon += 1 / 16
    elif grid_size == 1:
        if n < 8 or (n == 9 and c[8] == "5"):
            return None
        lat += a7 / 120 + 1 / 240
        lon += a8 / 80 + 1 / 160
    elif grid_size == 2:
        if n < 8:
            return None
        if n == 9 and a9 >= 5:
            row, col = a7, a8
        else:
            row, col = a7 // 2, a8 // 2
        lat += row / 60 + 1 / 120
        lon += col / 40 + 1 / 80
    elif grid_size == 5:
        if n < 7:
            return None
        if n == 7:
            north, east = a7 in (3, 4), a7 in (2, 4)
        elif n == 9 and a9 == 5:
            north, east = a7 in (3, 4), a8 in (3, 4)
        elif n == 9 and not 1 <= a9 <= 4:
            return None
        else:
            north, east = a7 >= 5, a8 >= 5
        lat += (1 / 24 if north else 0) + 1 / 48
        lon += (1 / 16 if east else 0) + 1 / 32
    elif grid_size == 12:
        if n < 9 or c[8] == "5":
            return None
        lat += a7 / 120 + (1 / 240 if a9 in (3, 4) else 0) + 1 / 480
        lon += a8 / 80 + (1 / 160 if a9 in (2, 4) else 0) + 1 / 320
    return lon, lat


SNAP = {1: (300, 450, 1 / 240, 1 / 160), 2: (600, 900, 1 / 120, 1 / 80),
        5: (1500, 2250, 1 / 48, 1 / 32), 10: (3000, 4500, 1 / 24, 1 / 16),
        12: (150, 225, 1 / 480, 1 / 320)}


def plotted_coord(lon, lat, grid_size):
    """The point the program plots for a coordinate record."""
    if grid_size not in SNAP:
        return lon, lat
    slat, slon, hlat, hlon = SNAP[grid_size]
    tlat = math.trunc((lat - math.trunc(lat)) * 36000)
    tlon = math.trunc((lon - math.trunc(lon)) * 36000)
    return (math.trunc(lon) + (tlon // slon * slon) / 36000 + hlon,
            math.trunc(lat) + (tlat // slat * slat) / 36000 + hlat)


def in_range(lon, lat):
    west, south, east, north = RANGE
    return west <= lon <= east and south <= lat <= north


# --- the three plants ---------------------------------------------------------------------

def excluded(lon, lat):
    """Places outside Japan inside the candidate boxes."""
    if 37.3 <= lat <= 37.7 and 130.7 <= lon <= 131.0:
        return True  # Ulleungdo
    if lat >= 33.9 and lon < 129.7:
        return True  # the Korean peninsula's east coast
    return False


def beech_place(rng, land):
    """Fagus crenata: cool-temperate forest, south-west Hokkaido to Kyushu."""
    while True:
        lon, lat = rng.uniform(129.9, 142.1), rng.uniform(31.3, 42.8)
        if lat > 41.6 and lon > 141.0 or excluded(lon, lat) or not land.is_land(lon, lat):
            continue
        if land.shore_distance(lon, lat) < 0.08:
            continue  # a forest tree of the hills and mountains
        centre = min(1500.0, max(400.0, 1500 - (lat - 32.0) * 110))
        return lon, lat, max(30.0, rng.gauss(centre, 250))


PEAKS = [  # (lat, lon, lowest, highest elevation in m): mountains with alpine scrub
    (43.66, 142.86, 1500, 2200), (42.72, 142.68, 1400, 2000), (44.08, 145.12, 1100, 1600),
    (45.18, 141.24, 1000, 1700), (40.66, 140.88, 1200, 1550), (39.56, 141.49, 1300, 1900),
    (39.10, 140.05, 1600, 2200), (38.55, 140.03, 1500, 1950), (37.85, 139.71, 1600, 2100),
    (36.90, 139.17, 1700, 2200), (36.40, 137.65, 2300, 3100), (35.78, 137.80, 2400, 2900),
    (35.67, 138.24, 2500, 3100), (36.15, 136.77, 2200, 2700), (35.97, 138.37, 2300, 2850),
]


def pine_place(rng, land):
    """Pinus pumila: alpine dwarf pine of the high mountains of Honshu and Hokkaido."""
    while True:
        lat0, lon0, lo, hi = rng.choice(PEAKS)
        lon, lat = lon0 + rng.uniform(-0.18, 0.18), lat0 + rng.uniform(-0.12, 0.12)
        if land.is_land(lon, lat) and land.shore_distance(lon, lat) >= 0.08:
            return lon, lat, rng.uniform(lo, hi)


def camellia_place(rng, land):
    """Camellia japonica: evergreen forest near the coast, Kyushu to northern Honshu."""
    while True:
        lon, lat = rng.uniform(129.7, 141.0), rng.uniform(30.2, 41.0)
        if excluded(lon, lat) or not land.is_land(lon, lat):
            continue
        if land.shore_distance(lon, lat) > 0.12:
            continue
        return lon, lat, rng.triangular(0, 600, 40)


# --- records ------------------------------------------------------------------------------

CODE_GRID_SIZES = (10, 5, 2, 1, 12, 0)  # 0 plots a code at its second-order square's corner

NOTES = ["標本あり", "写真記録", "文献記録", "要確認", "花期に確認", "群落を形成"]


def make_record(rng, land, lon, lat, elev):
    """One record line for the place, or None when a plotted point would fall off the land."""
    roll = rng.random()
    if roll < 0.22:  # coordinate record
        points = [plotted_coord(lon, lat, g) for g in CODE_GRID_SIZES]
        if rng.random() < 0.8:
            text = "%.5f,%.5f,%d" % (lat, lon, round(elev))
        else:
            text = "%.5f,%.5f" % (lat, lon)
        if rng.random() < 0.15:
            text += " ; " + rng.choice(NOTES)
    else:
        kind = rng.choices([8, 6, 7, 9, 95], weights=[40, 12, 12, 20, 16])[0]
        code = make_code(lon, lat, kind)
        points = [plotted_code(code, g) for g in CODE_GRID_SIZES]
        text = code
        if kind in (8, 9, 6) and rng.random() < 0.08:
            text += "N"
        if rng.random() < 0.75:
            text += ".%02d" % int(elev // 100)
        if rng.random() < 0.12:
            text += "; " + rng.choice(NOTES)  # no blank: a blank after a code spoils it
    for pt in points:
        if pt is None:
            continue
        if not in_range(*pt) or not land.is_land(*pt):
            return None
    return text


def category(rng, land, place, count):
    records = []
    while len(records) < count:
        lon, lat, elev = place(rng, land)
        text = make_record(rng, land, lon, lat, elev)
        if text is not None:
            records.append(text)
    return records


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    mdt = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "examples", "japan.mdt")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "examples", "sample.grd")
    land = Land(read_shore_lines(mdt))
    rng = random.Random(SEED)

    lines = [
        "; Velna のサンプルデータ（デモ用の架空の記録です。実在の標本・調査記録ではありません）",
        "; 1 行 1 記録：地域メッシュコード（6～9 桁、N、標高コード .ee）または 緯度,経度[,標高m]",
        "; tools/make-sample-data.py が作成",
    ]
    plants = [
        ("ブナ Fagus crenata", beech_place, 150, "; 冷温帯の落葉広葉樹林"),
        ("ハイマツ Pinus pumila", pine_place, 70, "; 高山帯"),
        ("ヤブツバキ Camellia japonica", camellia_place, 140, "; 暖温帯の海岸近く"),
    ]
    for header, place, count, note in plants:
        lines.append("")
        lines.append(note)
        lines.append(header)
        records = category(rng, land, place, count)
        for i, rec in enumerate(records):
            if i and i % 50 == 0:
                lines.append("; ----")
            lines.append(rec)
    data = "".join(line + "\r\n" for line in lines).encode("cp932")
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d records in %d categories, %d bytes"
          % (out, sum(p[2] for p in plants), len(plants), len(data)))


if __name__ == "__main__":
    main()
