"""Measures the game's sounds as a player hears them, and checks the mix targets.

Every figure is in game terms: the file's level times the gain the game gives
it, that is the volume the game's sound catalogue sets (assets/Sound.cpp; 255
when it sets none) through the platform's volume curve (volumeGain in
platform/Audio.cpp).  Both are read from the sources on every run, the curve by
compiling that very function, so the figures follow any change to either.
Files are decoded with libsndfile, the decoder the game itself uses; a mono
effect plays on both sides, so it counts on both channels.

Loudness is ITU-R BS.1770: K-weighting (a high shelf of about +4 dB over
1.5 kHz, a high-pass at 38 Hz), the mean square summed over the channels,
-0.691 + 10 log10 of it in LUFS.  Integrated loudness gates 400 ms blocks (75 %
overlap) at -70 LUFS and then 10 LU under the mean of the blocks left.
Effects are measured by their loudest 100 ms.

The table, per file: catalogue volume, in-game gain, loudness (tunes: the
loop body, integrated; effects: the loudest 100 ms), the mean (DC) of the
file, levels in four bands, and for tunes the loop seam (step, slope and
surprise as in check.py, and the loudness of the bars that start the loop
against the bars that end it) and how loud the file's opening is against the
body.

Usage: measure.py [REPO_ROOT]     (exit status 1 when a target is missed)
"""

import ctypes
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

from check import TUNES, seam_report

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))

# Mix targets, in game (after the catalogue's volume and the platform's curve).
TUNE_LUFS = -20.0  # tunes' integrated loudness...
TUNE_LUFS_TOLERANCE = 1.0  # ...within this
EFFECT_OVER_TUNES_LU = 3.0  # every effect's loudest 100 ms over the loudest tune
ORDER_MARGIN_LU = 1.0  # damage and death over the rest; jump and land under the rest
SHOT_PRESENCE_OVER_TUNES_DB = 6.0  # shot's 2-6 kHz band over every tune's loudest 3 s there
SHOT_ATTACK_MS = 5.0  # shot's 2-6 kHz band reaches its loudest (less 3 dB) this soon
DC_LIMIT_DB = -40.0
OPENING_UNDER_BODY_LU = 4.0  # a tune's first bars no further under its body
SEAM_DROP_LU = 3.0  # the bars after the loop start no further under the bars before the end
BOSS_FILE = "BGM(boss_stage-rock).ogg"

BANDS = [("low", 20, 250), ("mid", 250, 2000), ("presence", 2000, 6000), ("air", 6000, 16000)]


# ---- What the game says: the catalogue and the volume curve ----


def read_catalogue(source):
    """{file name in data/: (volume 0-255, loop start ms or None)} from the text of the sound catalogue."""
    constants = {m.group(1): int(m.group(2)) for m in re.finditer(r"constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;", source)}
    files = {}
    for m in re.finditer(r"(\w+)\s*=\s*load\(\s*\"([^\"]+)\"\s*\)", source):
        files[m.group(1)] = re.split(r"[\\/]+", m.group(2))[-1]
    if not files:
        raise ValueError("no sound is loaded in the catalogue")
    volume = {entry: 255 for entry in files}
    loop = {entry: None for entry in files}

    def value(text):
        text = text.strip()
        if text in constants:
            return constants[text]
        if not text.isdigit():
            raise ValueError("cannot read %r in the catalogue" % text)
        return int(text)

    for m in re.finditer(r"setSoundVolume\(\s*([^,]+?)\s*,\s*(\w+)\s*\)", source):
        volume[m.group(2)] = value(m.group(1))
    for m in re.finditer(r"setSoundLoopStart\(\s*([^,]+?)\s*,\s*(\w+)\s*\)", source):
        loop[m.group(2)] = value(m.group(1))
    return {files[e]: (volume[e], loop[e]) for e in files}


def function_text(source, signature):
    """The whole definition of the function that starts with signature, braces matched."""
    start = source.find(signature)
    if start < 0:
        raise ValueError("%s not found" % signature)
    depth = 0
    for i in range(source.index("{", start), len(source)):
        depth += {"{": 1, "}": -1}.get(source[i], 0)
        if depth == 0:
            return source[start : i + 1]
    raise ValueError("%s: unbalanced braces" % signature)


def read_curve(source):
    """[gain for volume 0..255]: the platform's volumeGain, compiled from its source and run."""
    fn = function_text(source, "float volumeGain(int volume)")
    program = "#include <algorithm>\n#include <cmath>\n#include <cstdio>\n%s\n" % fn
    program += "int main() { for (int v = 0; v <= 255; ++v) std::printf(\"%.9g\\n\", volumeGain(v)); }\n"
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "curve.cpp")
        exe = os.path.join(tmp, "curve")
        with open(src, "w") as f:
            f.write(program)
        subprocess.run([os.environ.get("CXX", "c++"), "-std=c++17", "-O0", "-o", exe, src], check=True)
        out = subprocess.run([exe], capture_output=True, text=True, check=True).stdout
    return [float(v) for v in out.split()]


# ---- Decoding ----


class _Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


_sndfile = None


def decode(path):
    """(float array (frames, channels), rate), decoded by libsndfile and kept
    in 16 bits as the game keeps it."""
    global _sndfile
    if _sndfile is None:
        _sndfile = ctypes.CDLL("libsndfile.so.1")
        _sndfile.sf_open.restype = ctypes.c_void_p
        _sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(_Info)]
        _sndfile.sf_readf_double.restype = ctypes.c_int64
        _sndfile.sf_readf_double.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
        _sndfile.sf_close.argtypes = [ctypes.c_void_p]
    info = _Info()
    handle = _sndfile.sf_open(path.encode(), 0x10, ctypes.byref(info))
    if not handle:
        raise IOError("libsndfile cannot open %s" % path)
    try:
        chunks = []
        while True:
            buf = np.empty((1 << 16, info.channels))
            got = _sndfile.sf_readf_double(handle, buf.ctypes.data, len(buf))
            if got <= 0:
                break
            chunks.append(buf[:got])
    finally:
        _sndfile.sf_close(handle)
    x = np.concatenate(chunks) if chunks else np.zeros((0, info.channels))
    # The game keeps 16-bit samples (value times 32768, rounded): measure those.
    return np.clip(np.round(x * 32768), -32768, 32767) / 32768, info.samplerate


# ---- Loudness ----


def k_filters(rate):
    """[(b, a)] of the two K-weighting stages at this rate: the high shelf, then
    the high-pass (BS.1770's filters, derived for any rate)."""
    k = np.tan(np.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh**0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
             [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    k = np.tan(np.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    highpass = ([1.0, -2.0, 1.0], [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    return [shelf, highpass]


def padded_size(n):
    """The transform length for n samples: the power of two at or over n."""
    return 1 << (n - 1).bit_length()


def spectrum_of(x, size):
    """The spectrum of each channel of x (frames, channels), zero-padded to size
    samples: (channels, size // 2 + 1).  Channels lie along the rows, so that
    each transform runs on contiguous memory, without the copies numpy makes
    for a transform along the first axis; the padding is made here, in the
    same copy that turns the channels into rows."""
    padded = np.zeros((x.shape[1], size))
    padded[:, : len(x)] = x.T
    return np.fft.rfft(padded, axis=1)


def inverse(spectrum, size):
    """irfft of each row of a (channels, size) array that holds a spectrum of
    size // 2 + 1 bins and zeros after them.  numpy pads a shorter spectrum to
    size bins (and reads only the first size // 2 + 1) in a copy of its own;
    one of this length it takes as it is."""
    return np.fft.irfft(spectrum, size, axis=1)


def k_weighted(x, rate=RATE, spectrum=None):
    """x (frames, channels) through the K-weighting, done in the frequency domain
    with the filters' exact response; padded so the tails do not wrap round.
    spectrum: spectrum_of(x, padded_size(len(x) + rate)), when at hand."""
    size = padded_size(len(x) + rate)
    if spectrum is None:
        spectrum = spectrum_of(x, size)
    z = np.exp(-2j * np.pi * np.fft.rfftfreq(size, 1 / rate) / rate)
    h = np.ones(len(z), dtype=complex)
    for b, a in k_filters(rate):
        h *= (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    weighted = np.zeros((spectrum.shape[0], size), dtype=complex)
    np.multiply(spectrum, h, out=weighted[:, : len(h)])
    return inverse(weighted, size)[:, : len(x)].T


def band_passed(x, low, high, rate=RATE):
    """x with only the frequencies from low to high (a brick-wall band)."""
    return next(bands_passed(x, [(low, high)], rate))


def bands_passed(x, bands, rate=RATE, spectrum=None):
    """x with only the frequencies from low to high, for each (low, high) in
    turn, from one transform.  spectrum: spectrum_of(x, padded_size(len(x) +
    rate // 10)), when at hand."""
    size = padded_size(len(x) + rate // 10)
    f = np.fft.rfftfreq(size, 1 / rate)
    if spectrum is None:
        spectrum = spectrum_of(x, size)
    # One buffer, zero but for the band being passed: the frequencies rise
    # along it, so each band is one run of bins.
    passed = np.zeros((spectrum.shape[0], size), dtype=complex)
    for low, high in bands:
        first, end = np.searchsorted(f, low), np.searchsorted(f, high)
        passed[:, first:end] = spectrum[:, first:end]
        yield inverse(passed, size)[:, : len(x)].T
        passed[:, first:end] = 0


def _window_power(w, length, step):
    """Mean square summed over the channels, over windows of `length` samples every `step`."""
    # Running sums of the squares, from one pass over w and into one array.
    power = np.empty(len(w) + 1)
    power[0] = 0.0
    np.cumsum(np.einsum("ij,ij->i", w, w), out=power[1:])
    if len(w) < length:
        return np.array([power[-1] / length])
    starts = np.arange(0, len(w) - length + 1, step)
    return (power[starts + length] - power[starts]) / length


def lufs(power):
    return -0.691 + 10 * np.log10(np.maximum(power, 1e-20))


def integrated_loudness(x, rate=RATE, weighted=None):
    """Gated integrated loudness in LUFS of x (frames, channels); weighted: x
    already K-weighted, when at hand."""
    w = k_weighted(x, rate) if weighted is None else weighted
    blocks = _window_power(w, int(0.4 * rate), int(0.1 * rate))
    blocks = blocks[lufs(blocks) > -70]
    if len(blocks) == 0:
        return -np.inf
    blocks = blocks[lufs(blocks) > lufs(np.mean(blocks)) - 10]
    return float(lufs(np.mean(blocks)))


def loudest(x, seconds, rate=RATE, weighted=None):
    """Loudness (LUFS) of the loudest window of the given length, or the
    K-weighted level of the whole when it is shorter."""
    w = k_weighted(x, rate) if weighted is None else weighted
    return float(lufs(np.max(_window_power(w, int(seconds * rate), max(1, int(0.005 * rate))))))


def band_levels(x, seconds, rate=RATE, spectrum=None):
    """{band: level in dB (mean square summed over the channels) of its loudest
    window}; spectrum as bands_passed takes it."""
    out = {}
    bands = [(low, high) for _, low, high in BANDS]
    for (name, _, _), w in zip(BANDS, bands_passed(x, bands, rate, spectrum)):
        p = _window_power(w, int(seconds * rate), max(1, int(0.01 * rate)))
        out[name] = float(10 * np.log10(np.max(p) + 1e-20))
    return out


def attack_ms(x, low=2000, high=6000, rate=RATE):
    """Milliseconds from the start until the band's 2 ms envelope first comes
    within 3 dB of its highest."""
    w = band_passed(x, low, high, rate)
    env = _window_power(w, int(0.002 * rate), 1)
    return 1000.0 * np.argmax(env >= np.max(env) * 10 ** (-0.3)) / rate


def spectral_shape(x, rate=RATE):
    """Levels (dB) of the octave bands from 63 Hz to 8 kHz over the whole of
    x, less their mean: the tune's tone colour, whatever its loudness."""
    centres = 63 * 2.0 ** np.arange(8)
    spectrum = np.abs(np.fft.rfft(x.mean(axis=1))) ** 2
    f = np.fft.rfftfreq(len(x), 1 / rate)
    levels = np.array([10 * np.log10(np.sum(spectrum[(f >= c / np.sqrt(2)) & (f < c * np.sqrt(2))]) + 1e-20)
                       for c in centres])
    return levels - levels.mean()


def dc_db(x):
    return float(20 * np.log10(np.max(np.abs(np.mean(x, axis=0))) + 1e-12))


# ---- The table ----


def as_heard(x):
    """A mono effect plays on both sides."""
    return np.repeat(x, 2, axis=1) if x.shape[1] == 1 else x


def measure(root=ROOT):
    """One row per sound in the catalogue, every level in game terms.  The
    sounds are measured side by side, one process per core, longest first."""
    with open(os.path.join(root, "assets", "Sound.cpp")) as f:
        catalogue = read_catalogue(f.read())
    with open(os.path.join(root, "platform", "Audio.cpp")) as f:
        curve = read_curve(f.read())
    tempo = {name: bpm for name, _, bpm in TUNES}
    jobs = [(os.path.join(root, "data", name), name, volume, loop_ms, curve[volume], tempo.get(name))
            for name, (volume, loop_ms) in catalogue.items()]
    longest_first = sorted(range(len(jobs)), key=lambda i: -os.path.getsize(jobs[i][0]))
    with multiprocessing.get_context("fork").Pool(min(len(jobs), os.cpu_count() or 1),
                                                  initializer=_keep_freed_memory) as pool:
        measured = pool.map(_measure_one, [jobs[i] for i in longest_first], chunksize=1)
    rows = [None] * len(jobs)
    for i, row in zip(longest_first, measured):
        rows[i] = row
    return rows


def _keep_freed_memory():
    """Makes glibc's malloc keep freed memory for the next array instead of
    handing it back.  A tune's transforms make and drop arrays of hundreds of
    megabytes; given back, every new one is faulted in page by page again,
    which cost more than the transforms themselves.  Elsewhere, nothing."""
    try:
        libc = ctypes.CDLL(None)
        libc.mallopt(-4, 0)  # M_MMAP_MAX: no block of its own for a large array
        libc.mallopt(-1, 2**31 - 1)  # M_TRIM_THRESHOLD: the heap is not trimmed
    except (OSError, AttributeError):
        pass


def _measure_one(job):
    """The row of one sound: its file, name, catalogue volume, loop start (ms
    or None), the gain that volume gives, and its tempo when it is a tune."""
    path, name, volume, loop_ms, gain, bpm = job
    x, rate = decode(path)
    if rate != RATE:
        raise ValueError("%s: %d Hz" % (name, rate))
    gain_db = 20 * np.log10(gain) if gain > 0 else -np.inf
    row = dict(file=name, volume=volume, gain=gain, gain_db=gain_db, dc_db=dc_db(x),
               seconds=len(x) / rate, tune=bpm is not None)
    heard = as_heard(x)
    if row["tune"]:
        start = 0 if loop_ms is None else loop_ms * rate // 1000
        body = heard[start:]
        bar = rate * 60 * 4 / bpm
        span = int(round(2 * bar))
        row["loop_ms"] = loop_ms
        row["body_bars"] = len(body) / bar
        # The body's spectrum serves the K-weighting and the bands alike when
        # both pad it to the same length, as they do but for a few lengths.
        size = padded_size(len(body) + rate)
        spectrum = spectrum_of(body, size)
        shared = spectrum if padded_size(len(body) + rate // 10) == size else None
        weighted = k_weighted(body, spectrum=spectrum)
        del spectrum
        row["loudness"] = integrated_loudness(body, weighted=weighted) + gain_db
        row["opening_lu"] = integrated_loudness(heard[: int(round(4 * bar))]) + gain_db - row["loudness"]
        row["seam_lu"] = integrated_loudness(body[:span]) - integrated_loudness(body[-span:])
        row["loudest3s"] = loudest(body, 3.0, weighted=weighted) + gain_db
        del weighted
        row["bands"] = {k: v + gain_db for k, v in band_levels(body, 3.0, spectrum=shared).items()}
        del shared
        row["step"], row["slope"], row["surprise"] = seam_report(x, start)
        row["shape"] = spectral_shape(body)
    else:
        row["loudness"] = loudest(heard, 0.1) + gain_db
        row["bands"] = {k: v + gain_db for k, v in band_levels(heard, 0.1).items()}
        row["attack_ms"] = attack_ms(x)
    return row


def failures(rows):
    """Every missed target, in words."""
    out = []
    tunes = [r for r in rows if r["tune"]]
    effects = [r for r in rows if not r["tune"]]
    by = {r["file"].split(".")[0]: r for r in rows}
    loudest_tune = max(tunes, key=lambda r: r["loudness"])
    for r in rows:
        if r["dc_db"] > DC_LIMIT_DB:
            out.append("%s: DC at %.1f dBFS, over %.0f" % (r["file"], r["dc_db"], DC_LIMIT_DB))
    for r in tunes:
        if abs(r["loudness"] - TUNE_LUFS) > TUNE_LUFS_TOLERANCE:
            out.append("%s: %.1f LUFS in game, not %.0f" % (r["file"], r["loudness"], TUNE_LUFS))
        if r["seam_lu"] < -SEAM_DROP_LU:
            out.append("%s: falls %.1f LU where it loops" % (r["file"], -r["seam_lu"]))
        if max(r["step"], r["slope"], r["surprise"]) >= 1:
            out.append("%s: the loop seam is heard (step %.2f, slope %.2f, surprise %.2f)"
                       % (r["file"], r["step"], r["slope"], r["surprise"]))
        if r["file"] == BOSS_FILE and r["opening_lu"] < -OPENING_UNDER_BODY_LU:
            out.append("%s: opens %.1f LU under the fight" % (r["file"], -r["opening_lu"]))
    for r in effects:
        if r["loudness"] < loudest_tune["loudness"] + EFFECT_OVER_TUNES_LU:
            out.append("%s: %.1f LUFS in game, under %s's %.1f + %.0f"
                       % (r["file"], r["loudness"], loudest_tune["file"], loudest_tune["loudness"],
                          EFFECT_OVER_TUNES_LU))
    top = [by["playerDamaged"], by["playerDied"]]
    bottom = [by["playerJump"], by["playerLand"]]
    for r in effects:
        if r in top:
            continue
        for t in top:
            if t["loudness"] < r["loudness"] + ORDER_MARGIN_LU:
                out.append("%s (%.1f) is not clearly louder than %s (%.1f)"
                           % (t["file"], t["loudness"], r["file"], r["loudness"]))
        if r in bottom:
            continue
        for b in bottom:
            if b["loudness"] > r["loudness"] - ORDER_MARGIN_LU:
                out.append("%s (%.1f) is not clearly quieter than %s (%.1f)"
                           % (b["file"], b["loudness"], r["file"], r["loudness"]))
    shot = by["playerShoot"]
    for t in tunes:
        over = shot["bands"]["presence"] - t["bands"]["presence"]
        if over < SHOT_PRESENCE_OVER_TUNES_DB:
            out.append("playerShoot.wav: only %.1f dB over %s in 2-6 kHz" % (over, t["file"]))
    if shot["attack_ms"] > SHOT_ATTACK_MS:
        out.append("playerShoot.wav: its 2-6 kHz attack takes %.1f ms" % shot["attack_ms"])
    return out


def table(rows):
    lines = []
    lines.append("%-28s %4s %7s %8s %7s %6s %6s %6s %6s  %s"
                 % ("file", "vol", "gain dB", "LUFS", "DC dB", "low", "mid", "2-6k", "air", "more"))
    for r in rows:
        b = r["bands"]
        if r["tune"]:
            more = ("loop body %.0f bars, loudest 3 s %.1f, opening %+.1f LU, at the seam %+.1f LU, "
                    "seam step %.2f slope %.2f surprise %.2f"
                    % (r["body_bars"], r["loudest3s"], r["opening_lu"], r["seam_lu"], r["step"], r["slope"],
                       r["surprise"]))
            kind = "int"
        else:
            more = "2-6 kHz attack %.1f ms" % r["attack_ms"]
            kind = "100ms"
        lines.append("%-28s %4d %7.1f %5.1f %-5s %5.1f %6.1f %6.1f %6.1f %6.1f  %s"
                     % (r["file"], r["volume"], r["gain_db"], r["loudness"], kind, r["dc_db"], b["low"],
                        b["mid"], b["presence"], b["air"], more))
    lines.append("Levels in game: catalogue volume through the platform's curve.  LUFS: tunes integrated over the loop")
    lines.append("body, effects their loudest 100 ms.  Bands: dB of the loudest 3 s (tunes) or 100 ms (effects).")
    tunes = [r for r in rows if r["tune"]]
    lines.append("Tone colour apart (octave bands 63 Hz - 8 kHz, each tune's levels less their mean; rms / largest dB):")
    for i, a in enumerate(tunes):
        for b in tunes[i + 1 :]:
            d = a["shape"] - b["shape"]
            lines.append("  %-28s %-28s %4.1f / %4.1f" % (a["file"], b["file"], np.sqrt(np.mean(d * d)), np.max(np.abs(d))))
    return "\n".join(lines)


def main(root):
    rows = measure(root)
    print(table(rows))
    missed = failures(rows)
    for f in missed:
        print("MISSED", f)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else ROOT))
