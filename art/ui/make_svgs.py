#!/usr/bin/env python3
"""Writes the SVG sources of every picture of the UI sprite sheet (ui/ui.plist) into
art/ui/svg/, one file per frame (frame name = file name with .png). Run by art/images/build;
the SVGs are committed so they open in any vector editor, but edits belong here.

Families drawn from one recipe: buttons in normal / pressed / disabled, the nine rank badges
(bronze, silver, gold, platinum, diamond), the five role portraits, buttons, name plates and
the six HUD indicators.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "images"))
from artkit import *  # noqa: E402,F401,F403  (the kit is a vocabulary of drawing words)
import make_svgs as item_art  # noqa: E402  (item drawings reused inside the indicators)

OUT = os.path.join(HERE, "svg")

BUTTON_STATES = {  # suffix: (face, light, shadow, press offset)
    "": (ORANGE, ORANGE_LIGHT, ORANGE_DARK, 0),
    "_down": (ORANGE_DARK, ORANGE, "#b3551a", 3),
    "_off": (GREY, "#d4d4de", GREY_DARK, 0),
}

# role number -> (name, description)
ROLE_TEXT = {
    1: ("SUNNY", "Always cheerful, always bouncing."),
    2: ("MINT", "Fresh as a leaf, light as a breeze."),
    3: ("BERRY", "A little wizard with big jumps."),
    4: ("SKY", "Born to fly. Goggles on!"),
    5: ("COCO", "The royal bouncer of the clouds."),
}

TIERS = [  # badge index -> (metal face, rim, light, ribbon, stars)
    ("#d98e4a", "#a8642c", "#f2b98a", RED, 1),
    ("#d98e4a", "#a8642c", "#f2b98a", RED, 2),
    ("#c9d3de", "#8fa0b3", "#eef3f8", ROYAL, 1),
    ("#c9d3de", "#8fa0b3", "#eef3f8", ROYAL, 2),
    (GOLD, GOLD_RIM, "#ffe9a0", RED, 1),
    (GOLD, GOLD_RIM, "#ffe9a0", RED, 2),
    ("#bfe6e9", "#5fa8b2", "#effcfd", PURPLE, 1),
    ("#bfe6e9", "#5fa8b2", "#effcfd", PURPLE, 2),
    ("#9fe6ff", "#3a9fd6", "#e9fbff", PINK, 0),
]


def pill_button(w, h, state):
    """A rounded orange button; the pressed one sits lower with a shorter shadow."""
    face, light, shadow, press = BUTTON_STATES[state]
    r = h / 2 - 4
    depth = 7 - press
    top = 3 + press
    body = [
        rect(3, top + depth, w - 6, h - 6 - depth - press, r, shadow),
        rect(3, top, w - 6, h - 6 - depth - press, r, face),
        rect(12, top + 5, w - 24, (h - 6 - depth - press) * 0.36, r * 0.6, light, outline=0,
             extra='opacity="0.7"'),
        rect(3, top, w - 6, h - 6 - depth - press, r, "none"),
    ]
    return document(w, h, "".join(body))


def round_button(size, state, icon, color=None, badge=False):
    """A round button with a white icon; `badge` adds the navy count disc bottom-right."""
    face, light, shadow, press = BUTTON_STATES[state]
    if color and state != "_off":
        face, light, shadow = color if state == "" else (color[2], color[0], "#143a6b")
    c = size / 2
    r = size / 2 - 5
    cy = c - 2 + press
    body = [
        circle(c, c + 3, r, shadow),
        circle(c, cy, r, face),
        ellipse(c, cy - r * 0.45, r * 0.62, r * 0.32, light, outline=0, extra='opacity="0.6"'),
        circle(c, cy, r, "none"),
        group(icon, "translate(%s %s)" % (fmt(c), fmt(cy))),
    ]
    if badge:
        body.append(circle(size - 17, size - 17, 15, NAVY, outline=2.5, oc=WHITE))
    return document(size, size, "".join(body))


ICON_X = line_path("M -11 -11 L 11 11 M 11 -11 L -11 11", WHITE, 7)
ICON_PAUSE = rect(-11, -12, 8, 24, 3, WHITE, outline=0) + rect(3, -12, 8, 24, 3, WHITE, outline=0)
ICON_ROCKET = (path("M 0 -22 Q 12 -10 10 8 L -10 8 Q -12 -10 0 -22 Z", WHITE, outline=2.5) +
               circle(0, -6, 4.5, BLUE, outline=2) +
               path("M -10 0 L -17 12 L -9 10 Z M 10 0 L 17 12 L 9 10 Z", RED, outline=2.2) +
               path("M -5 10 L 0 20 L 5 10 Z", GOLD, outline=2))
ICON_SHIELD = (path("M 0 -20 Q 10 -14 17 -15 Q 17 8 0 20 Q -17 8 -17 -15 Q -10 -14 0 -20 Z",
                    WHITE, outline=2.5) + star(0, -1, 8, GOLD, 0.5, outline=2))


def music_icon(off):
    note = (path("M -4 -16 L 12 -20 L 12 6", "none", outline=0) +
            line_path("M -4 8 L -4 -14 L 12 -18 L 12 4", WHITE, 4.5) +
            ellipse(-8, 9, 6.5, 5, WHITE, outline=0) + ellipse(8, 5, 6.5, 5, WHITE, outline=0))
    if off:
        note += line_path("M -16 -16 L 16 16", NAVY, 9) + line_path("M -16 -16 L 16 16", RED, 5)
    return note


def panel(w, h, radius=30):
    body = [
        rect(4, 10, w - 8, h - 14, radius, "#e6cfa2", outline=0, extra='opacity="0.9"'),
        rect(4, 4, w - 8, h - 12, radius, CREAM, outline=5),
        rect(16, 16, w - 32, h - 36, radius - 10, "none", outline=2, oc=CREAM_DARK),
    ]
    return document(w, h, "".join(body))


def ribbon():
    w, h = 360, 76
    body = [
        path("M 4 22 L 46 22 L 46 66 L 4 66 L 18 44 Z", ORANGE_DARK),
        path("M 356 22 L 314 22 L 314 66 L 356 66 L 342 44 Z", ORANGE_DARK),
        rect(32, 6, 296, 52, 12, ORANGE),
        rect(44, 12, 272, 14, 7, ORANGE_LIGHT, outline=0, extra='opacity="0.7"'),
        rect(32, 6, 296, 52, 12, "none"),
    ]
    return document(w, h, "".join(body))


def hud_bar():
    w, h = 540, 100
    defs = linear_gradient("bar", [(0, NAVY, 0.55), (1, NAVY, 0.25)])
    body = [path("M 0 0 L 540 0 L 540 78 Q 540 96 522 96 L 18 96 Q 0 96 0 78 Z", "url(#bar)",
                 outline=0)]
    return document(w, h, "".join(body), defs=defs)


def box(w, h, fill=CREAM, outline_width=3.5):
    r = h / 2 - 3
    body = [
        rect(3, 6, w - 6, h - 8, r, "#1d2b53", outline=0, extra='opacity="0.25"'),
        rect(3, 3, w - 6, h - 8, r, fill, outline=outline_width),
        rect(14, 7, w - 28, (h - 8) * 0.3, r * 0.5, WHITE, outline=0, extra='opacity="0.5"'),
    ]
    return document(w, h, "".join(body))


def score_box():
    w, h = 360, 132
    body = [
        rect(3, 3, w - 6, h - 6, 22, WHITE, outline=3.5),
        line_path("M 180 18 L 180 114", CREAM_DARK, 3),
        text(95, 36, 20, "SCORE", fill=ORANGE),
        text(265, 36, 20, "BEST", fill=GREEN_DARK),
        star(265 - 38, 29, 7, GOLD, 0.5, outline=1.8),
        star(265 + 38, 29, 7, GOLD, 0.5, outline=1.8),
    ]
    return document(w, h, "".join(body))


def icon_coin():
    return document(40, 40, coin(20, 20, 17.5))


def icon_heart():
    heart = "M 18 32 C 6 24 2 17 2 11 C 2 5 7 2 11 2 C 14 2 16.5 4 18 7 C 19.5 4 22 2 25 2 " \
            "C 29 2 34 5 34 11 C 34 17 30 24 18 32 Z"
    return document(36, 34, path(heart, RED) + glint(10, 9, 3.5, 2, -45, 0.8))


def icon_stamina():
    bolt = "M 24 2 L 8 22 L 18 22 L 14 38 L 32 15 L 21 15 L 26 2 Z"
    return document(40, 40, path(bolt, GOLD, outline=3) + path("M 23 5 L 12 20 L 16 20 Z",
                                                                 GOLD_LIGHT, outline=0))


def icon_tilt():
    body = [
        group(rect(-17, -29, 34, 58, 7, "#3b4a78") + rect(-13, -23, 26, 42, 3, BLUE_LIGHT, outline=0) +
              circle(0, 24, 2, WHITE, outline=0) + circle(-1, 0, 5, ORANGE, outline=2),
              "translate(40 34) rotate(-18)"),
        path("M 4 66 L 14 58 L 14 74 Z", ORANGE, outline=2),
        path("M 76 66 L 66 58 L 66 74 Z", ORANGE, outline=2),
        line_path("M 16 66 L 30 66 M 50 66 L 64 66", ORANGE, 5),
    ]
    return document(80, 78, "".join(body))


def icon_spikes():
    return document(64, 56, spikes(2, 2, 60, 52, 3))


def indicator(name):
    """A cream disc with a coloured ring holding a small copy of the item's picture."""
    ring = {"magnet": RED, "shield": ROYAL, "skill": PURPLE, "parachute": ORANGE,
            "shoes": RED_DARK, "balloon": PINK}[name]
    item = {"magnet": "citie", "shield": "dunpai", "skill": "power", "parachute": "san",
            "shoes": "xiezi", "balloon": "qiqiu"}[name]
    svg = item_art.ITEMS[item]()
    inner = svg[svg.index(">", svg.index("<svg")) + 1:svg.rindex("</svg>")]
    vb = svg.split('viewBox="')[1].split('"')[0].split()
    vx, vy, vw, vh = (float(v) for v in vb)
    scale = 36 / max(vw, vh)
    tx = 30 - (vx + vw / 2) * scale
    ty = 30 - (vy + vh / 2) * scale
    body = [
        circle(30, 30, 26, CREAM, outline=3.5),
        circle(30, 30, 21.5, "none", outline=3, oc=ring),
        group(inner, "translate(%s %s) scale(%s)" % (fmt(tx), fmt(ty), fmt(scale))),
    ]
    return document(60, 60, "".join(body))


def badge(index):
    face, rim, light, ribbon_color, stars = TIERS[index]
    body = [
        path("M 38 78 L 26 116 L 42 108 L 50 120 L 60 86 Z", ribbon_color),
        path("M 82 78 L 94 116 L 78 108 L 70 120 L 60 86 Z", ribbon_color),
        circle(60, 54, 46, rim),
        circle(60, 54, 37, face, outline=2.5, oc=rim),
    ]
    if index == 8:
        body.append(gem(60, 55, 46, 42, face=BLUE, dark=BLUE_DARK, light=BLUE_LIGHT))
        body.append(star(24, 20, 7, WHITE, 0.4, outline=0))
        body.append(star(97, 24, 5, WHITE, 0.4, outline=0))
    elif stars == 1:
        body.append(star(60, 56, 22, light, 0.5, outline=3, oc=rim))
    else:
        body.append(star(44, 58, 15, light, 0.5, outline=2.6, oc=rim))
        body.append(star(76, 58, 15, light, 0.5, outline=2.6, oc=rim))
    body.append(glint(36, 30, 9, 4.5, -45, 0.7))
    body.append(circle(60, 54, 46, "none"))
    return document(120, 122, "".join(body))


def badge_slot():
    body = [
        circle(60, 54, 46, "none", outline=4, oc=NAVY,
               extra='stroke-dasharray="9 8" opacity="0.35"'),
        text(60, 66, 34, "?", fill=NAVY, extra='opacity="0.3"'),
    ]
    return document(120, 122, "".join(body))


def role_button(role, pressed):
    bg = CREAM_DARK if pressed else CREAM
    off = 2 if pressed else 0
    body = [
        rect(4, 6, 80, 80, 18, "#1d2b53", outline=0, extra='opacity="0.25"'),
        rect(4, 3 + off, 80, 80, 18, bg),
        '<clipPath id="c%d"><rect x="6" y="%s" width="76" height="76" rx="16"/></clipPath>'
        % (role, fmt(5 + off)),
        '<g clip-path="url(#c%d)">' % role,
        circle(44, 82 + off, 34, ROLE_COLORS[role], outline=0, extra='opacity="0.25"'),
        hero(role, 44, 52 + off, 0.5, scope="r%d" % role),
        "</g>",
        rect(4, 3 + off, 80, 80, 18, "none"),
    ]
    return document(88, 90, "".join(body))


def role_glow():
    defs = radial_gradient("g", [(0.5, GOLD, 0), (0.7, GOLD, 0.95), (0.88, "#fff3b0", 0.7),
                                 (1, "#fff3b0", 0)])
    body = [
        rect(0, 0, 116, 116, 28, "url(#g)", outline=0),
        rect(9, 9, 98, 98, 22, "none", outline=9, oc=NAVY),
        rect(9, 9, 98, 98, 22, "none", outline=6, oc=GOLD),
        rect(9, 9, 98, 98, 22, "none", outline=1.5, oc=WHITE),
    ]
    return document(116, 116, "".join(body), defs=defs)


def role_big(role):
    rays = []
    import math
    for i in range(16):
        a = math.radians(i * 22.5)
        b = math.radians(i * 22.5 + 11)
        rays.append("M 110 110 L %s %s L %s %s Z" % (
            fmt(110 + 100 * math.cos(a)), fmt(110 + 100 * math.sin(a)),
            fmt(110 + 100 * math.cos(b)), fmt(110 + 100 * math.sin(b))))
    body = [
        circle(110, 110, 100, ROLE_COLORS[role], outline=4, extra='fill-opacity="0.35"'),
        '<clipPath id="disc"><circle cx="110" cy="110" r="98"/></clipPath>',
        '<g clip-path="url(#disc)">',
        path(" ".join(rays), WHITE, outline=0, extra='opacity="0.35"'),
        "</g>",
        ellipse(110, 188, 56, 10, NAVY, outline=0, extra='opacity="0.2"'),
        hero(role, 110, 115, 1.18, mouth="mouth_grin", scope="b%d" % role),
    ]
    return document(220, 220, "".join(body))


def role_plate(role):
    name, desc = ROLE_TEXT[role]
    color = ROLE_COLORS[role]
    body = [
        rect(4, 8, 412, 88, 20, "#1d2b53", outline=0, extra='opacity="0.2"'),
        rect(4, 4, 412, 86, 20, WHITE),
        rect(4, 4, 28, 86, 20, color, outline=0),
        rect(18, 4, 14, 86, 0, color, outline=0),
        rect(4, 4, 412, 86, 20, "none"),
        text(224, 42, 32, name, fill=color, outline=3),
        text(224, 74, 19, desc, fill=NAVY),
    ]
    return document(420, 100, "".join(body))


def logo():
    w, h = 460, 200
    defs = linear_gradient("letters", [(0, GOLD), (1, ORANGE)])
    cloud_path = ("M 70 150 Q 40 150 42 124 Q 44 100 72 102 Q 78 66 118 70 Q 140 38 184 52 "
                  "Q 214 26 254 44 Q 296 30 318 64 Q 360 58 372 92 Q 410 92 414 122 "
                  "Q 418 152 384 152 Z")
    body = [
        path(cloud_path, WHITE, outline=5),
        path("M 86 140 Q 230 156 380 140", "none", outline=3, oc=SKY_DEEP),
        text(233, 139, 92, "UPDRAFT", fill=NAVY, extra='opacity="0.3"'),
        text(230, 134, 92, "UPDRAFT", fill="url(#letters)", outline=6),
        path("M 230 0 L 248 22 L 238 22 L 238 36 L 222 36 L 222 22 L 212 22 Z", GREEN, outline=3),
        coin(44, 60, 17),
        coin(420, 50, 13),
        star(400, 170, 10, WHITE, 0.45, outline=2.5),
        star(30, 168, 8, WHITE, 0.45, outline=2.2),
        text(230, 190, 24, "bounce up to the sky!", fill=WHITE, outline=3),
    ]
    return document(w, h, "".join(body), defs=defs)


def menu_hero():
    body = [
        line_path("M 40 150 Q 36 170 42 186 M 140 150 Q 144 170 138 186", WHITE, 4,
                  'opacity="0.9"'),
        coin(90, 196, 20),
        hero(1, 90, 92, 1.05, mouth="mouth_grin", scope="m1"),
    ]
    return document(180, 220, "".join(body))


def frames():
    out = {}
    for state in BUTTON_STATES:
        out["btn_big%s" % state] = pill_button(280, 92, state)
        out["btn%s" % state] = pill_button(240, 80, state)
    out["btn_close"] = round_button(72, "", ICON_X)
    out["btn_close_down"] = round_button(72, "_down", ICON_X)
    out["btn_pause"] = round_button(68, "", ICON_PAUSE)
    out["btn_pause_down"] = round_button(68, "_down", ICON_PAUSE)
    out["btn_pause_off"] = round_button(68, "_off", ICON_PAUSE)
    for state in BUTTON_STATES:
        out["btn_skill%s" % state] = round_button(88, state, ICON_ROCKET, badge=True)
        out["btn_wudi%s" % state] = round_button(88, state, ICON_SHIELD,
                                                 color=(ROYAL, BLUE_LIGHT, "#2159b8"), badge=True)
    out["music_on"] = round_button(72, "", music_icon(False))
    out["music_off"] = round_button(72, "_off", music_icon(True))
    out["panel_card"] = panel(460, 600)
    out["panel_tall"] = panel(480, 760)
    out["panel_small"] = panel(400, 420)
    out["ribbon"] = ribbon()
    out["hud_bar"] = hud_bar()
    out["box_money"] = box(160, 58)
    out["box_score"] = box(200, 64)
    out["box_revive"] = box(150, 56, fill=WHITE, outline_width=3)
    out["box_scores"] = score_box()
    out["icon_coin"] = icon_coin()
    out["icon_heart"] = icon_heart()
    out["icon_stamina"] = icon_stamina()
    out["icon_tilt"] = icon_tilt()
    out["icon_spikes"] = icon_spikes()
    out["icon_spring"] = item_art.item_springboard()
    for name in ["magnet", "shield", "skill", "parachute", "shoes", "balloon"]:
        out["ind_%s" % name] = indicator(name)
    for i in range(9):
        out["badge%d" % i] = badge(i)
    out["badge_slot"] = badge_slot()
    for role in range(1, 6):
        out["role_btn%d" % role] = role_button(role, False)
        out["role_btn%d_down" % role] = role_button(role, True)
        out["role_big%d" % role] = role_big(role)
        out["role_plate%d" % role] = role_plate(role)
    out["role_glow"] = role_glow()
    out["logo"] = logo()
    out["menu_hero"] = menu_hero()
    return out


def main():
    made = frames()
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):  # a picture dropped from the recipe leaves the sheet too
        if name.endswith(".svg") and name[:-4] not in made:
            os.remove(os.path.join(OUT, name))
    for name, svg in made.items():
        write(os.path.join(OUT, name + ".svg"), svg)


if __name__ == "__main__":
    main()
