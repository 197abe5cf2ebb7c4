#!/usr/bin/env python3
"""Generates the menu screens: scenes/Logo.json, MainMenu.json, Levels.json, Options.json and
scenes/templates/menus.json.

Run it from anywhere (it writes into the repository it sits in); the JSON files it writes are
the content. Screen-space canvases are laid out in pixels of the 1920x1080 reference screen,
measured from the canvas anchor (x right, y up). A menu button is a canvas node with a Button
(its hit box), an Image, the member behaviour and a child "Text".
"""

import json
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "scenes")

# Label colours of the button family (normal, the colour pointer exit restores).
NORMAL = [0.61, 0.494, 0.117, 1]
NAME_REST = [0.875, 0.74, 0.53, 0.39]
HINT = "#C3B6E6"
VALUE = "#FFF3DA"
CAPTION = "#D9B56A"
HOVER_CLIP = "hover"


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


def label(name, pos, text, size, color, align="Center", bold=True):
    return obj(name, pos, [{"type": "TextLabel", "text": text, "color": color, "size": size,
                            "align": align, "bold": bold}])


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


def button(name, member, text, pos, size=(520, 108), text_size=60, fields=None, extra=None,
           sprite="button_panel"):
    behaviour = {"type": member, "soundManager": {"template": "SoundManager"},
                 "audioOver": HOVER_CLIP}
    behaviour.update(fields or {})
    comps = [{"type": "Image", "sprite": sprite, "size": list(size)},
             {"type": "Button", "size": list(size)}, behaviour] + (extra or [])
    return obj(name, pos, comps, [label("Text", [0, 0], text, text_size, NORMAL)])


def backdrop(ground=True):
    """The menu's world behind the canvases: dusk sky, stars, gears, mist and a floor row."""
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
    return obj("Hint", [0, y], [{"type": "Image", "sprite": "hint_pill", "size": [620, 60]}],
               [label("Text", [0, 0], text, 30, HINT, bold=False)])


def leaderboard_button(member):
    b = button("Leaderboard", member, "SCORES", [-96, -100], size=(132, 150), text_size=22,
               extra=[{"type": "OpenGoogleLeaderboard"}])
    b["children"] = [image("Icon", [0, 14], [88, 88], sprite="leaderboard_icon"),
                     label("Text", [0, -52], "SCORES", 22, NORMAL)]
    return canvas("CornerCanvas", anchor="TopRight", order=20, children=[b])


# ---------------------------------------------------------------------------------------------
# Scenes


def logo_scene():
    return {"objects": [
        backdrop(ground=False),
        services(),
        obj("LogoScreen", comps=[{"type": "LogoScreen", "delay": 3}]),
        canvas("LogoCanvas", children=[
            image("Gear", [0, 170], [220, 220], sprite="logo_gear"),
            image("Title", [0, -40], [1240, 190], sprite="logo_title"),
            image("Rule", [0, -150], [520, 40], sprite="title_rule"),
            label("Tagline", [0, -230], "a clockwork runner", 40, CAPTION, bold=False),
        ]),
    ]}


def main_menu_scene():
    panel = obj("MenuPanel", [0, 540], children=[
        image("Title", [0, 295], [1240, 190], sprite="logo_title"),
        image("Rule", [0, 182], [520, 40], sprite="title_rule"),
        button("Play", "BtnPlay", "Play", [0, -20]),
        button("Options", "BtnOptions", "Options", [0, -154]),
        button("Exit", "BtnExit", "Exit", [0, -288]),
    ])
    more = obj("MoreGames", [-170, 60], [
        {"type": "Button", "size": [300, 70]},
        {"type": "ImageActive"},
        {"type": "MoreGamesButton", "mainMenu": {"object": "MainMenuInterface"}}],
        [label("TextName", [0, 0], "More games", 30, NAME_REST, bold=False)])
    return {"objects": [
        backdrop(),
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
    ]}


def templates():
    return {"templates": [
        obj("MusicMenu", comps=[{"type": "AudioSource", "clip": "music_menu", "loop": True,
                                 "playOnStart": True, "volume": 0.5}]),
    ]}


def write(name, data):
    path = os.path.join(SCENES, name)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("Logo.json", logo_scene())
    write("MainMenu.json", main_menu_scene())
    write(os.path.join("templates", "menus.json"), templates())


if __name__ == "__main__":
    main()
