"""Boss tune, "boss_stage-rock": C minor with a Phrygian D flat, 180 BPM.

An orchestra with a hard edge, unlike the guitar bands of the other tunes: a
brass section carries the theme over French horns, trombone stabs, a string
ostinato, choir, timpani, taiko and the orchestra kit, on a synth bass.

Intro, 16 bars = exactly 21.333 s, already heavy from its first bar (tremolo
strings, trombones, choir, taiko and timpani on C) and building in four
steps: the string ostinato and the bass join; half-time drums and the choir's
chords; the full beat with the brass announcing the theme, ending on G major
under a snare roll.
Body, 48 bars = 64 s, looped: ostinato (8) - theme (16) - half-time
breakdown (8) - climax (8) - ostinato with a horn counter-line (8).  Intro and
body both end on the same G major bar with its roll, which leads back to the
C minor ostinato.
"""

from score import Part, Tune, groove, hold, join, transpose

PARTS = [
    Part("brass", 0, 61, "brass", step=0.5, velocity=104, gate=0.92, pan=58),  # brass section: the theme
    Part("horns", 1, 60, "brass", step=0.5, velocity=96, gate=0.95, pan=76),  # French horns
    Part("trombones", 2, 57, "brass", power=True, velocity=100, gate=0.8, pan=44),  # stabs
    Part("ostinato", 3, 48, "strings", velocity=100, gate=0.55, octave_double=True, pan=72),
    Part("tremolo", 4, 44, "strings", velocity=78, pan=88),  # tremolo strings
    Part("choir", 5, 52, "choir", velocity=86, pan=40),
    Part("bass", 6, 39, "bass", velocity=108),  # synth bass
    Part("timpani", 7, 47, "drums", velocity=100),
    Part("taiko", 8, 116, "drums", velocity=112, pan=56),
    Part("drums", 9, 48, "drums"),  # orchestra kit
]

# The ostinato, two bars of sixteenths; * is short.
RIFF_1 = "C2 - C2* - C2* - Db2 - C2* - C2* - Eb2 - Db2 -"
RIFF_2 = "C2 - C2* - C2* - Db2 - C2* - C2* - G2 - Gb2 -"
TURN_G = "G2 - - - G2 - - - G2 - G2 - G2* G2* G2* G2*"  # the last bar of intro and body
RIFF_8 = join(*[RIFF_1, RIFF_2] * 4)
RIFF_8_TURN = join(*([RIFF_1, RIFF_2] * 3 + [RIFF_1, TURN_G]))


def chug(n):
    return "%s - %s* - %s* - %s - %s* - %s* - %s - %s* -" % ((n,) * 8)


def push(n):
    return "%s - - %s - - %s - %s - - %s - - %s -" % ((n,) * 6)


def heavy(n):
    """Half-time breakdown: a long chord, then a short burst."""
    return "%s - - - - - - - - - - - %s* %s* %s* %s*" % ((n,) * 5)


def over(fn, roots):
    return join(*[fn(r) for r in roots])


def up(pattern):
    return transpose(pattern, 12)


def chords(voicing, names):
    return join(*[hold(voicing[c], 1) for c in names])


CHORD = {"Cm": "C4+Eb4+G4", "Ab": "C4+Eb4+Ab4", "Fm": "C4+F4+Ab4", "G": "B3+D4+G4", "Db": "Db4+F4+Ab4",
         "Bb": "Bb3+D4+F4", "C5": "C4+G4", "Eb": "Bb3+Eb4+G4"}
STRINGS = {"C": "C3+G3", "Db": "Db3+Ab3", "Bb": "Bb2+F3", "Eb": "Eb3+Bb3", "Ab": "Ab2+Eb3", "G": "G2+D3+B3",
           "Cm": "C3+G3+Eb4", "Fm": "F2+C3+Ab3"}

INTRO_STRINGS = ["C", "C", "C", "C", "C", "Db", "C", "Bb", "C", "Db", "Eb", "Db", "Cm", "Ab", "Fm", "G"]
THEME_ROOTS = ["C2", "Ab1", "F1", "G1", "C2", "Ab1", "Db2", "G1", "C2", "Ab1", "F1", "G1", "Ab1", "Bb1", "C2", "G1"]
THEME_CHORDS = ["Cm", "Ab", "Fm", "G", "Cm", "Ab", "Db", "G", "Cm", "Ab", "Fm", "G", "Ab", "Bb", "Cm", "G"]
BREAK_ROOTS = ["C2", "C2", "Db2", "Db2", "C2", "C2", "Ab1", "G1"]
BREAK_CHORDS = ["Cm", "Cm", "Db", "Db", "Cm", "Cm", "Ab", "G"]
CLIMAX_ROOTS = ["Ab1", "Bb1", "C2", "C2", "Ab1", "Bb1", "G1", "G1"]
CLIMAX_CHORDS = ["Ab", "Bb", "Cm", "Cm", "Ab", "Bb", "G", "G"]

# Melodies in eighth notes.
THEME = """C4 - - - Eb4 - G4 - | Ab4 - - - G4 - Eb4 - | F4 - - - Ab4 - C5 - | B4 - - - - - G4 - |
           C5 - - - Bb4 - G4 - | Ab4 - - - Eb4 - C4 - | Db4 - - - F4 - Ab4 - | G4 - - - - - - - |
           Eb4 - D4 - C4 - G3 - | Ab3 - - - C4 - Eb4 - | F4 - - - Eb4 - D4 - | D4 - - - B3 - G3 - |
           C4 - - - Eb4 - Ab4 - | Bb4 - - - F4 - D4 - | Eb4 - - - D4 - C4 - | B3 - - - D4 - G4 - |"""
CLIMAX = """Eb4 - - - - - Ab4 - | Bb4 - - - - - D5 - | Eb5 - - - D5 - C5 - | G4 - - - - - - - |
            Ab4 - - - C5 - Eb5 - | F5 - - - D5 - Bb4 - | B4 - - - D5 - G5 - | G5 - - - - - - - |"""
COUNTER = """G4 - - - Ab4 - - - | G4 - F4 - Eb4 - D4 - | C4 - - - Db4 - - - | C4 - - - - - - - |
             G4 - - - Ab4 - - - | G4 - F4 - Eb4 - D4 - | Eb4 - - - F4 - - - | G4 - - - - - - - |"""
ANNOUNCE = """. . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              . . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              . . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |
              C4 - - - Eb4 - G4 - | Ab4 - - - G4 - Eb4 - | F4 - - - Ab4 - C5 - | B4 - - - - - - - |"""

REST = "." * 16
REST_BAR = " ".join(REST)
HEART = {"kick": "X..x............"}
HALF = {"kick": "X.......X.x.....", "snare": "........X.......", "hat": "x.x.x.x.x.x.x.x."}
BEAT = {"kick": "X.x.X.x.X.x.X.x.", "snare": "....X.......X...", "hat": "x.x.x.x.x.x.x.x."}
DRIVE = {"kick": "XxXxXxXxXxXxXxXx", "snare": "....X.......X...", "ride": "x.x.x.x.x.x.x.x.", "crash2": "X.......X......."}
BREAK = {"kick": "X.......X.xx....", "snare": "........X.......", "tom4": "....x.x.....x.x.", "crash2": "X..............."}
ROLL = {"kick": "X...X...X...X...", "snare": "xxxxxxxxXXXXXXXX", "crash": "X..............."}
FILL = {"kick": "X.......X.......", "snare": "X.x.X.x.........", "tom1": "........X.x.....", "tom4": "............X.x."}

TIMPANI_ROLL = "G1 G1 G1 G1 G1 G1 G1 G1 G1! - - - G1! - - -"


def taiko(grid, bars):
    """Taiko hits on a step grid like the drums' (X loud, x normal), on two drums."""
    notes = {"X": "C3!", "x": "G2", ".": "."}
    return join(*[" ".join(notes[c] for c in grid)] * bars)


TAIKO_HEART = "X..x......X.x..."
TAIKO_DRIVE = "X..x..X.X..x..x."
TAIKO_HALF = "X.......X..x.x.."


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
    timpani = join(*(["C2 - - - - - - - C2_ - - - C2_ - - -"] * 8 + ["C2 - - - - - - - C2 - - - C2 - - -"] * 4
                     + ["C2 - C2 - C2 - C2 - C2 - C2 - C2 - C2 -"] * 3 + [TIMPANI_ROLL]))
    ostinato = join(*([REST_BAR] * 4 + [chug("C3").replace("C3 ", "C3* ")] * 4
                      + [hold(r, 1) for r in ["C3", "Db3", "Eb3", "Db3"]]
                      + [chug(r) for r in ["C3", "Ab2", "F2"]] + [up(TURN_G)]))
    bass = join(*([hold("C2", 1)] * 4 + [chug("C2")] * 4
                  + [hold(r, 1) for r in ["C2", "Db2", "Eb2", "Db2"]]
                  + [chug(r) for r in ["C2", "Ab1", "F1"]] + [TURN_G]))
    trombones = join(*([hold("C3", 1)] * 8 + [hold(r, 1) for r in ["C3", "Db3", "Eb3", "Db3"]]
                       + [push(r) for r in ["C3", "Ab2", "F2"]] + [up(TURN_G)]))
    choir = join(*([hold(CHORD["C5"], 1)] * 8 + [hold(CHORD[c], 1) for c in ["C5", "Db", "Eb", "Db", "Cm", "Ab", "Fm", "G"]]))
    t.section("intro", 16, {"tremolo": chords(STRINGS, INTRO_STRINGS), "timpani": timpani, "ostinato": ostinato,
                            "bass": bass, "trombones": trombones, "choir": choir, "brass": ANNOUNCE,
                            "taiko": join(taiko(TAIKO_HEART, 12), taiko(TAIKO_DRIVE, 4)),
                            "drums": intro_drums()}, intro=True)

    t.section("ostinato", 8, {"ostinato": up(RIFF_8), "bass": RIFF_8, "trombones": over(push, ["C3"] * 8),
                              "taiko": taiko(TAIKO_DRIVE, 8), "drums": groove(BEAT, 8, FILL)})
    t.section("theme", 16, {"ostinato": over(chug, [transpose(r, 12) for r in THEME_ROOTS]), "bass": over(chug, THEME_ROOTS),
                            "brass": THEME, "horns": transpose(THEME, -12),
                            "trombones": over(push, [transpose(r, 12) for r in THEME_ROOTS]),
                            "choir": chords(CHORD, THEME_CHORDS), "taiko": taiko(TAIKO_HEART, 16),
                            "drums": groove(BEAT, 16, FILL)})
    t.section("breakdown", 8, {"trombones": over(heavy, [transpose(r, 12) for r in BREAK_ROOTS]),
                               "bass": over(heavy, BREAK_ROOTS), "choir": chords(CHORD, BREAK_CHORDS),
                               "tremolo": chords(STRINGS, BREAK_CHORDS),
                               "timpani": join(*[("%s - - - - - - - %s - %s - - - - -" % (r, r, r)) for r in BREAK_ROOTS]),
                               "taiko": taiko(TAIKO_HALF, 8), "drums": groove(BREAK, 8, ROLL)})
    t.section("climax", 8, {"ostinato": over(chug, [transpose(r, 12) for r in CLIMAX_ROOTS]), "bass": over(chug, CLIMAX_ROOTS),
                            "brass": CLIMAX, "horns": transpose(CLIMAX, -12),
                            "trombones": over(push, [transpose(r, 12) for r in CLIMAX_ROOTS]),
                            "choir": chords(CHORD, CLIMAX_CHORDS), "tremolo": chords(STRINGS, CLIMAX_CHORDS),
                            "taiko": taiko(TAIKO_DRIVE, 8), "drums": groove(DRIVE, 8, FILL)})
    t.section("ostinato again", 8, {"ostinato": up(RIFF_8_TURN), "bass": RIFF_8_TURN, "horns": COUNTER,
                                    "trombones": join(*([REST_BAR] * 7 + [up(TURN_G)])),
                                    "taiko": taiko(TAIKO_DRIVE, 8),
                                    "drums": drum_bars(*([dict(BEAT, crash="X...............")] + [BEAT] * 6 + [ROLL])),
                                    "timpani": join(*([REST_BAR] * 7 + [TIMPANI_ROLL]))})
    return t


BUSES = {  # weighted loudness of each bus (dB) and its reverb send
    "drums": (-20.0, 0.12),
    "bass": (-23.0, 0.0),
    "strings": (-22.0, 0.25),
    "brass": (-19.5, 0.25),
    "choir": (-25.0, 0.35),
}
LOOP_START_MS = 21333
FILE = "BGM(boss_stage-rock).ogg"
