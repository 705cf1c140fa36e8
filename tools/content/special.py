"""Bonus and challenge patterns."""
import math

import art


def parse(lines):
    return [[0 if c == "." else int(c) for c in line.strip()] for line in lines.strip().splitlines()]


def heart(rows, cols, inset=0.0):
    g = []
    for r in range(rows):
        row = []
        for c in range(cols):
            x = ((c + 0.5) / cols * 2 - 1) * 1.18
            y = 1.25 - (r + 0.5) / rows * 2.45
            x /= (1 - inset)
            y = (y - 0.12 * inset) / (1 - inset)
            row.append(1 if (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0 else 0)
        g.append(row)
    return g


def star(rows, cols, inner=0.45):
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        rad = 1.0 if k % 2 == 0 else inner
        pts.append((rad * math.cos(a), rad * math.sin(a)))

    def inside(x, y):
        hit = False
        for i in range(10):
            x1, y1 = pts[i]
            x2, y2 = pts[(i + 1) % 10]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    g = []
    for r in range(rows):
        y = 1.0 - (r + 0.5) / rows * 1.95
        g.append([1 if inside(((c + 0.5) / cols * 2 - 1) * 1.0, y) else 0 for c in range(cols)])
    return g


def coin(n):
    g = []
    c0 = (n - 1) / 2
    for r in range(n):
        row = []
        for c in range(n):
            d = math.hypot(r - c0, c - c0) / (n / 2)
            v = 1 if d <= 0.98 else 0
            if 0.70 <= d <= 0.80:
                v = 0
            row.append(v)
        g.append(row)
    # a small heart cut out of the face
    h = heart(6, 7)
    o = n // 2 - 3
    for r in range(6):
        for c in range(7):
            if h[r][c]:
                g[o + r][o + c - 0 if n % 2 else o + c] = 0
    return g


CROWN = """
..........1..........
1.........1.........1
11.......111.......11
111.....11111.....111
1111...1111111...1111
111111111.1.111111111
11111111.....11111111
111111111.1.111111111
111111111111111111111
111111111111111111111
.....................
111111111111111111111
1.1.1.1.1.1.1.1.1.1.1
111111111111111111111
111111111111111111111
"""

CAT = """
1.............1
11...........11
111.........111
1111111111111111
"""

BONUS_CAT = """
.1..........1..
.11........11..
.111......111..
.1111111111111.
.111111111111..
11..111111..11.
11.1.1111.1.11.
11..111111..11.
111111..111111.
1111111111111..
11.1111111.11..
111.......111..
.111111111111..
..1111111111...
...11111111....
"""

BONUS_TREE = """
........1........
.......111.......
......11111......
.....1111111.....
......11111......
.....1111111.....
....111111111....
...11111111111...
.....1111111.....
....111111111....
...11111111111...
..1111111111111..
.111111111111111.
.......111.......
.......111.......
.....1111111.....
"""


def bonus_patterns():
    crown = parse(CROWN)
    crown = [row[1:-1] for row in crown]  # 19 wide
    out = [("heart", heart(16, 17)), ("star", star(17, 17)), ("coin", coin(17)),
           ("crown", crown), ("fir tree", parse(BONUS_TREE))]
    return out


PANDA = """
.11........11.
1111......1111
11122222222111
.222222222222.
22222222222222
22211222211222
22111222211122
22112222221122
22222211222222
.222222222222.
..2221111222..
...22222222...
"""

ROCKET = """
.....2.....
....222....
...22222...
...11111...
...11111...
...11311...
...13331...
...11311...
...11111...
...11111...
..2111112..
.221111122.
22211111222
222.111.222
22..333..22
....333....
....333....
.....3.....
"""

PENGUIN = """
....1111....
..11111111..
.1111111111.
.1122112211.
.1212222121.
.1222112221.
.1122222211.
111222222111
111222222111
1.12222221.1
1.12222221.1
..12222221..
..11222211..
...111111...
..222..222..
"""


def double_heart():
    outer = heart(13, 15)
    mid = heart(13, 15, inset=0.28)
    inner = heart(13, 15, inset=0.62)
    return [[3 if inner[r][c] else 2 if mid[r][c] else outer[r][c] for c in range(15)] for r in range(13)]


def fit(grid):
    """Pads a drawing with empty columns/rows to the challenge minimum of 8 rows by 10 columns."""
    rows, cols = len(grid), len(grid[0])
    if cols < 10:
        left = (10 - cols) // 2
        grid = [[0] * left + row + [0] * (10 - cols - left) for row in grid]
    while len(grid) < 8:
        grid = grid + [[0] * len(grid[0])]
    return grid


# Kinds reused for challenges, with the palette indices of their colour numbers.
CHALLENGE_KINDS = [
    (52, (12, 7, 13)), (39, (7, 15, 13)), (29, (10, 14, 6)), (7, (11, 12, 7)), (44, (13, 6, 7)),
    (35, (12, 14, 10)), (18, (8, 14, 5)), (30, (8, 7, 15)), (55, (9, 14, 13)), (49, (6, 5, 9)),
    (36, (11, 4, 15)), (24, (15, 4, 14)), (42, (14, 12, 13)), (53, (2, 7, 10)), (8, (10, 9, 14)),
    (19, (12, 14, 7)), (34, (5, 14, 7)), (56, (11, 14, 13)), (17, (12, 8, 14)), (14, (7, 8, 15)),
    (41, (14, 12, 13)), (22, (11, 7, 14)), (38, (8, 1, 7)), (54, (2, 10, 7)), (9, (5, 7, 10)),
    (40, (13, 14, 5)), (37, (10, 2, 7)), (27, (7, 6, 8)), (43, (12, 4, 13)), (31, (1, 12, 15)),
    (20, (5, 14, 10)), (33, (8, 14, 5)), (51, (8, 7, 5)), (46, (3, 11, 14)), (16, (6, 8, 15)),
    (45, (10, 9, 14)), (21, (11, 4, 14)), (50, (6, 7, 13)), (25, (9, 10, 14)), (32, (8, 6, 7)),
    (15, (6, 7, 15)), (28, (11, 8, 7)), (11, (5, 7, 6)), (23, (15, 14, 5)), (13, (10, 7, 14)),
    (5, (8, 14, 5)), (6, (2, 10, 5)), (12, (10, 7, 14)), (47, (8, 7, 1)),
]
# Challenges that use two yarns only (the drawing's third region is folded in).
TWO_COLOR = {8, 12, 19, 26, 33, 41, 47, 52}


def challenge_patterns():
    out = [("hearts", [5, 4, 6], double_heart()),
           ("daisy", [4, 6, 1], parse("\n".join(art.KINDS[27]["arts"][0]))),
           ("panda", [13, 14], parse(PANDA)),
           ("rocket", [9, 5, 7], parse(ROCKET)),
           ("penguin", [13, 14], parse(PENGUIN))]
    for icon, cols in CHALLENGE_KINDS:
        kd = art.KINDS[icon]
        own = art.CHALLENGE_ARTS.get(len(out))
        if own:
            grid = parse("\n".join(own["art"]))
            assert len({v for row in grid for v in row if v}) == len(cols), own["name"]
            out.append((own["name"], list(cols), grid))
            continue
        fitting = [a for a in kd["arts"] if len(a) <= 20 and len(a[0]) <= 20]
        grid = parse("\n".join(fitting[-1]))
        n = 2 if len(out) in TWO_COLOR else 3
        regions = {v for row in grid for v in row if v}
        if n == 2 or len(regions) < 3:
            grid = [[kd["merge2"].get(v, v) for v in row] for row in grid]
            n = 2
        if len(out) % 2 == 0:
            grid = [list(reversed(row)) for row in grid]
        out.append((kd["name"], list(cols[:n]), fit(grid)))
    assert len(out) == 54, len(out)
    return out
