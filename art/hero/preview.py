#!/usr/bin/env python3
"""Draws a contact sheet of the built hero: poses sampled from common/hero.ExportJson, drawn
from the packed frames of common/hero.png, as an SVG (turn it into a PNG with rsvg-convert).

It poses bones the way the armature format reads: a bone's transform is its parent's, then
translate(x, y), rotate(rotation, counter-clockwise), scale(scaleX, scaleY), with keyframe values
added to the rest pose; an untracked bone is not drawn. A wrong anchor or pivot shows at once.

Usage: preview.py [ASSETS_DIR [MOVEMENT[+MOVEMENT]@TIME ...]] > sheet.svg
With poses given, draws just those in one row (later movements drawn on top).
"""

import base64
import json
import math
import pathlib
import sys
import xml.etree.ElementTree as ET

CELL_W, CELL_H = 180, 250
COLUMNS = [("ready", 0.0), ("ready", 1.55), ("fly", 0.0), ("fly", 0.3), ("skill", 0.1),
           ("fall", 0.06), ("fall", 0.3), ("die", 0.3), ("die", 0.8)]
# Effect previews: state movement of role 1, effect movement, effect drawn in front?
EFFECTS = [("ready1", "safe1", True), ("fly1", "shoe1", True), ("fall1", "prcht1", False),
           ("fall1", "prcht1@0.5", False), ("fall1", "prcht1@1.5", False)]
SIO = {
    "linear": lambda u: u,
    "sineIn": lambda u: 1 - math.cos(u * math.pi / 2),
    "sineOut": lambda u: math.sin(u * math.pi / 2),
    "sineInOut": lambda u: 0.5 - 0.5 * math.cos(u * math.pi),
}


def plist_dict(node):
    out, items = {}, list(node)
    for k, v in zip(items[::2], items[1::2]):
        if v.tag == "dict":
            out[k.text] = plist_dict(v)
        elif v.tag in ("integer", "real"):
            out[k.text] = float(v.text)
        else:
            out[k.text] = v.text
    return out


def sample(keys, t, field, default):
    """Field value at time t: carried forward over keys that omit it, eased between keys."""
    values, last = [], default
    for k in keys:
        last = k.get(field, last)
        values.append(last)
    if t <= keys[0]["t"]:
        return values[0]
    for i in range(len(keys) - 1):
        a, b = keys[i], keys[i + 1]
        if a["t"] <= t < b["t"]:
            u = SIO[a.get("ease", "linear")]((t - a["t"]) / (b["t"] - a["t"]))
            return values[i] + (values[i + 1] - values[i]) * u
    return values[-1]


def display_at(keys, t, rest):
    shown = rest
    for k in keys:
        if k["t"] <= t and "display" in k:
            shown = k["display"]
    return shown


def mul(m, n):
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
            a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def local(x, y, rot, sx, sy):
    r = math.radians(rot)
    cs, sn = math.cos(r), math.sin(r)
    return (cs * sx, sn * sx, -sn * sy, cs * sy, x, y)


class Hero:
    def __init__(self, assets):
        data = json.loads((assets / "common/hero.ExportJson").read_text())
        self.arm = data["armatures"]["hero"]
        sheet = plist_dict(ET.parse(assets / "common/hero.plist").getroot().find("dict"))
        self.frames = sheet["frames"]
        self.tex_w, self.tex_h = sheet["metadata"]["width"], sheet["metadata"]["height"]
        png = (assets / "common" / sheet["metadata"]["texture"]).read_bytes()
        self.href = "data:image/png;base64," + base64.b64encode(png).decode()

    def pose(self, movement, t):
        """SVG elements (y up) of the armature playing `movement` at time t."""
        move = self.arm["movements"][movement]
        world, parts = {}, []
        for bone in self.arm["bones"]:
            keys = move["tracks"].get(bone["name"])
            if keys is None:
                continue
            m = local(bone["x"] + sample(keys, t, "x", 0), bone["y"] + sample(keys, t, "y", 0),
                      bone.get("rotation", 0) + sample(keys, t, "rotation", 0),
                      bone.get("scaleX", 1) + sample(keys, t, "scaleX", 0),
                      bone.get("scaleY", 1) + sample(keys, t, "scaleY", 0))
            parent = bone.get("parent", "")
            world[bone["name"]] = mul(world[parent], m) if parent else m
            shown = display_at(keys, t, bone.get("display", ""))
            if shown:
                parts.append((bone.get("z", 0), world[bone["name"]], shown,
                              bone.get("anchor", [0.5, 0.5]), sample(keys, t, "opacity", 1)))
        parts.sort(key=lambda p: p[0])
        return "".join(self.picture(*p[1:]) for p in parts)

    def picture(self, m, name, anchor, opacity):
        f = self.frames[name]
        sw, sh = f.get("sourceWidth", f["width"]), f.get("sourceHeight", f["height"])
        # Trimmed rect inside the untrimmed source, both y up from the anchor.
        cx = -anchor[0] * sw + sw / 2 + f.get("offsetX", 0)
        cy = -anchor[1] * sh + sh / 2 + f.get("offsetY", 0)
        left, top = cx - f["width"] / 2, cy + f["height"] / 2
        return ('<g transform="matrix(%.4f %.4f %.4f %.4f %.3f %.3f)" opacity="%.3f">'
                '<g transform="translate(%.3f %.3f) scale(1 -1)">'
                '<svg width="%g" height="%g" viewBox="%g %g %g %g" overflow="hidden">'
                '<use href="#atlas"/></svg></g></g>'
                % (*m, opacity, left, top, f["width"], f["height"], f["x"], f["y"], f["width"],
                   f["height"]))


def cell(x, y, content, label):
    return ('<g transform="translate(%d %d)"><rect width="%d" height="%d" fill="url(#sky)"/>'
            '<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#ffffff" stroke-dasharray="3 3"/>'
            '<g transform="translate(%d %d) scale(1 -1)">%s</g>'
            '<text x="6" y="%d" font-family="sans-serif" font-size="13" fill="#1d2b53">%s</text></g>'
            % (x, y, CELL_W, CELL_H, CELL_W / 2, 0, CELL_W / 2, CELL_H, CELL_W / 2, CELL_H * 0.55,
               content, CELL_H - 8, label))


def main():
    assets = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets")
    hero = Hero(assets)
    cells = []
    picks = sys.argv[2:]
    if picks:  # one row of chosen poses, e.g. skill3@0.2 fly1+shoe1@0.1
        for col, pick in enumerate(picks):
            names, _, at = pick.partition("@")
            t = float(at or 0)
            content = "".join(hero.pose(n, t) for n in names.split("+"))
            cells.append(cell(col * CELL_W, 0, content, pick))
        print(document(CELL_W * len(picks), CELL_H, hero, cells))
        return
    for row, role in enumerate(range(1, 6)):
        for col, (base, t) in enumerate(COLUMNS):
            cells.append(cell(col * CELL_W, row * CELL_H, hero.pose("%s%d" % (base, role), t),
                              "%s%d @%.2f" % (base, role, t)))
    for col, (state, effect, front) in enumerate(EFFECTS):
        name, _, at = effect.partition("@")
        t = float(at or 0)
        body, overlay = hero.pose(state, 0.1), hero.pose(name, t)
        cells.append(cell(col * CELL_W, 5 * CELL_H, body + overlay if front else overlay + body,
                          "%s + %s @%.2f" % (state, name, t)))
    print(document(CELL_W * len(COLUMNS), CELL_H * 6, hero, cells))


def document(width, height, hero, cells):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
            '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#8fd3ff"/><stop offset="1" stop-color="#e6f7ff"/>'
            '</linearGradient><image id="atlas" width="%g" height="%g" href="%s"/></defs>%s</svg>'
            % (width, height, hero.tex_w, hero.tex_h, hero.href, "".join(cells)))


if __name__ == "__main__":
    main()
