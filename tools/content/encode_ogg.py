#!/usr/bin/env python3
"""Encodes the game's 16-bit WAV sounds to Ogg Vorbis, the format the game ships.

Usage: tools/content/encode_ogg.py FILE.wav... (writes FILE.ogg beside each, keeps the WAV)
Needs oggenc and oggdec (developer tools only: `apt-get install vorbis-tools`); the .ogg files are
committed, so neither is needed to build or play.

A lossy codec rebuilds a wave with small overshoots: a whistle or a square wave that peaked at
-1 dBFS comes back up to 2 dB louder, past full scale. So each file is encoded, decoded and, when its
decoded peak passes the ceiling, encoded again a little quieter, until the decoded peak is back at the
ceiling. Quieter files (the music) are left at their level. The stream's serial number comes from
the file's name, so encoding the same WAV again writes the same bytes.
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave
import zlib

QUALITY = "4"       # mono 22050 Hz: about 64 kbit/s, no audible loss on these sounds
CEILING = 0.891     # -1 dBFS, the level the sounds are made at
ATTEMPTS = 6


def read_pcm16(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise SystemExit("encode_ogg: %s is not 16-bit PCM" % path)
        return w.getparams(), array.array("h", w.readframes(w.getnframes()))


def write_pcm16(path, params, samples):
    with wave.open(path, "wb") as w:
        w.setparams(params)
        w.writeframes(samples.tobytes())


def peak(samples):
    return max((abs(v) for v in samples), default=0) / 32768.0


def encode(wav_path, ogg_path):
    params, samples = read_pcm16(wav_path)
    serial = str(zlib.crc32(os.path.basename(ogg_path).encode()) & 0x7FFFFFFF)
    gain = 1.0
    with tempfile.TemporaryDirectory() as tmp:
        scaled, decoded = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.wav")
        for _ in range(ATTEMPTS):
            source = wav_path
            if gain < 1.0:
                write_pcm16(scaled, params, array.array("h", (int(round(v * gain)) for v in samples)))
                source = scaled
            subprocess.run(["oggenc", "-Q", "-q", QUALITY, "-s", serial, "-o", ogg_path, source], check=True)
            subprocess.run(["oggdec", "-Q", "-o", decoded, ogg_path], check=True)
            got = peak(read_pcm16(decoded)[1])  # oggdec clips at full scale: a clipped peak reads 1.0
            if got <= CEILING:
                return gain
            gain *= CEILING / got * 0.995
    raise SystemExit("encode_ogg: %s still peaks above %.2f after %d tries" % (wav_path, CEILING, ATTEMPTS))


def main(paths):
    if not paths:
        raise SystemExit(__doc__)
    for path in paths:
        gain = encode(path, os.path.splitext(path)[0] + ".ogg")
        if gain < 1.0:
            print("encode_ogg: %s encoded %.2f dB quieter for the codec's overshoot" % (path, -20 * math.log10(gain)))


if __name__ == "__main__":
    main(sys.argv[1:])
