#!/usr/bin/env python3
"""Writes the program's icon, art/icon/updraft.svg: the first role's hero (its part pictures,
as the armature shows them at rest) jumping off a coin, on a rounded sky tile.

Usage: make_icon.py OUT.svg   (run by art/icon/build)
"""
import re
import sys
from pathlib import Path

PARTS = Path(__file__).resolve().parent.parent / "hero" / "parts"
ROLE_CSS = Path(__file__).resolve().parent.parent / "hero" / "roles" / "role1.css"
# Drawing order of the armature's rest pose (back to front).
ORDER = ["foot_l", "foot_r", "arm_l", "arm_r", "body", "eyes_open", "mouth_smile", "hat1"]


def inner(name):
    text = (PARTS / f"{name}.svg").read_text()
    body = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
    return re.sub(r"<!--.*?-->", "", body, flags=re.S).strip()


def main(out):
    hero = "\n".join(inner(p) for p in ORDER)
    css = ROLE_CSS.read_text()
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S).strip()
    svg = f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <!-- Made by art/icon/make_icon.py from the hero's part pictures; edit those, not this. -->
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5ec8f2"/>
      <stop offset="1" stop-color="#bfeaff"/>
    </linearGradient>
    <style>{css}</style>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="48" fill="url(#sky)" stroke="#1d2b53" stroke-width="6"/>
  <ellipse cx="70" cy="196" rx="46" ry="18" fill="#ffffff" opacity="0.9"/>
  <ellipse cx="196" cy="70" rx="34" ry="13" fill="#ffffff" opacity="0.8"/>
  <g transform="translate(128 216)">
    <ellipse cx="0" cy="0" rx="26" ry="11" fill="#ffd23f" stroke="#1d2b53" stroke-width="4"/>
    <ellipse cx="-6" cy="-3" rx="9" ry="3" fill="#ffffff" opacity="0.6"/>
  </g>
  <g transform="translate(128 106) scale(1.4)">
{hero}
  </g>
</svg>
"""
    Path(out).write_text(svg)


if __name__ == "__main__":
    main(sys.argv[1])
