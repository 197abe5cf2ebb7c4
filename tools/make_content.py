#!/usr/bin/env python3
"""Writes the level content: the shared templates, then each level's scene and templates.

    python3 tools/make_content.py            # every level
    python3 tools/make_content.py 1 3        # levels 1 and 3 (and the shared templates)
    python3 tools/make_content.py bonus1     # the bonus level behind level 1's portal

Each level is a module content/levelN.py holding its blocks and its look; content/pieces.py
holds what they share. The JSON files written are the content: commit them with the script.
"""

import argparse
import importlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content import pieces  # noqa: E402


def available():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "content")
    found = []
    for f in sorted(os.listdir(folder)):
        if f.startswith("level") and f.endswith(".py"):
            found.append(f[len("level"):-len(".py")])
        elif f.startswith("bonus") and f.endswith(".py"):  # the bonus levels: bonus1.py, ...
            found.append(f[:-len(".py")])
    return sorted(found, key=lambda n: (len(n), n))


def main(argv):
    parser = argparse.ArgumentParser(
        prog="tools/make_content.py",
        description="Writes the shared templates and each level's scene and templates into "
        "scenes/.",
        epilog="levels: " + " ".join(available()))
    parser.add_argument("levels", nargs="*", metavar="LEVEL",
                        help="a level number or bonusN (default: every level)")
    levels = parser.parse_args(argv).levels or available()
    for n in levels:
        if n not in available():
            parser.error(f"no level {n!r} (no content/level{n}.py nor content/{n}.py); "
                         "levels: " + " ".join(available()))
    # Shared templates and the worlds' sprites first: the levels use only sprites that exist.
    pieces.write_shared()
    importlib.import_module("content.art_worlds").main()
    pieces.SPRITES.update(pieces.known_sprites())
    pieces.MISSING.clear()
    for n in levels:
        module = n if n.startswith("bonus") else f"level{n}"
        importlib.import_module(f"content.{module}").main()
    pieces.report_missing()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    print(f"make_content: wrote {len(pieces.WRITTEN)} files for levels {', '.join(levels)}: " +
          ", ".join(os.path.relpath(p, root) for p in pieces.WRITTEN))


if __name__ == "__main__":
    main(sys.argv[1:])
