#!/usr/bin/env python3
"""Writes the UI layouts assets/ui/MenuPage.json and assets/ui/GamePage.json (format: the
"UI layouts" section of docs/formats.md) for the 540 x 960 design screen, y up.

The game finds its widgets by tag among the children of a given parent, so the tags, kinds
and parents below are fixed by the code that reads them; everything else (positions,
pictures, decorations) is free. Decorations get tags from 1000 up so every tag is unique
among its siblings. Pictures are frames of ui/ui.plist unless they name a file.

Usage: make_layouts.py [OUT_DIR]   (default: assets/ui of the repository)
"""

import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

W, H = 540, 960
CX = W // 2

F_HUD = "fonts/hud.fnt"      # 36 px, outlined: numbers and titles
F_TITLE = "fonts/title.fnt"  # 28 px, outlined: button labels
F_BODY = "fonts/body.fnt"    # 22 px, plain: running text, tinted navy

WHITE = [255, 255, 255, 255]
NAVY = [29, 43, 83, 255]
ORANGE = [255, 140, 66, 255]
GREEN = [61, 220, 132, 255]
RED = [230, 57, 70, 255]
GOLD = [255, 204, 51, 255]
BACKDROP = [29, 43, 83, 165]
CLEAR = [0, 0, 0, 0]

ROLE_ORDER = [1, 5, 3, 4, 2]  # role index i shows role number ROLE_ORDER[i]


class Decor:
    """Hands out tags for widgets the code never looks up."""

    def __init__(self):
        self.next = 1000

    def tag(self):
        self.next += 1
        return self.next


def panel(tag, pos, size, children, image=None, color=CLEAR, anchor=None, visible=True,
          enabled=True, name=None):
    w = {"type": "panel", "tag": tag}
    if name:
        w["name"] = name
    w.update({"pos": pos, "size": size, "anchor": anchor or [0, 0], "visible": visible,
              "enabled": enabled, "color": color})
    if image:
        w["image"] = image
    w["children"] = children
    return w


def button(tag, pos, picture, text=None, font=F_TITLE, visible=True, enabled=True,
           children=None, disabled=None, pressed=None):
    w = {"type": "button", "tag": tag, "pos": pos, "normal": picture + ".png",
         "pressed": (pressed or picture + "_down") + ".png"}
    if disabled is not False:
        w["disabled"] = (disabled or picture + "_off") + ".png"
    if text:
        w.update({"text": text, "font": font, "textColor": WHITE})
    w.update({"visible": visible, "enabled": enabled})
    if children:
        w["children"] = children
    return w


def image(tag, pos, picture, scale=1.0, visible=True, enabled=True):
    w = {"type": "image", "tag": tag, "pos": pos, "image": picture}
    if scale != 1.0:
        w["scale"] = scale
    w.update({"visible": visible, "enabled": enabled})
    return w


def label(tag, pos, text, font=F_BODY, color=NAVY, align="center"):
    anchor = {"left": [0, 0.5], "center": [0.5, 0.5], "right": [1, 0.5]}[align]
    return {"type": "text", "tag": tag, "pos": pos, "anchor": anchor, "font": font,
            "text": text, "align": align, "color": color}


def root(children):
    return {"atlases": ["ui/ui.plist"],
            "root": panel(1, [0, 0], [W, H], children, name="root")}


def dialog_frame(d, card, card_y, title, title_y):
    """Card picture and title ribbon shared by every dialog."""
    return [image(d.tag(), [CX, card_y], card + ".png"),
            image(d.tag(), [CX, title_y], "ribbon.png"),
            label(d.tag(), [CX, title_y + 7], title, font=F_HUD, color=WHITE)]


# ------------------------------------------------------------------ main menu

def menu_page():
    d = Decor()
    main = panel(206, [0, 0], [W, H], [
        image(d.tag(), [CX, 800], "logo.png"),
        image(d.tag(), [CX, 628], "menu_hero.png", scale=0.8),
        button(208, [CX, 500], "btn_big", "PLAY"),
        button(210, [CX, 402], "btn", "HELP"),
        button(212, [CX, 316], "btn", "ABOUT"),
        button(214, [CX, 230], "btn", "MORE GAMES"),
        button(216, [CX, 144], "btn", "EXIT"),
        {"type": "checkbox", "tag": 219, "pos": [486, 904], "off": "music_on.png",
         "on": "music_off.png", "selected": False, "visible": True, "enabled": True},
        label(d.tag(), [CX, 50], "tilt - bounce - climb", color=[29, 43, 83, 150]),
    ], image="background/background0.png", name="main")

    # Information panels pop from the screen's centre, so they anchor there.
    centre = {"pos": [CX, H // 2], "anchor": [0.5, 0.5]}
    about = panel(220, centre["pos"], [W, H], dialog_frame(d, "panel_tall", 480, "ABOUT", 830) + [
        image(d.tag(), [CX, 700], "logo.png", scale=0.62),
        label(d.tag(), [CX, 580], "Updraft \u2014 made by the Updraft team"),
        label(d.tag(), [CX, 520], "Bounce from coin to coin, steer"),
        label(d.tag(), [CX, 490], "with a tilt and climb to the sky."),
    ] + [image(d.tag(), [CX + (i - 2) * 82, 396], "role_btn%d.png" % role, scale=0.85)
         for i, role in enumerate(ROLE_ORDER)] + [
        label(d.tag(), [CX, 300], "Pictures, sounds and code:"),
        label(d.tag(), [CX, 270], "the Updraft team", color=ORANGE, font=F_TITLE),
        label(d.tag(), [CX, 215], "Font: Quicksand (Open Font License)",
              color=[29, 43, 83, 180]),
        label(d.tag(), [CX, 160], "Thanks for playing!", font=F_TITLE, color=GREEN),
        button(222, [486, 842], "btn_close", disabled=False),
    ], color=BACKDROP, anchor=centre["anchor"], visible=False, name="about")

    rows = [("icon_tilt.png", 1.0, "Tilt your phone", "to steer the hero."),
            ("icon_coin.png", 1.3, "Touch coins", "to bounce higher."),
            ("icon_spring.png", 0.8, "Springboards give", "a big jump."),
            ("icon_spikes.png", 1.0, "Avoid the spikes!", "A shield saves you."),
            ("badge4.png", 0.55, "Climb high to earn", "rank badges.")]
    help_children = dialog_frame(d, "panel_tall", 480, "HOW TO PLAY", 830)
    y = 720
    for picture, scale, first, second in rows:
        help_children.append(image(d.tag(), [118, y], picture, scale=scale))
        help_children.append(label(d.tag(), [176, y + 15], first, align="left",
                                   font=F_TITLE, color=ORANGE))
        help_children.append(label(d.tag(), [176, y - 17], second, align="left"))
        y -= 106
    help_children += [
        label(d.tag(), [CX, 170], "Power-ups:", color=[29, 43, 83, 200]),
        image(d.tag(), [145, 128], "ind_shield.png", scale=0.8),
        image(d.tag(), [195, 128], "ind_shoes.png", scale=0.8),
        image(d.tag(), [245, 128], "ind_parachute.png", scale=0.8),
        image(d.tag(), [295, 128], "ind_magnet.png", scale=0.8),
        image(d.tag(), [345, 128], "ind_balloon.png", scale=0.8),
        image(d.tag(), [395, 128], "ind_skill.png", scale=0.8),
        button(536, [486, 842], "btn_close", disabled=False),
    ]
    help_panel = panel(534, centre["pos"], [W, H], help_children, color=BACKDROP,
                       anchor=centre["anchor"], visible=False, name="help")

    exit_panel = panel(227, [0, 0], [W, H], dialog_frame(d, "panel_small", 480, "EXIT", 666) + [
        label(d.tag(), [CX, 580], "Leave Updraft?", color=NAVY),
        button(229, [CX, 480], "btn_big", "EXIT"),
        button(231, [CX, 376], "btn", "BACK"),
    ], color=BACKDROP, visible=False, name="exit")

    return root([main, about, help_panel, exit_panel])


# ------------------------------------------------------------------ game page

RANK_SPOT = "badge%d.png"


def badges(tags, pos):
    return [image(tag, pos, RANK_SPOT % i, visible=False) for i, tag in enumerate(tags)]


def hud(d):
    indicators = [(470, "ind_magnet"), (472, "ind_shield"), (474, "ind_skill"),
                  (476, "ind_parachute"), (478, "ind_shoes"), (683, "ind_balloon")]
    return panel(188, [0, 0], [W, H], [
        image(d.tag(), [CX, 910], "hud_bar.png"),
        panel(192, [12, 882], [160, 58], [
            image(d.tag(), [30, 31], "icon_coin.png"),
            label(193, [56, 31], "0", font=F_HUD, color=GOLD, align="left"),
        ], image="box_money.png", name="money"),
        panel(505, [CX, 878], [200, 64], [
            label(506, [100, 34], "0", font=F_HUD, color=WHITE),
        ], image="box_score.png", anchor=[0.5, 0], name="score"),
        button(189, [498, 911], "btn_pause"),
        button(190, [54, 808], "btn_skill", children=[
            label(466, [71, 18], "0", font=F_TITLE, color=WHITE)]),
        button(191, [146, 808], "btn_wudi", children=[
            label(468, [71, 18], "0", font=F_TITLE, color=WHITE)]),
    ] + [image(tag, [490, 810], pic + ".png", visible=False) for tag, pic in indicators],
        name="hud")


def start_panel(d):
    return panel(6, [0, 0], [W, H], dialog_frame(d, "panel_card", 430, "BEST RANK", 720) + [
        image(d.tag(), [CX, 605], "badge_slot.png"),
    ] + badges([12, 14, 16, 18, 20, 22, 24, 26, 28], [CX, 605]) + [
        image(d.tag(), [CX, 494], "box_revive.png"),
        image(d.tag(), [236, 496], "icon_stamina.png"),
        label(11, [262, 496], "0", font=F_HUD, color=GOLD, align="left"),
        button(10, [CX, 395], "btn_big", "START"),
        button(9, [CX, 298], "btn", "ROLES"),
        button(8, [CX, 208], "btn", "BACK"),
    ], color=[29, 43, 83, 110], name="start")


def role_panel(d):
    xs = [CX + (i - 2) * 90 for i in range(5)]
    row_y = 352
    button_tags = [55, 56, 57, 58, 374]
    first = [376, 378, 380, 382, 384]
    second = [35, 43, 41, 39, 37]
    third = [44, 46, 48, 50, 52]
    children = dialog_frame(d, "panel_tall", 480, "CHOOSE A HERO", 830)
    children += [image(first[i], [xs[i], row_y], "role_glow.png", visible=False, enabled=False)
                 for i in range(5)]
    children += [button(button_tags[i], [xs[i], row_y], "role_btn%d" % ROLE_ORDER[i],
                        disabled=False) for i in range(5)]
    children += [image(second[i], [CX, 650], "role_big%d.png" % ROLE_ORDER[i], visible=False)
                 for i in range(5)]
    children += [image(third[i], [CX, 475], "role_plate%d.png" % ROLE_ORDER[i], visible=False)
                 for i in range(5)]
    children += [
        button(386, [CX, 246], "btn_big", "USE", visible=False, enabled=False),
        button(33, [CX, 152], "btn", "BACK"),
    ]
    return panel(30, [0, 0], [W, H], children, color=BACKDROP, visible=False, name="roles")


def pause_panel(d):
    return panel(195, [0, 0], [W, H], dialog_frame(d, "panel_small", 480, "PAUSED", 666) + [
        button(205, [CX, 552], "btn_big", "RESUME"),
        button(203, [CX, 448], "btn", "MENU"),
        label(d.tag(), [CX, 350], "Take a breath!", color=[29, 43, 83, 190]),
    ], color=BACKDROP, visible=False, name="pause")


def revive_panel(d):
    return panel(59, [0, 0], [W, H], dialog_frame(d, "panel_tall", 480, "OH NO!", 830) + [
        image(d.tag(), [CX, 706], "badge_slot.png"),
    ] + badges([63, 65, 67, 69, 71, 73, 75, 77, 79], [CX, 706]) + [
        panel(60, [CX, 560], [360, 132], [
            label(86, [95, 56], "0", font=F_HUD, color=ORANGE),
            label(84, [265, 56], "0", font=F_HUD, color=GREEN),
        ], image="box_scores.png", anchor=[0.5, 0.5], name="scores"),
        label(d.tag(), [CX, 452], "Revives left", color=[29, 43, 83, 200]),
        panel(61, [CX, 406], [150, 56], [
            image(d.tag(), [40, 30], "icon_heart.png"),
            label(83, [68, 30], "0", font=F_HUD, color=RED, align="left"),
        ], image="box_revive.png", anchor=[0.5, 0.5], name="revives"),
        button(82, [CX, 304], "btn_big", "REVIVE"),
        button(80, [CX, 202], "btn", "REPLAY"),
    ], color=BACKDROP, visible=False, name="revive")


def game_page():
    d = Decor()
    return root([hud(d), start_panel(d), role_panel(d), pause_panel(d), revive_panel(d)])


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "ui")
    os.makedirs(out_dir, exist_ok=True)
    for name, layout in [("MenuPage.json", menu_page()), ("GamePage.json", game_page())]:
        text = json.dumps(layout, indent=1, ensure_ascii=False) + "\n"
        with open(os.path.join(out_dir, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
