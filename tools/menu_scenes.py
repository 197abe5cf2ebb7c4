#!/usr/bin/env python3
"""Generates the menu screens: scenes/Logo.json, MainMenu.json, Levels.json, Options.json and
scenes/templates/menus.json.

Run it from anywhere (it writes into the repository it sits in); the JSON files it writes are
the content. Screen-space canvases are laid out in pixels of the 1920x1080 reference screen,
measured from the canvas anchor (x right, y up). A menu button is a canvas node with a Button
(its hit box), an Image, the member behaviour and a child "Text".
"""

import argparse
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "scenes")
WRITTEN = []

# Label colours of the button family (normal, the colour pointer exit restores).
NORMAL = [0.61, 0.494, 0.117, 1]
NAME_REST = [0.875, 0.74, 0.53, 0.39]
HINT = "#C3B6E6"
VALUE = "#FFF3DA"
CAPTION = "#D9B56A"
HOVER_CLIP = "hover"
CLICK_CLIP = "click"
# A level slot's name at rest: bright enough to read on a dim slot (the disabled button halves it).
SLOT_NAME_REST = [0.875, 0.74, 0.53, 0.85]


def obj(name, pos=None, comps=None, children=None, **extra):
    o = {"name": name}
    if pos is not None:
        o["position"] = pos
    o.update(extra)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def label(name, pos, text, size, color, align="Center", bold=True, max_width=None):
    c = {"type": "TextLabel", "text": text, "color": color, "size": size, "align": align,
         "bold": bold}
    if max_width:
        c["maxWidth"] = max_width
    return obj(name, pos, [c])


def image(name, pos, size, sprite=None, color=None, radius=0, children=None, active=None):
    c = {"type": "Image", "size": size}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if radius:
        c["cornerRadius"] = radius
    o = obj(name, pos, [c], children)
    if active is not None:
        o["active"] = active
    return o


def canvas(name, anchor="Center", order=0, children=None):
    return obj(name, comps=[{"type": "Canvas", "anchor": anchor, "sortingOrder": order}],
               children=children, layer="UI")


# Advance widths of the bold label font (em), for placing the hover gears beside a label.
BOLD_ADVANCE = {" ": 0.35, "i": 0.34, "l": 0.34, "j": 0.34, "f": 0.44, "t": 0.48, "r": 0.49,
                "I": 0.37, "m": 1.04, "w": 0.92, "M": 1.0, "W": 1.1}
GEAR_SIZE = 40  # the small gears on each side of a hovered label
GEAR_GAP = 28   # from the label's end to a gear's edge


def label_width(text, size):
    return sum(BOLD_ADVANCE.get(c, 0.8 if c.isupper() else 0.68) for c in text) * size


def hover_gears(text, text_size, width):
    """The two small gears a hovered button shows beside its label (HoverPanel switches them
    on and off); none where the panel has no room for them."""
    x = label_width(text, text_size) / 2 + GEAR_GAP + GEAR_SIZE / 2
    if not text or x + GEAR_SIZE / 2 + 16 > width / 2:
        return []
    return [obj("Gears", [0, 0], active=False, children=[
        image(f"Gear{side}", [sign * round(x), 0], [GEAR_SIZE, GEAR_SIZE], sprite="logo_gear")
        for side, sign in (("Left", -1), ("Right", 1))])]


def button(name, member, text, pos, size=(520, 108), text_size=60, fields=None, extra=None,
           sprite="button_panel"):
    behaviour = {"type": member, "soundManager": {"template": "SoundManager"},
                 "audioOver": HOVER_CLIP, "audioClick": CLICK_CLIP}
    behaviour.update(fields or {})
    comps = [{"type": "Image", "sprite": sprite, "size": list(size)},
             {"type": "Button", "size": list(size)}, behaviour] + (extra or [])
    children = [label("Text", [0, 0], text, text_size, NORMAL)]
    if sprite == "button_panel":
        comps.append({"type": "HoverPanel", "hoverSprite": "button_panel_hover"})
        children += hover_gears(text, text_size, size[0])
    return obj(name, pos, comps, children)


def backdrop(ground=True, decor=()):
    """The menu's world behind the canvases: dusk sky, stars, gears, mist, a floor row and the
    scene's own still pieces (decor) standing in front of them."""
    layers = [
        obj("Sky", [0, 0, 10], [{"type": "SpriteRenderer", "sprite": "sky", "fitView": True,
                                 "sortingOrder": -100}]),
        obj("SunGlow", [6, -4.5, 10], [{"type": "SpriteRenderer", "sprite": "sun_glow",
                                        "size": [22, 9], "sortingOrder": -95}]),
        obj("Stars", [0, 3, 10], [{"type": "SpriteRenderer", "sprite": "stars",
                                   "size": [48, 10], "tiled": True, "sortingOrder": -90}]),
    ]
    far = [(-11, 2.5, 11), (1, 3.8, 9), (12, 1.5, 10), (-2, -6, 8)]
    near = [(-12.5, -5.2, 8), (-6.5, 0.2, 5.2), (7.2, 1.6, 4.6), (12.6, -4.4, 8.5)]
    for i, (x, y, s) in enumerate(far, 1):
        layers.append(obj(f"FarGear_{i}", [x, y, 10], [{
            "type": "SpriteRenderer", "sprite": "gear_far", "size": [s, s],
            "sortingOrder": -80}]))
    for i, (x, y, s) in enumerate(near, 1):
        layers.append(obj(f"NearGear_{i}", [x, y, 10], [{
            "type": "SpriteRenderer", "sprite": "gear_near", "size": [s, s],
            "sortingOrder": -70}]))
    layers.append(obj("Mist", [0, -3.2, 10], [{"type": "SpriteRenderer", "sprite": "mist",
                                                "size": [40, 6], "sortingOrder": -60}]))
    if ground:
        layers.append(obj("Floor", [0, -7, 10], [{"type": "SpriteRenderer",
                                                  "sprite": "tile_top", "size": [40, 1],
                                                  "tiled": True, "sortingOrder": -50}]))
    layers += list(decor)
    layers.append(obj("Vignette", [0, 0, 10], [{"type": "SpriteRenderer", "sprite": "vignette",
                                                "fitView": True, "sortingOrder": 50}]))
    return obj("Main Camera", [0, 0, -10],
               [{"type": "Camera", "height": 15, "background": "#0D0B26"}], layers)


def services():
    return obj("PlayServicesManager", comps=[{"type": "PlayServicesManager"}])


def fade_overlay():
    return canvas("FadeCanvas", order=100, children=[
        image("ImageBlack", [0, 0], [4200, 2400], sprite="menu_black", color=[1, 1, 1, 1])])


def hint(text, y=-434):
    return obj("Hint", [0, y], [{"type": "Image", "sprite": "hint_pill", "size": [760, 60]}],
               [label("Text", [0, 0], text, 30, HINT, bold=False)])


def leaderboard_button(member, anchor="TopRight", pos=(-96, -100)):
    b = button("Leaderboard", member, "SCORES", list(pos), size=(132, 150), text_size=22,
               extra=[{"type": "OpenGoogleLeaderboard"}])
    b["children"] = [image("Icon", [0, 14], [88, 88], sprite="leaderboard_icon"),
                     label("Text", [0, -52], "SCORES", 22, NORMAL)]
    return canvas("CornerCanvas", anchor=anchor, order=20, children=[b])


def leaderboard_screen():
    """The local services client's screen: best scores and the twelve achievements."""
    # Two columns on a 1700 x 920 panel (x -850 to 850): the best runs from x -770, the
    # achievements from x -260 with each condition in a column of its own from x 150; both
    # headers on one line with a rule under each.
    header_y = 290
    scores = [label(f"Score_{i}", [-770, 292 - i * 72], "", 44, VALUE, "Left", max_width=440)
              for i in range(1, 6)]
    rows = []
    for i in range(12):
        y = 220 - i * 50
        rows.append(obj(f"Achievement_{i + 1}", [-260, y], children=[
            label("Name", [0, 0], "", 28, CAPTION, "Left", max_width=390),
            label("State", [410, 0], "", 24, HINT, "Left", bold=False, max_width=670)]))

    def header(name, x, text, width):
        return obj(name, [x, header_y], children=[
            label("Text", [0, 0], text, 30, CAPTION, "Left"),
            image("Rule", [width / 2, -30], [width, 3], color=[0.851, 0.659, 0.306, 0.6])])

    panel = canvas("LeaderboardCanvas", order=180, children=[
        obj("Blocker", [0, 0], [{"type": "Image", "sprite": "menu_black", "size": [4200, 2400],
                                 "color": [1, 1, 1, 0.78]},
                                {"type": "Button", "size": [4200, 2400]}]),
        image("Panel", [0, 0], [1700, 920], sprite="button_panel"),
        label("Title", [0, 372], "SCORES AND ACHIEVEMENTS", 60, "#FFD45A"),
        header("BestCaption", -770, "BEST RUNS", 440),
        obj("Scores", children=scores),
        header("AchCaption", -260, "ACHIEVEMENTS", 1080),
        obj("Achievements", children=rows),
        label("Hint", [0, -410], "Click or press Esc to close", 28, HINT, bold=False),
    ])
    panel["active"] = False
    return [obj("LeaderboardScreen", comps=[{"type": "LeaderboardScreen",
                                             "panel": {"object": "LeaderboardCanvas"}}]), panel]


# ---------------------------------------------------------------------------------------------
# Scenes


def logo_scene():
    return {"objects": [
        backdrop(ground=False),
        services(),
        obj("LogoScreen", comps=[{"type": "LogoScreen", "delay": 3}]),
        canvas("LogoCanvas", children=[
            image("Gear", [0, 170], [220, 220], sprite="logo_gear"),
            image("Title", [0, -40], [1010, 155], sprite="logo_title"),
            image("Rule", [0, -150], [520, 40], sprite="title_rule"),
            label("Tagline", [0, -230], "a clockwork runner", 40, CAPTION, bold=False),
        ]),
    ]}


def still(name, sprite, pos, size, angle=0):
    """A still sprite in the menu's world, in front of the backdrop."""
    o = obj(name, [pos[0], pos[1], 10], [{"type": "SpriteRenderer", "sprite": sprite,
                                          "size": list(size), "sortingOrder": -40}])
    if angle:
        o["rotation"] = angle
    return o


def main_menu_decor():
    """The runner on the floor with a trail of keys ahead of it, and an element further on."""
    keys = [(-7.35, -4.9, 14), (-6.55, -4.65, 8), (-5.75, -4.75, 4)]
    return [still("MenuRunner", "timen_run_2", (-9.2, -5.6), (0.9, 1.8))] + [
        still(f"MenuKey_{i}", "key", (x, y), (0.66, 0.32), a)
        for i, (x, y, a) in enumerate(keys, 1)] + [
        still("MenuElement", "element_4", (9.75, -4.2), (1.1, 1.1))]


def main_menu_scene():
    panel = obj("MenuPanel", [0, 540], children=[
        image("Title", [0, 295], [1240, 190], sprite="logo_title"),
        image("Rule", [0, 182], [680, 52], sprite="title_rule"),
        button("Play", "BtnPlay", "Play", [0, -20]),
        button("Options", "BtnOptions", "Options", [0, -154]),
        button("Exit", "BtnExit", "Exit", [0, -288]),
    ])
    more = obj("MoreGames", [-170, 130], [
        {"type": "Image", "sprite": "hint_pill", "size": [300, 70]},
        {"type": "Button", "size": [300, 70]},
        {"type": "HoverPanel", "hoverSprite": "button_panel_hover"},
        {"type": "MoreGamesButton", "mainMenu": {"object": "MainMenuInterface"}}],
        [label("TextName", [0, 0], "More games", 30, CAPTION, bold=False)])
    return {"objects": [
        backdrop(decor=main_menu_decor()),
        services(),
        obj("MainMenuInterface", comps=[{
            "type": "MainMenuInterface", "musicLaunch": {"template": "MusicMenu"},
            "imageBlack": {"object": "FadeCanvas/ImageBlack"},
            "moveMenu": {"object": "MenuCanvas/MenuPanel"},
            "moreGamesUrl": "https://mainspring.games/more"}]),
        canvas("MenuCanvas", order=10, children=[panel, hint(
            "Tap or press Space to jump  \u00b7  Esc pauses")]),
        leaderboard_button("BtnLeaderboard"),
        canvas("MoreCanvas", anchor="BottomRight", order=20, children=[more]),
        fade_overlay(),
    ] + leaderboard_screen()}



# The eight worlds of the shop: name, sky top and bottom, track top and body, far silhouettes.
WORLDS = [
    ("Clockwork Dusk", "#1A1748", "#9A4F72", "#D9A84E", "#5A6279", "#4A3B7E"),
    ("World of Watches", "#2A0E1E", "#C9733A", "#E8A98A", "#3B2418", "#6E2F2A"),
    ("City of Mechanisms", "#07121F", "#1E5A66", "#5FA38E", "#2B3440", "#142B3A"),
    ("The Factory", "#1B1714", "#4A3A2C", "#6B6F76", "#2E2A26", "#3A2E24"),
    ("Bottomless Ocean", "#0B3D5C", "#020915", "#2C3A45", "#1A242C", "#12506E"),
    ("Dump of Mechanisms", "#2B2A1F", "#9C8F4A", "#7A4A2A", "#3A2A1E", "#4E4A30"),
    ("Sealed", "#1A1530", "#0E0B1E", "#7A5221", "#452A0F", "#2A2244"),
    ("Sealed", "#1A1530", "#0E0B1E", "#7A5221", "#452A0F", "#2A2244"),
]


def world_picture(n):
    """A small framed scene of world n in its palette (reference pixels, 375 x 218)."""
    name, top, bottom, rail, body, far = WORLDS[n - 1]
    shapes = [{"rect": [0, 0, 375, 218], "radius": 14, "gradient": [top, bottom]}]
    if n <= 6:
        shapes += [
            {"gear": [-120, 20, 70, 56], "teeth": 12, "color": far, "opacity": 0.8},
            {"gear": [110, 40, 90, 72], "teeth": 14, "color": far, "opacity": 0.6},
            {"circle": [150, 70, 3], "color": "#FFF1D6", "repeat": {"count": 5, "step": [-60, 7]}},
            {"rect": [0, -80, 375, 58], "color": body},
            {"rect": [0, -54, 375, 8], "color": rail},
            {"use": "timen_run_2", "at": [-90, -15], "scale": 44},
        ]
        if n == 1:
            shapes.append({"use": "key", "at": [-30, 20], "scale": 60, "rotate": 14,
                           "repeat": {"count": 3, "step": [40, 4]}})
        if n == 2:
            shapes.append({"circle": [80, 30, 80], "color": "#F6E7D0", "stroke": "#B07D33",
                           "strokeWidth": 6})
            shapes.append({"line": [[80, 30], [80, 90]], "width": 6, "color": "#2A1607"})
            shapes.append({"line": [[80, 30], [120, 10]], "width": 5, "color": "#2A1607"})
        if n == 3:
            shapes += [{"rect": [40 + 45 * i, -10 + 25 * (i % 2), 36, 120 + 30 * (i % 3)],
                        "color": "#0C1C28"} for i in range(4)]
            shapes.append({"rect": [40, 0, 6, 8], "color": "#FFC766",
                           "repeat": {"count": 8, "step": [20, 9]}})
            shapes.append({"circle": [150, 80, 18], "color": "#E9F2E4"})
        if n == 4:
            shapes.append({"rect": [90, 10, 110, 110], "color": "#2E2A26"})
            shapes.append({"circle": [0, -110, 150], "radial": ["#FF7A2F80", "#FF7A2F00"]})
        if n == 5:
            shapes.append({"ellipse": [80, 20, 14, 8], "color": "#C9D2DF",
                           "repeat": {"count": 4, "step": [-35, 14]}})
            shapes.append({"circle": [40, 50, 16], "color": "#B7A6FF", "opacity": 0.6})
        if n == 6:
            shapes.append({"gear": [60, -40, 40, 30], "teeth": 9, "color": "#9AA3A8",
                           "repeat": {"count": 3, "step": [50, 6]}})
    else:
        shapes += [{"rect": [0, 0, 150, 200], "radius": 10,
                    "gradient": ["#8A5A2E", "#5A3A1E"], "stroke": "#452A0F",
                    "strokeWidth": 4},
                   {"circle": [-60, 80, 4], "color": "#D9A84E",
                    "repeat": {"count": 5, "step": [0, -40]}},
                   {"circle": [60, 80, 4], "color": "#D9A84E",
                    "repeat": {"count": 5, "step": [0, -40]}}]
    return {"size": [375, 218], "slice": 20, "comment": f"the shop picture of {name}",
            "shapes": shapes}


def lock_shapes():
    return [{"ring": [0, 18, 34, 24], "from": 0, "to": 180, "color": "#C9D2DF"},
            {"rect": [0, -18, 92, 72], "radius": 12, "gradient": ["#FFE39A", "#D9A84E", "#94601F"],
             "stroke": "#452A0F", "strokeWidth": 3},
            {"circle": [0, -10, 9], "color": "#2A1607"},
            {"rect": [0, -28, 7, 22], "color": "#2A1607"}]


def menu_sprites():
    sprites = {"menu_black": {"size": [100, 100], "comment": "the black overlays",
                              "shapes": [{"rect": [0, 0, 100, 100], "color": "#000000"}]},
               "shop_lock": {"size": [100, 100], "comment": "a lock over a locked slot",
                             "outline": {"color": "#160E24", "width": 3},
                             "shapes": lock_shapes()}}
    for n in range(1, 9):
        pic = world_picture(n)
        sprites[f"shop_world_{n}"] = pic
        locked = dict(pic)
        locked["shapes"] = pic["shapes"] + [
            {"rect": [0, 0, 375, 218], "radius": 14, "color": "#0A0719", "opacity": 0.35}] + [
            dict(sh, **{"at": [0, 0]}) if False else sh for sh in
            [{"use": "shop_lock", "at": [0, 0], "scale": 0.9}]]
        locked["comment"] = f"the shop picture of {WORLDS[n - 1][0]}, locked"
        sprites[f"shop_world_{n}_locked"] = locked
    return {"comment": "Sprites of the menu screens, in reference pixels (canvas images).",
            "sprites": sprites}


def refusal(n, sealed):
    """The answer of a slot that cannot be bought or started: a widget over the slot, clickable
    while the slot's button is disabled; its message (and a sealed slot's stamp) draw bright."""
    kids = [obj("Message", [0, 42], [{"type": "Image", "sprite": "hint_pill", "size": [360, 56]},
                                     {"type": "TextLabel", "text": "", "color": "#FFD45A",
                                      "size": 30, "align": "Center", "bold": True}])]
    if sealed:
        kids.insert(0, label("Stamp", [0, 42], "SEALED", 44, "#C9D2DF"))
    return obj("Refusal", [0, 0], [{"type": "Button", "size": [405, 333], "enabled": sealed},
                                   {"type": "SlotRefusal", "slot": n, "sealed": sealed,
                                    "soundManager": {"template": "SoundManager"},
                                    "audioRefuse": "refuse"}], kids)


def levels_scene():
    xs = [-660, -220, 220, 660]
    ys = [203, -160]
    slots = []
    lci = {"type": "LevelChoiceInterface", "musicLaunch": {"template": "MusicMenu"}}
    for n in range(1, 9):
        x, y = xs[(n - 1) % 4], ys[(n - 1) // 4]
        name = WORLDS[n - 1][0]
        price = [0, 0, 100, 200, 400, 700, 1000, 1500, 2000][n]
        obj_name = f"Level_{n}" if n <= 6 else f"Slot_{n}"
        sealed = n > 6
        # A sealed slot's button stays disabled: it dims as a slot out of reach.
        button_comp = {"type": "Button", "size": [405, 333]}
        if sealed:
            button_comp["enabled"] = False
        comps = [{"type": "Image", "sprite": "button_panel", "size": [405, 333]}, button_comp]
        if n <= 6:
            comps.append({"type": f"Level_{n}", "windowPerehod": {"template": "WindowPerehod"},
                          "soundManager": {"template": "SoundManager"},
                          "audioClick": CLICK_CLIP, "audioUnlock": "unlock"})
            comps.append({"type": "SlotName"})
        picture = "shop_world_1" if n == 1 else f"shop_world_{n}_locked"
        children = [
            image("Picture", [0, 42], [375, 218], sprite=picture),
            obj("Number", [-160, 130], [{"type": "Image", "sprite": "hint_pill",
                                         "size": [44, 44]}],
                [label("Text", [0, 0], str(n), 26, VALUE)]),
            label("TextName", [0, -100], name, 27, SLOT_NAME_REST if n <= 6 else "#8A7F9A"),
        ]
        if n == 1:
            children.append(label("Play", [0, -140], "PLAY", 26, HINT))
        else:
            open_label = label("Play", [0, 2], "PLAY", 26, HINT)
            open_label["components"][0]["enabled"] = False
            children.append(obj("Price", [0, -142], [{"type": "Image", "sprite": "hint_pill",
                                                     "size": [220, 46]}, {"type": "PriceTag"}], [
                image("KeyIcon", [-55, 0], [58, 30], sprite="hud_key_icon",
                      color=[0.5, 0.5, 0.5, 1]),
                label("TextPlata", [-10, 0], str(price), 32, [0.5, 0.47, 0.45, 1], "Left"),
                open_label]))
            i = n
            lci[f"buttonLevel_{i}"] = {"object": f"SlotCanvas/{obj_name}"}
            lci[f"imageLevel_{i}"] = {"object": f"SlotCanvas/{obj_name}/Picture"}
            lci[f"iconLevel_{i}"] = f"shop_world_{n}"
            lci[f"textPlata_{i}"] = {"object": f"SlotCanvas/{obj_name}/Price/TextPlata"}
            lci[f"keyImage_{i}"] = {"object": f"SlotCanvas/{obj_name}/Price/KeyIcon"}
        if n > 1:
            children.append(refusal(n, sealed))
        slots.append(obj(obj_name, [x, y], comps, children))
    # Reorder the interface's fields in their declared order.
    ordered = {"type": "LevelChoiceInterface"}
    for prefix in ("buttonLevel_", "imageLevel_", "iconLevel_", "textPlata_", "keyImage_"):
        for i in range(2, 9):
            ordered[f"{prefix}{i}"] = lci[f"{prefix}{i}"]
    ordered["musicLaunch"] = lci["musicLaunch"]
    # Room for five digits at full size (14 px from the right edge); more are drawn smaller.
    keys_box = obj("KeysBox", [-230, -96], [{"type": "Image", "sprite": "hud_panel",
                                             "size": [340, 104], "cornerRadius": 22}], [
        image("KeyIcon", [-110, 0], [74, 38], sprite="hud_key_icon"),
        obj("KeysText", [-56, 0], [{"type": "TextLabel", "text": "0", "color": "#FFD23F",
                                    "size": 56, "align": "Left", "maxWidth": 212},
                                   {"type": "KeysLabel"}])])
    return {"objects": [
        backdrop(ground=False),
        services(),
        obj("LevelChoiceInterface", comps=[ordered]),
        canvas("TitleCanvas", anchor="Top", order=5, children=[
            label("Title", [0, -95], "CHOOSE A WORLD", 96, "#FFD45A")]),
        canvas("KeysCanvas", anchor="TopRight", order=5, children=[keys_box]),
        canvas("SlotCanvas", order=10, children=slots + [
            label("Hint", [0, -363], "Keys buy worlds; a dim slot needs more keys",
                  28, HINT, bold=False)]),
        canvas("BottomCanvas", anchor="Bottom", order=10, children=[
            button("MainMenu", "BtnMainMenuLevels", "Main menu", [-210, 82], size=(360, 84),
                   text_size=40),
            button("Exit", "BtnExitLevels", "Exit", [210, 82], size=(360, 84), text_size=40)]),
        leaderboard_button("BtnLeaderboardLevels", "BottomRight", (-150, 110)),
    ] + leaderboard_screen()}


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(") and "VERSION" in line:
                return line.split("VERSION")[1].split()[0].rstrip(")")
    return "0.1"


def options_scene():
    def panel(name, x, children):
        return obj(name, [x, 0], children=children)

    def switch(name, member, text, pos, panel_field, panel_path, size=(520, 100)):
        return button(name, member, text, pos, size=size, text_size=52,
                      fields={panel_field: {"object": panel_path},
                              "uiOptions": {"object": "OptionsCanvas/UiOptions"}},
                      extra=[{"type": "OptionsPanelSwitch"}])

    vol = "OptionsCanvas/UiVolume"
    reset = "OptionsCanvas/UiResetData"
    gen = "OptionsCanvas/UiGenerals"
    options = panel("UiOptions", 0, [
        label("Title", [0, 330], "OPTIONS", 110, "#FFD45A"),
        switch("Volume", "BtnVolume", "Volume", [0, 150], "uiVolume", vol),
        switch("ResetData", "BtnResetData", "Reset data", [0, 20], "uiResetData", reset),
        switch("Generals", "BtnGenerals", "General", [0, -110], "uiGenerals", gen),
        button("Back", "BtnBackOptions", "Back", [0, -280], size=(420, 96), text_size=48),
    ])

    def slider(name, behaviour, y, caption):
        return obj(name + "Row", [0, y], children=[
            label("Caption", [-520, 0], caption, 44, CAPTION, "Left"),
            obj(name, [110, 0], [{"type": "Slider", "value": 0.5, "minValue": 0,
                                  "maxValue": 1, "size": [600, 64]},
                                 {"type": behaviour}]),
            obj("Value", [460, 0], [{"type": "TextLabel", "text": "50 %", "color": VALUE,
                                     "size": 40, "align": "Left", "bold": True},
                                    {"type": "SliderValue",
                                     "slider": {"object": f"OptionsCanvas/UiVolume/{name}Row/{name}"}}])])

    volume = panel("UiVolume", 5000, [
        label("Title", [0, 330], "VOLUME", 96, "#FFD45A"),
        obj("Panel", [0, 40], [{"type": "Image", "sprite": "button_panel",
                                "size": [1300, 420]}]),
        slider("MusicSlider", "MusicVolume", 130, "Music"),
        slider("SoundSlider", "SoundVolume", -50, "Sounds"),
        switch("BackVolume", "BtnBackVolume", "Back", [0, -280], "uiVolume", vol,
               size=(420, 96)),
    ])
    erased = ("keys, best and total scores, the levels bought, the death and pickup counters "
              "and the bonus-run resume flag")
    reset_panel = panel("UiResetData", 5000, [
        label("Title", [0, 330], "RESET DATA", 96, "#FFD45A"),
        obj("Panel", [0, 80], [{"type": "Image", "sprite": "button_panel",
                                "size": [1500, 300]}]),
        label("Line1", [0, 170], "Resetting erases your progress:", 40, VALUE),
        label("Line2", [0, 100], "your keys, best and total scores, the levels you bought,", 32,
              CAPTION, bold=False),
        label("Line3", [0, 50], "the death and pickup counters and a run waiting after a portal.",
              32, CAPTION, bold=False),
        label("Line4", [0, -10], "Music and sound volumes are kept. This cannot be undone.", 32,
              HINT, bold=False),
        button("DeleteAll", "DeleteAll", "Reset progress", [-300, -150], size=(520, 100),
               text_size=48, fields={"uiResetData": {"object": reset},
                                     "uiOptions": {"object": "OptionsCanvas/UiOptions"}}),
        switch("Keep", "BtnBackResetData", "Keep progress", [300, -150], "uiResetData", reset),
        button("BackReset", "BackResetData", "Back", [0, -290], size=(420, 96), text_size=48,
               fields={"uiResetdata": {"object": reset},
                       "uiOptions": {"object": "OptionsCanvas/UiOptions"}}),
    ])
    general = panel("UiGenerals", 5000, [
        label("Title", [0, 330], "GENERAL", 96, "#FFD45A"),
        obj("Panel", [0, 60], [{"type": "Image", "sprite": "button_panel",
                                "size": [1300, 420]}]),
        label("Controls", [-560, 210], "CONTROLS", 36, CAPTION, "Left"),
        label("C1", [-560, 150], "Click, tap or Space: jump (hold to fly where you can)", 32,
              VALUE, "Left", bold=False),
        label("C2", [-560, 100], "Esc: pause and resume    R: run again    F11: full screen",
              32, VALUE, "Left", bold=False),
        button("Fullscreen", "ImageActive", "", [0, -10], size=(520, 90), text_size=40,
               extra=[{"type": "FullscreenSwitch"}]),
        label("Version", [0, -110], "Mainspring version " + version(), 30, HINT, bold=False),
        switch("BackGenerals", "BtnBackGenerals", "Back", [0, -280], "uiGenerals", gen,
               size=(420, 96)),
    ])
    # The fullscreen control is an ImageActive (alpha highlight) with our switch behaviour.
    fs = general["children"][5]
    fs["components"] = [{"type": "Image", "sprite": "button_panel", "size": [520, 90]},
                        {"type": "Button", "size": [520, 90]}, {"type": "ImageActive"},
                        {"type": "FullscreenSwitch"}]
    fs["children"] = [label("TextName", [0, 0], "Full screen: off", 40, NAME_REST)]
    return {"objects": [
        backdrop(),
        services(),
        canvas("OptionsCanvas", order=10, children=[options, volume, reset_panel, general]),
    ]}


def templates():
    return {"templates": [
        obj("MusicMenu", comps=[{"type": "AudioSource", "clip": "music_menu", "loop": True,
                                 "playOnStart": True, "volume": 0.5},
                                {"type": "MusicManager"}]),
        # The transition window: placed in the world by the level behaviours, it draws on a
        # screen-space canvas of its own over the whole screen while the level loads.
        obj("WindowPerehod", children=[canvas("Canvas", order=150, children=[
            image("Dim", [0, 0], [4200, 2400], sprite="menu_black", color=[1, 1, 1, 0.72]),
            image("Panel", [0, 0], [760, 240], sprite="button_panel"),
            image("Gear", [-250, 0], [130, 130], sprite="logo_gear"),
            label("Text", [60, 0], "Winding up…", 64, "#FFD45A"),
        ])]),
    ]}


def write(name, data):
    path = os.path.join(SCENES, name)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    WRITTEN.append(path)


def main():
    global ROOT, SCENES
    parser = argparse.ArgumentParser(
        prog="tools/menu_scenes.py",
        description="Writes the menu screens (Logo, MainMenu, Levels, Options) and their "
        "templates and sprites into ROOT/scenes/.")
    parser.add_argument("root", nargs="?", default=ROOT,
                        help="the repository to write into (default: the one this script is in)")
    ROOT = parser.parse_args().root
    SCENES = os.path.join(ROOT, "scenes")
    if not os.path.isdir(SCENES):
        parser.error(f"{SCENES} is not a folder")
    write("Logo.json", logo_scene())
    write("MainMenu.json", main_menu_scene())
    write("Levels.json", levels_scene())
    write("Options.json", options_scene())
    write(os.path.join("sprites", "menus.json"), menu_sprites())
    write(os.path.join("templates", "menus.json"), templates())
    print("menu_scenes: wrote " + ", ".join(os.path.relpath(p, ROOT) for p in WRITTEN))


if __name__ == "__main__":
    main()
