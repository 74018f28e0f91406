#!/usr/bin/env python3
"""Writes every sound and music file of the game under assets/audio/ (22050 Hz mono Ogg Vorbis).

Usage: tools/content/make_audio.py [--no-voices] [--only NAME]
Effects and music are synthesized here with the standard library. Voices are spoken by
espeak-ng and shaped by sox, and every file is encoded by encode_ogg.py (developer tools only:
`apt-get install espeak-ng sox vorbis-tools`); the files are committed, so none is needed to build
or play. Music is written on a fixed
tempo with sample-exact bar lengths, so the in-game loops follow the intro without a seam
and loop onto themselves (note tails are wrapped to the start).
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

from encode_ogg import encode

RATE = 22050
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
AUDIO = os.path.join(ROOT, "assets", "audio")
rnd = random.Random(2024)


def buf(seconds):
    return array.array("f", bytes(4 * int(seconds * RATE)))


def write(rel, b, peak=0.89, normalize=True):
    """Levels `b`, writes it as 16-bit WAV to a scratch file and encodes that to assets/audio/`rel`."""
    path = os.path.join(AUDIO, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    m = max(1e-9, max(abs(v) for v in b))
    g = peak / m if normalize else 1.0
    out = array.array("h", (int(max(-1.0, min(1.0, v * g)) * 32767) for v in b))
    with tempfile.TemporaryDirectory() as tmp:
        pcm = os.path.join(tmp, os.path.basename(rel)[:-4] + ".wav")
        with wave.open(pcm, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(out.tobytes())
        encode(pcm, path)


def note_hz(n):
    """MIDI note number to frequency."""
    return 440.0 * 2 ** ((n - 69) / 12.0)


def env(t, dur, a=0.005, d=0.05, s=0.7, r=0.05):
    if t < a:
        return t / a
    if t < a + d:
        return 1.0 - (1.0 - s) * (t - a) / d
    if t < dur:
        return s
    if t < dur + r:
        return s * (1.0 - (t - dur) / r)
    return 0.0


def wave_at(kind, ph):
    ph -= math.floor(ph)
    if kind == "sine":
        return math.sin(2 * math.pi * ph)
    if kind == "square":
        return 1.0 if ph < 0.5 else -1.0
    if kind == "pulse":
        # A quarter-duty pulse averages -0.5; lifted by that, it adds no DC offset to the mix.
        return 1.5 if ph < 0.25 else -0.5
    if kind == "saw":
        return 2.0 * ph - 1.0
    if kind == "tri":
        return 4.0 * abs(ph - 0.5) - 1.0
    raise ValueError(kind)


def tone(b, start, dur, hz, kind="sine", vol=0.3, a=0.005, d=0.05, s=0.7, r=0.05, slide=0.0, vib=0.0, lp=None,
         wrap=False):
    """Adds one note; slide is the pitch change in octaves over the note; lp a one-pole cut-off."""
    n = int((dur + r) * RATE)
    i0 = int(start * RATE)
    ph = 0.0
    y = 0.0
    k = 1.0 - math.exp(-2 * math.pi * lp / RATE) if lp else 1.0
    L = len(b)
    for i in range(n):
        t = i / RATE
        f = hz * (2 ** (slide * t / max(dur, 1e-6))) * (1.0 + vib * math.sin(2 * math.pi * 5.5 * t))
        ph += f / RATE
        v = wave_at(kind, ph) * env(t, dur, a, d, s, r) * vol
        if lp:
            y += k * (v - y)
            v = y
        j = i0 + i
        if j >= L:
            if not wrap:
                break
            j %= L
        b[j] += v


def noise(b, start, dur, vol=0.3, a=0.001, d=0.02, s=0.4, r=0.05, lp=None, hp=None, wrap=False):
    n = int((dur + r) * RATE)
    i0 = int(start * RATE)
    y = 0.0
    yh = 0.0
    prev = 0.0
    kl = 1.0 - math.exp(-2 * math.pi * lp / RATE) if lp else 1.0
    L = len(b)
    for i in range(n):
        t = i / RATE
        v = rnd.uniform(-1, 1)
        if lp:
            y += kl * (v - y)
            v = y
        if hp:
            c = 1.0 / (1.0 + 2 * math.pi * hp / RATE)
            yh = c * (yh + v - prev)
            prev = v
            v = yh
        v *= env(t, dur, a, d, s, r) * vol
        j = i0 + i
        if j >= L:
            if not wrap:
                break
            j %= L
        b[j] += v


def fm(b, start, dur, hz, ratio=1.4, index=3.0, vol=0.3, decay=2.0, wrap=False):
    """A bell or gong: frequency modulation with a decaying index."""
    n = int(dur * RATE)
    i0 = int(start * RATE)
    L = len(b)
    for i in range(n):
        t = i / RATE
        e = math.exp(-decay * t)
        m = math.sin(2 * math.pi * hz * ratio * t) * index * e
        v = math.sin(2 * math.pi * hz * t + m) * e * vol * min(1.0, t / 0.002)
        j = i0 + i
        if j >= L:
            if not wrap:
                break
            j %= L
        b[j] += v


def kick(b, t, vol=0.8, wrap=False):
    n = int(0.28 * RATE)
    i0 = int(t * RATE)
    ph = 0.0
    L = len(b)
    for i in range(n):
        tt = i / RATE
        f = 45 + 110 * math.exp(-tt * 28)
        ph += f / RATE
        j = i0 + i
        if j >= L:
            if not wrap:
                break
            j %= L
        b[j] += math.sin(2 * math.pi * ph) * math.exp(-tt * 9) * vol


def snare(b, t, vol=0.5, wrap=False):
    noise(b, t, 0.02, vol, d=0.03, s=0.5, r=0.12, hp=900, wrap=wrap)
    tone(b, t, 0.03, 190, "tri", vol * 0.6, d=0.04, s=0.3, r=0.06, slide=-0.5, wrap=wrap)


def hat(b, t, vol=0.15, open_=False, wrap=False):
    noise(b, t, 0.01, vol, d=0.01, s=0.5, r=0.18 if open_ else 0.035, hp=6000, wrap=wrap)


def lowpass(b, cutoff):
    k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    for i in range(len(b)):
        y += k * (b[i] - y)
        b[i] = y


def echo(b, delay=0.12, fb=0.35, n=4):
    d = int(delay * RATE)
    for i in range(d, len(b)):
        b[i] += b[i - d] * fb


def concat(*parts):
    out = array.array("f")
    for p in parts:
        out.extend(p)
    return out


# ------------------------------------------------------------------------------------------
# Effects
# ------------------------------------------------------------------------------------------

def sfx():
    S = {}
    b = buf(0.12); tone(b, 0, 0.01, 1400, "sine", 0.6, d=0.03, s=0.2, r=0.06); tone(b, 0, 0.01, 2800, "sine", 0.2, d=0.02, s=0.1, r=0.03)
    noise(b, 0, 0.004, 0.25, r=0.01, hp=3000); S["sfx/referee_tick.ogg"] = b

    def whistle(b, t, dur, vol=0.5):
        n = int(dur * RATE)
        i0 = int(t * RATE)
        ph = 0.0
        for i in range(n):
            tt = i / RATE
            f = 2650 + 180 * math.sin(2 * math.pi * 38 * tt) * (1 if tt > 0.03 else 0)
            ph += f / RATE
            e = min(1.0, tt / 0.01) * min(1.0, (dur - tt) / 0.03)
            if i0 + i < len(b):
                b[i0 + i] += (math.sin(2 * math.pi * ph) * 0.8 + rnd.uniform(-0.25, 0.25)) * e * vol
    b = buf(0.55); whistle(b, 0, 0.42); S["sfx/referee_call.ogg"] = b
    b = buf(0.9); whistle(b, 0, 0.18); whistle(b, 0.26, 0.55); S["sfx/referee_verdict.ogg"] = b
    # The spring "toing".
    b = buf(0.9)
    n = int(0.85 * RATE); ph = 0.0
    for i in range(n):
        t = i / RATE
        f = 220 * (1 + 0.35 * math.sin(2 * math.pi * 9 * t) * math.exp(-2.5 * t)) * (1 + 0.6 * math.exp(-12 * t))
        ph += f / RATE
        b[i] += (math.sin(2 * math.pi * ph) + 0.3 * math.sin(4 * math.pi * ph)) * math.exp(-3.2 * t) * 0.6
    S["sfx/toing.ogg"] = b
    # Hits.
    b = buf(0.6); kick(b, 0, 1.0); noise(b, 0, 0.02, 0.9, d=0.04, s=0.4, r=0.25, lp=2500); noise(b, 0.0, 0.005, 0.6, r=0.05, hp=4000)
    S["sfx/strong_punch.ogg"] = b
    b = buf(1.8); kick(b, 0, 1.0); kick(b, 0.05, 0.7); noise(b, 0, 0.05, 0.8, d=0.2, s=0.3, r=1.2, lp=700)
    fm(b, 0, 1.7, 55, 1.5, 6, 0.5, 2.2); echo(b, 0.09, 0.3); S["sfx/destiny_hit.ogg"] = b
    b = buf(0.8)
    for i, nn in enumerate((60, 64, 67, 72)):
        tone(b, i * 0.09, 0.08, note_hz(nn), "square", 0.22, r=0.05, lp=3000)
    tone(b, 0.36, 0.25, note_hz(76), "square", 0.25, r=0.15, vib=0.01, lp=3000); S["sfx/harder.ogg"] = b
    b = buf(0.8)
    for i, nn in enumerate((76, 72, 67, 64)):
        tone(b, i * 0.1, 0.09, note_hz(nn), "tri", 0.3, r=0.08)
    tone(b, 0.4, 0.25, note_hz(60), "tri", 0.3, r=0.2); S["sfx/easier.ogg"] = b
    b = buf(1.6)
    for nn in (57, 60, 64, 68):
        tone(b, 0, 1.0, note_hz(nn), "saw", 0.12, a=0.25, d=0.2, s=0.8, r=0.5, vib=0.006, lp=1200)
    fm(b, 0, 1.5, note_hz(81), 3.5, 2, 0.15, 3); S["sfx/illuminati.ogg"] = b

    def clink(b, t, hz):
        fm(b, t, 0.35, hz, 2.76, 1.5, 0.35, 12)
    b = buf(0.6); clink(b, 0, 2100); clink(b, 0.08, 2500); clink(b, 0.16, 3150); S["sfx/coins_spent.ogg"] = b
    b = buf(0.5); tone(b, 0, 0.3, 110, "saw", 0.3, r=0.05, lp=900); tone(b, 0, 0.3, 116, "square", 0.2, r=0.05, lp=900)
    S["sfx/coins_refused.ogg"] = b
    b = buf(0.35); tone(b, 0, 0.08, 330, "square", 0.25, r=0.03, lp=2000); tone(b, 0.12, 0.14, 247, "square", 0.25, r=0.05, lp=2000)
    S["sfx/power_refused.ogg"] = b
    # Doors: a rumbling slide and a slam; the bell: the ring's "ding ding".
    b = buf(0.9); noise(b, 0, 0.45, 0.5, a=0.1, d=0.1, s=0.8, r=0.1, lp=500); kick(b, 0.55, 1.0); noise(b, 0.55, 0.02, 0.6, d=0.05, s=0.3, r=0.2, lp=1800)
    S["sfx/doors.ogg"] = b
    b = buf(1.6); fm(b, 0, 1.5, 1320, 2.0, 2.5, 0.35, 3.0); fm(b, 0.28, 1.3, 1320, 2.0, 2.5, 0.35, 3.0); S["sfx/bell.ogg"] = b
    b = buf(0.08); tone(b, 0, 0.005, 1800, "sine", 0.6, d=0.02, s=0.2, r=0.03, slide=-1); noise(b, 0, 0.002, 0.2, r=0.01, hp=2000)
    S["sfx/ui_click.ogg"] = b
    b = buf(3.0); fm(b, 0, 3.0, 98, 1.41, 5.0, 0.5, 1.1); fm(b, 0, 3.0, 196.5, 1.2, 1.0, 0.2, 1.5); S["sfx/gong.ogg"] = b
    b = buf(0.7)
    for i, nn in enumerate((72, 76, 79, 84)):
        tone(b, i * 0.07, 0.12, note_hz(nn), "tri", 0.3, r=0.15)
        tone(b, i * 0.07, 0.12, note_hz(nn + 12), "sine", 0.08, r=0.15)
    S["sfx/life_up.ogg"] = b
    b = buf(1.4)
    for i, nn in enumerate((67, 72, 76, 79, 84, 88)):
        tone(b, i * 0.06, 0.1, note_hz(nn), "square", 0.12, r=0.1, lp=4000)
    for nn in (72, 76, 79):
        tone(b, 0.4, 0.5, note_hz(nn), "saw", 0.1, a=0.01, r=0.4, vib=0.01, lp=3000)
    for i in range(10):
        fm(b, 0.3 + i * 0.07, 0.3, 2000 + rnd.uniform(0, 2500), 2.5, 1, 0.06, 10)
    S["sfx/super_power_won.ogg"] = b
    b = buf(0.2); tone(b, 0, 0.05, 600, "sine", 0.5, r=0.08, slide=1.2); S["sfx/attack_selected.ogg"] = b
    # Party horns: a kazoo-like reed that unrolls, in three pitches.
    for k, (hz, dur) in enumerate(((440, 0.6), (523, 0.5), (392, 0.75))):
        b = buf(dur + 0.2)
        tone(b, 0, dur, hz, "saw", 0.25, a=0.03, d=0.05, s=0.9, r=0.1, slide=0.15, vib=0.02, lp=2200)
        tone(b, 0, dur, hz * 1.005, "square", 0.12, a=0.03, s=0.9, r=0.1, slide=0.15, lp=1800)
        S["sfx/party_horn_%d.ogg" % (k + 1)] = b
    b = buf(1.2); noise(b, 0, 0.01, 0.9, d=0.03, s=0.2, r=0.08, lp=3000); kick(b, 0, 0.4)
    for i in range(26):
        noise(b, 0.08 + rnd.uniform(0, 0.9), 0.003, rnd.uniform(0.1, 0.3), r=0.01, hp=3000)
    S["sfx/confetti.ogg"] = b
    # Super attack shouts are voices (below); under them the charge hum.
    b = buf(0.3); noise(b, 0, 0.05, 0.4, a=0.01, d=0.05, s=0.5, r=0.15, lp=1500, hp=200); S["sfx/whoosh.ogg"] = b
    return S


# Logo notes: three pieces, each a note of a C major chord, in three instruments.
LOGO_NOTES = (72, 76, 79)


def logo():
    S = {}
    for n, nn in enumerate(LOGO_NOTES):
        hz = note_hz(nn)
        b = buf(1.2); fm(b, 0, 1.1, hz, 4.0, 1.2, 0.5, 5.0); fm(b, 0, 0.6, hz * 2, 3.0, 0.5, 0.1, 8)
        S["logo/marimba_%d.ogg" % (n + 1)] = b
        b = buf(1.2); tone(b, 0, 0.12, hz, "square", 0.25, d=0.1, s=0.5, r=0.3, lp=5000); tone(b, 0.12, 0.1, hz * 2, "square", 0.12, r=0.3, lp=5000)
        S["logo/chiptune_%d.ogg" % (n + 1)] = b
        b = buf(1.4); fm(b, 0, 1.3, hz, 1.0, 2.0, 0.45, 2.8); tone(b, 0, 0.02, hz * 3, "sine", 0.1, d=0.2, s=0.0, r=0.1)
        S["logo/piano_%d.ogg" % (n + 1)] = b
    # The intro clips as the pieces rise: whoosh and a stab, each a step higher.
    for n, nn in enumerate(LOGO_NOTES):
        b = buf(1.0)
        noise(b, 0, 0.25, 0.3, a=0.15, d=0.05, s=0.7, r=0.1, lp=2500, hp=300)
        for k in (0, 4, 7):
            tone(b, 0.22, 0.2, note_hz(nn - 12 + k), "saw", 0.14, r=0.35, lp=3000)
        kick(b, 0.22, 0.5)
        S["logo/intro_%d.ogg" % (n + 1)] = b
    return S


# ------------------------------------------------------------------------------------------
# Music: 140 beats a minute, so a beat is exactly 9450 samples and bars never drift.
# ------------------------------------------------------------------------------------------

BPM = 140
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# Chords (root MIDI notes) of the fight theme, one per bar: C, A minor, F, G and a turn.
PROG_A = [48, 45, 41, 43, 48, 45, 41, 43]
PROG_B = [41, 43, 48, 45, 41, 43, 44, 46]


def chord(root, minor):
    return [root, root + (3 if minor else 4), root + 7]


def drums(b, bars, t0=0.0, fill_last=True, wrap=True):
    for bar in range(bars):
        t = t0 + bar * BAR
        for q in range(4):
            tq = t + q * BEAT
            if q in (0, 2):
                kick(b, tq, 0.9, wrap)
            if q in (1, 3):
                snare(b, tq, 0.45, wrap)
            hat(b, tq, 0.12, wrap=wrap)
            hat(b, tq + BEAT / 2, 0.09, open_=(q == 3), wrap=wrap)
        kick(b, t + 2.5 * BEAT, 0.6, wrap)
        if fill_last and bar == bars - 1:
            for k in range(4):
                snare(b, t + 3 * BEAT + k * BEAT / 4, 0.25 + 0.08 * k, wrap)


def bass(b, prog, t0=0.0, minor_of=(45,), wrap=True):
    for bar, root in enumerate(prog):
        t = t0 + bar * BAR
        pattern = [0, 0, 12, 0, 7, 0, 12, 7]
        for k, off in enumerate(pattern):
            tone(b, t + k * BEAT / 2, BEAT / 2 * 0.7, note_hz(root - 12 + off), "tri", 0.35, a=0.003, d=0.05, s=0.8, r=0.03, wrap=wrap)
            tone(b, t + k * BEAT / 2, BEAT / 2 * 0.5, note_hz(root - 12 + off), "pulse", 0.08, r=0.02, lp=900, wrap=wrap)


def stabs(b, prog, t0=0.0, wrap=True):
    for bar, root in enumerate(prog):
        t = t0 + bar * BAR
        for k in (0.5, 1.5, 2.5, 3.5):
            for nn in chord(root + 12, root in (45, 40, 50)):
                tone(b, t + k * BEAT, BEAT * 0.3, note_hz(nn), "saw", 0.05, a=0.004, d=0.06, s=0.5, r=0.05, lp=2600, wrap=wrap)


def melody(b, notes, t0=0.0, kind="square", vol=0.12, wrap=True):
    """notes: (beat, length in beats, MIDI note) triples."""
    for beat, length, nn in notes:
        tone(b, t0 + beat * BEAT, length * BEAT * 0.9, note_hz(nn), kind, vol, a=0.005, d=0.08, s=0.6, r=0.08, vib=0.004, lp=4500, wrap=wrap)
        tone(b, t0 + beat * BEAT + 0.18, length * BEAT * 0.9, note_hz(nn), kind, vol * 0.25, d=0.08, s=0.6, r=0.08, lp=2500, wrap=wrap)


def phrase(root_notes):
    out = []
    beat = 0
    for bar, ns in enumerate(root_notes):
        for (b_, l, n) in ns:
            out.append((bar * 4 + b_, l, n))
    return out


LEAD_A = phrase([
    [(0, 1, 72), (1, 0.5, 74), (1.5, 0.5, 76), (2, 1, 79), (3, 1, 76)],
    [(0, 1.5, 76), (1.5, 0.5, 74), (2, 1, 72), (3, 1, 69)],
    [(0, 1, 69), (1, 0.5, 72), (1.5, 0.5, 74), (2, 1.5, 77), (3.5, 0.5, 76)],
    [(0, 2, 74), (2, 0.5, 71), (2.5, 0.5, 72), (3, 1, 74)],
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 81), (2, 1, 84), (3, 1, 79)],
    [(0, 1.5, 81), (1.5, 0.5, 79), (2, 1, 76), (3, 1, 72)],
    [(0, 1, 77), (1, 1, 76), (2, 1, 74), (3, 1, 72)],
    [(0, 2, 74), (2, 1, 79), (3, 1, 71)],
])
LEAD_B = phrase([
    [(0, 0.5, 77), (0.5, 0.5, 77), (1, 1, 81), (2, 0.5, 79), (2.5, 0.5, 77), (3, 1, 76)],
    [(0, 1, 74), (1, 0.5, 71), (1.5, 0.5, 74), (2, 2, 79)],
    [(0, 0.5, 76), (0.5, 0.5, 76), (1, 1, 79), (2, 0.5, 84), (2.5, 0.5, 83), (3, 1, 79)],
    [(0, 1, 76), (1, 1, 72), (2, 2, 69)],
    [(0, 0.5, 77), (0.5, 0.5, 81), (1, 1, 84), (2, 1, 81), (3, 1, 77)],
    [(0, 1, 79), (1, 1, 83), (2, 2, 86)],
    [(0, 1, 80), (1, 1, 84), (2, 1, 87), (3, 1, 84)],
    [(0, 1, 82), (1, 1, 86), (2, 2, 89)],
])


def loop_buffer(bars):
    return array.array("f", bytes(4 * int(round(bars * BAR * RATE))))


def music():
    S = {}
    # The in-game intro: two bars of drum build and a rising riff, ending on the bar line.
    b = loop_buffer(2)
    for k in range(8):
        snare(b, k * BEAT / 2 + BAR, 0.15 + 0.04 * k, wrap=False)
    kick(b, 0, 1.0, wrap=False)
    for k in range(4):
        kick(b, k * BEAT, 0.8, wrap=False)
        hat(b, k * BEAT + BEAT / 2, 0.1, wrap=False)
    riff = [(0, 0.5, 60), (0.5, 0.5, 64), (1, 0.5, 67), (1.5, 0.5, 72), (2, 1, 71), (3, 1, 67),
            (4, 0.5, 65), (4.5, 0.5, 69), (5, 0.5, 72), (5.5, 0.5, 77), (6, 0.75, 76), (6.75, 0.75, 74), (7.5, 0.25, 71)]
    melody(b, riff, 0, "square", 0.14, wrap=False)
    for nn in chord(55, False):
        tone(b, BAR, BAR * 0.85, note_hz(nn), "saw", 0.05, a=0.4, s=0.9, r=0.1, lp=2000)
    S["music/ingame_intro.ogg"] = b
    # Two loops in the same key and tempo, eight bars each, tails wrapped to the start.
    b = loop_buffer(8)
    drums(b, 8); bass(b, PROG_A); stabs(b, PROG_A); melody(b, LEAD_A)
    S["music/ingame_loop_1.ogg"] = b
    b = loop_buffer(8)
    drums(b, 8); bass(b, PROG_B); stabs(b, PROG_B); melody(b, LEAD_B, kind="pulse", vol=0.13)
    S["music/ingame_loop_2.ogg"] = b
    # Menu: a relaxed bouncy loop at the same tempo, half-time drums, marimba-like lead.
    b = loop_buffer(8)
    for bar in range(8):
        t = bar * BAR
        kick(b, t, 0.7, True); kick(b, t + 2.5 * BEAT, 0.5, True); snare(b, t + 2 * BEAT, 0.3, True)
        for q in range(8):
            hat(b, t + q * BEAT / 2, 0.06, wrap=True)
    prog = [48, 45, 41, 43, 48, 45, 41, 43]
    for bar, root in enumerate(prog):
        t = bar * BAR
        tone(b, t, BEAT * 1.5, note_hz(root - 12), "tri", 0.35, r=0.05, wrap=True)
        tone(b, t + 2 * BEAT, BEAT * 1.5, note_hz(root - 5), "tri", 0.3, r=0.05, wrap=True)
        for k, nn in enumerate(chord(root + 12, root == 45) * 2):
            fm(b, t + k * BEAT / 2, 0.4, note_hz(nn + (12 if k >= 3 else 0)), 4.0, 1.0, 0.09, 7.0, wrap=True)
    tune = phrase([[(0, 1, 79), (1, 1, 76), (2, 2, 72)], [(0, 1, 76), (1, 1, 72), (2, 2, 69)],
                   [(0, 1, 77), (1, 1, 76), (2, 1, 74), (3, 1, 72)], [(0, 3, 74)],
                   [(0, 1, 79), (1, 1, 81), (2, 2, 84)], [(0, 1, 81), (1, 1, 79), (2, 2, 76)],
                   [(0, 1, 77), (1, 1, 79), (2, 1, 81), (3, 1, 74)], [(0, 3, 72)]])
    for beat, length, nn in tune:
        fm(b, beat * BEAT, length * BEAT, note_hz(nn), 1.0, 1.5, 0.2, 1.5, wrap=True)
    S["music/menu_loop.ogg"] = b
    # The first-run drum roll: a crescendo of snare strokes and a last cymbal crash.
    b = buf(3.2)
    n = 0
    t = 0.0
    while t < 2.6:
        snare(b, t, 0.12 + 0.3 * t / 2.6, wrap=False)
        t += 0.045
        n += 1
    kick(b, 2.65, 1.0); noise(b, 2.65, 0.05, 0.6, d=0.1, s=0.4, r=0.5, hp=4000)
    S["music/drum_roll.ogg"] = b
    return S


# ------------------------------------------------------------------------------------------
# Voices (espeak-ng + sox)
# ------------------------------------------------------------------------------------------

# id: espeak voice, espeak pitch, speed, sox pitch shift (cents), win lines, lose lines
VOICES = {
    "boylee": ("en+m3", 80, 175, 500, ["Hi-yah!", "Yatta!", "Too easy!"], ["Nooo!", "Ouch!", "Not fair!"]),
    "boymask": ("en+m7", 60, 165, 350, ["Champion!", "Victory!", "Ha ha!"], ["Argh!", "My mask!", "No!"]),
    "girlsan": ("en+f3", 80, 175, 350, ["Yay!", "Banzai!", "I win!"], ["Uuu...", "Mou!", "No way!"]),
    "girltwo": ("en+f4", 65, 180, 200, ["Let's go!", "Woo hoo!", "Nailed it!"], ["Aw man!", "Nope!", "Rematch!"]),
    "youngman": ("en+m1", 55, 190, 100, ["I knew it!", "Called it!", "Yes!"], ["It's rigged!", "No!", "A conspiracy!"]),
    "youngwoman": ("en+f2", 40, 170, 0, ["Rock on!", "Yeah!", "Too slow!"], ["Ugh!", "Whatever!", "No!"]),
    "adultman": ("en+m2", 25, 150, -250, ["Ha ha ha!", "Strong!", "Yeah!"], ["Oof!", "Darn it!", "Ow!"]),
    "adultwoman": ("en+f5", 45, 165, 0, ["Excellent.", "As planned.", "Next!"], ["Unacceptable!", "Hmph!", "No!"]),
    "oldman": ("en+m4", 35, 130, -150, ["Ho ho ho!", "Still got it!", "Heh heh!"], ["Oh my back!", "Oh dear!", "Hmm!"]),
    "oldwoman": ("en+f1", 60, 130, 100, ["Oh ho ho!", "Lovely!", "Good!"], ["Oh dear!", "Goodness!", "Oh no!"]),
    "referee": ("en+m6", 45, 170, -100, ["Winner!", "That's me!", "Yes!"], ["Foul!", "Penalty!", "No!"]),
}
HANDS = {"rock": "Goo!", "paper": "Pah!", "scissors": "Choki!"}


def speak(text, voice, pitch, speed, cents, out_rel, tempo=1.0, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.ogg")
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-a", "180", "-w", raw, text],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shaped = os.path.join(tmp, "shaped.ogg")
        cmd = ["sox", raw, "-r", str(RATE), "-c", "1", "-b", "16", shaped,
               "silence", "1", "0.01", "1%", "reverse", "silence", "1", "0.01", "1%", "reverse"]
        if cents:
            cmd += ["pitch", str(cents)]
        if tempo != 1.0:
            cmd += ["tempo", str(tempo)]
        cmd += list(extra)
        # Level with room to spare, so nothing clips on the way out of sox.
        cmd += ["overdrive", "4", "fade", "0.005", "reverse", "fade", "0.03", "reverse", "gain", "-n", "-3"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The overdrive is lopsided and leaves a DC offset; sox's dither and conversions come after
        # its own normalizing. Offset and final level are set here, the peak where the effects' is.
        write(out_rel, dc_block(read(shaped)))


def read(path):
    with wave.open(path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, RATE):
            raise SystemExit("make_audio: %s is not %d Hz mono 16-bit" % (path, RATE))
        raw = array.array("h", w.readframes(w.getnframes()))
    return array.array("f", (v / 32768.0 for v in raw))


def dc_block(b, hz=20.0):
    """One-pole high-pass: removes the offset, keeps everything audible; starts from silence."""
    r = 1.0 - 2 * math.pi * hz / RATE
    out = array.array("f", bytes(4 * len(b)))
    x1 = y1 = 0.0
    for i, x in enumerate(b):
        y1 = x - x1 + r * y1
        x1 = x
        out[i] = y1
    return out


def voices():
    if not (shutil.which("espeak-ng") and shutil.which("sox")):
        print("make_audio: espeak-ng or sox missing; voices left as they are", file=sys.stderr)
        return
    for cid, (voice, pitch, speed, cents, wins, loses) in VOICES.items():
        for hand, word in HANDS.items():
            speak(word, voice, pitch, speed, cents, "voices/%s_%s.ogg" % (cid, hand), extra=("reverb", "10"))
        for i, w in enumerate(wins):
            speak(w, voice, pitch + 10, speed, cents, "voices/%s_win_%d.ogg" % (cid, i + 1))
        for i, w in enumerate(loses):
            speak(w, voice, max(0, pitch - 10), int(speed * 0.9), cents, "voices/%s_lose_%d.ogg" % (cid, i + 1))
    # The three shouts of the super attack, shared by every fighter.
    for i, w in enumerate(["Zaaan!", "Dooo!", "KAAAA!"]):
        speak(w, "en+m3", 50 + i * 15, 120, 200, "voices/super_shout_%d.ogg" % (i + 1), extra=("reverb", "40", "echo", "0.8", "0.7", "60", "0.3"))
    speak("Jan! Ken! Pon!", "en+m6", 55, 190, -100, "voices/referee_janken.ogg")


def main():
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
    for group in (sfx, logo, music):
        made = group()
        # Music shares one gain so the intro and the loops meet at the same level.
        top = max(max(abs(v) for v in b) for b in made.values())
        for rel, b in made.items():
            if only and only not in rel:
                continue
            if group is music:
                g = 0.8 / top
                write(rel, array.array("f", (v * g for v in b)), normalize=False)
            else:
                write(rel, b)
    if "--no-voices" not in sys.argv:
        voices()


if __name__ == "__main__":
    main()
