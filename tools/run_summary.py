#!/usr/bin/env python3
"""Says how a run ended, from its state dump: the score and keys of a level run, else the scene.

    python3 tools/run_summary.py DUMP.json

scripts/play prints this line at the end of its headless demo.
"""

import json
import sys


def summary(state):
    seconds = f"{state['time']:.0f} s of play"
    for o in state["objects"]:
        level = o["behaviours"].get("LevelInterface")
        if level:
            return f"The run's score: {level['score']} ({level['keys']} keys) after {seconds}."
    return f"The run ended on {state['scene']} after {seconds}."


def main(argv):
    usage = "usage: tools/run_summary.py DUMP.json"
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(usage)
        return 0
    if len(argv) != 2 or argv[1].startswith("-"):
        print(usage, file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            state = json.load(f)
        print(summary(state))
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"run_summary: {argv[1]}: not a state dump ({e})", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
