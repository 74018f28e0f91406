#!/usr/bin/env python3
"""Writes the fighters' and the referee's animation clips (assets/anim/<id>/*.json) from the
rig (assets/art/rig.json): one clip per fighter state, selected by the integer "State".

  assets/anim/<id>/controller.json        the fighter's states (every character, the referee too)
  assets/anim/referee/judge_controller.json  the referee standing between the fighters (and his backup)

Clips key the parts' rotation, position, scale and colour; a part a clip leaves alone goes back
to its rig pose. Events: fighters call PlaySFX, ShowHandAttack, HideHandAttack and
ShowAttackDisplayer; the judge calls PlaySFX.
Usage: tools/content/make_clips.py   (run tools/content/make_art.py first when the rig changed)
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RIG = os.path.join(ROOT, "assets", "art", "rig.json")
OUT = os.path.join(ROOT, "assets", "anim")
STATES = ["Stand", "Charge", "Attack", "Wait", "Win", "Lose", "Draw"]

FACES = ["FaceIdle", "FaceShout", "FaceHappy", "FaceSad", "FaceMeh"]


def ease(kind, u):
    if kind == "out":
        return 1 - (1 - u) * (1 - u)
    if kind == "in":
        return u * u
    if kind == "inout":
        return 2 * u * u if u < 0.5 else 1 - 2 * (1 - u) * (1 - u)
    if kind == "back":  # overshoot, for the juicy landings
        c = 1.9
        return 1 + (c + 1) * (u - 1) ** 3 + c * (u - 1) ** 2
    return u


def keys(points, easing="inout", steps=3):
    """points: (time, value or [values]) pairs; eased in-betweens are baked as linear keys."""
    out = []
    pts = [(t, v if isinstance(v, (list, tuple)) else [v]) for t, v in points]
    for i, (t, v) in enumerate(pts):
        out.append([round(t, 4)] + [round(x, 4) for x in v])
        if i + 1 < len(pts) and easing != "linear":
            t2, v2 = pts[i + 1]
            for k in range(1, steps + 1):
                u = k / (steps + 1)
                e = ease(easing, u)
                out.append([round(t + (t2 - t) * u, 4)] + [round(a + (b - a) * e, 4) for a, b in zip(v, v2)])
    return out


class Clip:
    def __init__(self, name, length, loop):
        self.d = {"name": name, "length": round(length, 4), "loop": loop, "tracks": [], "events": []}

    def track(self, path, prop, points, easing="inout", interpolation=None):
        t = {"path": path, "property": prop, "keys": keys(points, easing)}
        if interpolation:
            t["interpolation"] = interpolation
        self.d["tracks"].append(t)
        return self

    def face(self, name):
        """Shows one face for the whole clip (the idle face when the clip shows none)."""
        for f in FACES:
            a = 1.0 if f == name else 0.0
            self.track("Torso/Head/" + f, "color", [(0, [1, 1, 1, a])], "linear", "step")
        return self

    def hand_idle(self, points):
        self.track("Torso/ArmFront/HandIdle", "color", [(t, [1, 1, 1, a]) for t, a in points], "linear", "step")
        return self

    def event(self, time, function, **kw):
        e = {"time": round(time, 4), "function": function}
        e.update(kw)
        self.d["events"].append(e)
        return self

    def cyc(self, path, prop, base, amp, period, length, phase=0.0, n=8):
        """A smooth cycle around base (numbers or lists) that returns to its start at `length`."""
        base_l = base if isinstance(base, (list, tuple)) else [base]
        amp_l = amp if isinstance(amp, (list, tuple)) else [amp]
        cycles = max(1, round(length / period))
        pts = []
        total = n * cycles
        for i in range(total + 1):
            t = length * i / total
            s = math.sin(2 * math.pi * (t / length * cycles) + phase)
            pts.append((t, [b + a * s for b, a in zip(base_l, amp_l)]))
        return self.track(path, prop, pts, "linear")


def fighter_clips(rig):
    part = {p["path"]: p for p in rig["parts"]}
    T = part["Torso"]["position"]
    af = part["Torso/ArmFront"]["rotation"]
    ab = part["Torso/ArmBack"]["rotation"]
    h = rig["height"]
    clips = {}

    c = Clip("Stand", 1.2, True)
    c.cyc("Torso", "scale", [1, 1], [-0.012, 0.025], 1.2, 1.2, -math.pi / 2)
    c.cyc("Torso/Head", "rotation", 0, 2.5, 1.2, 1.2)
    c.cyc("Torso/Head", "position", part["Torso/Head"]["position"], [0, 0.012], 1.2, 1.2, -math.pi / 2)
    c.cyc("Torso/ArmFront", "rotation", af, 5, 1.2, 1.2, 0.6)
    c.cyc("Torso/ArmBack", "rotation", ab, -4, 1.2, 1.2, 0.6)
    c.event(0, "HideHandAttack")
    clips["Stand"] = c

    # Wind-up: lean back, crouch, fist cocked high and shaking.
    c = Clip("Charge", 0.4, True)
    c.track("Torso", "rotation", [(0, 9), (0.2, 11), (0.4, 9)])
    c.track("Torso", "position", [(0, [T[0] - 0.02, T[1] - 0.04]), (0.2, [T[0] - 0.02, T[1] - 0.055]), (0.4, [T[0] - 0.02, T[1] - 0.04])])
    c.track("Torso", "scale", [(0, [1.03, 0.96]), (0.2, [1.05, 0.94]), (0.4, [1.03, 0.96])])
    c.track("Torso/ArmFront", "rotation", [(0, 128), (0.1, 140), (0.2, 126), (0.3, 140), (0.4, 128)], "linear")
    c.track("Torso/ArmBack", "rotation", [(0, -30), (0.2, -36), (0.4, -30)])
    c.track("Torso/Head", "rotation", [(0, -4), (0.2, -6), (0.4, -4)])
    c.face("FaceShout")
    c.event(0, "HideHandAttack")
    clips["Charge"] = c

    # The thrust: the hand shoots forward with stretch, then settles.
    c = Clip("Attack", 0.35, False)
    c.track("Torso/ArmFront", "rotation", [(0, 135), (0.07, -8), (0.14, 2), (0.35, -3)], "out")
    c.track("Torso", "rotation", [(0, 9), (0.07, -14), (0.2, -10), (0.35, -10)], "out")
    c.track("Torso", "position", [(0, [T[0] - 0.02, T[1] - 0.04]), (0.07, [T[0] + 0.1, T[1] - 0.02]), (0.35, [T[0] + 0.08, T[1] - 0.02])], "out")
    c.track("Torso", "scale", [(0, [1.03, 0.96]), (0.07, [1.12, 0.92]), (0.18, [0.97, 1.03]), (0.35, [1, 1])], "out")
    c.track("Torso/ArmBack", "rotation", [(0, -30), (0.07, -150), (0.35, -140)], "out")
    c.track("Torso/Head", "rotation", [(0, -4), (0.07, 6), (0.35, 4)], "out")
    c.face("FaceShout")
    c.hand_idle([(0, 0)])
    c.event(0, "ShowHandAttack")
    c.event(0, "PlaySFX")
    clips["Attack"] = c

    # Holding the played hand out after the clash.
    c = Clip("Wait", 0.6, True)
    c.track("Torso/ArmFront", "rotation", [(0, -3), (0.3, 1), (0.6, -3)])
    c.track("Torso", "rotation", [(0, -10), (0.3, -9), (0.6, -10)])
    c.track("Torso", "position", [(0, [T[0] + 0.08, T[1] - 0.02])])
    c.track("Torso/ArmBack", "rotation", [(0, -140), (0.3, -135), (0.6, -140)])
    c.track("Torso/Head", "rotation", [(0, 4)])
    c.face("FaceShout")
    c.hand_idle([(0, 0)])
    c.event(0, "ShowHandAttack")
    clips["Wait"] = c

    # Victory: two bouncing fist pumps, then a proud pose that holds.
    c = Clip("Win", 1.6, False)
    hop = 0.14
    c.track("Torso", "position", [(0, [T[0], T[1]]), (0.15, [T[0], T[1] + hop]), (0.3, [T[0], T[1] - 0.02]),
                                   (0.45, [T[0], T[1] + hop]), (0.6, [T[0], T[1] - 0.02]), (0.75, [T[0], T[1]])])
    c.track("Torso", "scale", [(0, [1.06, 0.94]), (0.15, [0.95, 1.07]), (0.3, [1.07, 0.93]), (0.45, [0.95, 1.07]),
                                (0.6, [1.07, 0.93]), (0.8, [1, 1])])
    c.track("Torso/ArmFront", "rotation", [(0, af), (0.12, 34), (0.3, 16), (0.45, 36), (0.6, 18), (0.8, 28), (1.6, 26)], "back")
    c.track("Torso/ArmBack", "rotation", [(0, ab), (0.12, 130), (0.3, 112), (0.45, 135), (0.6, 115), (0.8, 125), (1.6, 122)], "back")
    c.track("Torso", "rotation", [(0, 0), (0.3, 5), (0.8, 4), (1.6, 4)])
    c.track("Torso/Head", "rotation", [(0, 0), (0.3, 10), (0.8, 8), (1.6, 8)])
    c.face("FaceHappy")
    c.event(0, "HideHandAttack")
    c.event(0.05, "PlaySFX")
    c.event(0.15, "ShowAttackDisplayer")
    clips["Win"] = c

    # Defeat: slumped, head hanging, sobbing shake.
    c = Clip("Lose", 0.9, True)
    c.track("Torso", "rotation", [(0, -16)])
    c.track("Torso", "position", [(0, [T[0] - 0.03, T[1] - 0.05]), (0.45, [T[0] - 0.03, T[1] - 0.06]), (0.9, [T[0] - 0.03, T[1] - 0.05])])
    c.track("Torso", "scale", [(0, [1.02, 0.97])])
    c.track("Torso/Head", "rotation", [(0, -14), (0.15, -10), (0.3, -14), (0.45, -10), (0.6, -14), (0.9, -14)], "linear")
    c.track("Torso/ArmFront", "rotation", [(0, -98), (0.45, -94), (0.9, -98)])
    c.track("Torso/ArmBack", "rotation", [(0, -96), (0.45, -100), (0.9, -96)])
    c.face("FaceSad")
    c.event(0, "HideHandAttack")
    c.event(0.05, "PlaySFX")
    clips["Lose"] = c

    # A shrug: shoulders up, arms open, back down.
    c = Clip("Draw", 0.9, False)
    Hd = part["Torso/Head"]["position"]
    c.track("Torso/Head", "position", [(0, Hd), (0.25, [Hd[0], Hd[1] - 0.05]), (0.6, [Hd[0], Hd[1] - 0.05]), (0.9, [Hd[0], Hd[1] - 0.02])])
    c.track("Torso/Head", "rotation", [(0, 0), (0.25, 10), (0.9, 8)])
    c.track("Torso/ArmFront", "rotation", [(0, af), (0.25, -15), (0.6, -12), (0.9, -30)], "back")
    c.track("Torso/ArmBack", "rotation", [(0, ab), (0.25, -165), (0.6, -168), (0.9, -150)], "back")
    c.track("Torso", "scale", [(0, [1, 1]), (0.25, [0.97, 1.04]), (0.9, [1, 1])])
    c.face("FaceMeh")
    c.event(0, "HideHandAttack")
    clips["Draw"] = c
    return clips


def judge_clips(rig):
    """The referee between the fighters: count-in, the call, and the verdict in screen terms."""
    part = {p["path"]: p for p in rig["parts"]}
    T = part["Torso"]["position"]
    af = part["Torso/ArmFront"]["rotation"]
    ab = part["Torso/ArmBack"]["rotation"]
    clips = {}
    c = Clip("RefereeStand", 1.4, True)
    c.cyc("Torso", "scale", [1, 1], [-0.01, 0.02], 1.4, 1.4, -math.pi / 2)
    c.cyc("Torso/Head", "rotation", 0, 4, 2.8, 1.4)
    c.cyc("Torso/ArmFront", "rotation", af, 3, 1.4, 1.4)
    clips["Stand"] = c

    # The call into the microphone (his fist): held forwards and up at the mouth, beside the face
    # rather than across it.
    c = Clip("RefereeCharge", 0.5, True)
    c.track("Torso/ArmFront", "rotation", [(0, 26), (0.25, 34), (0.5, 26)])
    c.track("Torso/ArmBack", "rotation", [(0, -70)])
    c.track("Torso", "position", [(0, [T[0], T[1] - 0.02]), (0.25, [T[0], T[1] + 0.01]), (0.5, [T[0], T[1] - 0.02])])
    c.track("Torso/Head", "rotation", [(0, 6)])
    c.face("FaceShout")
    clips["Charge"] = c

    c = Clip("RefereeAttack", 0.4, False)
    c.track("Torso/ArmFront", "rotation", [(0, 34), (0.08, -20), (0.16, -10), (0.4, -14)], "out")
    c.track("Torso", "rotation", [(0, 4), (0.08, -8), (0.4, -6)], "out")
    c.track("Torso", "scale", [(0, [1, 1]), (0.08, [1.06, 0.95]), (0.2, [1, 1])], "out")
    c.face("FaceShout")
    c.event(0, "PlaySFX")
    clips["Attack"] = c

    c = Clip("RefereeWait", 0.8, True)
    c.track("Torso", "rotation", [(0, -4), (0.4, -6), (0.8, -4)])
    c.track("Torso/ArmFront", "rotation", [(0, -40), (0.4, -44), (0.8, -40)])
    c.track("Torso/ArmBack", "rotation", [(0, -60)])
    c.track("Torso/Head", "rotation", [(0, -3)])
    clips["Wait"] = c

    # Win: the fighter on the screen's left won; the referee faces right, so the back arm points.
    c = Clip("RefereeWin", 1.0, False)
    c.track("Torso/ArmBack", "rotation", [(0, ab), (0.12, 158), (0.25, 150), (1.0, 152)], "back")
    c.track("Torso", "rotation", [(0, 0), (0.12, 10), (1.0, 8)], "out")
    c.track("Torso/Head", "rotation", [(0, 0), (0.12, 12), (1.0, 10)], "out")
    c.track("Torso/ArmFront", "rotation", [(0, af), (0.2, -80)])
    c.face("FaceShout")
    c.event(0, "PlaySFX")
    clips["Win"] = c

    c = Clip("RefereeLose", 1.0, False)
    c.track("Torso/ArmFront", "rotation", [(0, af), (0.12, 32), (0.25, 24), (1.0, 26)], "back")
    c.track("Torso", "rotation", [(0, 0), (0.12, -8), (1.0, -6)], "out")
    c.track("Torso/Head", "rotation", [(0, 0), (0.12, 6), (1.0, 5)], "out")
    c.face("FaceShout")
    c.event(0, "PlaySFX")
    clips["Lose"] = c

    c = Clip("RefereeDraw", 1.0, False)
    c.track("Torso/ArmFront", "rotation", [(0, af), (0.15, 2), (0.3, -6), (0.45, 2), (1.0, 0)], "out")
    c.track("Torso/ArmBack", "rotation", [(0, ab), (0.15, 178), (0.3, 186), (0.45, 178), (1.0, 180)], "out")
    c.track("Torso", "scale", [(0, [1, 1]), (0.15, [1.05, 0.96]), (0.4, [1, 1])])
    c.face("FaceMeh")
    c.event(0, "PlaySFX")
    clips["Draw"] = c
    return clips


def write_set(folder, clips, controller_name, prefix=""):
    os.makedirs(folder, exist_ok=True)
    states = {}
    for i, s in enumerate(STATES):
        fn = "%s%s.json" % (prefix, s)
        with open(os.path.join(folder, fn), "w") as f:
            json.dump(clips[s].d, f, separators=(",", ":"))
            f.write("\n")
        states[str(i)] = fn
    with open(os.path.join(folder, controller_name), "w") as f:
        json.dump({"parameter": "State", "default": 0, "states": states}, f, indent=1)
        f.write("\n")


def main():
    with open(RIG) as f:
        rig = json.load(f)
    for cid, r in rig["characters"].items():
        write_set(os.path.join(OUT, cid), fighter_clips(r), "controller.json")
    write_set(os.path.join(OUT, "referee"), judge_clips(rig["characters"]["referee"]), "judge_controller.json", "Judge")


if __name__ == "__main__":
    main()
