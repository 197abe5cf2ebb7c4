#!/usr/bin/env python3
"""Writes the game's music as note data: scenes/clips/music.json.

    python3 tools/music.py

Each song below is a tempo, a chord per bar, a melody on an eighth-note grid and a style (the
instruments, the bass figure, the arpeggio and the drum patterns). The script turns them into
the clip format of src/sound/clips.h: one voice per instrument, every song a seamless loop of
at least a minute and a half with an intro and a second section (see sections()). The JSON it writes is the content: commit it with the script.

Melody grid: one token per eighth note; a pitch ("E5", "F#5", "Bb4") starts a note, "-" holds
the previous one, "." is a rest. Drum grid: one character per sixteenth note, "x" a hit, "o" a
soft hit, "." nothing.
"""

import argparse
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.environ.get("MUSIC_OUT", os.path.join(ROOT, "scenes", "clips", "music.json"))

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
QUALITY = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "sus4": (0, 5, 7), "sus2": (0, 2, 7), "dim": (0, 3, 6),
}


def midi(name):
    """'F#5' -> 78."""
    letter, rest = name[0], name[1:]
    semi = NOTE[letter]
    if rest[0] == "#":
        semi, rest = semi + 1, rest[1:]
    elif rest[0] == "b":
        semi, rest = semi - 1, rest[1:]
    return 12 * (int(rest) + 1) + semi


def pitch(m):
    return f"{NAMES[m % 12]}{m // 12 - 1}"


def chord(symbol):
    """'F#m7' -> (root pitch class, intervals)."""
    root = NOTE[symbol[0]]
    rest = symbol[1:]
    if rest[:1] == "#":
        root, rest = root + 1, rest[1:]
    elif rest[:1] == "b":
        root, rest = root - 1, rest[1:]
    return root % 12, QUALITY[rest]


def near(pc, low):
    """The pitch of class pc at or above midi note low."""
    m = low + ((pc - low) % 12)
    return m


# ---- voices (instruments) ----

INSTRUMENTS = {
    # Leads
    "lead_square": {"wave": "square", "duty": 0.25, "vibrato": [5.5, 0.1],
                    "filter": {"cutoff": 2200, "sweep": 3000, "sweepTime": 0.08},
                    "envelope": {"attack": 0.004, "decay": 0.15, "sustain": 0.55, "release": 0.08}},
    "lead_saw": {"wave": "saw", "detune": 7, "vibrato": [5, 0.08],
                 "filter": {"cutoff": 1600, "resonance": 0.3, "sweep": 2600, "sweepTime": 0.1},
                 "envelope": {"attack": 0.006, "decay": 0.2, "sustain": 0.5, "release": 0.1}},
    "lead_nasal": {"wave": "square", "duty": 0.125, "vibrato": [6, 0.15],
                   "filter": {"cutoff": 2600, "sweep": 1500, "sweepTime": 0.1},
                   "envelope": {"attack": 0.005, "decay": 0.12, "sustain": 0.6, "release": 0.07}},
    "bell": {"wave": "sine",
             "envelope": {"attack": 0.002, "decay": 0.6, "sustain": 0.0, "release": 0.4}},
    "bell_shine": {"wave": "triangle", "octave": 1,
                   "envelope": {"attack": 0.001, "decay": 0.25, "sustain": 0.0, "release": 0.2}},
    "pluck": {"wave": "saw", "detune": 5,
              "filter": {"cutoff": 500, "resonance": 0.35, "sweep": 3200, "sweepTime": 0.05},
              "envelope": {"attack": 0.002, "decay": 0.22, "sustain": 0.1, "release": 0.1}},
    # Bass
    "bass_saw": {"wave": "saw",
                 "filter": {"cutoff": 280, "resonance": 0.45, "sweep": 900, "sweepTime": 0.06},
                 "envelope": {"attack": 0.003, "decay": 0.12, "sustain": 0.6, "release": 0.05}},
    "bass_round": {"wave": "triangle",
                   "envelope": {"attack": 0.004, "decay": 0.2, "sustain": 0.7, "release": 0.06}},
    # Harmony
    "pad": {"wave": "saw", "detune": 12, "filter": {"cutoff": 900, "resonance": 0.1},
            "envelope": {"attack": 0.35, "decay": 0.6, "sustain": 0.7, "release": 0.6}},
    "pad_soft": {"wave": "triangle", "detune": 6,
                 "envelope": {"attack": 0.5, "decay": 0.8, "sustain": 0.75, "release": 0.8}},
    "arp": {"wave": "square", "duty": 0.125,
            "filter": {"cutoff": 1800, "sweep": 2000, "sweepTime": 0.04},
            "envelope": {"attack": 0.002, "decay": 0.08, "sustain": 0.2, "release": 0.04}},
    "stab": {"wave": "square", "duty": 0.5, "filter": {"cutoff": 1400, "sweep": 1800, "sweepTime": 0.05},
             "envelope": {"attack": 0.003, "decay": 0.1, "sustain": 0.25, "release": 0.05}},
    # Drums
    "kick": {"wave": "sine",
             "envelope": {"attack": 0.001, "decay": 0.22, "sustain": 0.0, "release": 0.02}},
    "snare": {"wave": "noise",
              "filter": {"cutoff": 5000, "sweep": 4000, "sweepTime": 0.03},
              "envelope": {"attack": 0.001, "decay": 0.14, "sustain": 0.0, "release": 0.03}},
    "snare_body": {"wave": "triangle",
                   "envelope": {"attack": 0.001, "decay": 0.07, "sustain": 0.0, "release": 0.02}},
    "hat": {"wave": "noise",
            "envelope": {"attack": 0.001, "decay": 0.035, "sustain": 0.0, "release": 0.01}},
    "tick": {"wave": "noise",
             "envelope": {"attack": 0.001, "decay": 0.018, "sustain": 0.0, "release": 0.008}},
    "clank": {"wave": "square", "duty": 0.3,
              "filter": {"cutoff": 3000, "resonance": 0.6},
              "envelope": {"attack": 0.001, "decay": 0.06, "sustain": 0.0, "release": 0.02}},
    "bubble": {"wave": "sine",
               "envelope": {"attack": 0.003, "decay": 0.06, "sustain": 0.3, "release": 0.03}},
}


def voice(instrument, notes, volume, gain=1.0):
    v = dict(INSTRUMENTS[instrument])
    v["volume"] = round(min(1.0, volume * gain), 3)
    v["notes"] = compress(notes)
    return v


def compress(notes):
    """Folds runs of a repeated phrase into {"repeat": n} groups to keep the file small."""
    out = []
    i = 0
    while i < len(notes):
        best = None
        for size in (16, 8, 4, 2, 1):
            if i + 2 * size > len(notes):
                continue
            phrase = notes[i:i + size]
            count = 1
            while notes[i + count * size:i + (count + 1) * size] == phrase:
                count += 1
            if count >= 2 and (best is None or count * size > best[0] * best[1]):
                best = (size, count)
        if best:
            size, count = best
            out.append({"repeat": count, "notes": notes[i:i + size]})
            i += size * count
        else:
            out.append(notes[i])
            i += 1
    return out


# ---- parts ----

def melody_notes(bars, octave_shift=0):
    """Eighth-note grid strings, one per bar, to [pitch, beats] notes."""
    notes = []
    for bar in bars:
        for token in bar.split():
            if token == "-":
                if notes:
                    notes[-1][1] += 0.5
                else:
                    notes.append(["r", 0.5])
            elif token == ".":
                if notes and notes[-1][0] == "r":
                    notes[-1][1] += 0.5
                else:
                    notes.append(["r", 0.5])
            else:
                notes.append([pitch(midi(token) + 12 * octave_shift), 0.5])
    return [[p, round(b, 3)] if p == "r" else [p, round(b, 3), 0.9] for p, b in notes]


def bass_notes(chords, figure, low=36):
    """One bar of bass per chord, in the figure's rhythm."""
    notes = []
    for symbol in chords:
        root_pc, tones = chord(symbol)
        root = near(root_pc, low)
        fifth = root + 7
        if figure == "pulse":       # driving eighths, the octave on the offbeat
            for k in range(8):
                notes.append([pitch(root + (12 if k % 2 else 0)), 0.5, 0.95 if k % 2 == 0 else 0.7])
        elif figure == "chug":      # sixteenths with accents
            for k in range(16):
                notes.append([pitch(root), 0.25, 1.0 if k % 4 == 0 else 0.55])
        elif figure == "walk":      # quarters: root, fifth, octave, a step into the next
            for m, vel in ((root, 1.0), (fifth, 0.8), (root + 12, 0.85), (fifth - 1, 0.75)):
                notes.append([pitch(m), 1, vel])
        elif figure == "offbeat":   # rests on the beat, root on the offbeat
            for k in range(4):
                notes.append(["r", 0.5])
                notes.append([pitch(root + (12 if k % 2 else 0)), 0.5, 0.9])
        elif figure == "long":      # root and fifth, two beats each
            notes.append([pitch(root), 2, 1.0])
            notes.append([pitch(fifth), 1.5, 0.8])
            notes.append([pitch(root + 12), 0.5, 0.7])
        else:
            raise ValueError(figure)
    return notes


def chord_tones(symbol, low=57):
    root_pc, tones = chord(symbol)
    root = near(root_pc, low)
    return [root + t for t in tones]


def pad_notes(chords, low=53):
    notes = []
    for symbol in chords:
        tones = chord_tones(symbol, low)
        notes.append(["+".join(pitch(m) for m in tones[:4]), 4, 0.8])
    return notes


def stab_notes(chords, low=60):
    """Offbeat chord stabs: the upbeat of every beat."""
    notes = []
    for symbol in chords:
        tones = "+".join(pitch(m) for m in chord_tones(symbol, low)[:3])
        for _ in range(4):
            notes.append(["r", 0.5])
            notes.append([tones, 0.5, 0.8])
    return notes


def arp_notes(chords, low=67, step=0.25):
    notes = []
    per_bar = int(round(4 / step))
    for symbol in chords:
        tones = chord_tones(symbol, low)
        cycle = tones + [tones[0] + 12] + tones[1:][::-1]
        for k in range(per_bar):
            notes.append([pitch(cycle[k % len(cycle)]), step, 0.9 if k % 4 == 0 else 0.6])
    return notes


def drum_notes(patterns, bars, hit):
    """patterns: one 16-step string (every bar) or a list of them (cycled bar by bar)."""
    if isinstance(patterns, str):
        patterns = [patterns]
    notes = []
    for b in range(bars):
        pattern = patterns[b % len(patterns)]
        for ch in pattern:
            if ch == "x":
                notes.append([hit, 0.25, 1.0])
            elif ch == "o":
                notes.append([hit, 0.25, 0.5])
            else:
                if notes and notes[-1][0] == "r":
                    notes[-1][1] += 0.25
                else:
                    notes.append(["r", 0.25])
    return [[p, round(b, 3)] + rest for p, b, *rest in notes]


# ---- songs ----

def transpose_chord(symbol, semis):
    """'F#m7' up 5 -> 'Bm7'."""
    root, rest = symbol[0], symbol[1:]
    if rest[:1] in ("#", "b"):
        root, rest = root + rest[0], rest[1:]
    return NAMES[(chord(root)[0] + semis) % 12] + rest


def transpose_bar(bar, semis):
    return " ".join(t if t in ("-", ".") else pitch(midi(t) + semis) for t in bar.split())


# The form of every song: a short intro of rhythm, bass and pad; the theme (A); a second section
# (B: the theme's halves swapped, a fourth higher in key and a fifth lower in pitch); then A and B
# by turns, fuller (the arpeggio joins), until the song is at least MIN_SECONDS long before it
# loops.
MIN_SECONDS = 90
INTRO_BARS = 4
SECOND_SECTION = -7  # semitones


def sections(bpm, chords, melody):
    """[(chords, melody bars or None, full)] for the whole song."""
    half = len(chords) // 2
    b_chords = [transpose_chord(c, SECOND_SECTION) for c in chords[half:] + chords[:half]]
    b_melody = [transpose_bar(m, SECOND_SECTION) for m in melody[half:] + melody[:half]]
    intro = (chords[:INTRO_BARS], None, False)
    out = [intro, (chords, melody, False), (b_chords, b_melody, False)]
    fuller = [(chords, melody, True), (b_chords, b_melody, True)]
    bar_seconds = 4 * 60 / bpm
    while sum(len(c) for c, _, _ in out) * bar_seconds < MIN_SECONDS:
        out.append(fuller[(len(out) - 3) % 2])
    return out


SECONDS = {}  # each song's length, for the summary


def rest(bars):
    return [["r", 4 * bars]]


# Each song's gain in dB over its volume, so that every song has about the same integrated
# loudness (build-bench/bench_audio reports lufs_NAME; the aim is MUSIC_LUFS at full volume,
# which the default music volume of 0.5 brings to about -16.5 LUFS in the mix).
MUSIC_LUFS = -10.5
GAIN_DB = {
    "music_menu": 5.2, "music_level_1": 4.8, "music_level_1b": 6.2, "music_level_1c": 5.3,
    "music_watches": 5.1, "music_city": 6.6, "music_factory": 4.4, "music_ocean": 6.3,
    "music_dump": 5.9, "music_great_clock": 5.5,
}


def song(name, bpm, chords, melody, style, echo=None, volume=0.5, preload=False):
    """A looping clip in the form above."""
    s = STYLES[style]
    # The gain goes to the clip's volume up to 1, the rest to its voices.
    total = volume * 10 ** (GAIN_DB.get(name, 0) / 20)
    volume = min(1.0, total)
    voice_gain = total / volume
    parts = sections(bpm, chords, melody)
    SECONDS[name] = sum(len(c) for c, _, _ in parts) * 240 / bpm
    lead, double, bass, pad, stabs, arp = [], [], [], [], [], []
    drums = {drum: [] for drum in s["drums"]}
    for part_chords, part_melody, full in parts:
        bars = len(part_chords)
        lead += melody_notes(part_melody) if part_melody else rest(bars)
        double += melody_notes(part_melody) if part_melody else rest(bars)
        bass += bass_notes(part_chords, s["figure"])
        pad += pad_notes(part_chords)
        stabs += stab_notes(part_chords) if part_melody else rest(bars)
        arp += arp_notes(part_chords, step=s.get("arp_step", 0.25)) if full else rest(bars)
        for drum, (patterns, hit, vol) in s["drums"].items():
            # The intro keeps time without the snare.
            quiet = part_melody is None and drum.startswith("snare")
            drums[drum] += rest(bars) if quiet else drum_notes(patterns, bars, hit)
    g = voice_gain
    tracks = [voice(s["lead"], lead, s["lead_volume"], g)]
    if s.get("double"):
        tracks.append(voice(s["double"], double, s["double_volume"], g))
    tracks.append(voice(s["bass"], bass, s["bass_volume"], g))
    if s.get("pad"):
        tracks.append(voice(s["pad"], pad, s["pad_volume"], g))
    if s.get("stabs"):
        tracks.append(voice("stab", stabs, s["stabs"], g))
    if s.get("arp"):
        tracks.append(voice("arp", arp, s["arp"], g))
    for drum, (patterns, hit, vol) in s["drums"].items():
        tracks.append(voice(drum.split(":")[0], drums[drum], vol, g))
    clip = {"bpm": bpm, "loop": True, "volume": round(volume, 3), "tracks": tracks}
    if echo:
        clip["echo"] = echo
    if preload:
        clip["preload"] = True  # made as the game starts: the menus want it first
    return name, clip


FOUR = "x...x...x...x..."
BACKBEAT = "....x.......x..."
OFFHATS = "..x...x...x...x."
EIGHTHS = "x.o.x.o.x.o.x.o."
SIXTEENTHS = "xoooxoooxoooxooo"
KICK_DRIVE = "x.....x.x.......", "x.....x.x.....x."
FILL = ["....x.......x...", "....x.......x...", "....x.......x...", "....x.....x.xoxx"]

STYLES = {
    "music_box": {
        "lead": "bell", "lead_volume": 0.5, "double": "bell_shine", "double_volume": 0.12,
        "bass": "bass_round", "figure": "long", "bass_volume": 0.45,
        "pad": "pad_soft", "pad_volume": 0.11,
        "drums": {"tick": ("x.o.x.o.x.o.x.o.", "C9", 0.1),
                  "tick:tock": ("o...o...o...o...", "G7", 0.1),
                  "kick": ("x.......x.......", "D3>A1", 0.35)},
    },
    "brass_run": {
        "lead": "lead_square", "lead_volume": 0.32,
        "bass": "bass_saw", "figure": "pulse", "bass_volume": 0.5,
        "pad": "pad", "pad_volume": 0.06, "arp": 0.07,
        "drums": {"kick": (FOUR, "D3>A1", 0.75), "snare": (FILL, "C8", 0.3),
                  "snare_body": (BACKBEAT, "D4", 0.2), "hat": (OFFHATS, "C9", 0.12),
                  "hat:shaker": (SIXTEENTHS, "F#9", 0.04)},
    },
    "springs": {
        "lead": "lead_saw", "lead_volume": 0.3,
        "bass": "bass_saw", "figure": "offbeat", "bass_volume": 0.5,
        "stabs": 0.05, "arp": 0.06,
        "drums": {"kick": (list(KICK_DRIVE), "D3>A1", 0.75), "snare": (FILL, "C8", 0.32),
                  "snare_body": (BACKBEAT, "E4", 0.2), "hat": (EIGHTHS, "C9", 0.1)},
    },
    "evening": {
        "lead": "pluck", "lead_volume": 0.36, "double": "bell", "double_volume": 0.14,
        "bass": "bass_round", "figure": "walk", "bass_volume": 0.55,
        "pad": "pad", "pad_volume": 0.05,
        "drums": {"kick": ("x.......x.....x.", "D3>A1", 0.7), "snare": (FILL, "C8", 0.26),
                  "hat": (EIGHTHS, "C9", 0.1)},
    },
    "watches": {
        "lead": "bell", "lead_volume": 0.45, "double": "pluck", "double_volume": 0.12,
        "bass": "bass_round", "figure": "walk", "bass_volume": 0.45,
        "pad": "pad_soft", "pad_volume": 0.09, "arp": 0.05, "arp_step": 0.5,
        "drums": {"tick": ("x.o.x.o.x.o.x.o.", "C9", 0.16),
                  "tick:tock": ("..x...x...x...x.", "A7", 0.12),
                  "kick": ("x.......x.......", "D3>A1", 0.5)},
    },
    "city": {
        "lead": "lead_saw", "lead_volume": 0.28,
        "bass": "bass_saw", "figure": "offbeat", "bass_volume": 0.5,
        "pad": "pad", "pad_volume": 0.07, "arp": 0.05,
        "drums": {"kick": ("x.........x.....", "D3>A1", 0.75), "snare": ("........x.......", "C8", 0.3),
                  "snare_body": ("........x.......", "D4", 0.2), "hat": (SIXTEENTHS, "C9", 0.06)},
    },
    "factory": {
        "lead": "lead_square", "lead_volume": 0.28,
        "bass": "bass_saw", "figure": "chug", "bass_volume": 0.45,
        "stabs": 0.04,
        "drums": {"kick": ("x..x..x...x..x..", "D3>A1", 0.75), "snare": (FILL, "C8", 0.32),
                  "snare_body": (BACKBEAT, "C4", 0.2), "clank": ("..x...x...x...x.", "C6", 0.08),
                  "hat": (SIXTEENTHS, "C9", 0.05)},
    },
    "ocean": {
        "lead": "bell", "lead_volume": 0.42, "double": "bell_shine", "double_volume": 0.08,
        "bass": "bass_round", "figure": "long", "bass_volume": 0.5,
        "pad": "pad", "pad_volume": 0.09, "arp": 0.04, "arp_step": 0.5,
        "drums": {"kick": ("x.......x.......", "D3>A1", 0.5), "hat": ("....o.......o..o", "C9", 0.08),
                  "bubble": ("..........x.....", "C6>C7", 0.06)},
    },
    "dump": {
        "lead": "lead_nasal", "lead_volume": 0.28,
        "bass": "bass_round", "figure": "walk", "bass_volume": 0.6,
        "stabs": 0.05,
        "drums": {"kick": ("x.....x...x.....", "D3>A1", 0.75), "snare": (BACKBEAT, "C8", 0.3),
                  "hat": ("x.xxx.xxx.xxx.xx", "C9", 0.06), "clank": ("...x.......x..x.", "G5", 0.08)},
    },
    "great_clock": {
        "lead": "lead_square", "lead_volume": 0.3, "double": "bell_shine", "double_volume": 0.1,
        "bass": "bass_saw", "figure": "pulse", "bass_volume": 0.5,
        "pad": "pad", "pad_volume": 0.05, "arp": 0.07,
        "drums": {"kick": (FOUR, "D3>A1", 0.75), "snare": (FILL, "C8", 0.3),
                  "snare_body": (BACKBEAT, "E4", 0.2), "hat": (OFFHATS, "C9", 0.12),
                  "tick": (SIXTEENTHS, "F#9", 0.05)},
    },
}


SONGS = [
    # The main menu: a music box over a slow pad, ticking like a wound spring.
    song("music_menu", 92,
         ["Am", "F", "C", "G", "Am", "F", "Dm", "E", "F", "G", "Em", "Am", "F", "G", "E", "E7"],
         ["E5 - A5 - B5 - C6 -", "A5 - - - G5 - F5 -", "E5 - G5 - C6 - B5 -", "D6 - - - - - . .",
          "E5 - A5 - B5 - C6 -", "D6 - C6 - A5 - F5 -", "F5 - A5 - D6 - C6 -", "B5 - - - G#5 - E5 -",
          "C6 - - A5 C6 - F6 -", "D6 - - B5 D6 - G6 -", "E6 - D6 - B5 - G5 -", "A5 - - - E5 - A5 -",
          "C6 - A5 - F5 - A5 -", "B5 - D6 - G6 - F6 -", "E6 - - - D6 - B5 -", "G#5 - - - - - . ."],
         "music_box", echo={"delay": 0.326, "feedback": 0.3, "mix": 0.25}, preload=True),
    # Level 1, the clockwork dusk: three tracks the level draws from.
    song("music_level_1", 144,
         ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "Am", "F", "Dm", "G"],
         ["G5 - E5 G5 C6 - B5 C6", "D6 - B5 - G5 - . .", "C6 - A5 C6 E6 - D6 C6", "A5 - - - . . G5 A5",
          "G5 - E5 G5 C6 - B5 C6", "D6 - B5 D6 G6 - F6 E6", "F6 - E6 - D6 - C6 -", "D6 - - - . . . .",
          "E6 - E6 D6 C6 - A5 -", "F6 - F6 E6 C6 - A5 -", "G6 - E6 - C6 - E6 -", "D6 - - B5 G5 - . .",
          "A5 - C6 - E6 - A6 -", "G6 - F6 - E6 - C6 -", "D6 - F6 - A6 - G6 F6", "G6 - - - D6 - B5 -"],
         "brass_run", volume=0.42),
    song("music_level_1b", 152,
         ["Em", "C", "D", "B7", "Em", "C", "D", "B7", "Em", "G", "C", "D", "Em", "C", "Am", "B"],
         ["B5 - G5 - E5 - G5 B5", "C6 - - - B5 - G5 -", "A5 - F#5 - D5 - F#5 A5", "B5 - - - D#6 - - -",
          "E6 - B5 - G5 - B5 E6", "G6 - - - E6 - C6 -", "F#6 - E6 - D6 - A5 -", "B5 - - - . . . .",
          "G5 A5 B5 - E6 - B5 -", "D6 - B5 - G5 - B5 -", "C6 D6 E6 - G6 - E6 -", "F#6 - - - D6 - - -",
          "E6 - D6 - B5 - G5 -", "E6 - C6 - G5 - E5 -", "A5 - C6 - E6 - C6 -", "D#6 - - - F#6 - B5 -"],
         "springs"),
    song("music_level_1c", 126,
         ["F", "Dm", "Bb", "C", "F", "Dm", "Bb", "C", "Gm", "C", "F", "Dm", "Bb", "C", "F", "F"],
         ["A5 - C6 - F6 - E6 -", "D6 - - - A5 - - -", "Bb5 - D6 - F6 - D6 -", "C6 - - - G5 - - -",
          "A5 - C6 - F6 - G6 -", "A6 - G6 - F6 - D6 -", "D6 - F6 - Bb5 - D6 -", "C6 - - - . . . .",
          "Bb5 - D6 - G6 - F6 -", "E6 - G6 - C6 - - -", "F6 - E6 - C6 - A5 -", "D6 - F6 - A6 - - -",
          "G6 - F6 - D6 - Bb5 -", "C6 - E6 - G6 - E6 -", "F6 - - - - - - -", ". . C6 - A5 - C6 -"],
         "evening"),
    # Level 2, the world of watches: ticking, a music box and a walking bass.
    song("music_watches", 112,
         ["Dm", "Gm", "C", "F", "Bb", "Gm", "A", "A7"],
         ["A5 - D6 - F6 - E6 D6", "D6 - Bb5 - G5 - - -", "G5 - C6 - E6 - D6 C6", "C6 - A5 - F5 - - -",
          "F5 - Bb5 - D6 - F6 -", "E6 - D6 - Bb5 - G5 -", "A5 - C#6 - E6 - G6 -", "F6 - E6 - C#6 - - -"],
         "watches"),
    # Level 3, the city of mechanisms: night, half-time drums, a brassy lead.
    song("music_city", 120,
         ["Am7", "D7", "Am7", "D7", "Fmaj7", "G", "Am7", "Am7"],
         ["E5 - - G5 A5 - - -", "F#5 - - - A5 - C6 -", "B5 - A5 - G5 - E5 -", "D5 - - - . . . .",
          "A5 - - C6 E6 - - -", "D6 - - - B5 - G5 -", "A5 - - - E6 - - -", "D6 C6 B5 - A5 - . ."],
         "city"),
    # Level 4, the factory: chugging bass, presses and clanks.
    song("music_factory", 132,
         ["Em", "F", "Em", "F", "G", "F", "Em", "D"],
         ["E5 - - - G5 - F#5 E5", "F5 - - - A5 - G5 F5", "E5 - B5 - E6 - D6 B5", "C6 - - - A5 - - -",
          "B5 - D6 - G6 - F#6 -", "F6 - E6 - C6 - A5 -", "B5 - G5 - E5 - G5 -", "F#5 - - - D5 - - -"],
         "factory"),
    # Level 5, the bottomless ocean: slow bells with an echo, a deep pad and bubbles.
    song("music_ocean", 100,
         ["Bm", "G", "D", "A", "Bm", "G", "D", "A"],
         ["F#5 - - - B5 - C#6 -", "D6 - - - B5 - - -", "A5 - - - F#5 - A5 -", "E5 - - - - - . .",
          "F#5 - B5 - D6 - F#6 -", "E6 - D6 - B5 - - -", "A5 - D6 - F#6 - E6 -", "C#6 - - - - - . ."],
         "ocean", echo={"delay": 0.45, "feedback": 0.35, "mix": 0.3}, volume=0.45),
    # Level 6, the dump of mechanisms: a rusty shuffle with blue notes.
    song("music_dump", 138,
         ["Gm", "Gm", "Cm", "Gm", "D7", "Cm", "Gm", "D7"],
         ["G5 - Bb5 - C6 - C#6 D6", "F6 - D6 - Bb5 - G5 -", "C6 - Eb6 - G6 - F6 Eb6", "D6 - - - Bb5 - G5 -",
          "F#5 - A5 - C6 - D6 -", "Eb6 - D6 - C6 - G5 -", "Bb5 - A5 - G5 - - -", "A5 - - - D5 - - -"],
         "dump", volume=0.42),
    # The bonus level inside a great clock: bright, fast and golden.
    song("music_great_clock", 160,
         ["G", "D", "Em", "C", "G", "D", "C", "D"],
         ["D6 - G6 - B6 - A6 G6", "F#6 - - - D6 - A5 -", "B5 - E6 - G6 - F#6 E6", "E6 - - - C6 - G5 -",
          "G5 - B5 - D6 - G6 -", "F#6 - A6 - D7 - C7 B6", "C7 - B6 - A6 - G6 -", "A6 - - - F#6 - D6 -"],
         "great_clock", volume=0.42),
]


def dump(value, indent=0):
    """Compact JSON: short lists on one line."""
    text = json.dumps(value, separators=(", ", ": "))
    if len(text) <= 100 - indent or not isinstance(value, (dict, list)):
        return text
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {dump(v, indent + 2)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    lines, line = [], ""
    for item in value:
        part = dump(item, indent + 2)
        if line and len(line) + len(part) + 2 > 100 - indent - 2:
            lines.append(line)
            line = ""
        line = f"{line}, {part}" if line else part
    if line:
        lines.append(line)
    return "[\n" + ",\n".join(pad + l for l in lines) + "\n" + " " * indent + "]"


def main():
    argparse.ArgumentParser(
        prog="tools/music.py",
        description="Writes the songs of this script as clips into scenes/clips/music.json "
        "(MUSIC_OUT names another file).").parse_args()
    clips = dict(SONGS)
    out = {"comment": "Written by tools/music.py from its songs; edit the script, not this file.",
           "clips": clips}
    with open(OUT, "w") as f:
        f.write(dump(out) + "\n")
    for name, clip in SONGS:
        print(f"{name}: {clip['bpm']} bpm, {len(clip['tracks'])} voices, {SECONDS[name]:.0f} s")
    print(f"music: wrote {len(SONGS)} songs into {OUT}")


if __name__ == "__main__":
    main()
