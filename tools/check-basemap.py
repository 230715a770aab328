#!/usr/bin/env python3
"""Checks a base-map file (.mdt) the way the program reads it.

    tools/check-basemap.py [file]      (default: examples/japan.mdt)

Reports the sections, the number of lines and points in each, and fails (exit 1) on anything
the reader would take differently from what the file means: non-ASCII bytes or a byte-order
mark, a separator followed by another separator or by a star line, a coordinate line whose
second number is longer than the 8 characters the reader takes after the comma, a first number
of 0 (the reader takes it as a break) other than the line "0,0" that ends a run of steps in a
terrain outline, or a number that does not convert.
"""
import os
import sys

MARKERS = ["*H-MAP", "*G-MAP", "*WE-PROF", "*SN-PROF", "*END"]


def check(path):
    data = open(path, "rb").read()
    errors = []
    if data.startswith(b"\xef\xbb\xbf"):
        errors.append("starts with a byte-order mark")
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as e:
        return ["not plain ASCII: %s" % e], {}
    crlf = text.count("\r\n")
    lf = text.count("\n")
    if crlf not in (0, lf):
        errors.append("mixed line endings: %d CR LF of %d" % (crlf, lf))
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    stats = {}
    section = None
    order = []
    prev_sep = False
    for no, line in enumerate(lines, 1):
        where = "line %d" % no
        if line.startswith("*"):
            if prev_sep and section is not None:
                errors.append("%s: separator directly before star line %r" % (where, line))
            prev_sep = False
            if line not in MARKERS:
                errors.append("%s: unknown star line %r" % (where, line))
                section = None
                continue
            if order and MARKERS.index(line) <= MARKERS.index(order[-1]):
                errors.append("%s: section %s out of order" % (where, line))
            order.append(line)
            section = None if line == "*END" else line
            if section:
                stats[section] = {"lines": 0, "points": 0}
            continue
        if line.startswith(";"):
            if prev_sep and section is not None:
                errors.append("%s: two separators in a row" % where)
            prev_sep = True
            if section:
                stats[section]["lines"] += 1
            continue
        prev_sep = False
        if section is None:
            if "*END" in order:
                errors.append("%s: text after *END" % where)
            continue
        if line == "0,0" and section in ("*WE-PROF", "*SN-PROF"):
            # The intended break of an outline: the next step does not join the last.
            if stats[section]["points"]:
                stats[section]["lines"] += 1
            continue
        comma = line.find(",")
        if comma < 1:
            errors.append("%s: no usable comma in %r" % (where, line))
            continue
        tail = line[comma + 1:]
        if len(tail) > 8:
            errors.append("%s: %r longer than the 8 characters read" % (where, tail))
        try:
            a = float(line[:comma])
            b = float(tail[:8])
        except ValueError:
            errors.append("%s: not a number pair %r" % (where, line))
            continue
        if a == 0:
            errors.append("%s: first number 0 is read as a break" % where)
        st = stats[section]
        st["points"] += 1
        if st["points"] == 1:
            st["lines"] += 1
        if section in ("*H-MAP", "*G-MAP"):
            st.setdefault("lon", [a, a])
            st.setdefault("lat", [b, b])
            st["lon"] = [min(st["lon"][0], a), max(st["lon"][1], a)]
            st["lat"] = [min(st["lat"][0], b), max(st["lat"][1], b)]
    if "*END" not in order:
        errors.append("no *END line")
    return errors, stats


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "examples", "japan.mdt")
    errors, stats = check(path)
    print("%s: %d bytes" % (path, os.path.getsize(path)))
    for name, st in stats.items():
        extra = ""
        if "lon" in st:
            extra = ", lon %.3f..%.3f, lat %.3f..%.3f" % (*st["lon"], *st["lat"])
        print("  %s: %d lines, %d points%s" % (name, st["lines"], st["points"], extra))
    for e in errors[:20]:
        print("error: " + e)
    if errors:
        print("%d errors" % len(errors))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
