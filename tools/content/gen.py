#!/usr/bin/env python3
"""Writes the level content text files in src/content/data/ from the drawings in art.py.

Run from anywhere: python3 tools/content/gen.py [--preview DIR]. The build reads only the text
files; this script is the authoring tool that produced them. Running it rewrites all five files,
so hand edits made to them since are lost: once the designers edit the text files directly, change
those and retire this script (or port their edits back into art.py first)."""
import os
import struct
import sys
import zlib

import art

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "src", "content", "data")

ICON_RUNS = [(0, 6, 0), (7, 10, 10), (11, 15, 22), (16, 27, 45), (28, 31, 18), (32, 43, 27),
             (44, 47, 14), (48, 50, 7), (51, 56, 39), (57, 62, 33), (63, 67, 22), (68, 71, 10),
             (72, 77, 45), (78, 81, 18), (82, 87, 51), (88, 91, 3), (92, 97, 45), (98, 100, 0),
             (101, 112, 27), (113, 118, 45), (119, 124, 27), (125, 136, 45), (137, 142, 39),
             (143, 150, 14), (151, 156, 51), (157, 162, 27), (163, 168, 39), (169, 172, 3),
             (173, 176, 10), (177, 179, 7), (180, 185, 45), (186, 189, 14), (190, 195, 39),
             (196, 196, 13)]
ICON = [None] * 197
for a, b, first in ICON_RUNS:
    for i in range(a, b + 1):
        ICON[i] = first + i - a

ITEMS_PER_LEVEL = [3, 4, 4, 5, 6, 6, 4, 6, 6, 4, 3, 6, 6, 5, 4, 6, 4, 6, 4, 6, 3, 6, 6, 6, 6, 6, 6,
                   6, 4, 4, 6, 6, 6, 4, 4, 3, 6, 4, 7]
WISH = []
_next = 0
for n in ITEMS_PER_LEVEL:
    WISH.append(list(range(_next, _next + n)))
    _next += n
assert _next == 197

PALETTE = [(255, 255, 255), (162, 252, 154), (164, 227, 255), (164, 173, 255), (235, 156, 245),
           (255, 57, 57), (255, 149, 57), (255, 235, 57), (88, 255, 57), (57, 228, 255),
           (57, 70, 255), (197, 57, 255), (255, 57, 196), (96, 96, 96), (255, 255, 255),
           (101, 56, 24)]
BONUS_COLOR = (255, 190, 0)
TABLE_COLORS = [(255, 215, 47), (121, 238, 255), (179, 122, 255), (179, 236, 73), (255, 136, 187),
                (255, 156, 55), (233, 233, 233)]
TABLE_LEVEL = [1, 0, 0, 6, 5, 6, 0, 3, 1, 6, 3, 6, 2, 3, 0, 0, 1, 2, 0, 0, 6, 0, 5, 1, 5, 0, 0, 2,
               0, 4, 2, 1, 6, 6, 0, 4, 6, 2, 0]
COIN_FLY = [3, 5, 7, 10, 12, 15, 18, 21, 25, 28, 30, 32, 35, 37, 40, 42, 46, 50, 53, 55, 57, 60, 62,
            65, 68, 70, 72, 75, 78, 80, 82, 85, 88, 90, 92, 95, 97, 100, 103, 106, 108]

# Rows that the designers fixed by hand.
GIVEN_COLORS = {0: [7], 1: [7, 5], 2: [7, 5], 3: [9, 10], 4: [9, 10], 18: [8], 19: [8]}
GIVEN_PRESENTATION = {
    0: ((0.187, 0, 0.475), 0.7, (-2.21, 0.108, 2.22), 1.4),
    1: ((0.822, 0, 0.471), 0.7, (-1.91, 0.108, 2.698), 1.2),
    2: ((1.438, 0, 0.299), 0.7, (-1.91, 0.108, 3.427), 1.2),
    3: ((0, 0.1, 0.428), 0.6, (-1.36, 0.108, 3.18), 1.5),
    4: ((0.98, 0.1, -0.17), 0.6, (-0.35, 0.108, 4.36), 2.13),
}

SINGLES = {0, 7, 16, 18, 19, 68, 74, 75, 94, 95, 115, 116, 173}
DOUBLES = {1, 2, 3, 4, 88, 89, 99, 100, 127, 128, 169, 170, 182, 183,
           5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 33, 38,
           44, 48, 51, 57, 63, 69, 72, 76, 92}
# Items whose colour list offers one yarn more than the drawing uses.
UNUSED_COLOR = {91, 106, 120, 121, 134}
ART_OVERRIDE = {98: 1, 147: 1, 196: 1}
NO_MIRROR = {0, 1, 2, 3, 4}
# Items whose kind's scheme read poorly: a blue gem instead of red on pink, a blue bird.
ITEM_COLORS = {93: [9, 10, 14], 151: [10, 2, 6]}


def parse(lines):
    return [[0 if c == "." else int(c) for c in line] for line in lines]


def remap(grid, mapping):
    return [[mapping.get(v, v) for v in row] for row in grid]


def regions(grid):
    return sorted({v for row in grid for v in row if v})


def stitches(grid):
    return sum(1 for row in grid for v in row if v)


def build_items():
    items = []
    seen = {}
    for i in range(197):
        icon = ICON[i]
        k = seen.get(icon, 0)
        seen[icon] = k + 1
        kd = art.KINDS[icon]
        late = kd["late"] is not None and k >= kd["late"]
        n = 1 if i in SINGLES else 2 if i in DOUBLES else 3
        used = n - 1 if i in UNUSED_COLOR else n
        if i in art.ITEM_ARTS:
            grid = parse(art.ITEM_ARTS[i]["art"])
        else:
            grid = parse(kd["arts"][ART_OVERRIDE.get(i, 1 if late else 0)])
            if used == 2:
                grid = remap(grid, kd["merge2"])
            elif used == 1:
                grid = remap(grid, kd["merge1"])
            if k % 2 == 1 and i not in NO_MIRROR:
                grid = [list(reversed(row)) for row in grid]
        assert len(regions(grid)) == used, (i, kd["name"], regions(grid), used)
        colors = GIVEN_COLORS.get(i) or ITEM_COLORS.get(i) or list(kd["schemes"][k % len(kd["schemes"])][:n])
        assert len(colors) == n
        items.append(dict(index=i, icon=icon, name=kd["name"], grid=grid, colors=colors))
    return items


# ---- presentation ----------------------------------------------------------------------------
DX, DZ = 0.10, 0.08           # stitch spacing at holder scale 1: rows (local x), columns (local z)
TABLE_X = (0.0, 1.85)         # board-local area that holds the laid-out items
TABLE_Z = (-0.2, 1.3)
GAP = 0.08                    # least free space between two laid-out items
SCALES = [0.7, 0.6, 0.5, 0.4, 0.3]
WINDOW_ROWS, WINDOW_COLS = 1.5, 1.0   # zoom window, in the board's parent space
ANCHOR = (-0.432, 1.546)      # parent-space (x, z) of the current item's last stitch while zoomed
ZOOM_Y = 0.108


def box(rows, cols, s):
    return rows * DX * s, cols * DZ * s


def shelves_for(sizes, s):
    """Greedy shelves: items side by side along z, shelves stacked along x. None if it overflows."""
    zlen = TABLE_Z[1] - TABLE_Z[0]
    xlen = TABLE_X[1] - TABLE_X[0]
    shelves = []
    for idx, (r, c) in enumerate(sizes):
        hx, wz = box(r, c, s)
        if wz > zlen or hx > xlen:
            return None
        if shelves:
            cur = shelves[-1]
            width = sum(w for _, _, w in cur) + GAP * len(cur) + wz
            if width <= zlen:
                cur.append((idx, hx, wz))
                continue
        shelves.append([(idx, hx, wz)])
    heights = [max(h for _, h, _ in sh) for sh in shelves]
    if sum(heights) + GAP * (len(shelves) - 1) > xlen:
        return None
    return shelves, heights


def layout_level(sizes):
    for s in SCALES:
        res = shelves_for(sizes, s)
        if res:
            break
    else:
        raise SystemExit("level does not fit on the table even at scale 0.3")
    shelves, heights = res
    xlen = TABLE_X[1] - TABLE_X[0]
    zlen = TABLE_Z[1] - TABLE_Z[0]
    gx = (xlen - sum(heights)) / len(shelves)
    y = 0.0 if all(len(sh) == 1 for sh in shelves) else 0.1
    out = [None] * len(sizes)
    x = TABLE_X[0] + gx / 2
    for sh, h in zip(shelves, heights):
        gz = (zlen - sum(w for _, _, w in sh)) / len(sh)
        z = TABLE_Z[0] + gz / 2
        for idx, hx, wz in sh:
            bx = x + (h - hx) / 2
            out[idx] = (bx + DX * s / 2, y, z + DZ * s / 2)
            z += wz + gz
        x += h + gx
    return s, out


def item_box(pos, rows, cols, s):
    hx, wz = box(rows, cols, s)
    x0 = pos[0] - DX * s / 2
    z0 = pos[2] - DZ * s / 2
    return (x0, z0, x0 + hx, z0 + wz)


def overlaps(a, b, gap):
    return not (a[2] + gap <= b[0] or b[2] + gap <= a[0] or a[3] + gap <= b[1] or b[3] + gap <= a[1])


def zoom_for(pos, rows, cols, s):
    hx, wz = box(rows, cols, s)
    S = min(WINDOW_ROWS / hx, WINDOW_COLS / wz)
    S = round(max(1.2, min(3.0, S)), 2)
    ex = pos[0] + (rows - 1) * DX * s
    ez = pos[2] + (cols - 1) * DZ * s
    return (round(ANCHOR[0] - S * ez, 3), ZOOM_Y, round(ANCHOR[1] + S * ex, 3)), S


def presentation(items):
    for level, wish in enumerate(WISH):
        sizes = [(len(items[i]["grid"]), len(items[i]["grid"][0])) for i in wish]
        given = [i for i in wish if i in GIVEN_PRESENTATION]
        if not given:
            s, poses = layout_level(sizes)
        else:
            s = GIVEN_PRESENTATION[given[0]][1]
            poses = []
            boxes = []
            for i, (r, c) in zip(wish, sizes):
                if i in GIVEN_PRESENTATION:
                    p = GIVEN_PRESENTATION[i][0]
                    poses.append(p)
                    boxes.append(item_box(p, r, c, s))
            free = [k for k, i in enumerate(wish) if i not in GIVEN_PRESENTATION]
            for k in free:
                r, c = sizes[k]
                hx, wz = box(r, c, s)
                placed = None
                steps_x = int((TABLE_X[1] - TABLE_X[0] - hx) / 0.01)
                steps_z = int((TABLE_Z[1] - TABLE_Z[0] - wz) / 0.01)
                for iz in range(steps_z + 1):
                    for ix in range(steps_x + 1):
                        p = (round(TABLE_X[0] + ix * 0.01 + DX * s / 2, 3), 0.1,
                             round(TABLE_Z[0] + iz * 0.01 + DZ * s / 2, 3))
                        b = item_box(p, r, c, s)
                        if not any(overlaps(b, o, GAP * 0.6) for o in boxes):
                            placed = p
                            break
                    if placed:
                        break
                assert placed, ("no room", level, wish[k])
                poses.insert(k, placed)
                boxes.append(item_box(placed, r, c, s))
        for i, p, (r, c) in zip(wish, poses, sizes):
            it = items[i]
            if i in GIVEN_PRESENTATION:
                it["endPos"], it["endScale"], it["zoomPos"], it["zoomScale"] = GIVEN_PRESENTATION[i]
                continue
            p = tuple(round(v, 3) for v in p)
            it["endPos"], it["endScale"] = p, s
            it["zoomPos"], it["zoomScale"] = zoom_for(p, r, c, s)
        # no two holders of a level may overlap
        bx = [item_box(items[i]["endPos"], r, c, items[i]["endScale"]) for i, (r, c) in zip(wish, sizes)]
        for a in range(len(bx)):
            for b in range(a + 1, len(bx)):
                assert not overlaps(bx[a], bx[b], 0.0), ("overlap", level, wish[a], wish[b])
    items[196]["zoomPos"] = (items[196]["zoomPos"][0], 0.078319, items[196]["zoomPos"][2])


# ---- bonus and challenge patterns ------------------------------------------------------------
import special  # noqa: E402


def fmt(v):
    s = ("%.6f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def grid_text(grid, indent="    "):
    return "\n".join(indent + "".join("." if v == 0 else str(v) for v in row) for row in grid)


HEADER_ITEMS = """\
# Knit items of the normal levels, one block per item (item index = key of every per-item table).
#
#   item N  # kind     starts item N; items are numbered 0, 1, 2, ... in this file's order
#   icon I             request icon shown in the HUD (index into its icon list, 0..56)
#   colors a b c       palette indices of colour numbers 1, 2, 3 (1 to 3 entries)
#   endPosition x y z  local position of the item's holder while the items are laid out
#   endScale s         uniform scale of the holder while laid out
#   endRotation x y z  Euler angles (degrees) of the holder while laid out
#   zoomPosition x y z where the whole board moves while this item is knitted
#   zoomScale s        uniform board scale while this item is knitted
#   pattern            then one line per stitch row: '.' = no stitch, '1'..'3' = colour number;
#   end                closes the pattern
#
# tools/content/gen.py wrote this file (re-running it overwrites hand edits). When an item's pattern
# changes size by hand, move its presentation values by the same rule. How they are made (levels 0
# and 1 hold the designers' hand-placed rows, items 5 and 6 are fitted around them):
# - Stitches sit 0.10 apart along the holder's x (rows) and 0.08 along its z (columns) at scale 1.
# - Laid out, the items of a level share one scale, the largest of 0.7, 0.6, 0.5, 0.4, 0.3 at which
#   they fit the table area x 0..1.85, z -0.2..1.3 of the board: items go side by side along z in
#   wish-list order, a new shelf along x starts when the next one would not fit, at least 0.08 apart.
#   Free space is shared out evenly around the shelves and around the items of each shelf. y is 0
#   when every item has a shelf of its own and 0.1 when items share shelves.
# - Zoomed, the board (whose own rotation in the scene is (0, 90, 0): board x runs along its
#   parent's -z, board z along its parent's +x) is scaled so the item fills a 1.5 x 1.0 window
#   (rows x columns, in the board's parent space), clamped to 1.2..3.0, and moved so the item's
#   last stitch (last row, last column) lands on (-0.432, 0.108, 1.546): every item sits in the
#   same window on screen, lined up on that corner. Item 196 keeps its own height 0.078319.

"""


def write_items(items):
    out = [HEADER_ITEMS]
    for it in items:
        out.append("item %d  # %s\n" % (it["index"], it["name"]))
        out.append("  icon %d\n" % it["icon"])
        out.append("  colors %s\n" % " ".join(map(str, it["colors"])))
        out.append("  endPosition %s\n" % " ".join(fmt(v) for v in it["endPos"]))
        out.append("  endScale %s\n" % fmt(it["endScale"]))
        out.append("  endRotation 0 0 0\n")
        out.append("  zoomPosition %s\n" % " ".join(fmt(v) for v in it["zoomPos"]))
        out.append("  zoomScale %s\n" % fmt(it["zoomScale"]))
        out.append("  pattern\n%s\n  end\n\n" % grid_text(it["grid"]))
    return "".join(out)


def write_levels():
    out = ["""\
# Customers' wish lists, one block per level (level = position in this file, from 0).
#
#   level N            starts level N
#   items i j k ...    the item indices the customer asks for, in knitting order
#   table t            table-top colour of the level (index of a tableColor in tables.txt)
#
"""]
    for level, wish in enumerate(WISH):
        out.append("level %d\n  items %s\n  table %d\n\n" % (level, " ".join(map(str, wish)),
                                                               TABLE_LEVEL[level]))
    return "".join(out)


def write_tables():
    out = ["""\
# Shared tables.
#
#   color N r g b        yarn palette entry N (8-bit components; entry 0 only fills slot 0 of every
#                        item colour list and is never knitted; entry 14 is the white of the patterns)
#   bonusColor r g b     the yarn of every bonus level
#   tableColor N r g b   table-top colour N
#   coinFlyLevels ...    start indices at which the flying money bag shows up
#
"""]
    for i, (r, g, b) in enumerate(PALETTE):
        out.append("color %d %d %d %d\n" % (i, r, g, b))
    out.append("\nbonusColor %d %d %d\n\n" % BONUS_COLOR)
    for i, (r, g, b) in enumerate(TABLE_COLORS):
        out.append("tableColor %d %d %d %d\n" % (i, r, g, b))
    out.append("\ncoinFlyLevels %s\n" % " ".join(map(str, COIN_FLY)))
    return "".join(out)


def write_bonus(bonus):
    out = ["""\
# Bonus levels: one large item in the bonus yarn, a coin per stitch.
#
#   bonus N  # kind    starts bonus level N (numbered in file order)
#   pattern ... end    '.' = no stitch, '1' = stitch
#
"""]
    for i, (name, grid) in enumerate(bonus):
        out.append("bonus %d  # %s\n  pattern\n%s\n  end\n\n" % (i, name, grid_text(grid)))
    return "".join(out)


def write_challenges(ch):
    out = ["""\
# Challenge levels: one item each.
#
#   challenge N  # kind  starts challenge N (numbered in file order)
#   colors a b [c]       palette indices of colour numbers 1, 2 (and 3)
#   pattern ... end      '.' = no stitch, '1'..'3' = colour number
#
"""]
    for i, (name, colors, grid) in enumerate(ch):
        out.append("challenge %d  # %s\n  colors %s\n  pattern\n%s\n  end\n\n"
                   % (i, name, " ".join(map(str, colors)), grid_text(grid)))
    return "".join(out)


# ---- preview ----------------------------------------------------------------------------------
def png(path, w, h, rgb):
    raw = b"".join(b"\0" + bytes(rgb[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    open(path, "wb").write(data)


def preview(path, entries, cell=7, per_row=10):
    """entries: (label, grid, [palette rgb per colour number])"""
    cw = 24 * cell + 8
    ch = 22 * cell + 8
    rows = (len(entries) + per_row - 1) // per_row
    W, H = per_row * cw, rows * ch
    img = [40] * (W * H * 3)
    for n, (label, grid, cols) in enumerate(entries):
        ox = (n % per_row) * cw + 4
        oy = (n // per_row) * ch + 4
        for r, row in enumerate(grid):
            for c, v in enumerate(row):
                col = cols[v - 1] if v else (58, 58, 66)
                for yy in range(cell - 1):
                    for xx in range(cell - 1):
                        p = ((oy + r * cell + yy) * W + ox + c * cell + xx) * 3
                        img[p:p + 3] = col
    png(path, W, H, img)


def main():
    items = build_items()
    presentation(items)
    bonus = special.bonus_patterns()
    challenges = special.challenge_patterns()
    os.makedirs(DATA, exist_ok=True)
    for name, text in [("items.txt", write_items(items)), ("levels.txt", write_levels()),
                       ("tables.txt", write_tables()), ("bonus.txt", write_bonus(bonus)),
                       ("challenges.txt", write_challenges(challenges))]:
        with open(os.path.join(DATA, name), "w") as f:
            f.write(text)
    if "--preview" in sys.argv:
        d = sys.argv[sys.argv.index("--preview") + 1]
        os.makedirs(d, exist_ok=True)
        ent = [(str(it["index"]), it["grid"], [PALETTE[c] for c in it["colors"]]) for it in items]
        for part in range(0, 197, 50):
            preview(os.path.join(d, "items_%03d.png" % part), ent[part:part + 50])
        preview(os.path.join(d, "bonus.png"), [(str(i), g, [BONUS_COLOR]) for i, (_, g) in enumerate(bonus)])
        ce = [(str(i), g, [PALETTE[c] for c in cols]) for i, (_, cols, g) in enumerate(challenges)]
        preview(os.path.join(d, "challenges_a.png"), ce[:30])
        preview(os.path.join(d, "challenges_b.png"), ce[30:])
    # summary
    st = [stitches(it["grid"]) for it in items]
    print("stitches min %d max %d, 16s: %s, max at %s" % (min(st), max(st),
          [i for i, v in enumerate(st) if v == 16], [i for i, v in enumerate(st) if v == max(st)]))
    print("colour counts", {n: sum(1 for it in items if len(it["colors"]) == n) for n in (1, 2, 3)})
    print("endScale", sorted({it["endScale"] for it in items}), "zoom", min(it["zoomScale"] for it in items),
          max(it["zoomScale"] for it in items))


if __name__ == "__main__":
    main()
