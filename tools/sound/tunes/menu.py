"""Title tune, "menu-aggressive": E minor, 150 BPM, 48 bars (76.8 s), loops from its start.

Form: riff (8) - verse (16) - chorus (8) - half-time bridge (8) - chorus (8).
The last chorus ends on B major, which falls back into the E minor riff; the
riff is played by the whole band from its first bar, driven like the chorus,
so the loop carries the climax on instead of dropping to a quiet start.
"""

from score import Part, Tune, groove, hold, join, transpose

PARTS = [
    Part("gtr_l", 0, 30, "guitars", power=True, pan=24, velocity=100),  # distortion guitar
    Part("gtr_r", 1, 29, "guitars", power=True, pan=104, velocity=96),  # overdriven guitar
    Part("bass", 2, 34, "bass", velocity=104),  # picked bass
    Part("lead", 3, 81, "lead", step=0.5, velocity=100, gate=0.96),  # sawtooth lead
    Part("lead_gtr", 4, 30, "lead", step=0.5, velocity=92, pan=80),  # guitar an octave under it
    Part("strings", 5, 48, "pads", velocity=70, pan=50),
    Part("drums", 9, 16, "drums"),  # power kit
]

# The riff, two bars of sixteenths; * is palm-muted.
RIFF_A = "E2* E2* E2* E2* G2 - E2* E2* A2 - E2* E2* Bb2 - A2 -"
RIFF_B = "E2* E2* E2* E2* G2 - E2* E2* D3 - C3 - B2 - A2 -"


def gallop(n):
    return " ".join(["%s - %s* %s*" % (n, n, n)] * 4)


def stabs(n):
    """Chorus rhythm: 3 + 3 + 2 + 3 + 3 + 2 sixteenths."""
    return "%s - - %s - - %s - %s - - %s - - %s -" % (n, n, n, n, n, n)


def eighths(n):
    return " ".join(["%s -" % n] * 8)


VERSE_GTR = join(RIFF_A, RIFF_B, gallop("C3"), gallop("D3"))
CHORUS_ROOTS = ["C3", "D3", "E2", "E2", "C3", "D3", "B2", "B2"]
CHORUS_GTR = join(*[stabs(n) for n in CHORUS_ROOTS])
CHORUS_BASS = join(*[eighths(transpose(n, -12)) for n in CHORUS_ROOTS])
BRIDGE_ROOTS = ["A2", "A2", "E2", "E2", "C3", "C3", "B2", "B2"]
BRIDGE_GTR = join(*[hold(n, 1) for n in BRIDGE_ROOTS])
BRIDGE_BASS = join(*[("%s - - - - - - - %s - - - %s - - -" % (m, m, m)) for m in (transpose(n, -12) for n in BRIDGE_ROOTS)])

# Melodies in eighth notes.
VERSE_1 = """E5 - G5 - B5 - - A5 | G5 - F#5 - E5 - - - | E5 - G5 - C6 - B5 - | A5 - - - F#5 - D5 - |
             E5 - G5 - B5 - E6 - | D6 - B5 - G5 - A5 B5 | C6 - - B5 A5 - G5 - | F#5 - - - - - . . |"""
VERSE_2 = """E5 - G5 - B5 - - A5 | G5 - F#5 - E5 - - - | E5 - G5 - C6 - D6 - | E6 - - - D6 - C6 - |
             B5 - - - G5 - E5 - | F#5 - G5 - A5 - B5 - | C6 - - - B5 - A5 - | A5 - - - B5 - C6 D6 |"""
HOOK = """E6 - - D6 E6 - G6 - | F#6 - - E6 D6 - A5 - | B5 - - - E6 - G6 - | B6 - - - A6 - G6 F#6 |
          G6 - - F#6 E6 - C6 - | D6 - - E6 F#6 - A6 - | B6 - - A6 G6 - F#6 - | D#6 - - - F#6 - B5 - |"""
BRIDGE_LEAD = """A5 - - - - - - - | C6 - - - B5 - A5 - | G5 - - - - - - - | E5 - - - - - F#5 G5 |
                 E5 - - - - - - - | G5 - - - F#5 - E5 - | F#5 - - - - - - - | D#5 - - - - - B4 - |"""

CHORDS = {"C": "C4+E4+G4", "D": "D4+F#4+A4", "Em": "E4+G4+B4", "B": "D#4+F#4+B4", "Am": "E4+A4+C5"}

ROCK = {"kick": "X...x.x.X...x.x.", "snare": "....X.......X...", "hat": "x.x.x.x.x.x.x.x."}
DRIVE = {"kick": "X.x.X.x.X.x.X.x.", "snare": "....X.......X...", "ride": "x.x.x.x.x.x.x.x.", "china": "....x.......x..."}
HALF = {"kick": "X.......X.x.....", "snare": "........X.......", "ride": "x.x.x.x.x.x.x.x."}
FILL = {"kick": "X.......X...X...", "snare": "X.x.X.xx........", "tom1": "........X.x.....", "tom4": "............X.x."}
ROLL = {"kick": "X...X...X...X...", "snare": "X.x.X.x.XxXxXXXX"}


def tune():
    t = Tune("menu", 150, PARTS)
    # The whole band from the first bar: the last chorus loops straight into it.
    t.section("riff", 8, {"gtr_l": join(RIFF_A, RIFF_B), "gtr_r": join(RIFF_A, RIFF_B),
                          "bass": transpose(join(RIFF_A, RIFF_B), -12), "drums": groove(DRIVE, 8, FILL)})
    t.section("verse", 8, {"gtr_l": VERSE_GTR, "gtr_r": VERSE_GTR, "bass": transpose(VERSE_GTR, -12),
                           "lead": VERSE_1, "drums": groove(ROCK, 8, FILL)})
    t.section("verse 2", 8, {"gtr_l": VERSE_GTR, "gtr_r": VERSE_GTR, "bass": transpose(VERSE_GTR, -12),
                             "lead": VERSE_2, "drums": groove(ROCK, 8, ROLL)})
    chorus_strings = join(*[hold(CHORDS[c], 1) for c in ["C", "D", "Em", "Em", "C", "D", "B", "B"]])
    t.section("chorus", 8, {"gtr_l": CHORUS_GTR, "gtr_r": CHORUS_GTR, "bass": CHORUS_BASS, "lead": HOOK,
                            "strings": chorus_strings, "drums": groove(DRIVE, 8, FILL)})
    t.section("bridge", 8, {"gtr_l": BRIDGE_GTR, "gtr_r": BRIDGE_GTR, "bass": BRIDGE_BASS,
                            "lead": BRIDGE_LEAD, "lead_gtr": transpose(BRIDGE_LEAD, -12),
                            "strings": join(*[hold(CHORDS[c], 1) for c in ["Am", "Am", "Em", "Em", "C", "C", "B", "B"]]),
                            "drums": groove(HALF, 8, ROLL)})
    t.section("last chorus", 8, {"gtr_l": CHORUS_GTR, "gtr_r": CHORUS_GTR, "bass": CHORUS_BASS, "lead": HOOK,
                                 "lead_gtr": transpose(HOOK, -12), "strings": chorus_strings,
                                 "drums": groove(DRIVE, 8, FILL)})
    return t


BUSES = {  # weighted loudness of each bus (dB) and its reverb send; heavy at the bottom
    "drums": (-20.0, 0.10),
    "bass": (-21.0, 0.0),
    "guitars": (-20.0, 0.06),
    "lead": (-20.0, 0.22),
    "pads": (-27.0, 0.35),
}
LOOP_START_MS = None
FILE = "BGM(menu-aggressive).ogg"
