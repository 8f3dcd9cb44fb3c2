"""First-group stage tune, "action_stage-rock": A major with borrowed minor chords, 140 BPM,
56 bars (96 s), loops from its start.

Form: riff intro (8) - verse (16) - chorus (8) - second verse (8) - bridge in F# minor (8) - chorus (8).
The chorus ends on A, where the riff starts again.
"""

from score import Part, Tune, groove, hold, join, transpose

PARTS = [
    # Folk rock for a wood at dusk, unlike the title's wall of distortion: a
    # strummed steel-string guitar and a jangling clean electric, a fiddle lead
    # with a pan flute over it in the choruses, organ, finger bass, room kit.
    Part("gtr_l", 0, 25, "guitars", power=True, pan=20, velocity=100),  # steel-string acoustic
    Part("gtr_r", 1, 27, "guitars", power=True, pan=108, velocity=92),  # clean electric
    Part("bass", 2, 33, "bass", velocity=104),  # finger bass
    Part("lead", 3, 110, "lead", step=0.5, velocity=104, gate=0.97, pan=70),  # fiddle
    Part("lead_hi", 4, 75, "lead", step=0.5, velocity=80, gate=0.97, pan=58),  # pan flute an octave up
    Part("organ", 5, 18, "keys", velocity=76, pan=44),  # rock organ
    Part("drums", 9, 8, "drums"),  # room kit
]

# Two-bar riff in sixteenths: A, E, D, C then A, E, G, F, G power chords.
RIFF_1 = "A2 - A2* A2* E3 - A2* A2* D3 - A2* A2* C3 - D3 -"
RIFF_2 = "A2 - A2* A2* E3 - A2* A2* G2 - - - F2 - G2 -"
RIFF = join(RIFF_1, RIFF_2)


def drive(n):
    """Verse rhythm: muted eighths with open accents."""
    return "%s* - %s* - %s - %s* - %s* - %s* - %s - %s* -" % ((n,) * 8)


def push(n):
    """Chorus rhythm: open chords pushed ahead of the beat."""
    return "%s - - - - - %s - - - %s - %s - - -" % ((n,) * 4)


def walk(n):
    """Bass: eighth notes with a jump to the octave."""
    o = transpose(n, 12)
    return "%s - %s - %s - %s - %s - %s - %s - %s -" % (n, n, o, n, n, n, o, n)


def section(fn, roots):
    return join(*[fn(r) for r in roots])


VERSE_ROOTS = ["A2", "G2", "D3", "A2", "A2", "G2", "D3", "A2", "F2", "G2", "A2", "A2", "F2", "G2", "E2", "E2"]
VERSE2_ROOTS = ["A2", "G2", "D3", "A2", "F2", "G2", "E2", "E2"]
CHORUS_ROOTS = ["D3", "E3", "F#2", "D3", "D3", "E3", "A2", "A2"]
BRIDGE_ROOTS = ["F#2", "D3", "A2", "E2", "F#2", "D3", "E2", "E2"]

CHORD = {"D": "D4+F#4+A4", "E": "E4+G#4+B4", "F#m": "C#4+F#4+A4", "A": "C#4+E4+A4"}
CHORUS_ORGAN = join(*[hold(CHORD[c], 1) for c in ["D", "E", "F#m", "D", "D", "E", "A", "A"]])
BRIDGE_ORGAN = join(*[hold(CHORD[c], 1) for c in ["F#m", "D", "A", "E", "F#m", "D", "E", "E"]])

# Melodies in eighth notes.
# The fiddle plays over the riff from the first bar, so the loop from the last
# chorus goes on into a full band rather than a bare riff.
INTRO_CALL = """A4 - E5 - D5 - E5 D5 | A4 - B4 - D5 - C5 B4 | A4 - E5 - F#5 - E5 - | A4 - B4 - D5 - - - |
                A4 - - - C5 - D5 - | E5 - - - - - . . | G5 - - - E5 - D5 - | E5 - - - - - . . |"""
VERSE = """E4 - A4 - B4 - C#5 - | D5 - - - B4 - G4 - | A4 - F#4 - A4 - D5 - | C#5 - - - - - . . |
           E4 - A4 - B4 - C#5 - | D5 - - - E5 - D5 B4 | A4 - - F#4 A4 - B4 - | A4 - - - - - . . |
           C5 - - - A4 - C5 - | D5 - - - B4 - D5 - | E5 - - - C#5 - A4 - | E5 - - - - - . . |
           F5 - - - E5 - C5 - | D5 - - - B4 - G4 - | G#4 - - - B4 - E5 - | D5 - - - B4 - G#4 - |"""
VERSE_2 = """E5 - A5 - B5 - C#6 - | D6 - - - B5 - G5 - | A5 - F#5 - A5 - D6 - | C#6 - - - - - . . |
             C6 - - - A5 - F5 - | D6 - - - B5 - G5 - | G#5 - - - B5 - E6 - | D6 - - - B5 - G#5 - |"""
CHORUS = """F#5 - - - E5 - D5 - | E5 - - - - - B4 - | C#5 - - - A5 - F#5 - | F#5 - - - E5 - D5 - |
            F#5 - - - E5 - D5 - | G#5 - - - E5 - B4 - | A5 - - - E5 - C#5 - | A5 - - - - - . . |"""
BRIDGE = """F#5 - A5 - C#6 - A5 - | D6 - - - A5 - F#5 - | E5 - A5 - C#6 - E6 - | B5 - - - G#5 - E5 - |
            F#5 - A5 - C#6 - A5 - | D6 - C#6 - B5 - A5 - | G#5 - - - B5 - - - | E6 - - - D6 - B5 G#5 |"""

BEAT = {"kick": "X.....x.X.x.....", "snare": "....X.......X...", "hat": "x.o.x.o.x.o.x.o."}
OPEN = {"kick": "X.x...x.X.x...x.", "snare": "....X.......X...", "ohat": "x.x.x.x.x.x.x.x."}
TRIBAL = {"kick": "X..x..X...X..x..", "snare": "....X.......X..o", "bell": "x.x.x.x.x.x.x.x.", "tom4": "..x.........x..."}
FILL = {"kick": "X.......X.......", "snare": "X.x.X.x.........", "tom1": "........X.x.....", "tom4": "............X.x."}
ROLL = {"kick": "X...X...X...X...", "snare": "x.x.x.x.XxXxXXXX"}


def tune():
    t = Tune("rock", 140, PARTS)
    t.section("intro", 8, {"gtr_l": RIFF, "gtr_r": RIFF, "bass": transpose(RIFF, -12), "lead": INTRO_CALL,
                           "drums": groove(BEAT, 8, FILL)})
    t.section("verse", 16, {"gtr_l": section(drive, VERSE_ROOTS), "gtr_r": section(drive, VERSE_ROOTS),
                            "bass": section(walk, [transpose(r, -12) for r in VERSE_ROOTS]), "lead": VERSE,
                            "drums": groove(BEAT, 16, ROLL)})
    t.section("chorus", 8, {"gtr_l": section(push, CHORUS_ROOTS), "gtr_r": section(push, CHORUS_ROOTS),
                            "bass": section(walk, [transpose(r, -12) for r in CHORUS_ROOTS]), "lead": CHORUS,
                            "lead_hi": transpose(CHORUS, 12), "organ": CHORUS_ORGAN, "drums": groove(OPEN, 8, FILL)})
    t.section("verse 2", 8, {"gtr_l": section(drive, VERSE2_ROOTS), "gtr_r": section(drive, VERSE2_ROOTS),
                             "bass": section(walk, [transpose(r, -12) for r in VERSE2_ROOTS]), "lead": VERSE_2,
                             "drums": groove(BEAT, 8, FILL)})
    t.section("bridge", 8, {"gtr_l": section(push, BRIDGE_ROOTS), "gtr_r": section(drive, BRIDGE_ROOTS),
                            "bass": section(walk, [transpose(r, -12) for r in BRIDGE_ROOTS]), "lead": BRIDGE,
                            "organ": BRIDGE_ORGAN, "drums": groove(TRIBAL, 8, ROLL)})
    t.section("last chorus", 8, {"gtr_l": section(push, CHORUS_ROOTS), "gtr_r": section(push, CHORUS_ROOTS),
                                 "bass": section(walk, [transpose(r, -12) for r in CHORUS_ROOTS]), "lead": CHORUS,
                                 "lead_hi": transpose(CHORUS, 12), "organ": CHORUS_ORGAN,
                                 "drums": groove(OPEN, 8, FILL)})
    return t


BUSES = {  # weighted loudness of each bus (dB) and its reverb send; lighter than the title
    "drums": (-20.5, 0.10),
    "bass": (-25.0, 0.0),
    "guitars": (-21.5, 0.08),
    "lead": (-19.5, 0.20),
    "keys": (-24.0, 0.25),
}
LOOP_START_MS = None
FILE = "BGM(action_stage-rock).ogg"
