#!/usr/bin/env python3
"""Writes the SVG sources of the item pictures and of the full pictures under common/ and
background/ into art/images/svg/. Run by art/images/build; the SVGs are committed so they can
be opened in any vector editor, but edits belong here (the build rewrites them).

items/<name>.svg   one per frame of common/item.plist (canvas = the frame's source size)
background0.svg    540 x 960, tiles vertically without a seam
loading.svg, help.svg, ready.svg, start.svg
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artkit import *  # noqa: E402,F401,F403  (the kit is a vocabulary of drawing words)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "svg")


# ---------------------------------------------------------------- items

def item_coin(size, face, rim, light):
    r = size / 2 - 2.5
    return document(size, size, coin(size / 2, size / 2, r, face, rim, light))


def item_gem(size):
    return document(size, size, gem(size / 2, size / 2 + 1, size - 6, size - 7))


def item_big_gem(size):
    return document(size, size, gem(size / 2, size / 2 + 1, size - 6, size - 8,
                                    face=PINK, dark=PINK_DARK, light="#ffb3de"))


def item_spikes():
    return document(60, 52, spikes(1.5, 1.5, 57, 49, 3))


def item_box():
    body = [
        rect(3, 3, 54, 54, 11, PURPLE),
        rect(8, 8, 44, 44, 7, "#b287ee", outline=0),
        path("M 8 15 Q 8 8 15 8 L 45 8 Q 52 8 52 15 L 52 19 L 8 19 Z", "#cba8f4", outline=0,
             extra='opacity="0.9"'),
        rect(3, 3, 54, 54, 11, "none"),
        circle(10.5, 10.5, 2.2, PURPLE_DARK, outline=0),
        circle(49.5, 10.5, 2.2, PURPLE_DARK, outline=0),
        circle(10.5, 49.5, 2.2, PURPLE_DARK, outline=0),
        circle(49.5, 49.5, 2.2, PURPLE_DARK, outline=0),
        text(30, 44.5, 38, "?", fill=WHITE, outline=3),
    ]
    return document(60, 60, "".join(body))


def item_springboard():
    coil = []
    y = 17
    for i in range(4):
        coil.append("M 34 %s Q 50 %s 66 %s" % (fmt(y), fmt(y + 2.5), fmt(y + 4)))
        coil.append("M 66 %s Q 50 %s 34 %s" % (fmt(y + 4), fmt(y + 6.5), fmt(y + 8)))
        y += 4.2
    spring = line_path(" ".join(coil), NAVY, 6.5) + line_path(" ".join(coil), STEEL_LIGHT, 3)
    body = [
        rect(22, 33, 56, 6, 3, STEEL_DARK),
        spring,
        rect(2, 4, 96, 15, 7.5, GREEN),
        line_path("M 10 8.5 L 70 8.5", WHITE, 3, 'opacity="0.6"'),
        rect(2, 4, 96, 15, 7.5, "none"),
        line_path("M 18 15 L 82 15", GREEN_DARK, 2.5, 'opacity="0.7"'),
    ]
    return document(100, 40, "".join(body))


def item_bluestar():
    body = [
        star(30, 31.5, 27, BLUE, 0.5),
        star(30, 31.5, 15, BLUE_LIGHT, 0.5, outline=0, extra='opacity="0.8"'),
        glint(21, 22, 4.5, 2.5, -30, 0.9),
        circle(46, 10, 2.5, WHITE, outline=0),
        circle(12, 47, 1.8, WHITE, outline=0),
    ]
    return document(60, 60, "".join(body))


def item_shield():
    outer = "M 30 4 Q 44 10 54 9 Q 55 36 30 56 Q 5 36 6 9 Q 16 10 30 4 Z"
    inner = "M 30 11 Q 41 15.5 48 15.5 Q 47.5 35 30 49 Q 12.5 35 12 15.5 Q 19 15.5 30 11 Z"
    body = [
        path(outer, ROYAL),
        path(inner, BLUE, outline=2.2, oc=GOLD),
        path("M 30 11 Q 19 15.5 12 15.5 Q 12.5 35 30 49 Z", BLUE_LIGHT, outline=0,
             extra='opacity="0.55"'),
        star(30, 30, 10.5, GOLD, 0.5, outline=2.4),
        glint(17, 18, 4, 2, -60, 0.8),
    ]
    return document(60, 60, "".join(body))


def item_shoes():
    wing = ("M 22 30 C 9 31 1 21 1 6 C 6 10 10 11 13 10 C 11 15 13 18 16 19 C 15 23 18 26 22 25 Z")
    feathers = "M 6 13 Q 10 18 15 19.5 M 9 20 Q 13 23 18 24"
    body = [
        path(wing, WHITE),
        line_path(feathers, BLUE, 2.2),
        # Sneaker: upper, toe and sole.
        path("M 17 26 Q 18 17 28 19 L 35 21 Q 37 28 45 30 Q 57 32 57 42 L 57 46 L 15 46 "
             "Q 13 36 17 26 Z", RED),
        path("M 15 41 L 57 41 L 57 47 Q 57 51 53 51 L 18 51 Q 14 51 14 47 Z", WHITE),
        line_path("M 28 26 L 34 31 M 25 31 L 31 35", WHITE, 2.6),
        path("M 46 32 Q 54 34 55 40 L 45 40 Z", RED_DARK, outline=0, extra='opacity="0.6"'),
        glint(22, 25, 3.5, 1.8, -60, 0.7),
    ]
    return document(60, 54, "".join(body))


def item_umbrella():
    canopy_top = 26
    pts = [(4, canopy_top), (17, canopy_top), (30, canopy_top), (43, canopy_top), (56, canopy_top)]
    dome = "M 4 26 Q 4 4 30 4 Q 56 4 56 26 Z"
    stripes = [
        path("M 30 4 Q 17 4 17 26 L 30 26 Z", CREAM, outline=0),
        path("M 30 4 Q 43 4 43 26 L 56 26 Q 56 4 30 4 Z", ORANGE, outline=0),
        path("M 30 4 Q 4 4 4 26 L 17 26 Q 17 4 30 4 Z", ORANGE, outline=0),
    ]
    scallops = "".join(path("M %s 26 Q %s 31 %s 26" % (fmt(x0), fmt((x0 + x1) / 2), fmt(x1)),
                            "none", outline=2.8)
                       for (x0, _), (x1, _) in zip(pts, pts[1:]))
    body = [
        path(dome, ORANGE),
        "".join(stripes),
        path(dome, "none"),
        scallops,
        line_path("M 7 28 L 27 46 M 53 28 L 33 46 M 30 28 L 30 46", NAVY, 1.8),
        rect(23, 44, 14, 12, 4, ORANGE_DARK),
        glint(16, 12, 5, 2.5, -30, 0.7),
    ]
    return document(60, 58, "".join(body))


def item_magnet():
    u = "M 8 8 L 24 8 L 24 30 Q 24 38 30 38 Q 36 38 36 30 L 36 8 L 52 8 L 52 31 Q 52 54 30 54 " \
        "Q 8 54 8 31 Z"
    body = [
        path(u, RED),
        rect(8, 8, 16, 10, 2, STEEL_LIGHT),
        rect(36, 8, 16, 10, 2, STEEL_LIGHT),
        line_path("M 13 24 L 13 32 Q 13 46 24 49", WHITE, 3, 'opacity="0.6"'),
        line_path("M 4 4 L 1 0 M 30 3 L 30 -1 M 56 4 L 59 0", BLUE, 2.5),
    ]
    return document(60, 58, "".join(body), view_box="0 -2 60 58")


def item_power():
    bolt = "M 34 6 L 15 33 L 28 33 L 23 54 L 45 24 L 32 24 L 38 6 Z"
    body = [
        circle(30, 30, 27, PURPLE),
        circle(30, 30, 21, "#b287ee", outline=0),
        path(bolt, GOLD, outline=3),
        path("M 33 9 L 19 30 L 24 30 Z", GOLD_LIGHT, outline=0),
        glint(17, 15, 5, 2.5, -45, 0.7),
    ]
    return document(60, 60, "".join(body))


def item_balloon():
    body = [
        line_path("M 30 45 Q 25 52 31 58", NAVY, 2),
        path("M 30 3 C 48 3 54 18 52 27 C 50 38 38 45 30 46 C 22 45 10 38 8 27 "
             "C 6 18 12 3 30 3 Z", PINK),
        path("M 26 46 L 34 46 L 32 50 L 28 50 Z", PINK_DARK, outline=2.4),
        glint(19, 15, 6, 3.5, -50, 0.8),
        ellipse(40, 33, 4, 7, PINK_DARK, outline=0, extra='opacity="0.35" transform="rotate(30 40 33)"'),
    ]
    return document(60, 60, "".join(body))


ITEMS = {
    "smallmoney": lambda: item_coin(40, GOLD, GOLD_RIM, GOLD_LIGHT),
    "bigmoney": lambda: item_coin(56, GOLD, GOLD_RIM, GOLD_LIGHT),
    "smallmoney1": lambda: item_gem(40),
    "bigmoney1": lambda: item_big_gem(56),
    "dici1": item_spikes,
    "xiangzi": item_box,
    "taizi": item_springboard,
    "bluestar": item_bluestar,
    "dunpai": item_shield,
    "xiezi": item_shoes,
    "san": item_umbrella,
    "citie": item_magnet,
    "power": item_power,
    "qiqiu": item_balloon,
}


# ---------------------------------------------------------------- background

def cloud(cx, cy, w, opacity):
    """A soft cloud: overlapping white puffs on a flat bottom over a pale blue shadow."""
    h = w * 0.42
    puffs = [(-0.32, 0.12, 0.22), (-0.08, -0.1, 0.3), (0.22, 0.0, 0.25), (0.38, 0.18, 0.15),
             (-0.45, 0.25, 0.12)]

    def shape(dy, color):
        out = [circle(cx + px * w, cy + py * h + dy, r * w, color, outline=0) for px, py, r in puffs]
        out.append(rect(cx - w * 0.5, cy + h * 0.12 + dy, w, h * 0.3, h * 0.15, color, outline=0))
        return "".join(out)

    return '<g opacity="%s">%s%s</g>' % (fmt(opacity), shape(w * 0.03, "#c4e7fb"),
                                         shape(0, WHITE))


def background():
    w, h = 540, 960
    # The gradient is periodic (same colour at both edges) so screens stack without a seam.
    defs = linear_gradient("sky", [(0, "#a9defc"), (0.5, "#d9f2ff"), (1, "#a9defc")])
    body = [rect(0, 0, w, h, 0, "url(#sky)", outline=0)]
    clouds = [(95, 130, 180, 0.7), (430, 300, 200, 0.6), (150, 520, 160, 0.55),
              (455, 690, 140, 0.65), (250, 860, 190, 0.65), (40, 760, 110, 0.5),
              (505, 930, 120, 0.55), (330, 60, 110, 0.45)]
    for cx, cy, cw, op in clouds:
        c = cloud(cx, cy, cw, op)
        body.append(c)
        # A cloud that crosses an edge is drawn again one screen away: the copy is the part
        # the next screen shows.
        if cy + cw * 0.45 > h:
            body.append(cloud(cx, cy - h, cw, op))
        if cy - cw * 0.45 < 0:
            body.append(cloud(cx, cy + h, cw, op))
    sparkles = [(60, 330), (300, 420), (490, 520), (210, 700), (380, 150), (120, 930),
                (470, 40), (30, 600)]
    for x, y in sparkles:
        body.append(star(x, y, 5, WHITE, 0.4, outline=0, extra='opacity="0.7"'))
    return document(w, h, "".join(body), defs=defs)


# ---------------------------------------------------------------- full pictures

def loading():
    s = 200
    defs = radial_gradient("glow", [(0, "#fff4dc", 1), (0.7, "#ffcc33", 0.6), (1, "#ffcc33", 0)])
    body = [
        circle(100, 100, 98, "url(#glow)", outline=0),
        circle(100, 100, 78, ORANGE, outline=4),
        circle(100, 100, 64, ORANGE_LIGHT, outline=0, extra='opacity="0.5"'),
        circle(100, 100, 64, "none", outline=3, oc=CREAM, extra='stroke-dasharray="10 9"'),
        path("M 100 52 L 124 80 L 110 80 L 110 100 L 90 100 L 90 80 L 76 80 Z", WHITE, outline=3),
        text(100, 131, 24, "LOADING", outline=2.5),
        circle(84, 150, 4, WHITE, outline=2), circle(100, 150, 4, WHITE, outline=2),
        circle(116, 150, 4, WHITE, outline=2),
        glint(62, 60, 12, 5, -45, 0.6),
    ]
    return document(s, s, "".join(body), defs=defs)


def phone(cx, cy, angle):
    body = [
        rect(-22, -38, 44, 76, 9, "#3b4a78"),
        rect(-17, -30, 34, 56, 4, BLUE_LIGHT, outline=0),
        circle(0, 32, 2.6, WHITE, outline=0),
        circle(-2, 2, 6, ORANGE, outline=2),
    ]
    return group("".join(body), "translate(%s %s) rotate(%s)" % (fmt(cx), fmt(cy), fmt(angle)))


def help_card():
    w, h = 460, 600
    rows_x = 110
    body = [
        rect(4, 4, w - 8, h - 8, 30, CREAM, outline=5),
        rect(16, 16, w - 32, h - 32, 22, "none", outline=2, oc=CREAM_DARK),
        # Title ribbon.
        path("M 60 30 L 400 30 L 386 56 L 400 82 L 60 82 L 74 56 Z", ORANGE, outline=4),
        text(230, 68, 34, "HOW TO PLAY", outline=3),
    ]
    # Row 1: tilt the phone.
    y1 = 170
    body += [
        rect(30, y1 - 62, 400, 124, 20, WHITE, outline=0, extra='opacity="0.7"'),
        phone(rows_x, y1 - 6, -20),
        line_path("M 62 %s L 34 %s" % (fmt(y1 + 44), fmt(y1 + 44)), ORANGE, 6),
        path("M 26 %s L 40 %s L 40 %s Z" % (fmt(y1 + 44), fmt(y1 + 34), fmt(y1 + 54)), ORANGE,
             outline=0),
        line_path("M 158 %s L 186 %s" % (fmt(y1 + 44), fmt(y1 + 44)), ORANGE, 6),
        path("M 194 %s L 180 %s L 180 %s Z" % (fmt(y1 + 44), fmt(y1 + 34), fmt(y1 + 54)), ORANGE,
             outline=0),
        line_path("M 74 %s Q 110 %s 146 %s" % (fmt(y1 + 50), fmt(y1 + 58), fmt(y1 + 50)), NAVY, 2.5,
                  'opacity="0.3"'),
        text(312, y1 - 8, 30, "TILT", fill=ORANGE, outline=2.5),
        text(312, y1 + 28, 22, "to steer the hero", fill=NAVY),
    ]
    # Row 2: coins make the hero bounce.
    y2 = 320
    body += [
        rect(30, y2 - 62, 400, 124, 20, WHITE, outline=0, extra='opacity="0.7"'),
        coin(rows_x, y2 + 34, 20),
        line_path("M %s %s L %s %s" % (fmt(rows_x - 36), fmt(y2 + 8), fmt(rows_x - 30),
                                       fmt(y2 - 12)), BLUE_DARK, 3.5),
        line_path("M %s %s L %s %s" % (fmt(rows_x + 36), fmt(y2 + 8), fmt(rows_x + 30),
                                       fmt(y2 - 12)), BLUE_DARK, 3.5),
        hero(1, rows_x, y2 - 20, 0.5, eyes="eyes_open", mouth="mouth_grin", scope="h1"),
        text(312, y2 - 8, 30, "BOUNCE", fill=GREEN, outline=2.5),
        text(312, y2 + 28, 22, "touch coins to jump", fill=NAVY),
    ]
    # Row 3: avoid spikes.
    y3 = 470
    body += [
        rect(30, y3 - 62, 400, 124, 20, WHITE, outline=0, extra='opacity="0.7"'),
        spikes(rows_x - 36, y3 - 12, 72, 56, 3),
        line_path("M %s %s L %s %s M %s %s L %s %s" % (
            fmt(rows_x + 16), fmt(y3 - 46), fmt(rows_x + 44), fmt(y3 - 18), fmt(rows_x + 44),
            fmt(y3 - 46), fmt(rows_x + 16), fmt(y3 - 18)), NAVY, 11),
        line_path("M %s %s L %s %s M %s %s L %s %s" % (
            fmt(rows_x + 16), fmt(y3 - 46), fmt(rows_x + 44), fmt(y3 - 18), fmt(rows_x + 44),
            fmt(y3 - 46), fmt(rows_x + 16), fmt(y3 - 18)), RED, 6),
        text(312, y3 - 8, 30, "AVOID", fill=RED, outline=2.5),
        text(312, y3 + 28, 22, "the spikes!", fill=NAVY),
    ]
    body += [
        text(230, 568, 24, "TAP TO START", fill=WHITE, outline=2.5),
    ]
    return document(w, h, "".join(body))


def ready():
    w, h = 360, 120
    body = [
        ellipse(180, 62, 178, 58, "url(#halo)", outline=0),
        text(183, 95, 86, "READY?", fill=NAVY, extra='opacity="0.35"'),
        text(180, 90, 86, "READY?", fill=GOLD, outline=5),
        text(180, 90, 86, "READY?", fill="none", extra='stroke="%s" stroke-width="1.5" '
             'opacity="0.6" clip-path="url(#top)"' % GOLD_LIGHT),
    ]
    defs = ('<clipPath id="top"><rect x="0" y="0" width="360" height="55"/></clipPath>' +
            radial_gradient("halo", [(0, WHITE, 0.8), (0.6, WHITE, 0.45), (1, WHITE, 0)]))
    return document(w, h, "".join(body), defs=defs)


def start():
    w, h = 300, 140
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        a2 = math.radians(i * 30 + 12)
        rays.append("M 150 70 L %s %s L %s %s Z" % (
            fmt(150 + 150 * math.cos(a)), fmt(70 + 70 * math.sin(a)),
            fmt(150 + 150 * math.cos(a2)), fmt(70 + 70 * math.sin(a2))))
    body = [
        path(" ".join(rays), WHITE, outline=0, extra='opacity="0.45"'),
        text(154, 113, 104, "GO!", fill=NAVY, extra='opacity="0.35"'),
        text(150, 108, 104, "GO!", fill=GREEN, outline=5.5),
    ]
    return document(w, h, "".join(body))


def main():
    for name, make in ITEMS.items():
        write(os.path.join(OUT, "items", name + ".svg"), make())
    write(os.path.join(OUT, "background0.svg"), background())
    write(os.path.join(OUT, "loading.svg"), loading())
    write(os.path.join(OUT, "help.svg"), help_card())
    write(os.path.join(OUT, "ready.svg"), ready())
    write(os.path.join(OUT, "start.svg"), start())


if __name__ == "__main__":
    main()
