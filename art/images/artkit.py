"""Shared drawing kit of the 2D pictures: the palette of the art direction and small helpers
that return SVG fragments (outlined shapes, coins, gems, stars, outlined text, the hero).

Every picture is flat vector art with thick dark-navy outlines; the helpers keep stroke widths,
corner radii and colours the same everywhere so the item, menu and HUD pictures look like one
game. Text uses the rounded font of the bitmap fonts (Quicksand Bold) so baked-in words match
the labels the game draws.
"""

import math
import os
import re
import xml.etree.ElementTree as ET

NAVY = "#1d2b53"
SKY_DEEP = "#8fd3ff"
SKY_PALE = "#e6f7ff"
WHITE = "#ffffff"
GOLD = "#ffcc33"
GOLD_RIM = "#e09a1a"
GOLD_LIGHT = "#ffe27a"
STEEL = "#8a93a6"
STEEL_LIGHT = "#c9cfdb"
STEEL_DARK = "#5d6579"
RED = "#e63946"
RED_DARK = "#b8283a"
GREEN = "#3ddc84"
GREEN_DARK = "#23a660"
CREAM = "#fff4dc"
CREAM_DARK = "#f3dfb6"
ORANGE = "#ff8c42"
ORANGE_DARK = "#d96a1f"
ORANGE_LIGHT = "#ffb47f"
GREY = "#b8b8c8"
GREY_DARK = "#8e8ea3"
BLUE = "#4cc9f0"
BLUE_DARK = "#2592c2"
BLUE_LIGHT = "#aee8fa"
ROYAL = "#3a86ff"
PURPLE = "#9b5de5"
PURPLE_DARK = "#7238ba"
PINK = "#f15bb5"
PINK_DARK = "#c43d8f"
BROWN = "#a47148"

OUTLINE = 3.5  # outline width at 1x
FONT = "font-family=\"Quicksand\" font-weight=\"bold\""

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def fmt(v):
    """Short, stable number text for SVG attributes."""
    if isinstance(v, float):
        s = "%.2f" % v
        s = s.rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def document(width, height, body, defs="", view_box=None):
    vb = view_box or "0 0 %s %s" % (fmt(width), fmt(height))
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s">\n'
            % (fmt(width), fmt(height), vb))
    if defs:
        head += "<defs>\n%s\n</defs>\n" % defs.strip("\n")
    return head + body.strip("\n") + "\n</svg>\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def stroke(width=OUTLINE, color=NAVY):
    return ('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"'
            % (color, fmt(width)))


def rect(x, y, w, h, r, fill, outline=OUTLINE, extra="", oc=NAVY):
    s = stroke(outline, oc) if outline else 'stroke="none"'
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" %s %s/>'
            % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), fill, s, extra))


def circle(cx, cy, r, fill, outline=OUTLINE, extra="", oc=NAVY):
    s = stroke(outline, oc) if outline else 'stroke="none"'
    return ('<circle cx="%s" cy="%s" r="%s" fill="%s" %s %s/>'
            % (fmt(cx), fmt(cy), fmt(r), fill, s, extra))


def ellipse(cx, cy, rx, ry, fill, outline=OUTLINE, extra="", oc=NAVY):
    s = stroke(outline, oc) if outline else 'stroke="none"'
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" %s %s/>'
            % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), fill, s, extra))


def path(d, fill, outline=OUTLINE, extra="", oc=NAVY):
    s = stroke(outline, oc) if outline else 'stroke="none"'
    return '<path d="%s" fill="%s" %s %s/>' % (d, fill, s, extra)


def line_path(d, color, width, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round" %s/>' % (d, color, fmt(width), extra))


def glint(cx, cy, rx, ry, angle=-35, opacity=0.75):
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="%s" '
            'transform="rotate(%s %s %s)"/>' % (fmt(cx), fmt(cy), fmt(rx), fmt(ry),
                                                fmt(opacity), fmt(angle), fmt(cx), fmt(cy)))


def polygon_points(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def star_points(cx, cy, outer, inner, tips=5, rotation=-90):
    pts = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180.0 / tips)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, outer, fill, inner_ratio=0.5, outline=OUTLINE, extra="", oc=NAVY):
    pts = star_points(cx, cy, outer, outer * inner_ratio)
    s = stroke(outline, oc) if outline else 'stroke="none"'
    return '<polygon points="%s" fill="%s" %s %s/>' % (polygon_points(pts), fill, s, extra)


def text(x, y, size, content, fill=WHITE, outline=0.0, anchor="middle", color=NAVY, extra=""):
    """Bold rounded text; with an outline it looks like the outlined bitmap fonts."""
    s = ""
    if outline:
        s = ('stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"'
             % (color, fmt(outline * 2)))
    content = content.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ('<text x="%s" y="%s" %s font-size="%s" text-anchor="%s" fill="%s" %s %s>%s</text>'
            % (fmt(x), fmt(y), FONT, fmt(size), anchor, fill, s, extra, content))


def linear_gradient(gid, stops, x1=0, y1=0, x2=0, y2=1):
    body = "".join('<stop offset="%s" stop-color="%s"%s/>'
                   % (fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a is not None else "")
                   for o, c, a in [(s + (None,))[:3] for s in stops])
    return ('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), body))


def radial_gradient(gid, stops, cx=0.5, cy=0.5, r=0.5):
    body = "".join('<stop offset="%s" stop-color="%s"%s/>'
                   % (fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a is not None else "")
                   for o, c, a in [(s + (None,))[:3] for s in stops])
    return ('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>'
            % (gid, fmt(cx), fmt(cy), fmt(r), body))


def group(body, transform=None, extra=""):
    t = ' transform="%s"' % transform if transform else ""
    return "<g%s %s>%s</g>" % (t, extra, body)


# ---- game things drawn in more than one picture ----

def coin(cx, cy, r, face=GOLD, rim=GOLD_RIM, light=GOLD_LIGHT, mark="star"):
    """A coin seen from the front: rim, face, embossed mark and a white glint."""
    parts = [circle(cx, cy, r, rim),
             circle(cx, cy, r * 0.74, face, outline=max(1.5, r * 0.07), extra='stroke-opacity="0.35"')]
    if mark == "star":
        parts.append(star(cx, cy + r * 0.03, r * 0.46, light, 0.5, outline=max(1.5, r * 0.07),
                          oc=rim))
    parts.append(glint(cx - r * 0.42, cy - r * 0.42, r * 0.22, r * 0.12, -45, 0.85))
    return "".join(parts)


def gem(cx, cy, w, h, face=BLUE, dark=BLUE_DARK, light=BLUE_LIGHT):
    """A cut gem: a wide crown on a pointed pavilion, facets in three shades."""
    top = cy - h * 0.42
    girdle = cy - h * 0.08
    bottom = cy + h * 0.5
    half = w / 2
    crown = w * 0.28
    outer = [(cx - crown, top), (cx + crown, top), (cx + half, girdle), (cx, bottom),
             (cx - half, girdle)]
    parts = [
        '<polygon points="%s" fill="%s" %s/>' % (polygon_points(outer), face, stroke()),
        '<polygon points="%s" fill="%s"/>' % (polygon_points(
            [(cx - crown, top), (cx - crown * 0.35, girdle), (cx - half, girdle)]), light),
        '<polygon points="%s" fill="%s" opacity="0.9"/>' % (polygon_points(
            [(cx + crown, top), (cx + half, girdle), (cx + crown * 0.35, girdle)]), dark),
        '<polygon points="%s" fill="%s" opacity="0.85"/>' % (polygon_points(
            [(cx + crown * 0.35, girdle), (cx + half, girdle), (cx, bottom)]), dark),
        line_path("M %s %s L %s %s L %s %s L %s %s" % (
            fmt(cx - half), fmt(girdle), fmt(cx + half), fmt(girdle), fmt(cx), fmt(bottom),
            fmt(cx - crown * 0.35), fmt(girdle)), NAVY, 1.6, 'opacity="0.45"'),
        '<polygon points="%s" fill="%s" %s/>' % (polygon_points(outer), "none", stroke()),
        glint(cx - crown * 0.6, top + h * 0.12, w * 0.09, h * 0.05, -20, 0.9),
    ]
    return "".join(parts)


def spikes(x, y, w, h, count=3):
    """A row of steel spikes on a red warning base; (x, y) is the top-left corner."""
    base_h = h * 0.3
    base_y = y + h - base_h
    parts = []
    step = w / count
    for i in range(count):
        left = x + i * step + 1
        right = x + (i + 1) * step - 1
        mid = (left + right) / 2
        tip = y + 1.5
        parts.append(path("M %s %s L %s %s L %s %s Z" % (
            fmt(left), fmt(base_y + 2), fmt(mid), fmt(tip), fmt(right), fmt(base_y + 2)), STEEL))
        parts.append(path("M %s %s L %s %s L %s %s Z" % (
            fmt(mid), fmt(tip + 4), fmt(mid + (right - mid) * 0.55), fmt(base_y + 1),
            fmt(mid), fmt(base_y + 1)), STEEL_DARK, outline=0, extra='opacity="0.55"'))
        parts.append(line_path("M %s %s L %s %s" % (
            fmt(mid - 2.5), fmt(tip + 8), fmt(left + (mid - left) * 0.45), fmt(base_y - 1)),
            WHITE, 2.4, 'opacity="0.7"'))
    parts.append(rect(x + 1, base_y, w - 2, base_h - 1.5, base_h * 0.35, RED))
    # Hazard stripes on the base.
    stripes = []
    sx = x + 5
    while sx < x + w - 4:
        stripes.append("M %s %s L %s %s" % (fmt(sx), fmt(base_y + base_h - 3),
                                             fmt(sx + base_h * 0.6), fmt(base_y + 2.5)))
        sx += base_h * 0.95
    parts.append(line_path(" ".join(stripes), WHITE, 3, 'opacity="0.85"'))
    parts.append(rect(x + 1, base_y, w - 2, base_h - 1.5, base_h * 0.35, "none"))
    return "".join(parts)


# ---- the hero, composed from the armature's part drawings so portraits match the game ----

HERO_PARTS = os.path.join(ROOT, "art", "hero", "parts")
HERO_ROLES = os.path.join(ROOT, "art", "hero", "roles")
HERO_Z_ORDER = ["foot_l", "foot_r", "arm_l", "arm_r", "body", "eyes", "mouth", "hat"]
ROLE_NAMES = {1: "Sunny", 2: "Mint", 3: "Berry", 4: "Sky", 5: "Coco"}
ROLE_COLORS = {1: "#ff9f1c", 2: GREEN, 3: PURPLE, 4: BLUE, 5: BROWN}


def _inner_svg(file_name):
    tree = ET.parse(os.path.join(HERO_PARTS, file_name))
    out = []
    for child in tree.getroot():
        tag = child.tag.split("}")[-1]
        child.tag = tag
        for el in child.iter():
            el.tag = el.tag.split("}")[-1]
        out.append(ET.tostring(child, encoding="unicode").strip())
    return "\n".join(out)


def _role_css(role):
    with open(os.path.join(HERO_ROLES, "role%d.css" % role), encoding="utf-8") as f:
        css = f.read()
    return re.sub(r"/\*.*?\*/", "", css, flags=re.S).strip()


def hero(role, cx, cy, scale=1.0, eyes="eyes_open", mouth="mouth_smile", scope="hero"):
    """The hero of a role standing at (cx, cy) (its armature centre), drawn from the same part
    pictures as the in-game armature. `scope` keeps the role's skin colours to this drawing
    when several heroes share one SVG."""
    css = _role_css(role)
    css = re.sub(r"\.(skin[\w-]*)", r".%s .\1" % scope, css)
    parts = []
    for name in HERO_Z_ORDER:
        file_name = {"eyes": eyes, "mouth": mouth, "hat": "hat%d" % role}.get(name, name)
        parts.append(_inner_svg(file_name + ".svg"))
    body = "\n".join(parts)
    return ('<style>%s</style><g class="%s" transform="translate(%s %s) scale(%s)">%s</g>'
            % (css, scope, fmt(cx), fmt(cy), fmt(scale), body))
