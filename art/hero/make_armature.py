#!/usr/bin/env python3
"""Writes the hero's armature (common/hero.ExportJson) from the bone layout and motions below.

Every part picture under parts/ is drawn in armature space (SVG y down, origin at the armature's
centre), so a bone's anchor follows from its pivot and the picture's viewBox; moving a part in
its SVG keeps it attached. Bone positions here are y up, as the armature format wants.

Usage: make_armature.py OUT.ExportJson
"""

import json
import math
import pathlib
import sys
import xml.etree.ElementTree as ET

PARTS = pathlib.Path(__file__).resolve().parent / "parts"
ROLES = range(1, 6)
SIZE = [100, 130]

# name, parent, pivot (armature space, y up), z, part SVG of the rest display (None = no picture).
# Role parts name the role-1 file; every role variant of a part shares its viewBox.
BONES = [
    ("body", "", (0, -8), 4, "body.svg"),
    ("footL", "body", (-15, -46), 0, "foot_l.svg"),
    ("footR", "body", (15, -46), 1, "foot_r.svg"),
    ("armL", "body", (-33, -12), 2, "arm_l.svg"),
    ("armR", "body", (33, -12), 3, "arm_r.svg"),
    ("eyes", "body", (0, -6), 5, "eyes_open.svg"),
    ("mouth", "body", (0, -27), 6, "mouth_smile.svg"),
    ("hat", "body", (0, 14), 7, "hat1.svg"),
    # Effect overlays, shown only by the effect movements on the second armature.
    ("chute", "", (0, 0), 10, None),
    ("strings", "chute", (0, 0), 11, "strings.svg"),
    ("canopy", "chute", (0, 118), 12, "canopy.svg"),
    ("shoeGlow", "", (0, -55), 13, "shoe_glow.svg"),
    ("shoeL", "", (-17, -55), 14, "shoe_l.svg"),
    ("shoeR", "", (17, -55), 15, "shoe_r.svg"),
    ("wingL", "shoeL", (-29, -52), 16, "wing_l.svg"),
    ("wingR", "shoeR", (29, -52), 17, "wing_r.svg"),
    ("shield", "", (0, -6), 18, "shield.svg"),
]

# Pictures that must share a viewBox because they swap on one bone.
# Bones whose picture the build renders once per role palette (hero_body1.png ...).
ROLE_PARTS = {"body", "footL", "footR", "armL", "armR"}

SWAP_GROUPS = [
    ["hat%d.svg" % n for n in ROLES],
    ["eyes_open.svg", "eyes_blink.svg", "eyes_x.svg", "eyes_worried.svg", "eyes_focus.svg"],
    ["mouth_smile.svg", "mouth_grin.svg", "mouth_o.svg"],
]


def frame(svg_name, role=None):
    """Frame name in hero.plist of a part picture (the build renders role parts per role)."""
    stem = svg_name[:-4]
    if stem.startswith("hat"):
        return "hero_%s.png" % stem
    if role is not None:
        return "hero_%s%d.png" % (stem, role)
    return "hero_%s.png" % stem


def view_box(svg_name):
    root = ET.parse(PARTS / svg_name).getroot()
    vb = [float(v) for v in root.get("viewBox").split()]
    if float(root.get("width")) != vb[2] or float(root.get("height")) != vb[3]:
        sys.exit("make_armature: %s: width/height must equal the viewBox size" % svg_name)
    return vb


def anchor(svg_name, pivot):
    x, y, w, h = view_box(svg_name)
    px, py = pivot[0], -pivot[1]  # to SVG's y-down space
    ax, ay = (px - x) / w, (y + h - py) / h
    if not (0 <= ax <= 1 and 0 <= ay <= 1):
        sys.exit("make_armature: %s: pivot %s lies outside the picture" % (svg_name, pivot))
    return [round(ax, 4), round(ay, 4)]


def check_swap_groups():
    for group in SWAP_GROUPS:
        boxes = {tuple(view_box(n)) for n in group}
        if len(boxes) != 1:
            sys.exit("make_armature: %s must share one viewBox" % ", ".join(group))


def bones():
    out = []
    pivots = {b[0]: b[2] for b in BONES}
    for name, parent, pivot, z, svg in BONES:
        base = pivots[parent] if parent else (0, 0)
        bone = {"name": name, "parent": parent, "x": pivot[0] - base[0], "y": pivot[1] - base[1],
                "rotation": 0, "scaleX": 1, "scaleY": 1, "z": z,
                "display": frame(svg, 1 if name in ROLE_PARTS else None) if svg else "",
                "anchor": anchor(svg, pivot) if svg else [0.5, 0.5]}
        out.append(bone)
    return out


def key(t, ease=None, **fields):
    k = {"t": round(t, 3)}
    k.update(fields)
    if ease:
        k["ease"] = ease
    return k


def track(times, ease, **series):
    """Keys at `times`; each keyword is a list of values (one per time) or a constant."""
    keys = []
    for i, t in enumerate(times):
        fields = {}
        for field, values in series.items():
            fields[field] = values[i] if isinstance(values, list) else values
        last = i == len(times) - 1
        keys.append(key(t, None if last else ease, **fields))
    return keys


def with_display(keys, display):
    first = keys[0]
    ease = first.pop("ease", None)
    first["display"] = display
    if ease:
        first["ease"] = ease
    return keys


SIO = "sineInOut"


def role_movements(n):
    body = "hero_body%d.png" % n
    foot_l, foot_r = "hero_foot_l%d.png" % n, "hero_foot_r%d.png" % n
    arm_l, arm_r = "hero_arm_l%d.png" % n, "hero_arm_r%d.png" % n
    hat = "hero_hat%d.png" % n

    def still(display, **fields):
        return [key(0, display=display, **fields)]

    moves = {}
    # The death fades the hat out; every other movement names its opacity so none inherits that.

    # Idle: two soft bobs with a squash, arms swaying, one blink per cycle.
    t = [0, 0.5, 1.0, 1.5, 2.0]
    moves["ready%d" % n] = {"duration": 2.0, "loop": True, "tracks": {
        "body": with_display(track(t, SIO, y=[0, 3, 0, 3, 0], scaleX=[0, -0.02, 0, -0.02, 0],
                                   scaleY=[0, 0.03, 0, 0.03, 0]), body),
        "armL": with_display(track(t, SIO, rotation=[0, -8, 0, -8, 0]), arm_l),
        "armR": with_display(track(t, SIO, rotation=[0, 8, 0, 8, 0]), arm_r),
        "footL": still(foot_l, rotation=0),
        "footR": still(foot_r, rotation=0),
        "eyes": [key(0, display="hero_eyes_open.png"), key(1.5, display="hero_eyes_blink.png"),
                 key(1.62, display="hero_eyes_open.png")],
        "mouth": still("hero_mouth_smile.png"),
        "hat": with_display(track(t, SIO, rotation=[0, 3, 0, -2, 0], opacity=1), hat),
    }}

    # Flight: stretched upward, arms raised and flapping, feet kicking in turn.
    t = [0, 0.3, 0.6]
    moves["fly%d" % n] = {"duration": 0.6, "loop": True, "tracks": {
        "body": with_display(track(t, SIO, y=[2, 4, 2], scaleX=[-0.05, -0.03, -0.05],
                                   scaleY=[0.08, 0.05, 0.08]), body),
        "armL": with_display(track(t, SIO, rotation=[-100, -122, -100]), arm_l),
        "armR": with_display(track(t, SIO, rotation=[100, 122, 100]), arm_r),
        "footL": with_display(track(t, SIO, rotation=[18, -14, 18], y=[0, 3, 0]), foot_l),
        "footR": with_display(track(t, SIO, rotation=[14, -18, 14], y=[3, 0, 3]), foot_r),
        "eyes": still("hero_eyes_open.png"),
        "mouth": still("hero_mouth_grin.png"),
        "hat": with_display(track(t, SIO, rotation=[-6, -2, -6], y=[1, 0, 1], opacity=1), hat),
    }}

    # Skill jump: a rocket pose (arms spread like fins, feet together) spinning on the spot.
    # Quarter turns per key, so an engine interpolating angles the short way spins the same.
    t = [0, 0.15, 0.3, 0.45, 0.6]
    moves["skill%d" % n] = {"duration": 0.6, "loop": True, "tracks": {
        "body": with_display(track(t, "linear", rotation=[0, -90, -180, -270, -360],
                                   scaleX=-0.06, scaleY=0.1), body),
        "armL": still(arm_l, rotation=-65),
        "armR": still(arm_r, rotation=65),
        "footL": still(foot_l, x=5, rotation=-10),
        "footR": still(foot_r, x=-5, rotation=10),
        "eyes": still("hero_eyes_focus.png"),
        "mouth": still("hero_mouth_grin.png"),
        "hat": still(hat, rotation=0, opacity=1),
    }}

    # Falling: arms flailing out of step, feet dangling, the hat lifting in the wind.
    t = [0, 0.12, 0.24, 0.36, 0.48]
    moves["fall%d" % n] = {"duration": 0.48, "loop": True, "tracks": {
        "body": with_display(track(t, SIO, rotation=[-4, 0, 4, 0, -4], y=[0, -1, -2, -1, 0]),
                             body),
        "armL": with_display(track(t, SIO, rotation=[-70, -130, -60, -140, -70]), arm_l),
        "armR": with_display(track(t, SIO, rotation=[120, 60, 135, 70, 120]), arm_r),
        "footL": with_display(track(t, SIO, rotation=[-12, 0, 12, 0, -12]), foot_l),
        "footR": with_display(track(t, SIO, rotation=[10, -2, -14, -2, 10]), foot_r),
        "eyes": still("hero_eyes_worried.png"),
        "mouth": still("hero_mouth_o.png"),
        "hat": with_display(track(t, SIO, y=[6, 8, 9, 8, 6], rotation=[6, 0, -6, 0, 6],
                                  opacity=1), hat),
    }}

    # Death: knocked out, one full spin, then squashed flat; the hat flies off. Plays once and
    # holds the last pose so the game can wait for its completion.
    moves["die%d" % n] = {"duration": 0.8, "loop": False, "tracks": {
        "body": with_display([
            key(0, "linear", rotation=0, y=0, scaleX=0, scaleY=0),
            key(0.15, "linear", rotation=-120, y=4, scaleX=0, scaleY=0),
            key(0.3, "linear", rotation=-240, y=4, scaleX=0, scaleY=0),
            key(0.45, "sineOut", rotation=-360, y=0, scaleX=0, scaleY=0),
            key(0.55, SIO, rotation=-360, y=-14, scaleX=0.3, scaleY=-0.4),
            key(0.68, SIO, rotation=-360, y=-10, scaleX=0.2, scaleY=-0.28),
            key(0.8, None, rotation=-360, y=-12, scaleX=0.25, scaleY=-0.34),
        ], body),
        "armL": with_display(track([0, 0.45, 0.6, 0.8], "sineOut", rotation=[0, -60, -40, -40]),
                             arm_l),
        "armR": with_display(track([0, 0.45, 0.6, 0.8], "sineOut", rotation=[0, 60, 40, 40]),
                             arm_r),
        "footL": with_display(track([0, 0.45, 0.6, 0.8], "sineOut", rotation=[0, -20, 20, 20]),
                              foot_l),
        "footR": with_display(track([0, 0.45, 0.6, 0.8], "sineOut", rotation=[0, 20, -20, -20]),
                              foot_r),
        "eyes": still("hero_eyes_x.png"),
        "mouth": still("hero_mouth_o.png"),
        "hat": with_display(track([0, 0.35, 0.7, 0.8], "sineOut", y=[0, 30, 40, 40],
                                  rotation=[0, 40, 80, 80], opacity=[1, 1, 0, 0]), hat),
    }}
    return moves


def effect_movements():
    return {
        # Shield: the bubble wobbles like jelly and pulses in brightness.
        "safe1": {"duration": 1.2, "loop": True, "tracks": {
            "shield": with_display(track([0, 0.3, 0.6, 0.9, 1.2], SIO,
                                         scaleX=[0, 0.05, 0, -0.03, 0],
                                         scaleY=[0, -0.03, 0, 0.05, 0],
                                         opacity=[0.7, 0.9, 1, 0.9, 0.7]), "hero_shield.png"),
        }},
        # Shoes: golden shoes with a pulsing glow and flapping wings.
        "shoe1": {"duration": 0.5, "loop": True, "tracks": {
            "shoeGlow": with_display(track([0, 0.25, 0.5], SIO, opacity=[0.55, 1, 0.55],
                                           scaleX=[0, 0.1, 0], scaleY=[0, 0.15, 0]),
                                     "hero_shoe_glow.png"),
            "shoeL": with_display(track([0, 0.25, 0.5], SIO, y=[0, 1, 0]), "hero_shoe_l.png"),
            "shoeR": with_display(track([0, 0.25, 0.5], SIO, y=[0, 1, 0]), "hero_shoe_r.png"),
            "wingL": with_display(track([0, 0.25, 0.5], SIO, rotation=[12, -22, 12]),
                                  "hero_wing_l.png"),
            "wingR": with_display(track([0, 0.25, 0.5], SIO, rotation=[-12, 22, -12]),
                                  "hero_wing_r.png"),
        }},
        # Parachute: the canopy sways about the hero and breathes.
        "prcht1": {"duration": 2.0, "loop": True, "tracks": {
            "chute": track([0, 0.5, 1.0, 1.5, 2.0], SIO, rotation=[0, 7, 0, -7, 0]),
            "strings": [key(0, display="hero_strings.png")],
            "canopy": with_display(track([0, 0.5, 1.0, 1.5, 2.0], SIO,
                                         scaleX=[0, 0.04, 0, 0.04, 0],
                                         scaleY=[0, -0.04, 0, -0.04, 0]), "hero_canopy.png"),
        }},
    }


def movements():
    out = {}
    for n in ROLES:
        out.update(role_movements(n))
    out.update(effect_movements())
    return out


def number(v):
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return json.dumps(v)


def compact(value):
    """One-line JSON with integral floats written as integers."""
    if isinstance(value, dict):
        return "{ " + ", ".join("%s: %s" % (json.dumps(k), compact(v)) for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(compact(v) for v in value) + "]"
    if isinstance(value, float):
        return number(value)
    return json.dumps(value)


def write(path, armature):
    """JSON laid out for reading: one bone or one keyframe per line."""
    lines = ["{", '  "atlases": ["common/hero.plist"],', '  "armatures": {', '    "hero": {',
             '      "size": %s,' % compact(armature["size"]),
             '      "rest": %s,' % json.dumps(armature["rest"]), '      "bones": [']
    lines += ["        %s%s" % (compact(b), "," if i + 1 < len(armature["bones"]) else "")
              for i, b in enumerate(armature["bones"])]
    lines += ["      ],", '      "movements": {']
    moves = list(armature["movements"].items())
    for mi, (name, move) in enumerate(moves):
        lines.append('        %s: { "duration": %s, "loop": %s, "tracks": {'
                     % (json.dumps(name), number(move["duration"]), json.dumps(move["loop"])))
        tracks = list(move["tracks"].items())
        for ti, (bone, keys) in enumerate(tracks):
            lines.append("          %s: [" % json.dumps(bone))
            lines += ["            %s%s" % (compact(k), "," if ki + 1 < len(keys) else "")
                      for ki, k in enumerate(keys)]
            lines.append("          ]%s" % ("," if ti + 1 < len(tracks) else ""))
        lines.append("        } }%s" % ("," if mi + 1 < len(moves) else ""))
    lines += ["      }", "    }", "  }", "}"]
    text = "\n".join(lines) + "\n"
    json.loads(text)  # the hand layout must still be valid JSON
    pathlib.Path(path).write_text(text)


def check(armature):
    names = {b["name"] for b in armature["bones"]}
    parents = {b["name"]: b["parent"] for b in armature["bones"]}
    for mname, move in armature["movements"].items():
        for bone, keys in move["tracks"].items():
            if bone not in names:
                sys.exit("make_armature: %s: unknown bone %s" % (mname, bone))
            # A bone is only drawn with a track, so a tracked bone's parents need tracks too.
            if parents[bone] and parents[bone] not in move["tracks"]:
                sys.exit("make_armature: %s: %s is tracked but its parent is not" % (mname, bone))
            times = [k["t"] for k in keys]
            if times[0] != 0 or times != sorted(set(times)) or times[-1] > move["duration"]:
                sys.exit("make_armature: %s/%s: bad key times %s" % (mname, bone, times))
            if any(math.isnan(v) for k in keys for v in k.values() if isinstance(v, float)):
                sys.exit("make_armature: %s/%s: NaN" % (mname, bone))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    check_swap_groups()
    # Shown standing before the game plays its first movement.
    armature = {"size": SIZE, "rest": "ready1", "bones": bones(), "movements": movements()}
    check(armature)
    write(sys.argv[1], armature)


if __name__ == "__main__":
    main()
