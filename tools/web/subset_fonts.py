#!/usr/bin/env python3
"""Cuts the M+ fonts down to what the page shows before the full fonts have arrived.

Usage: subset_fonts.py OUT_DIR FONT.otf...
Writes OUT_DIR/<name>.otf for each font, keeping: every character of the string tables
(assets/strings), every non-ASCII character written in the game's and the server's sources (names
of rivals, symbols), and whole blocks for what players type (Latin, punctuation, kana, full-width
forms). Then checks the result: a character the full font draws and the subset lost fails the
build, naming it. The page loads the full fonts after its first frame (tools/web/web.js).
"""
import glob
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Blocks kept whole: what a name typed on any keyboard of the five languages is made of.
BLOCKS = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x024F),  # Latin-1, Latin Extended-A and -B
    (0x2000, 0x206F),  # general punctuation
    (0x20A0, 0x20CF),  # currency
    (0x2100, 0x21FF),  # letter-like symbols, number forms, arrows
    (0x2460, 0x24FF),  # enclosed numbers
    (0x2500, 0x27BF),  # box drawing, shapes, miscellaneous symbols, dingbats
    (0x3000, 0x30FF),  # CJK punctuation, hiragana, katakana
    (0xFF00, 0xFFEF),  # half-width and full-width forms
]


def table_text():
    chars = set()

    def walk(v):
        if isinstance(v, str):
            chars.update(v)
        elif isinstance(v, dict):
            for k, x in v.items():
                walk(k)
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    for path in glob.glob(os.path.join(ROOT, "assets", "strings", "**", "*.json"), recursive=True):
        with open(path, encoding="utf-8") as f:
            walk(json.load(f))
    return chars


def source_text():
    chars = set()
    patterns = ["*.cpp", "*.h"]
    folders = ["shell", "single", "online", "staging", "widgets", "rules", "engine"]
    paths = [p for d in folders for pat in patterns for p in glob.glob(os.path.join(ROOT, d, "**", pat), recursive=True)]
    paths += glob.glob(os.path.join(ROOT, "*.cpp")) + glob.glob(os.path.join(ROOT, "server", "src", "**", "*.ts"), recursive=True)
    for path in paths:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(c for c in f.read() if ord(c) > 0x7E)
    return chars


def main(out_dir, fonts):
    wanted = {c for c in table_text() | source_text() if ord(c) >= 0x20}
    tables = {c for c in table_text() if ord(c) >= 0x20}
    codes = {ord(c) for c in wanted}
    for lo, hi in BLOCKS:
        codes.update(range(lo, hi + 1))
    os.makedirs(out_dir, exist_ok=True)
    for font in fonts:
        out = os.path.join(out_dir, os.path.basename(font))
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        full = TTFont(font)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted(codes))
        sub.subset(full)
        full.save(out)
        drawn = set(TTFont(font).getBestCmap())
        kept = set(TTFont(out).getBestCmap())
        lost = sorted(c for c in codes if c in drawn and c not in kept)
        if lost:
            raise SystemExit("subset_fonts: %s lost %s" % (out, " ".join("U+%04X" % c for c in lost[:20])))
        missing = sorted(c for c in tables if ord(c) not in drawn)
        if missing:
            print("subset_fonts: %s draws none of %s (the string tables use them)" % (os.path.basename(font), " ".join(missing)),
                  file=sys.stderr)
        print("subset_fonts: %s %d kB (of %d kB)" % (os.path.basename(font), os.path.getsize(out) // 1024,
                                                      os.path.getsize(font) // 1024))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2:])
