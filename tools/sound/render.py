"""Renders a tune to a seamlessly looping Ogg Vorbis file.

Steps:
 1. Lay out the timeline intro + body + body (the looping part twice), in
    samples.  One MIDI tick is one sample, so notes land exactly.
 2. Render each bus (drums, bass, guitars, ...) with fluidsynth and the
    General MIDI sound font, dry, as 32-bit float.
 3. Level each bus to its set loudness, add our own reverb (a fixed impulse
    response, so the same input always gives the same output), take off DC
    and rumble (20 Hz high-pass), sum; leave a dip in 2-6 kHz for the effects.
 4. Bring the loop body to -20 LUFS integrated (BS.1770) and catch the peaks
    with a look-ahead limiter.
 5. Cut the file: the intro from the first rendition, the loop body from the
    second, so the releases and the reverb of the body's end lie at the start
    of the loop body, exactly as they sound when the game jumps back.
 6. Encode with oggenc.

fluidsynth starts MIDI events on 64-sample blocks and counts time in whole
milliseconds, so the two renditions only come out identical when the body
lasts a whole number of 640 ms (28224 samples): the tunes' bar counts are
chosen for that, and it is checked here.
"""

import os
import subprocess

import numpy as np

import smf
from dsp import RATE, dc_block, write_wav
from measure import integrated_loudness

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PERIOD_GRAIN = 28224  # 640 ms: 441 fluidsynth blocks of 64 samples
RENDER_DELAY = 64  # fluidsynth starts a note about one block after its tick
TARGET_LUFS = -20.0  # integrated loudness (BS.1770) of the loop body, the same for every tune
PRESENCE_DIP_DB = -3.0  # room left in 2-6 kHz for the effects (the shot) to cut through
CEILING_DB = -1.5  # limiter ceiling
DECODED_PEAK_DB = -1.2  # what the decoded Ogg file may reach
JOIN_FADE = int(0.03 * RATE)  # intro-to-body hand-over, well under a beat


def loop_start_sample(ms):
    """The sample the game jumps back to for a loop start given in milliseconds."""
    return ms * RATE // 1000


def render_bus(parts, notes, length, tmp, tag):
    channels = []
    for p in parts:
        controls = [(7, p.volume), (10, p.pan), (91, 0), (93, 0)] + p.controls
        channels.append(dict(channel=p.channel, program=p.program, controls=controls, notes=notes[p.name]))
    mid = os.path.join(tmp, tag + ".mid")
    raw = os.path.join(tmp, tag + ".raw")
    smf.write(mid, channels)
    subprocess.run(
        ["fluidsynth", "-q", "-n", "-i", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE),
         "-o", "synth.polyphony=512", "-O", "float", "-T", "raw", "-E", "little", "-F", raw, SOUND_FONT, mid],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    x = np.fromfile(raw, "<f4").reshape(-1, 2).astype(np.float64)
    os.remove(raw)
    out = np.zeros((length, 2))
    n = min(length, len(x))
    out[:n] = x[:n]
    return out


def reverb_ir(seconds, seed):
    """Stereo hall-like impulse response: a few early echoes, then a darkening decaying noise tail."""
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    ir = np.zeros((n, 2))
    for ch in range(2):
        bright = rng.standard_normal(n) * np.exp(-t / 0.22)
        dark = np.convolve(rng.standard_normal(n), np.ones(12) / 12, "same") * np.exp(-t / 0.45)
        tail = (0.5 * bright + dark) * np.minimum(1, t / 0.02)
        ir[:, ch] = np.concatenate([np.zeros(int(0.018 * RATE)), tail])[:n]
        for delay, gain in [(0.011, 0.5), (0.019, 0.35), (0.027, 0.3), (0.041, 0.25)]:
            k = int((delay + 0.003 * ch) * RATE)
            ir[k, ch] += gain * 8
    ir /= np.sqrt(np.sum(ir ** 2, axis=0, keepdims=True))
    return ir


def convolve(x, h, block=1 << 17):
    """Overlap-add FFT convolution, trimmed to the length of x."""
    n = block + len(h) - 1
    size = 1 << (n - 1).bit_length()
    H = np.fft.rfft(h, size)
    y = np.zeros(len(x) + size)
    for s in range(0, len(x), block):
        seg = x[s : s + block]
        y[s : s + size] += np.fft.irfft(np.fft.rfft(seg, size) * H, size)
    return y[: len(x)]


def weighted(x):
    """A rough loudness weighting: drop the deep lows, lift the presence range."""
    mono = x.mean(axis=1)
    w = highpass_fast(mono, 100)
    return w + 0.6 * highpass_fast(w, 2000)


def highpass_fast(x, cutoff):
    """Two-pole high-pass, done in the frequency domain (the signal is long)."""
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    r = (f / cutoff) ** 2
    return np.fft.irfft(np.fft.rfft(x) * (r / (1 + r)), len(x))


def presence_dip(x, db):
    """A broad, smooth dip of db in 2-6 kHz (a raised-cosine bell on a log
    frequency scale, zero-phase), so that the effects have room there."""
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    octaves = np.log2(np.maximum(f, 1.0) / 3500.0)  # 3.5 kHz in the middle
    bell = np.where(np.abs(octaves) < 1.5, 0.5 + 0.5 * np.cos(np.pi * octaves / 1.5), 0.0)
    h = 10 ** (db * bell / 20)
    return np.fft.irfft(np.fft.rfft(x, axis=0) * h[:, None], len(x), axis=0)


def loudness_db(x):
    return 10 * np.log10(np.mean(weighted(x) ** 2) + 1e-20)


def running_min(g, r):
    """Minimum over the window [i - r, i + r] (van Herk / Gil-Werman)."""
    w = 2 * r + 1
    n = len(g)
    padded = np.concatenate([np.ones(r), g, np.ones(r + w)])
    m = (len(padded) // w) * w
    blocks = padded[:m].reshape(-1, w)
    prefix = np.minimum.accumulate(blocks, axis=1).ravel()
    suffix = np.minimum.accumulate(blocks[:, ::-1], axis=1)[:, ::-1].ravel()
    i = np.arange(n)
    return np.minimum(suffix[i], prefix[i + w - 1])


def limit(x, ceiling_db, attack=0.004):
    """Look-ahead peak limiter: the gain is held low around every peak and eased in and out."""
    ceiling = 10 ** (ceiling_db / 20)
    peak = np.max(np.abs(x), axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(peak, 1e-9))
    r = int(attack * RATE)
    held = running_min(need, r)
    kernel = np.ones(r + 1) / (r + 1)
    smooth = np.convolve(held, kernel, "same")
    return x * np.minimum(smooth, need)[:, None]


def render(tune, buses, ogg_path, tmp, loop_start_ms=None, quality=5):
    """Render a tune and write the Ogg file.  Returns facts for the report.

    buses: {bus name: (level dB, reverb send)}; loop_start_ms: None when the
    whole file loops, else the loop start the game uses.
    """
    bar = tune.bar_samples()
    intro = tune.intro_bars() * bar
    body = tune.body_bars() * bar
    assert intro.denominator == 1 and body.denominator == 1, "bars must be whole samples"
    intro, body = int(intro), int(body)
    assert body % PERIOD_GRAIN == 0, "%s: body of %d samples is not a whole number of 640 ms" % (tune.name, body)

    notes = tune.notes(tune.intro, 0)
    for first in (tune.intro_bars(), tune.intro_bars() + tune.body_bars()):
        more = tune.notes(tune.body, first)
        for name in notes:
            notes[name] += more[name]
    length = intro + 2 * body + 3 * RATE

    second = slice(intro + body + RENDER_DELAY, intro + 2 * body + RENDER_DELAY)
    mix = np.zeros((length, 2))
    for bus, (level_db, send) in buses.items():
        parts = [p for p in tune.parts.values() if p.bus == bus]
        stem = render_bus(parts, notes, length, tmp, "%s-%s" % (tune.name, bus))
        stem *= 10 ** ((level_db - loudness_db(stem[second])) / 20)
        if send:
            ir = reverb_ir(2.4, seed=7)
            for ch in range(2):
                stem[:, ch] += send * convolve(stem[:, ch], ir[:, ch])
        # Every bus without DC or rumble (some sound-font voices carry an offset).
        mix += dc_block(stem)
    mix = presence_dip(dc_block(mix), PRESENCE_DIP_DB)

    # The two renditions of the body must be the same sound (apart from the
    # intro's tails at the start of the first), or the seam would not match.
    # fluidsynth leaves a trace of a voice's previous note in the first block
    # of a new one, so they differ very slightly at a few note starts.
    skip = 3 * RATE
    first = mix[intro + skip : intro + body]
    again = mix[intro + body + skip : intro + 2 * body]
    mismatch_db = 10 * np.log10(np.mean((first - again) ** 2) / np.mean(again**2) + 1e-30)
    assert mismatch_db < -50, "%s: the two renditions differ (%.1f dB)" % (tune.name, mismatch_db)

    mix *= 10 ** ((TARGET_LUFS - integrated_loudness(mix[second])) / 20)
    before = mix
    mix = limit(mix, CEILING_DB)
    limited_db = loudness_db(mix[second]) - loudness_db(before[second])

    d = RENDER_DELAY
    if loop_start_ms is None:
        out = mix[body + d : 2 * body + d]
        loop_start = 0
    else:
        loop_start = loop_start_sample(loop_start_ms)
        head = mix[d : loop_start + d].copy()
        # The body's first sample is cut from the second rendition; the last moment
        # of the intro hands over to what precedes that cut, so both paths into the
        # loop body (from the intro and from the file's end) are continuous.
        before = mix[loop_start + body + d - JOIN_FADE : loop_start + body + d]
        w = (0.5 - 0.5 * np.cos(np.pi * (np.arange(JOIN_FADE) + 0.5) / JOIN_FADE))[:, None]
        head[-JOIN_FADE:] = head[-JOIN_FADE:] * (1 - w) + before * w
        out = np.concatenate([head, mix[loop_start + body + d : loop_start + 2 * body + d]])

    # Vorbis rounds peaks up a little; encode, decode, and lower the level until
    # the decoded file peaks under the limit.
    wav = os.path.join(tmp, tune.name + ".wav")
    back = os.path.join(tmp, tune.name + "-decoded.wav")
    for _ in range(4):
        write_wav(wav, out)
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", "1", "-o", ogg_path, wav], check=True)
        subprocess.run(["oggdec", "-Q", "-o", back, ogg_path], check=True)
        decoded = np.frombuffer(open(back, "rb").read()[44:], "<i2") / 32768.0
        peak = 20 * np.log10(np.max(np.abs(decoded)))
        if peak <= DECODED_PEAK_DB:
            break
        out = out * 10 ** ((DECODED_PEAK_DB - peak - 0.05) / 20)
    assert len(decoded) == 2 * len(out), "the encoder changed the length"
    return dict(samples=len(out), loop_start=loop_start, body=body, intro=intro, peak_db=peak,
                lufs=integrated_loudness(out[loop_start:]), limited_db=limited_db,
                mismatch_db=mismatch_db)
