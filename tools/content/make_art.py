#!/usr/bin/env python3
"""Writes every picture of the game as SVG under assets/art/, and the fighters' rig
(assets/art/rig.json) that the game builds its fighters from.

Usage: tools/content/make_art.py [--preview DIR]
  --preview DIR  also writes whole-figure SVGs (each fighter in its idle pose) for review.
Python standard library only; the output is committed, so players never run this.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import characters as ch  # noqa: E402
import pictures  # noqa: E402
from svg import Svg, fmt  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "assets", "art")


def write(rel, svg):
    path = os.path.join(ART, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(svg.text())


# --- a pose composer, used for previews and by the clip checker ----------------------------

def mat_mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def local_matrix(x, y, rot, sx, sy):
    # World units, y up, counter-clockwise degrees -> SVG units, y down.
    a = math.radians(-rot)
    ca, sa = math.cos(a), math.sin(a)
    return (ca * sx, sa * sx, -sa * sy, ca * sy, x * ch.PPU, -y * ch.PPU)


def compose(rig, drawings, pose=None, size=(360, 340), origin=(180, 320), flip=False):
    """The whole fighter as one SVG: every part placed by the rig and the optional pose
    {path: {"position": [x, y], "rotation": r, "scale": [sx, sy], "alpha": a}}."""
    pose = pose or {}
    s = Svg(0, 0, size[0], size[1])
    root = (-1.0 if flip else 1.0, 0, 0, 1.0, origin[0], origin[1])
    mats = {"": root}
    items = [(0, "", "legs", 1.0)]
    for p in rig["parts"]:
        q = pose.get(p["path"], {})
        pos = q.get("position", p["position"])
        rot = q.get("rotation", p["rotation"])
        sc = q.get("scale", [1.0, 1.0])
        m = mat_mul(mats[p["parent"]], local_matrix(pos[0], pos[1], rot, sc[0], sc[1]))
        mats[p["path"]] = m
        alpha = q.get("alpha", p.get("alpha", 1.0))
        items.append((p["order"], p["path"], os.path.basename(p["sprite"])[:-4], alpha))
    for order, path, spr, alpha in sorted(items, key=lambda t: t[0]):
        if alpha <= 0.01:
            continue
        m = mats[path]
        s.group(drawings[spr], "matrix(%s)" % " ".join(fmt(v) for v in m))
    return s


def main():
    preview = None
    if "--preview" in sys.argv:
        preview = sys.argv[sys.argv.index("--preview") + 1]
        os.makedirs(preview, exist_ok=True)
    rig = {"pixelsPerUnit": ch.PPU, "states": ["Stand", "Charge", "Attack", "Wait", "Win", "Lose", "Draw"],
           "handParts": {"rock": "Torso/ArmFront/HandRock", "paper": "Torso/ArmFront/HandPaper",
                         "scissors": "Torso/ArmFront/HandScissors", "idle": "Torso/ArmFront/HandIdle"},
           "order": [c["id"] for c in ch.CHARACTERS], "characters": {}}
    for c in ch.CHARACTERS:
        folder = "characters/%s" % c["id"]
        d = ch.build(c)
        for name, svg in d.items():
            write("%s/%s.svg" % (folder, name), svg)
        write("%s/avatar.svg" % folder, ch.avatar(c, d))
        entry = ch.rig_entry(c, d, "art/" + folder)
        entry["avatar"] = "art/%s/avatar.svg" % folder
        entry["color"] = c["bg"]  # the signature colour: avatar backdrop, impact bursts
        second = ch.rival(c)
        if second:
            # The same parts at the same sizes and pivots, only coloured otherwise.
            for name, svg in ch.build(second).items():
                write("%s/rival/%s.svg" % (folder, name), svg)
            entry["rivalFolder"] = "art/%s/rival" % folder
        rig["characters"][c["id"]] = entry
        if preview:
            with open(os.path.join(preview, "%s.svg" % c["id"]), "w") as f:
                f.write(compose(entry, d).text())
    with open(os.path.join(ART, "rig.json"), "w") as f:
        json.dump(rig, f, indent=1)
        f.write("\n")
    pictures.write_all(write)
    with open(os.path.join(ART, "arena", "colors.json"), "w") as f:
        json.dump({"sky": pictures.SKY_COLOURS, "clouds": pictures.CLOUD_COLOURS}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
