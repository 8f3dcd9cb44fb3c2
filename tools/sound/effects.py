"""Synthesises the game's short sound effects and the menu chime.

Every effect starts at full attack on its first sample (after a fade-in of a
millisecond or two that only keeps the start click-free), is dry (no reverb
tail), ends with a short fade, and is normalised to a peak of -1.2 dBFS, just under -1.

Usage: effects.py OUTPUT_DIR TEMP_DIR
"""

import os
import subprocess
import sys

import numpy as np

from dsp import RATE, bandpass, fade, highpass, lowpass, normalise_peak, phase_of, seconds, write_wav

PEAK_DB = -1.2
rng = np.random.default_rng(20240611)


def player_shoot():
    """Soft laser blip: a quick downward chirp, rounded off so it never tires."""
    t = seconds(0.11)
    freq = 520 + 1500 * np.exp(-t / 0.028)
    ph = phase_of(freq)
    tone = np.sin(ph) + 0.25 * np.sin(2 * ph) + 0.08 * np.sin(3 * ph)
    env = np.exp(-t / 0.045)
    x = lowpass(tone * env, 5000)
    return fade(x, 0.0015, 0.012)


def player_jump():
    """Light upward swoosh: a rising whistle over a rising band of air."""
    t = seconds(0.2)
    u = t / t[-1]
    freq = 300 + 520 * u**0.7
    ph = phase_of(freq)
    whistle = np.sin(ph) + 0.3 * np.sin(2 * ph)
    air = lowpass(bandpass(rng.standard_normal(len(t)), 700 + 2600 * u, 2.5), 2500 + 3000 * u)
    air /= np.max(np.abs(air))
    env = np.minimum(1, t / 0.01) * (1 - u) ** 1.6
    x = (0.55 * whistle + 0.75 * air) * env
    return fade(x, 0.002, 0.015)


def player_land():
    """Low thud: a sub drop with a short scuff of dull noise on impact."""
    t = seconds(0.17)
    freq = 48 + 95 * np.exp(-t / 0.03)
    body = np.sin(phase_of(freq)) * np.exp(-t / 0.055)
    scuff = lowpass(rng.standard_normal(len(t)), 900) * np.exp(-t / 0.012)
    scuff /= np.max(np.abs(scuff))
    knock = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.018)
    x = np.tanh(1.8 * (body + 0.45 * scuff + 0.35 * knock))
    return fade(x, 0.001, 0.02)


def player_damaged():
    """Harsh crunch with falling pitch: clashing square waves, ring-modulated and bit-crushed."""
    t = seconds(0.32)
    u = t / t[-1]
    freq = 110 + 470 * np.exp(-t / 0.09)
    sq1 = np.sign(np.sin(phase_of(freq)))
    sq2 = np.sign(np.sin(phase_of(freq * 1.41)))
    ring = np.sin(2 * np.pi * 73 * t)
    noise = rng.standard_normal(len(t)) * np.exp(-t / 0.05)
    x = (0.6 * sq1 + 0.4 * sq2) * (0.6 + 0.4 * ring) + 0.5 * noise
    # Crunch: hold every fourth sample and keep only a few bits.
    x = np.repeat(x[::4], 4)[: len(t)]
    x = np.round(x * 6) / 6
    x = np.tanh(1.5 * lowpass(x, 6500))
    env = np.minimum(1, t / 0.003) * (1 - u) ** 1.3
    return fade(x * env, 0.001, 0.02)


def player_died():
    """Descending motif of about a second: four falling notes, the last one sinking away."""
    steps = [(784.0, 0.13), (587.3, 0.13), (466.2, 0.13), (392.0, 0.13), (370.0, 0.48)]
    total = sum(d for _, d in steps)
    t = seconds(total)
    freq = np.empty(len(t))
    gate = np.ones(len(t))
    start = 0
    for i, (f, d) in enumerate(steps):
        n = int(round(d * RATE)) if i < len(steps) - 1 else len(t) - start
        freq[start : start + n] = f
        if i < len(steps) - 1:
            # a small dip in level between notes so each one is heard
            dip = int(0.018 * RATE)
            gate[start + n - dip : start + n] = np.linspace(1, 0.35, dip)
            gate[start + n : start + n + dip] = np.linspace(0.35, 1, dip)
        start += n
    # the last note sinks by an octave and a half with a slow wobble
    last = int(round(sum(d for _, d in steps[:-1]) * RATE))
    tl = t[last:] - t[last]
    freq[last:] = 370.0 * 2 ** (-1.5 * (tl / tl[-1]) ** 1.5) * (1 + 0.012 * np.sin(2 * np.pi * 6 * tl))
    freq = lowpass(freq, 120)  # glide a few milliseconds between notes, no clicks
    ph = phase_of(freq)
    pulse = np.tanh(4 * (np.sin(ph) + 0.45))  # soft pulse wave
    tone = lowpass(pulse - np.mean(pulse), 3200)
    env = gate.copy()
    env[last:] *= (1 - tl / tl[-1]) ** 1.2
    return fade(tone * env, 0.002, 0.03)


def explode():
    """Stony crumble: a dull knock, then a shower of small stones of falling density."""
    total = 0.62
    t = seconds(total)
    n = len(t)
    knock = np.sin(phase_of(40 + 60 * np.exp(-t / 0.04))) * np.exp(-t / 0.07)
    crack = lowpass(rng.standard_normal(n), 2500) * np.exp(-t / 0.025)
    crack /= np.max(np.abs(crack))
    rumble = lowpass(rng.standard_normal(n), 260) * np.exp(-t / 0.16)
    rumble /= np.max(np.abs(rumble))
    stones = np.zeros(n)
    times = np.sort(np.concatenate([[0.0, 0.01, 0.025], rng.exponential(0.13, 45)]))
    for when in times[times < total - 0.06]:
        length = rng.uniform(0.006, 0.03)
        m = int(length * RATE)
        s = int(when * RATE)
        tg = np.arange(m) / RATE
        grain = bandpass(rng.standard_normal(m), rng.uniform(350, 2200), 3.0)
        grain *= np.minimum(1, tg / 0.0004) * np.exp(-tg / (length / 4)) * np.exp(-when / 0.22)
        grain[-16:] *= np.linspace(1, 0, 16)
        stones[s : s + m] += grain[: n - s] * rng.uniform(0.5, 1.0)
    stones /= np.max(np.abs(stones))
    x = 0.9 * knock + 0.5 * crack + 0.45 * rumble + 0.8 * stones
    x = lowpass(highpass(np.tanh(1.3 * x), 30), 7000)
    return fade(x, 0.001, 0.04)


def ok_chime():
    """Bright two-note chime: a bell tone on B5, then on E6 a fourth above."""
    total = 0.75
    t = seconds(total)
    x = np.zeros(len(t))
    for start, f in [(0.0, 987.77), (0.11, 1318.51)]:
        tt = np.clip(t - start, 0, None)
        on = t >= start
        for ratio, amp, decay in [(1, 1.0, 0.28), (2, 0.45, 0.14), (3, 0.22, 0.08), (4.2, 0.12, 0.05)]:
            x += on * amp * np.sin(2 * np.pi * f * ratio * tt) * np.exp(-tt / decay) * np.minimum(1, tt / 0.002)
    return fade(x, 0.001, 0.05)


WAVS = {
    "playerShoot.wav": player_shoot,
    "playerJump.wav": player_jump,
    "playerLand.wav": player_land,
    "playerDamaged.wav": player_damaged,
    "playerDied.wav": player_died,
    "explode.wav": explode,
}


def main(out_dir, tmp_dir):
    for name, make in WAVS.items():
        write_wav(os.path.join(out_dir, name), normalise_peak(make(), PEAK_DB))
    chime = os.path.join(tmp_dir, "OK.wav")
    write_wav(chime, normalise_peak(ok_chime(), PEAK_DB))
    # -q 0 with a fixed bit rate; --noreplaygain keeps the file byte-identical between runs.
    subprocess.run(
        ["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "128", "-q", "0", chime, os.path.join(out_dir, "OK.mp3")],
        check=True,
    )


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
