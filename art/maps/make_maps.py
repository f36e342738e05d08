#!/usr/bin/env python3
"""Builds the level segments assets/map/map0.tmx ... map29.tmx from the ASCII grids beside it.

Each source art/maps/mapN.txt is 16 lines of 9 characters, row 0 on top; legend.txt maps the
characters to item names. Every grid is checked for climbability before anything is written,
and a failing grid stops the build with the reason. The preview tiles in art/maps/tiles/ (the
images the TMX tileset points at, used only by Tiled) are drawn here too.

usage:
  make_maps.py              check all grids, write tiles and maps
  make_maps.py --check      check only, write nothing
  make_maps.py --report     check and print the per-map table (gaps, counts)
  make_maps.py --compare A.tmx B.tmx
                            exit 1 unless both TMX files hold the same itemground grid and the
                            same imgname per gid (used on the copy Tiled re-saves)
  make_maps.py --import N FILE.tmx
                            turn a map edited and saved in Tiled back into art/maps/mapN.txt
  make_maps.py --seams      also fly across the seam of every ordered pair of maps (slow:
                            minutes on many cores; run it after changing a map's ends)
"""

import base64
import gzip
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import flight

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT_DIR = os.path.join(ROOT, "assets", "map")
TILE_DIR = os.path.join(HERE, "tiles")
# Relative to assets/map/, where the maps live.
TILE_REF = "../../art/maps/tiles/"

MAP_COUNT = 30
COLS = 9
# Segments are chained when the previous one's height has been climbed, one screen above the
# view; 16 rows (960) keeps every segment one tile above the last and none popping into view.
ROWS = 16
TILE = 60

COINS = {"smallmoney", "bigmoney", "smallmoney1", "bigmoney1"}
# Items whose touch starts a new upward bounce. The magnet gives no jump, spikes kill, and a
# map star may be inert, so none of those may carry the path.
BOUNCING = COINS | {"xiangzi", "taizi", "dunpai", "xiezi", "san", "qiqiu", "power"}
POWER_UPS = {"dunpai", "xiezi", "san", "citie", "power", "qiqiu", "bluestar"}
SPIKE = "dici1"

# A bounce lifts the world 350 and the hero 50 more: about 6.7 rows. Five rows between usable
# items leaves room for the hero's size and a late touch.
MAX_GAP = 5
# Rising straight up from an item passes every cell above it for about this many rows (6.7,
# a little more when the item was met from above while falling).
SPIKE_SHADOW = 7
# The next segment's bottom row lands one tile above this one's top row, plus whatever the
# world climbed before the 0.1 s step noticed the boundary (up to two rows at full speed), so
# both ends of a map keep a usable item in their two outer rows.
SEAM_ROWS = 2
WALL_SPIKES = 5
LOWEST_WALL = 6
MAX_POWER_UPS = 2
MAX_BOXES = 3


class MapError(Exception):
    pass


def read_legend():
    """Returns [(char, name)] in tile id order."""
    entries = []
    with open(os.path.join(HERE, "legend.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 2 or len(parts[0]) != 1 or parts[0] == ".":
                raise MapError(f"legend.txt:{n}: expected '<char> <imgname> <note>'")
            entries.append((parts[0], parts[1]))
    chars = [c for c, _ in entries]
    if len(set(chars)) != len(chars):
        raise MapError("legend.txt: a character is used twice")
    return entries


def read_grid(index, legend):
    path = os.path.join(HERE, f"map{index}.txt")
    rel = os.path.relpath(path, ROOT)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise MapError(f"{rel}: cannot read: {e.strerror}")
    if len(lines) != ROWS:
        raise MapError(f"{rel}: {len(lines)} lines, expected {ROWS}")
    known = dict(legend)
    grid = []
    for r, line in enumerate(lines):
        if len(line) != COLS:
            raise MapError(f"{rel}: row {r} has {len(line)} characters, expected {COLS}")
        row = []
        for c, ch in enumerate(line):
            if ch == ".":
                row.append(None)
            elif ch in known:
                row.append(known[ch])
            else:
                raise MapError(f"{rel}: row {r} column {c}: unknown character '{ch}'")
        grid.append(row)
    return grid


def spike_above(grid, r, c):
    for rr in range(max(0, r - SPIKE_SHADOW), r):
        if grid[rr][c] == SPIKE:
            return True
    # The hero is wider than a column: a spike right beside the cell above would clip it.
    for dc in (-1, 1):
        cc = (c + dc) % COLS
        if r - 1 >= 0 and grid[r - 1][cc] == SPIKE:
            return True
    return False


def analyse(index, grid):
    """Checks one grid; returns its facts. Raises MapError naming the fault."""
    name = f"art/maps/map{index}.txt"
    items = [(r, c, n) for r, row in enumerate(grid) for c, n in enumerate(row) if n]
    bouncing = [(r, c) for r, c, n in items if n in BOUNCING]
    usable = [(r, c) for r, c in bouncing if not spike_above(grid, r, c)]
    traps = [(r, c) for r, c in bouncing if (r, c) not in usable]
    if traps:
        # Such an item would bounce the hero straight into a spike.
        r, c = traps[0]
        raise MapError(f"{name}: row {r} column {c}: bouncing item right under a spike")
    if not usable:
        raise MapError(f"{name}: no usable bouncing item")
    rows = sorted({r for r, _ in usable}, reverse=True)  # bottom first
    gaps = [(lo, hi, lo - hi) for lo, hi in zip(rows, rows[1:])]
    worst = max(gaps, key=lambda g: g[2]) if gaps else (rows[0], rows[0], 0)
    if worst[2] > MAX_GAP:
        raise MapError(f"{name}: {worst[2]} rows between usable items at rows {worst[0]} and "
                       f"{worst[1]} (at most {MAX_GAP})")
    if rows[0] < ROWS - SEAM_ROWS:
        raise MapError(f"{name}: lowest usable item is on row {rows[0]}; the bottom "
                       f"{SEAM_ROWS} rows need one so the seam below works")
    if rows[-1] > SEAM_ROWS - 1:
        raise MapError(f"{name}: highest usable item is on row {rows[-1]}; the top "
                       f"{SEAM_ROWS} rows need one so the seam above works")
    for r, row in enumerate(grid):
        if sum(1 for n in row if n == SPIKE) >= WALL_SPIKES and r > LOWEST_WALL:
            # The hero rising out of the map below could reach it before this map's entry items.
            raise MapError(f"{name}: spike wall on row {r}; walls belong on row {LOWEST_WALL} "
                           f"or higher")
    powers = [n for _, _, n in items if n in POWER_UPS]
    if len(powers) > MAX_POWER_UPS:
        raise MapError(f"{name}: {len(powers)} power-ups {powers} (at most {MAX_POWER_UPS})")
    boxes = sum(1 for _, _, n in items if n == "xiangzi")
    if boxes > MAX_BOXES:
        raise MapError(f"{name}: {boxes} boxes (at most {MAX_BOXES})")
    spikes = sum(1 for _, _, n in items if n == SPIKE)
    if index == 0 and (spikes or powers):
        raise MapError(f"{name}: the transfer segment must stay safe (no spikes, no power-ups)")
    all_rows = sorted({r for r, _ in bouncing}, reverse=True)
    raw_gap = max((a - b for a, b in zip(all_rows, all_rows[1:])), default=0)
    return {
        "gap": worst[2],
        "gap_rows": (worst[0], worst[1]),
        "raw_gap": raw_gap,
        "coins": sum(1 for _, _, n in items if n in COINS),
        "spikes": spikes,
        "boxes": boxes,
        "springs": sum(1 for _, _, n in items if n == "taizi"),
        "powers": powers,
        "bottom": rows[0],
        "top": rows[-1],
    }


def check_all(legend):
    grids, facts = [], []
    for i in range(MAP_COUNT):
        g = read_grid(i, legend)
        facts.append(analyse(i, g))
        grids.append(g)
    for i, g in enumerate(grids):
        fly_check(i, g)
    seen = {}
    for i, g in enumerate(grids):
        key = tuple(tuple(r) for r in g)
        if key in seen:
            raise MapError(f"art/maps/map{i}.txt: same grid as map{seen[key]}.txt")
        seen[key] = i
    # Any map may follow any other: the gap across a seam is the rows left above the lower
    # map's highest item, the one tile between the maps, and the rows below the upper map's
    # lowest item.
    worst_top = max(f["top"] for f in facts)
    worst_bottom = min(f["bottom"] for f in facts)
    seam = worst_top + 1 + (ROWS - 1 - worst_bottom)
    if seam > MAX_GAP:
        raise MapError(f"seam gap {seam} rows exceeds {MAX_GAP}")
    return grids, facts, seam


# --- flight checks --------------------------------------------------------------------------

ENTRY_ROWS = (ROWS - 2, ROWS - 1)
EXIT_ROWS = 2


def describe_entry(stack, state):
    _, cx, _, _, r = stack.items[state[0]]
    off = state[1] - cx
    side = "on centre" if abs(off) < 1 else f"{abs(off):.0f} pt {'right' if off > 0 else 'left'}"
    rest = "at rest" if state[3] <= flight.REST_Y else "in flight"
    return f"row {r} column {int(cx // TILE)} ({side}, hero {rest})"


def fly_check(index, grid):
    """Every way into the bottom rows must lead to the top rows."""
    stack = flight.Stack([grid], BOUNCING)
    for state in flight.entry_states(stack, 0, ENTRY_ROWS):
        if not stack.search([state], lambda it: it[4] < SEAM_ROWS):
            raise MapError(f"art/maps/map{index}.txt: no safe flight to the top rows from "
                           f"{describe_entry(stack, state)}")


_grids = None


def _exit_states(a):
    stack = flight.Stack([_grids[a]], BOUNCING)
    reached = stack.explore(flight.entry_states(stack, 0, ENTRY_ROWS))
    return [s for s in reached if stack.items[s[0]][4] <= EXIT_ROWS]


# The next segment lands one tile above, or up to two rows more when the world outran the step.
SEAM_LIFTS = (0, 2 * TILE)


def _seam(job):
    a, b, lift, exits = job
    stack = flight.Stack([_grids[a], _grids[b]], BOUNCING, [0, lift])
    by_item = {}
    for s in exits:
        by_item.setdefault(s[0], []).append(s)
    stuck = []
    for k, states in sorted(by_item.items()):
        into_b = (lambda it: it[3] == 1 and (it[4] >= ROWS - 3 or it[4] < SEAM_ROWS))
        if not any(stack.search([s], into_b, limit=20000) for s in states):
            _, cx, _, _, r = stack.items[k]
            stuck.append(f"row {r} column {int(cx // TILE)}")
    return a, b, lift, stuck


def seam_check(grids):
    """From every top item a climb of map A reaches, some flight must enter map B, for every
    ordered pair (A, B)."""
    global _grids
    _grids = grids
    import multiprocessing
    with multiprocessing.Pool() as pool:
        exits = pool.map(_exit_states, range(len(grids)))
        jobs = [(a, b, lift, exits[a]) for a in range(len(grids)) for b in range(len(grids))
                for lift in SEAM_LIFTS]
        faults = [r for r in pool.map(_seam, jobs, chunksize=4) if r[3]]
    for a, b, lift, stuck in faults:
        print(f"make_maps: map{b} above map{a} (+{lift} pt): no way in from map{a} "
              f"{', '.join(stuck)}", file=sys.stderr)
    if faults:
        raise MapError(f"{len(faults)} seams cannot be crossed")
    print(f"make_maps: all {len(jobs)} seams crossed")


# --- TMX ------------------------------------------------------------------------------------

def tmx_text(grid, legend):
    gid = {name: i + 1 for i, (_, name) in enumerate(legend)}
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<map version="1.10" orientation="orthogonal" renderorder="right-down" '
           f'width="{COLS}" height="{ROWS}" tilewidth="{TILE}" tileheight="{TILE}" '
           f'infinite="0" nextlayerid="2" nextobjectid="1">',
           f' <tileset firstgid="1" name="items" tilewidth="{TILE}" tileheight="{TILE}" '
           f'tilecount="{len(legend)}" columns="0">',
           '  <grid orientation="orthogonal" width="1" height="1"/>']
    for i, (_, name) in enumerate(legend):
        out += [f'  <tile id="{i}">',
                '   <properties>',
                f'    <property name="imgname" value="{name}"/>',
                '   </properties>',
                f'   <image width="{TILE}" height="{TILE}" source="{TILE_REF}{name}.png"/>',
                '  </tile>']
    out += [' </tileset>',
            f' <layer id="1" name="itemground" width="{COLS}" height="{ROWS}">',
            '  <data encoding="csv">']
    rows = [",".join(str(gid[n]) if n else "0" for n in row) for row in grid]
    out.append(",\n".join(rows))
    out += ['</data>', ' </layer>', '</map>', '']
    return "\n".join(out)


def read_tmx_grid(path):
    """Returns (rows of imgname or None, map attributes) from any TMX layer encoding Tiled writes."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise MapError(f"{path}: not well-formed XML ({e})")
    names = {}
    for ts in root.findall("tileset"):
        first = int(ts.get("firstgid"))
        for t in ts.findall("tile"):
            for p in t.findall("properties/property"):
                if p.get("name") == "imgname":
                    names[first + int(t.get("id"))] = p.get("value")
    layer = next((l for l in root.findall("layer") if l.get("name") == "itemground"), None)
    if layer is None:
        raise MapError(f"{path}: layer itemground not found")
    w, h = int(layer.get("width")), int(layer.get("height"))
    data = layer.find("data")
    enc, comp = data.get("encoding"), data.get("compression")
    if enc == "csv":
        gids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
    elif enc == "base64":
        raw = base64.b64decode(data.text.strip())
        if comp == "zlib":
            raw = zlib.decompress(raw)
        elif comp == "gzip":
            raw = gzip.decompress(raw)
        elif comp:
            raise MapError(f"{path}: compression {comp} not handled here")
        gids = list(struct.unpack(f"<{len(raw) // 4}I", raw))
    else:
        gids = [int(t.get("gid", "0")) for t in data.findall("tile")]
    if len(gids) != w * h:
        raise MapError(f"{path}: {len(gids)} cells, expected {w * h}")
    grid = [[names.get(g) if g else None for g in gids[r * w:(r + 1) * w]] for r in range(h)]
    return grid, root.attrib


def compare(a, b):
    ga, ma = read_tmx_grid(a)
    gb, mb = read_tmx_grid(b)
    keys = ("orientation", "width", "height", "tilewidth", "tileheight")
    for k in keys:
        if ma.get(k) != mb.get(k):
            raise MapError(f"{b}: {k} is {mb.get(k)}, {a} has {ma.get(k)}")
    if ga != gb:
        raise MapError(f"{b}: itemground differs from {a}")


def import_tmx(index, path, legend):
    grid, attrs = read_tmx_grid(path)
    if (attrs.get("width"), attrs.get("height")) != (str(COLS), str(ROWS)):
        raise MapError(f"{path}: map is {attrs.get('width')}x{attrs.get('height')} tiles, "
                       f"segments are {COLS}x{ROWS}")
    char = {name: c for c, name in legend}
    lines = []
    for r, row in enumerate(grid):
        for c, name in enumerate(row):
            if name is not None and name not in char:
                raise MapError(f"{path}: row {r} column {c}: imgname '{name}' is not in legend.txt")
        lines.append("".join(char[n] if n else "." for n in row))
    dest = os.path.join(HERE, f"map{index}.txt")
    write_if_changed(dest, "\n".join(lines) + "\n")
    print(f"make_maps: wrote {os.path.relpath(dest, ROOT)}; run art/maps/build to check it")


# --- preview tiles --------------------------------------------------------------------------

def png_bytes(w, h, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) for i in (1, 3, 5))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def poly(pts):
    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def line(x0, y0, x1, y1, width):
    def near(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    return near


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def star(cx, cy, outer, inner):
    import math
    pts = []
    for k in range(10):
        ang = -math.pi / 2 + k * math.pi / 5
        rad = outer if k % 2 == 0 else inner
        pts.append((cx + rad * math.cos(ang), cy + rad * math.sin(ang)))
    return poly(pts)


def coin(big, face, rim):
    r = 26 if big else 17
    shapes = [(disc(30, 30, r), rim), (disc(30, 30, r - 5), face)]
    if big:
        shapes.append((rect(27, 19, 33, 41), rim))
    shapes.append((both(disc(30, 30, r - 5), disc(30 - r / 2.5, 30 - r / 2.5, r / 5)), "#ffffff"))
    return shapes


ICONS = {
    "smallmoney": coin(False, "#ffd84a", "#e39b00"),
    "bigmoney": coin(True, "#ffd23f", "#d98a00"),
    "smallmoney1": coin(False, "#e3ebf3", "#8c9bb0"),
    "bigmoney1": coin(True, "#dfe8f1", "#7d8ca3"),
    "dici1": [(rect(2, 48, 58, 58), "#4c5566"),
              (poly([(2, 49), (20, 49), (11, 8)]), "#b9c2d0"),
              (poly([(21, 49), (39, 49), (30, 4)]), "#d3dae4"),
              (poly([(40, 49), (58, 49), (49, 8)]), "#b9c2d0"),
              (disc(30, 8, 3), "#e5484d")],
    "xiangzi": [(rect(5, 5, 55, 55), "#8a5228"), (rect(10, 10, 50, 50), "#c27d43"),
                (both(rect(10, 10, 50, 50), line(10, 10, 50, 50, 7)), "#8a5228"),
                (both(rect(10, 10, 50, 50), line(50, 10, 10, 50, 7)), "#8a5228"),
                (rect(26, 24, 34, 36), "#ffd84a")],
    "taizi": [(rect(4, 12, 56, 22), "#2f9e4a"), (rect(4, 12, 56, 15), "#5fd37a"),
              (line(16, 23, 44, 30, 4), "#8b95a5"), (line(44, 30, 16, 37, 4), "#8b95a5"),
              (line(16, 37, 44, 44, 4), "#8b95a5"), (rect(10, 46, 50, 54), "#4c5566")],
    "bluestar": [(star(30, 32, 28, 12), "#2167e0"), (star(30, 32, 20, 8), "#5aa2ff")],
    "dunpai": [(poly([(8, 6), (52, 6), (52, 30), (30, 56), (8, 30)]), "#137f94"),
               (poly([(13, 11), (47, 11), (47, 29), (30, 49), (13, 29)]), "#34c3d6"),
               (rect(27, 14, 33, 44), "#e8fbff")],
    "xiezi": [(rect(16, 8, 32, 40), "#e8663d"), (ellipse(34, 40, 20, 9), "#e8663d"),
              (rect(12, 46, 54, 51), "#7a2f1a"), (poly([(16, 14), (4, 10), (8, 20), (16, 22)]),
                                                   "#ffffff")],
    "san": [(both(ellipse(30, 28, 27, 20), rect(0, 0, 60, 28)), "#e84a5f"),
            (both(both(ellipse(30, 28, 27, 20), rect(0, 0, 60, 28)), rect(21, 0, 39, 60)),
             "#ffffff"),
            (line(4, 28, 27, 48, 2), "#4c5566"), (line(56, 28, 33, 48, 2), "#4c5566"),
            (line(30, 28, 30, 48, 2), "#4c5566"), (rect(25, 47, 35, 56), "#8a5228")],
    "citie": [(minus(both(disc(30, 30, 23), rect(0, 30, 60, 60)), disc(30, 30, 10)), "#e23b3b"),
              (rect(7, 16, 20, 30), "#e23b3b"), (rect(40, 16, 53, 30), "#e23b3b"),
              (rect(7, 5, 20, 16), "#d6dbe3"), (rect(40, 5, 53, 16), "#d6dbe3")],
    "power": [(disc(30, 30, 27), "#5b1fb0"), (disc(30, 30, 22), "#8b3fe0"),
              (poly([(30, 8), (46, 28), (36, 28), (36, 50), (24, 50), (24, 28), (14, 28)]),
               "#fff4a8")],
    "qiqiu": [(line(30, 44, 26, 58, 2), "#4c5566"), (ellipse(30, 24, 18, 21), "#ff5fa2"),
              (poly([(26, 48), (34, 48), (30, 43)]), "#d13c7f"),
              (ellipse(23, 16, 4, 6), "#ffc2dc")],
}


def render_icon(shapes, size=TILE, ss=3):
    cols = [(fn, hexrgb(c)) for fn, c in shapes]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    x, y = px + (sx + 0.5) / ss, py + (sy + 0.5) / ss
                    colour = None
                    for fn, c in cols:
                        if fn(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (ss * ss)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return png_bytes(size, size, rows)


def write_if_changed(path, data):
    mode = "rb" if isinstance(data, bytes) else "r"
    try:
        with open(path, mode, **({} if mode == "rb" else {"encoding": "utf-8"})) as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb" if isinstance(data, bytes) else "w",
              **({} if isinstance(data, bytes) else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def report(facts, seam):
    print("| map | usable gap (rows) | between rows | any-item gap | coins | springs | boxes "
          "| spikes | power-ups |")
    print("|---|---|---|---|---|---|---|---|---|")
    for i, f in enumerate(facts):
        print(f"| {i} | {f['gap']} | {f['gap_rows'][0]}-{f['gap_rows'][1]} | {f['raw_gap']} "
              f"| {f['coins']} | {f['springs']} | {f['boxes']} | {f['spikes']} "
              f"| {' '.join(f['powers']) or '-'} |")
    print(f"\nworst seam between any two maps: {seam} rows")


def main(argv):
    try:
        if len(argv) == 3 and argv[0] == "--compare":
            compare(argv[1], argv[2])
            return 0
        legend = read_legend()
        if len(argv) == 3 and argv[0] == "--import":
            if not argv[1].isdigit() or int(argv[1]) >= MAP_COUNT:
                raise MapError(f"--import: map number must be 0..{MAP_COUNT - 1}, got '{argv[1]}'")
            import_tmx(int(argv[1]), argv[2], legend)
            return 0
        missing = [n for _, n in legend if n not in ICONS]
        if missing:
            raise MapError(f"legend.txt: no preview icon for {missing}")
        grids, facts, seam = check_all(legend)
        if "--seams" in argv:
            seam_check(grids)
        if "--report" in argv:
            report(facts, seam)
        if "--check" in argv or "--report" in argv or "--seams" in argv:
            return 0
        os.makedirs(TILE_DIR, exist_ok=True)
        os.makedirs(OUT_DIR, exist_ok=True)
        for _, name in legend:
            write_if_changed(os.path.join(TILE_DIR, f"{name}.png"), render_icon(ICONS[name]))
        changed = 0
        for i, g in enumerate(grids):
            changed += write_if_changed(os.path.join(OUT_DIR, f"map{i}.tmx"), tmx_text(g, legend))
        print(f"make_maps: {MAP_COUNT} maps checked, {changed} written; worst gap "
              f"{max(f['gap'] for f in facts)} rows, worst seam {seam} rows")
        return 0
    except (MapError, ET.ParseError) as e:
        print(f"make_maps: {e}", file=sys.stderr)
        return 1
    except (OSError, ValueError, zlib.error) as e:
        print(f"make_maps: {' '.join(argv)}: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
