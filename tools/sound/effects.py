"""Synthesises the game's short sound effects and the menu chime.

Every effect starts at full attack on its first sample (after a fade-in of a
millisecond or two that only keeps the start click-free), is dry (no reverb
tail), ends with a short fade, and has no DC (a 20 Hz high-pass).

Each is levelled to a set loudness as the game plays it: its loudest 100 ms
(BS.1770, on both sides as the game plays a mono file), plus the gain the game
gives it (the catalogue's volume through the platform's curve, both read from
the game's sources).  Where that would take the peak over -1.2 dBFS, a
soft clipper rounds it off under it.

Usage: effects.py OUTPUT_DIR TEMP_DIR
"""

import os
import subprocess
import sys

import numpy as np

import measure
from dsp import RATE, bandpass, dc_block, fade, lowpass, phase_of, seconds, write_wav

PEAK_DB = -1.2
rng = np.random.default_rng(20240611)

# Loudness in game (LUFS, loudest 100 ms) of each effect.  The tunes play at
# -20 LUFS; every effect sits at least 3 LU over them, the jump and the landing
# (heard all the time) lowest, the shot and the crumble over those so they cut
# through, the hurt and the death on top.
IN_GAME_LUFS = {
    "playerJump.wav": -16.5,
    "playerLand.wav": -16.5,
    "playerShoot.wav": -15.0,
    "explode.wav": -14.5,
    "OK.mp3": -14.5,
    "playerDamaged.wav": -12.5,
    "playerDied.wav": -12.5,
}


def player_shoot():
    """Laser blip: a tick and a bright chirp that falls from 4.2 kHz to 1.6 kHz.

    It lies almost whole in 2-6 kHz, where the tunes are thin, so it cuts
    through them at a modest level; it is over in a tenth of a second and
    gently saturated, not harsh, so heard several times a second it does not
    tire.
    """
    t = seconds(0.12)
    freq = 1600 + 2600 * np.exp(-t / 0.04)
    ph = phase_of(freq)
    tone = np.sin(ph) + 0.15 * np.sin(2 * ph)
    env = np.exp(-t / 0.05)
    tick = bandpass(rng.standard_normal(len(t)), 3800, 1.5) * np.exp(-t / 0.004)
    tick /= np.max(np.abs(tick))
    x = lowpass(np.tanh(1.5 * (tone * env + 0.6 * tick)), 6000)
    return fade(x, 0.001, 0.015)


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
    """Stony crumble: a dull knock and a crack, then a shower of small stones of falling density."""
    total = 0.62
    t = seconds(total)
    n = len(t)
    knock = np.sin(phase_of(55 + 70 * np.exp(-t / 0.04))) * np.exp(-t / 0.08)
    crack = bandpass(rng.standard_normal(n), 1800, 0.8) * np.exp(-t / 0.035)
    crack /= np.max(np.abs(crack))
    rumble = lowpass(rng.standard_normal(n), 300) * np.exp(-t / 0.18)
    rumble /= np.max(np.abs(rumble))
    stones = np.zeros(n)
    # a dense first burst, then stones falling ever more seldom
    times = np.sort(np.concatenate([[0.0, 0.008, 0.018, 0.03, 0.045, 0.06, 0.075, 0.09], rng.exponential(0.12, 60)]))
    for when in times[times < total - 0.06]:
        length = rng.uniform(0.006, 0.03)
        m = int(length * RATE)
        s = int(when * RATE)
        tg = np.arange(m) / RATE
        grain = bandpass(rng.standard_normal(m), rng.uniform(600, 3200), 3.0)
        grain *= np.minimum(1, tg / 0.0004) * np.exp(-tg / (length / 4)) * np.exp(-when / 0.25)
        grain[-16:] *= np.linspace(1, 0, 16)
        stones[s : s + m] += grain[: n - s] * rng.uniform(0.5, 1.0)
    stones /= np.max(np.abs(stones))
    x = 0.5 * knock + 1.0 * crack + 0.45 * rumble + 1.2 * stones
    x = lowpass(np.tanh(3.0 * x), 7500)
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


def level_in_game(x, lufs, gain_db):
    """x scaled so that its loudest 100 ms, on both sides and times the game's
    gain, is at lufs; where the peak would pass PEAK_DB, a soft clipper (tanh)
    rounds it off under it, and the gain that reaches lufs through the clipper
    is found by halving the interval."""
    x = dc_block(x)
    ceiling = 10 ** (PEAK_DB / 20)

    def at(boost_db):
        y = x * 10 ** (boost_db / 20)
        if np.max(np.abs(y)) > ceiling:
            y = ceiling * np.tanh(y / ceiling)
        return y, measure.loudest(np.repeat(y[:, None], 2, axis=1), 0.1) + gain_db

    low = lufs - at(-60.0)[1] - 60.0  # right when nothing is clipped, never too much
    high = low + 12.0
    if at(high)[1] < lufs:
        raise RuntimeError("cannot bring a sound to %.1f LUFS under a %.1f dBFS peak" % (lufs, PEAK_DB))
    while True:
        y, now = at(low)
        if now > lufs - 0.02:
            return y
        mid = 0.5 * (low + high)
        if at(mid)[1] < lufs:
            low = mid
        else:
            high = mid


def main(out_dir, tmp_dir):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(root, "assets", "Sound.cpp")) as f:
        catalogue = measure.read_catalogue(f.read())
    with open(os.path.join(root, "platform", "Audio.cpp")) as f:
        curve = measure.read_curve(f.read())

    def made(name, make):
        gain_db = 20 * np.log10(curve[catalogue[name][0]])
        x = level_in_game(make(), IN_GAME_LUFS[name], gain_db)
        print("%-20s %5.1f LUFS in game (gain %5.1f dB), peak %5.2f dBFS"
              % (name, IN_GAME_LUFS[name], gain_db, 20 * np.log10(np.max(np.abs(x)))))
        return x

    for name, make in WAVS.items():
        write_wav(os.path.join(out_dir, name), made(name, make))
    chime = os.path.join(tmp_dir, "OK.wav")
    write_wav(chime, made("OK.mp3", ok_chime))
    # -q 0 with a fixed bit rate; --noreplaygain keeps the file byte-identical between runs.
    subprocess.run(
        ["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "128", "-q", "0", chime, os.path.join(out_dir, "OK.mp3")],
        check=True,
    )


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
