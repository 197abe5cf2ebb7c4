"""Vector sprites of the worlds of levels 2 to 4 (watches, the city of mechanisms, the
factory): tiles in each world's materials, sky, far and near silhouettes, ambient pieces.
Writes scenes/sprites/world_<name>.json. Hazards stay red and keys gold everywhere: those
sprites are shared."""

import os

from content.pieces import SCENES, write


def tile(frame, light, dark, face, inset_dark, inset_light, inset, rivet, rail=None, rivets_top=0.24):
    """A 1 x 1 bevelled tile with a recessed panel and four rivets; with `rail`, a bright
    walkable edge along its top (the rail's colours top to bottom)."""
    s = [
        {"rect": [0, 0, 1, 1], "color": frame},
        {"rect": [-0.012, 0.012, 0.952, 0.952], "color": light},
        {"rect": [0.012, -0.012, 0.952, 0.952], "color": dark},
        {"rect": [0, 0, 0.93, 0.93], "gradient": face},
        {"rect": [-0.006, -0.054 if rail else 0.006, 0.64, 0.56 if rail else 0.64],
         "color": inset_dark},
        {"rect": [0.006, -0.066 if rail else -0.006, 0.64, 0.56 if rail else 0.64],
         "color": inset_light},
        {"rect": [0, -0.06 if rail else 0, 0.62, 0.54 if rail else 0.62], "gradient": inset},
    ]
    top = rivets_top if rail else 0.385
    for y, c in ((top, top + 0.012), (-0.385, -0.373)):
        s.append({"circle": [-0.385, y, 0.042],
                  "radial": [[0, rivet[0]], [0.5, rivet[1]], [1, rivet[2]]],
                  "radialCenter": [-0.397, c], "radialRadius": 0.06,
                  "repeat": {"count": 2, "step": [0.77, 0]}})
    if rail:
        s += [
            {"rect": [0, 0.32, 1, 0.08], "gradient": ["#160E2473", "#160E2400"]},
            {"rect": [0, 0.372, 1, 0.024], "color": "#160E24"},
            {"rect": [0, 0.44, 1, 0.12], "gradient": rail},
            {"rect": [0, 0.488, 1, 0.012], "color": "#FFFFFF", "opacity": 0.55},
        ]
    return {"size": [1, 1], "shapes": s}


def flip_rail(t):
    """The same tile with its rail on the underside (ceiling rows)."""
    out = {"size": t["size"], "shapes": []}
    for sh in t["shapes"]:
        sh = dict(sh)
        for key in ("rect", "circle"):
            if key in sh:
                v = list(sh[key])
                v[1] = -v[1]
                sh[key] = v
        if "radialCenter" in sh:
            sh["radialCenter"] = [sh["radialCenter"][0], -sh["radialCenter"][1]]
        if "gradient" in sh and "rect" in sh and sh["rect"][3] < 0.2:
            g = sh["gradient"]
            sh["gradient"] = list(reversed(g)) if not isinstance(g[0], list) else \
                [[1 - t_, c] for t_, c in reversed(g)]
        out["shapes"].append(sh)
    return out


def sky(stops, comment):
    return {"size": [1, 1], "detail": 0.25, "comment": comment,
            "shapes": [{"rect": [0, 0, 1, 1], "gradient": stops}]}


def glow(color, comment, peak=0x58):
    """An additive glow fading from `peak` (alpha, 0..255) at its centre to nothing at its edge."""
    stops = [(0, 1.0), (0.25, 0.82), (0.5, 0.48), (0.75, 0.18), (1, 0.0)]
    return {"size": [1, 1], "detail": 0.25, "blend": "add", "comment": comment,
            "shapes": [{"circle": [0, 0, 0.5], "radial": [
                [t, color + "%02X" % round(peak * k)] for t, k in stops]}]}


def vignette(ink):
    return {"size": [1, 1], "detail": 0.25, "shapes": [{"rect": [0, 0, 1, 1], "radial": [
        [0, ink + "00"], [0.62, ink + "00"], [0.85, ink + "44"], [1, ink + "80"]],
        "radialRadius": 0.71}]}


ROMAN = ["XII", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI"]


def clock_face(face, rim, ink, opacity, blur):
    """A clock face of radius 1 with roman numerals and minute ticks (hands are their own
    sprites so that they can turn)."""
    import math
    s = [
        {"circle": [0, 0, 1.0], "color": rim},
        {"circle": [0, 0, 0.93], "radial": [[0, face[0]], [0.8, face[1]], [1, face[2]]]},
        {"ring": [0, 0, 0.86, 0.84], "color": ink},
        {"rect": [0, 0.8, 0.012, 0.05], "color": ink,
         "repeat": {"count": 60, "angle": 6, "pivot": [0, 0]}},
        {"rect": [0, 0.785, 0.03, 0.09], "color": ink,
         "repeat": {"count": 12, "angle": 30, "pivot": [0, 0]}},
    ]
    for i, numeral in enumerate(ROMAN):
        a = math.radians(90 - 30 * i)
        s.append({"text": numeral, "at": [round(0.64 * math.cos(a), 4), round(0.64 * math.sin(a), 4)],
                  "size": 0.16, "color": ink})
    s.append({"circle": [0, 0, 0.06], "color": ink})
    return {"size": [2, 2], "blur": blur, "shapes": [dict(x, opacity=opacity) if "opacity" not in x
                                                     else x for x in s]}


def hand(length, width, color, opacity=1.0):
    """A clock hand of the given length pointing up from the sprite's centre."""
    return {"size": [2 * length, 2 * length], "shapes": [
        {"polygon": [[-width / 2, -0.12 * length], [width / 2, -0.12 * length],
                     [width * 0.25, length * 0.92], [0, length], [-width * 0.25, length * 0.92]],
         "color": color, "opacity": opacity},
        {"circle": [0, 0, width * 0.9], "color": color, "opacity": opacity}]}


def balance_wheel(color, rim, opacity):
    return {"size": [2, 2], "blur": 0.01, "shapes": [
        {"ring": [0, 0, 1.0, 0.86], "color": color, "opacity": opacity},
        {"rect": [0, 0, 1.8, 0.1], "color": color, "opacity": opacity,
         "repeat": {"count": 3, "angle": 60, "pivot": [0, 0]}},
        {"circle": [0, 0, 0.16], "color": rim, "opacity": opacity},
        {"circle": [0.93, 0, 0.07], "color": rim, "opacity": opacity,
         "repeat": {"count": 8, "angle": 45, "pivot": [0, 0]}},
    ]}


def hairspring(color, opacity):
    import math
    pts = []
    for i in range(0, 200):
        t = i / 199 * 5 * 2 * math.pi
        r = 0.08 + 0.9 * i / 199
        pts.append([round(r * math.cos(t), 4), round(r * math.sin(t), 4)])
    return {"size": [2, 2], "shapes": [{"line": pts, "width": 0.035, "color": color,
                                        "opacity": opacity}]}


def gear(color, opacity, teeth=12, blur=0.0, rim_light=None):
    s = [{"gear": [0, 0, 1.0, 0.83], "teeth": teeth, "tip": 0.34, "base": 0.56, "rim": 0.15,
          "hub": 0.24, "hole": 0.09, "spokes": 6, "spokeWidth": 0.15, "color": color,
          "opacity": opacity}]
    if rim_light:
        s.append({"ring": [0, 0, 0.99, 0.9], "from": 205, "to": 335, "color": rim_light,
                  "opacity": 0.35})
    d = {"size": [2, 2], "shapes": s}
    if blur:
        d["blur"] = blur
    return d


def tower(w, h, body, windows, roof, opacity, seed, cog=True, chimney=True, lit=0.45):
    """A tower silhouette w x h standing on its base (origin at its centre), windows lit at
    random, a chimney and a cog on the roof."""
    import random
    rnd = random.Random(seed)
    s = [{"rect": [0, 0, w, h], "color": body, "opacity": opacity}]
    top = h / 2
    if chimney:
        s.append({"rect": [w * 0.28, top + 0.5, 0.3, 1.0], "color": body, "opacity": opacity})
    if cog:
        s.append({"gear": [-w * 0.2, top + 0.35, 0.55, 0.44], "teeth": 9, "tip": 0.34,
                  "base": 0.56, "rim": 0.1, "hub": 0.14, "spokes": 4, "spokeWidth": 0.08,
                  "color": roof, "opacity": opacity})
    s.append({"rect": [0, top - 0.1, w + 0.2, 0.2], "color": roof, "opacity": opacity})
    cols = max(1, int((w - 0.4) / 0.55))
    rows = max(1, int((h - 0.8) / 0.8))
    x0 = -(cols - 1) * 0.55 / 2
    for r_ in range(rows):
        for c in range(cols):
            if rnd.random() < lit:
                s.append({"rect": [round(x0 + c * 0.55, 3), round(top - 0.7 - r_ * 0.8, 3), 0.26, 0.38],
                          "color": windows, "opacity": round(0.6 + 0.4 * rnd.random(), 2)})
    return {"size": [w, h], "shapes": s}


def moon(color):
    return {"size": [3, 3], "shapes": [
        {"circle": [0, 0, 1.5], "radial": [[0, color + "40"], [0.6, color + "18"], [1, color + "00"]],
         "layer": "under"},
        {"circle": [0, 0, 0.8], "radial": [[0, "#FFFFFF"], [0.6, color], [1, "#B9C9BE"]]},
        {"circle": [0.25, 0.2, 0.13], "color": "#C7D3C9", "opacity": 0.6},
        {"circle": [-0.3, -0.15, 0.09], "color": "#C7D3C9", "opacity": 0.5}]}


def cloud(w, h, color, shade, seed):
    import random
    rnd = random.Random(seed)
    s = []
    n = 5
    for i in range(n):
        cx = -w / 2 + w * (i + 0.5) / n + rnd.uniform(-0.15, 0.15)
        r = h * rnd.uniform(0.35, 0.55)
        s.append({"circle": [round(cx, 3), round(rnd.uniform(-0.05, 0.2) * h, 3), round(r, 3)],
                  "color": color, "opacity": 0.9})
    s.append({"ellipse": [0, -h * 0.15, w * 0.5, h * 0.25], "color": shade, "opacity": 0.8})
    return {"size": [w, h], "blur": 0.04, "shapes": s}


def steam(color):
    return {"size": [1.6, 1.6], "blur": 0.08, "shapes": [
        {"circle": [0, 0, 0.5], "color": color, "opacity": 0.35},
        {"circle": [0.35, 0.25, 0.35], "color": color, "opacity": 0.3},
        {"circle": [-0.3, 0.2, 0.3], "color": color, "opacity": 0.3}]}


def press(body, light, dark, danger):
    """A hydraulic press of the factory, 3 x 5 u: frame, ram and a part hopper."""
    return {"size": [3, 5], "outline": {"color": "#160E24", "width": 0.045}, "shapes": [
        {"rect": [-1.2, 0, 0.4, 5], "gradient": [light, body, dark], "gradientHorizontal": True},
        {"rect": [1.2, 0, 0.4, 5], "gradient": [light, body, dark], "gradientHorizontal": True},
        {"rect": [0, 2.2, 3, 0.6], "gradient": [light, body, dark]},
        {"rect": [0, 1.1, 0.5, 1.6], "gradient": [light, body], "gradientHorizontal": True},
        {"rect": [0, 0.1, 1.6, 0.6], "gradient": [light, dark]},
        {"rect": [0, -0.22, 1.6, 0.08], "color": danger},
        {"polygon": [[-0.8, -0.26], [-0.6, -0.26], [-0.8, -0.06]], "color": "#1B1714",
         "repeat": {"count": 4, "step": [0.4, 0]}},
        {"circle": [-1.2, 2.2, 0.1], "color": light, "repeat": {"count": 2, "step": [2.4, 0]}},
        {"rect": [0, -2.3, 3, 0.4], "gradient": [body, dark]}]}


def part(color, light):
    return {"size": [0.7, 0.7], "outline": {"color": "#160E24", "width": 0.03}, "shapes": [
        {"gear": [0, 0, 0.35, 0.27], "teeth": 8, "tip": 0.34, "base": 0.56, "rim": 0.07,
         "hub": 0.1, "hole": 0.05, "color": color},
        {"ring": [0, 0, 0.2, 0.16], "color": light, "opacity": 0.7}]}


def belt(w, body, light, dark):
    return {"size": [w, 0.8], "outline": {"color": "#160E24", "width": 0.04}, "shapes": [
        {"rect": [0, 0, w - 0.8, 0.8], "gradient": [light, body, dark]},
        {"circle": [-(w - 0.8) / 2, 0, 0.4], "color": body},
        {"circle": [(w - 0.8) / 2, 0, 0.4], "color": body},
        {"rect": [-(w - 0.8) / 2 + 0.2, 0.36, 0.12, 0.1], "color": dark,
         "repeat": {"count": int(w / 0.5), "step": [0.5, 0]}}]}


def furnace(w, h, body, glow_color):
    return {"size": [w, h], "shapes": [
        {"rect": [0, 0, w, h], "color": body, "opacity": 0.95},
        {"rect": [0, -h * 0.18, w * 0.55, h * 0.35], "radius": 0.3,
         "radial": [[0, "#FFE08A"], [0.5, glow_color], [1, "#7A2A10"]]},
        {"rect": [0, h * 0.5 + 1.0, w * 0.22, 2.0], "color": body, "opacity": 0.95},
        {"circle": [0, -h * 0.18, w * 0.5], "radial": [[0, glow_color + "55"],
                                                      [1, glow_color + "00"]], "layer": "over"}]}


def spark(color):
    return {"size": [0.3, 0.3], "blend": "add", "shapes": [
        {"circle": [0, 0, 0.15], "radial": [[0, "#FFFFFF"], [0.4, color], [1, color + "00"]]}]}


def hazard_edge():
    return {"size": [1, 0.2], "shapes": [
        {"rect": [0, 0, 1, 0.2], "color": "#1B1714"},
        {"polygon": [[-0.5, -0.1], [-0.25, -0.1], [0, 0.1], [-0.25, 0.1]], "color": "#FFC81E",
         "repeat": {"count": 2, "step": [0.5, 0]}}]}


def worlds():
    watches = {
        "l2_tile_top": tile("#2A150C", "#F7CDB7", "#8F5440", ["#EDB59A", "#D9957A", "#C37E65"],
                            "#8F5440", "#F2C0A6", ["#C98A70", "#DDA185"],
                            ["#FFF0E6", "#E8A98A", "#7D4A38"],
                            rail=[[0, "#FFF2EA"], [0.35, "#F8CDB8"], [0.7, "#E8A98A"],
                                  [1, "#A8644B"]]),
        "l2_tile_body": tile("#1A0E08", "#6E4A34", "#24140C", ["#4A2E1F", "#3F2619", "#3B2418"],
                             "#2A180E", "#5C3C29", ["#3A2316", "#43291B"],
                             ["#E8A98A", "#B07458", "#4A2A1A"]),
        "l2_tile_deep": tile("#120905", "#4F3323", "#1A0E07", ["#36211A", "#2E1B12", "#27170F"],
                             "#1C100A", "#46301F", ["#2A1911", "#311E14"],
                             ["#B88068", "#80523E", "#3A2014"]),
        "l2_sky": sky(["#2A0E1E", "#4A1A2A", "#6E2E30", "#9C4E34", "#C9733A"],
                      "a warm evening inside a watchmaker's case"),
        "l2_glow": glow("#F2A65A", "the amber glow low behind the clock faces"),
        "l2_clock_far": clock_face(["#6E3A2C", "#5A2C24", "#4A2220"], "#3A1A18", "#2A0E14", 0.55,
                                   0.02),
        "l2_hand_hour": hand(0.5, 0.09, "#2A0E14", 0.7),
        "l2_hand_minute": hand(0.78, 0.06, "#2A0E14", 0.7),
        "l2_balance": balance_wheel("#2E1410", "#5A2C1E", 0.9),
        "l2_hairspring": hairspring("#D9957A", 0.45),
        "l2_vignette": vignette("#1A0610"),
        "l2_dust": spark("#FFD7A8"),
    }
    watches["l2_tile_ceiling"] = flip_rail(watches["l2_tile_top"])
    watches["l2_floor"] = tile("#1A0E08", "#8A5A44", "#24140C", ["#5A3826", "#4A2E1F", "#3B2418"],
                               "#2A180E", "#6E4A34", ["#3F2619", "#4A2E1F"],
                               ["#E8A98A", "#B07458", "#4A2A1A"],
                               rail=[[0, "#F8CDB8"], [0.5, "#C98A70"], [1, "#7D4A38"]])

    city = {
        "l3_tile_top": tile("#0C1C18", "#A8E0CC", "#2E5A4E", ["#6FB5A0", "#5FA38E", "#4E8C79"],
                            "#2E5A4E", "#8ACBB6", ["#4E8C79", "#5E9E8A"],
                            ["#E9F2E4", "#8ACBB6", "#2E5A4E"],
                            rail=[[0, "#F0FFF8"], [0.35, "#B8F0DC"], [0.7, "#6FC2A8"],
                                  [1, "#2E7A64"]]),
        "l3_tile_body": tile("#10151C", "#56606E", "#1A2028", ["#343E4A", "#2E3843", "#2B3440"],
                             "#1A2028", "#4A5462", ["#2A323D", "#323B47"],
                             ["#9AA8B6", "#5A6676", "#20262F"]),
        "l3_tile_deep": tile("#0A0E13", "#3E4752", "#12171D", ["#262D36", "#21272F", "#1C2128"],
                             "#12171D", "#363F4A", ["#1E242B", "#242A32"],
                             ["#7A8896", "#4A5462", "#161A20"]),
        "l3_sky": sky(["#07121F", "#0A1C2C", "#0F2C3C", "#164250", "#1E5A66"],
                      "the night over the city of mechanisms"),
        "l3_moon": moon("#E9F2E4"),
        "l3_vignette": vignette("#03080E"),
        "l3_steam": steam("#C8D8DC"),
    }
    city["l3_floor"] = tile("#0A0E13", "#56606E", "#12171D", ["#343E4A", "#2B3440", "#22292F"],
                            "#12171D", "#4A5462", ["#262D36", "#2B3440"],
                            ["#9AA8B6", "#5A6676", "#20262F"],
                            rail=[[0, "#B8F0DC"], [0.5, "#5FA38E"], [1, "#2E5A4E"]])
    for i, (w, h) in enumerate([(3.2, 9), (2.4, 7), (4.0, 11), (2.8, 8)], 1):
        city[f"l3_tower_far_{i}"] = tower(w, h, "#142B3A", "#FFC766", "#1B3A4C", 0.9, 10 + i,
                                          lit=0.3)
        city[f"l3_tower_far_{i}"]["blur"] = 0.02
    for i, (w, h) in enumerate([(3.6, 8), (2.6, 6), (4.4, 9.5)], 1):
        city[f"l3_tower_near_{i}"] = tower(w, h, "#0C1C28", "#FFC766", "#13293A", 1.0, 30 + i,
                                           lit=0.45)
    for i, (w, h) in enumerate([(3.4, 1.2), (2.6, 0.9), (4.2, 1.4), (3.0, 1.0), (2.2, 0.8)], 1):
        city[f"l3_cloud_{i}"] = cloud(w, h, "#6F8C96", "#3E5A66", 50 + i)
    city["l3_cable"] = {"size": [20.08, 1.4], "shapes": [
        {"line": [[-10.04, 0.5], [-5, -0.2], [0, 0.45], [5, -0.2], [10.04, 0.5]], "width": 0.06,
         "color": "#0C1C28"},
        {"circle": [-5, -0.35, 0.16], "radial": [[0, "#FFF0C0"], [0.5, "#FFC766"], [1, "#FFC76600"]],
         "repeat": {"count": 2, "step": [10, 0]}},
        {"rect": [0, 0.6, 20.08, 0.2], "gradient": ["#5FA38E", "#2E5A4E"]}]}

    factory = {
        "l4_tile_top": tile("#1B1714", "#A8ACB3", "#3E4147", ["#7A7E86", "#6B6F76", "#5C6067"],
                            "#3E4147", "#9A9EA5", ["#5C6067", "#6B6F76"],
                            ["#E6E8EC", "#9A9EA5", "#3E4147"],
                            rail=[[0, "#F2F3F5"], [0.35, "#C9CCD2"], [0.7, "#8E9299"],
                                  [1, "#4E5258"]]),
        "l4_tile_body": tile("#141110", "#6A5E52", "#221C18", ["#4A3F36", "#40362E", "#3A3029"],
                             "#221C18", "#5E5248", ["#3A3029", "#43382F"],
                             ["#A89A8A", "#6A5E52", "#221C18"]),
        "l4_tile_deep": tile("#0E0C0A", "#4E443B", "#18130F", ["#342C25", "#2C251F", "#262019"],
                             "#18130F", "#463D35", ["#282119", "#2E261F"],
                             ["#8A7C6E", "#544A40", "#18130F"]),
        "l4_sky": sky(["#0F0C0A", "#1B1714", "#2C221B", "#4A3A2C", "#7A4E2E"],
                      "a sooty factory hall, lit by its furnaces from below"),
        "l4_furnace_glow": glow("#FF7A2F", "furnace glow from below", peak=0x90),
        "l4_gear_far": gear("#4A3A2C", 0.75, 14, blur=0.02, rim_light="#FF9A4F"),
        "l4_gear_near": gear("#15110E", 0.95, 10, rim_light="#FF7A2F"),
        "l4_press": press("#6B6F76", "#A8ACB3", "#3E4147", "#E3342F"),
        "l4_part": part("#B07D33", "#FBE3A0"),
        "l4_belt": belt(6, "#3A3029", "#6A5E52", "#1B1714"),
        "l4_furnace": furnace(5, 6, "#221C18", "#FF7A2F"),
        "l4_spark": spark("#FFB347"),
        "l4_hazard_edge": hazard_edge(),
        "l4_vignette": vignette("#0E0805"),
    }
    factory["l4_floor"] = tile("#0E0C0A", "#6B6F76", "#18130F", ["#4A4D53", "#3E4147", "#33363B"],
                               "#18130F", "#5C6067", ["#33363B", "#3E4147"],
                               ["#A8ACB3", "#6B6F76", "#1B1714"],
                               rail=[[0, "#C9CCD2"], [0.5, "#6B6F76"], [1, "#2E3035"]])
    factory["l4_pipe"] = {"size": [20.08, 1.6], "outline": {"color": "#160E24", "width": 0.045},
                          "shapes": [
        {"rect": [0, 0.3, 20.08, 0.7], "gradient": ["#A8ACB3", "#6B6F76", "#3E4147"]},
        {"rect": [-8, 0.3, 0.5, 0.95], "gradient": ["#C9CCD2", "#6B6F76"],
         "repeat": {"count": 5, "step": [4, 0]}},
        {"rect": [-6, -0.3, 0.16, 0.6], "color": "#3E4147", "repeat": {"count": 4, "step": [4, 0]}},
        {"circle": [-6, -0.65, 0.18], "radial": [[0, "#FFE08A"], [0.6, "#FF7A2F"], [1, "#7A2A10"]],
         "repeat": {"count": 4, "step": [4, 0]}}]}
    return {"world_watches": watches, "world_city": city, "world_factory": factory}


def main():
    for name, sprites in worlds().items():
        write(os.path.join(SCENES, "sprites", name + ".json"), {"sprites": sprites})
