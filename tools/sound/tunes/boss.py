"""Boss tune, "boss_stage-rock": D minor with a Phrygian E flat, 180 BPM.

Intro, 16 bars = exactly 21.333 s, building in four steps: tremolo strings,
timpani and a heartbeat kick; muted guitar and bass join; half-time drums,
held power chords and choir; full beat with the brass announcing the theme,
ending on A major under a snare roll.
Body, 48 bars = 64 s, looped: riff (8) - theme (16) - half-time breakdown (8)
- climax (8) - riff with a counter-line (8).  Intro and body both end on the
same A major bar with its roll, which leads back to the D minor riff.
"""

from score import Part, Tune, groove, hold, join, transpose

PARTS = [
    Part("gtr_l", 0, 30, "guitars", power=True, pan=22, velocity=102),  # distortion guitar
    Part("gtr_r", 1, 29, "guitars", power=True, pan=106, velocity=98),  # overdriven guitar
    Part("bass", 2, 34, "bass", velocity=106),  # picked bass
    Part("lead", 3, 81, "lead", step=0.5, velocity=100, gate=0.96, pan=70),  # sawtooth lead
    Part("brass", 4, 61, "lead", step=0.5, velocity=96, gate=0.9, pan=52),  # brass section
    Part("choir", 5, 52, "orchestra", velocity=80, pan=44),
    Part("strings", 6, 44, "orchestra", velocity=84, pan=84),  # tremolo strings
    Part("timpani", 7, 47, "orchestra", velocity=100),
    Part("drums", 9, 16, "drums"),  # power kit
]

# Riff, two bars of sixteenths.
RIFF_1 = "D2 - D2* - D2* - Eb2 - D2* - D2* - F2 - Eb2 -"
RIFF_2 = "D2 - D2* - D2* - Eb2 - D2* - D2* - A2 - Ab2 -"
TURN_A = "A2 - - - A2 - - - A2 - A2 - A2* A2* A2* A2*"  # the last bar of intro and body
RIFF_8 = join(RIFF_1, RIFF_2, RIFF_1, RIFF_2, RIFF_1, RIFF_2, RIFF_1, RIFF_2)
RIFF_8_TURN = join(RIFF_1, RIFF_2, RIFF_1, RIFF_2, RIFF_1, RIFF_2, RIFF_1, TURN_A)


def chug(n):
    return "%s - %s* - %s* - %s - %s* - %s* - %s - %s* -" % ((n,) * 8)


def push(n):
    return "%s - - %s - - %s - %s - - %s - - %s -" % ((n,) * 6)


def heavy(n):
    """Half-time breakdown: a long chord, then a muted burst."""
    return "%s - - - - - - - - - - - %s* %s* %s* %s*" % ((n,) * 5)


def over(fn, roots):
    return join(*[fn(r) for r in roots])


def low(pattern):
    return transpose(pattern, -12)


CHORD = {"Dm": "D4+F4+A4", "Bb": "D4+F4+Bb4", "Gm": "D4+G4+Bb4", "A": "C#4+E4+A4", "Eb": "Eb4+G4+Bb4",
         "C": "C4+E4+G4", "D5": "D4+A4", "F": "C4+F4+A4"}
STRINGS = {"D": "D3+A3", "Eb": "Eb3+Bb3", "C": "C3+G3", "F": "F3+C4", "Bb": "Bb2+F3", "A": "A2+E3+C#4",
           "Dm": "D3+A3+F4", "Gm": "G2+D3+Bb3"}

INTRO_STRINGS = ["D", "D", "D", "D", "D", "Eb", "D", "C", "D", "Eb", "F", "Eb", "Dm", "Bb", "Gm", "A"]
THEME_ROOTS = ["D2", "Bb1", "G1", "A1", "D2", "Bb1", "Eb2", "A1", "D2", "Bb1", "G1", "A1", "Bb1", "C2", "D2", "A1"]
THEME_GTR = ["D2", "Bb2", "G2", "A2", "D2", "Bb2", "Eb2", "A2", "D2", "Bb2", "G2", "A2", "Bb2", "C3", "D2", "A2"]
THEME_CHORDS = ["Dm", "Bb", "Gm", "A", "Dm", "Bb", "Eb", "A", "Dm", "Bb", "Gm", "A", "Bb", "C", "Dm", "A"]
BREAK_ROOTS = ["D2", "D2", "Eb2", "Eb2", "D2", "D2", "Bb1", "A1"]
BREAK_GTR = ["D2", "D2", "Eb2", "Eb2", "D2", "D2", "Bb2", "A2"]
BREAK_CHORDS = ["Dm", "Dm", "Eb", "Eb", "Dm", "Dm", "Bb", "A"]
CLIMAX_ROOTS = ["Bb1", "C2", "D2", "D2", "Bb1", "C2", "A1", "A1"]
CLIMAX_CHORDS = ["Bb", "C", "Dm", "Dm", "Bb", "C", "A", "A"]

# Melodies in eighth notes.
THEME = """D5 - - - F5 - A5 - | Bb5 - - - A5 - F5 - | G5 - - - Bb5 - D6 - | C#6 - - - - - A5 - |
           D6 - - - C6 - A5 - | Bb5 - - - F5 - D5 - | Eb5 - - - G5 - Bb5 - | A5 - - - - - - - |
           F5 - E5 - D5 - A4 - | Bb4 - - - D5 - F5 - | G5 - - - F5 - E5 - | E5 - - - C#5 - A4 - |
           D5 - - - F5 - Bb5 - | C6 - - - G5 - E5 - | F5 - - - E5 - D5 - | C#5 - - - E5 - A5 - |"""
CLIMAX = """F5 - - - - - Bb5 - | C6 - - - - - E6 - | F6 - - - E6 - D6 - | A5 - - - - - - - |
            Bb5 - - - D6 - F6 - | G6 - - - E6 - C6 - | C#6 - - - E6 - A6 - | A6 - - - - - - - |"""
COUNTER = """A5 - - - Bb5 - - - | A5 - G5 - F5 - E5 - | D5 - - - Eb5 - - - | D5 - - - - - - - |
             A5 - - - Bb5 - - - | A5 - G5 - F5 - E5 - | F5 - - - G5 - - - | A5 - - - - - - - |"""
ANNOUNCE = """. . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              . . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              . . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              D4 - - - F4 - A4 - | Bb4 - - - A4 - F4 - | G4 - - - Bb4 - D5 - | C#5 - - - - - - - |"""

REST = "." * 16
REST_BAR = " ".join(REST)
HEART = {"kick": "o..o............"}
HALF = {"kick": "X.......X.x.....", "snare": "........X.......", "hat": "x.x.x.x.x.x.x.x."}
BEAT = {"kick": "X.x.X.x.X.x.X.x.", "snare": "....X.......X...", "hat": "x.x.x.x.x.x.x.x."}
DRIVE = {"kick": "XxXxXxXxXxXxXxXx", "snare": "....X.......X...", "ride": "x.x.x.x.x.x.x.x.", "china": "X.......X......."}
BREAK = {"kick": "X.......X.xx....", "snare": "........X.......", "tom4": "....x.x.....x.x.", "china": "X..............."}
ROLL = {"kick": "X...X...X...X...", "snare": "xxxxxxxxXXXXXXXX", "crash": "X..............."}
FILL = {"kick": "X.......X.......", "snare": "X.x.X.x.........", "tom1": "........X.x.....", "tom4": "............X.x."}


def drum_bars(*bars):
    """Drum bars (dicts of sixteen-step lines) one after the other."""
    names = set().union(*bars)
    return {n: "".join(b.get(n, REST) for b in bars) for n in names}


def intro_drums():
    crash = {"crash": "X..............."}
    bars = [HEART] * 8 + [dict(HALF, **crash)] + [HALF] * 3 + [dict(BEAT, **crash)] + [BEAT] * 2 + [ROLL]
    return drum_bars(*bars)


def tune():
    t = Tune("boss", 180, PARTS)
    strings = join(*[hold(STRINGS[c], 1) for c in INTRO_STRINGS])
    timpani = join(*(["D2_ - - - - - - - - - - - - - - -"] * 4 + ["D2 - - - - - - - D2_ - - - - - - -"] * 4
                     + ["D2 - - - - - - - D2 - - - D2 - - -"] * 4
                     + ["D2 - D2 - D2 - D2 - D2 - D2 - D2 - D2 -"] * 3 + ["A1 A1 A1 A1 A1 A1 A1 A1 A1! - - - A1! - - -"]))
    guitar = join(*([REST_BAR] * 4 + [chug("D2").replace("D2 ", "D2* ")] * 4
                    + [hold(r, 1) for r in ["D2", "Eb2", "F2", "Eb2"]]
                    + [chug(r) for r in ["D2", "Bb2", "G2"]] + [TURN_A]))
    bass = join(*([REST_BAR] * 4 + [hold("D1", 1)] * 4
                  + [hold(r, 1) for r in ["D1", "Eb1", "F1", "Eb1"]]
                  + [chug(r) for r in ["D1", "Bb1", "G1"]] + [low(TURN_A)]))
    choir = join(*([REST_BAR] * 8 + [hold(CHORD[c], 1) for c in ["D5", "Eb", "F", "Eb", "Dm", "Bb", "Gm", "A"]]))
    t.section("intro", 16, {"strings": strings, "timpani": timpani, "gtr_l": guitar, "gtr_r": guitar, "bass": bass,
                            "choir": choir, "brass": ANNOUNCE, "drums": intro_drums()}, intro=True)

    t.section("riff", 8, {"gtr_l": RIFF_8, "gtr_r": RIFF_8, "bass": low(RIFF_8),
                          "drums": groove(BEAT, 8, FILL)})
    theme_gtr = over(push, THEME_GTR)
    t.section("theme", 16, {"gtr_l": theme_gtr, "gtr_r": theme_gtr, "bass": over(chug, THEME_ROOTS),
                            "lead": THEME, "brass": low(THEME),
                            "choir": join(*[hold(CHORD[c], 1) for c in THEME_CHORDS]),
                            "drums": groove(BEAT, 16, FILL)})
    t.section("breakdown", 8, {"gtr_l": over(heavy, BREAK_GTR), "gtr_r": over(heavy, BREAK_GTR),
                               "bass": over(heavy, BREAK_ROOTS),
                               "choir": join(*[hold(CHORD[c], 1) for c in BREAK_CHORDS]),
                               "strings": join(*[hold(STRINGS[c], 1) for c in ["Dm", "Dm", "Eb", "Eb", "Dm", "Dm", "Bb", "A"]]),
                               "timpani": join(*[("%s - - - - - - - %s - %s - - - - -" % (r, r, r)) for r in BREAK_ROOTS]),
                               "drums": groove(BREAK, 8, ROLL)})
    climax_gtr = over(push, [transpose(r, 12) for r in CLIMAX_ROOTS])
    t.section("climax", 8, {"gtr_l": climax_gtr, "gtr_r": climax_gtr, "bass": over(chug, CLIMAX_ROOTS),
                            "lead": CLIMAX, "brass": low(CLIMAX),
                            "choir": join(*[hold(CHORD[c], 1) for c in CLIMAX_CHORDS]),
                            "strings": join(*[hold(STRINGS[c], 1) for c in ["Bb", "C", "Dm", "Dm", "Bb", "C", "A", "A"]]),
                            "drums": groove(DRIVE, 8, FILL)})
    t.section("riff again", 8, {"gtr_l": RIFF_8_TURN, "gtr_r": RIFF_8_TURN, "bass": low(RIFF_8_TURN),
                                "lead": COUNTER, "drums": drum_bars(*([dict(BEAT, crash="X...............")]
                                                                     + [BEAT] * 6 + [ROLL])),
                                "timpani": join(*([REST_BAR] * 7
                                                  + ["A1 A1 A1 A1 A1 A1 A1 A1 A1! - - - A1! - - -"]))})
    return t


BUSES = {  # weighted loudness of each bus (dB) and its reverb send
    "drums": (-20.0, 0.10),
    "bass": (-23.0, 0.0),
    "guitars": (-20.5, 0.06),
    "lead": (-20.0, 0.22),
    "orchestra": (-23.5, 0.35),
}
LOOP_START_MS = 21333
FILE = "BGM(boss_stage-rock).ogg"
