#!/usr/bin/env python3
"""Records the single-mode play scripts (single_climb.txt, single_climb_right.txt).

A script cannot see the CPU's hand the way a player does, so the plays are recorded: the game
is run headless with the script so far, its log says what a player would see next (the pick
window, the CPU's hand, the floor, the lives), a plan decides what the player does, and the
step is appended as plain waits and taps. The same seed and frame time replay it exactly.
Re-record after a change that alters the game's random draws or timings:

  tests/scripts/single_record.py BUILD/janken climb > tests/scripts/single_climb.txt
  tests/scripts/single_record.py BUILD/janken right > tests/scripts/single_climb_right.txt
"""
import os
import re
import subprocess
import sys
import tempfile

EVENT = re.compile(r"single t=([0-9.]+) (\w+)\s*(.*)$")
HANDS = {"Rock": 0, "Paper": 1, "Scissors": 2}


def run(janken, lines):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "s.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines + ["wait 40", "quit"]) + "\n")
        p = subprocess.run([janken, "--headless", "--data-dir", os.path.join(tmp, "d"), "--fixed-dt", "0.016",
                            "--seed", "3", "--script", script], capture_output=True, text=True, timeout=600)
        if p.returncode != 0:
            sys.exit("janken failed (%d):\n%s" % (p.returncode, p.stderr[-3000:]))
    events = []
    for line in p.stderr.splitlines():
        m = EVENT.search(line)
        if m:
            info = dict(kv.split("=") for kv in m.group(3).split() if "=" in kv)
            events.append((float(m.group(1)), m.group(2), m.group(3), info))
    return events


def next_decision(events, clock, taps):
    """The first moment after `clock` at which the player may pick, with the hand then shown."""
    # The CPU's hand only changes while the player may pick, so a change after `clock` is a
    # moment to pick; the latest pick window tells the floor (a lesson's three turns share one).
    # What follows our last tap (its "pick"), the scene's start or a resume is new.
    start, picked = 0, 0
    for i, (t, kind, _, _) in enumerate(events):
        if kind == "pick":
            picked += 1
            if picked == taps:
                start = max(start, i + 1)
        elif kind in ("start", "resume") and t <= clock + 0.1:
            start = max(start, i + 1)
    picks = None
    for i, (t, kind, rest, info) in enumerate(events):
        if kind == "picks":
            picks = info
        if i < start:
            continue
        if kind == "cpu" and picks is not None:
            moment = max(t + 0.15, clock + 0.02)
            later = [e for e in events[i + 1:] if e[1] == "cpu" and e[0] <= moment + 0.25]
            if later:
                continue  # the hand changes right away: take the next one
            return moment, rest.strip(), picks
    return None


class Plan:
    """What the player does at each pick; `right` is the short climb with the controls on the right."""

    def __init__(self, kind):
        self.kind = kind
        self.climb = 1
        self.last = None
        self.shots = set()
        self.lost_once = False
        self.paused = False

    def decide(self, p):
        floor, lesson, lives = int(p["floor"]), p["lesson"] == "1", int(p["lives"])
        before, extra = [], []
        if lesson and floor == 7:
            return "wand", before, extra  # the lesson hides the hands: only the wand is offered
        if self.kind == "right":
            if floor == 3 and "countdown" not in self.shots:
                self.shots.add("countdown")
                before.append("screenshot single_right_countdown.png")
                extra += ["wait 1.35", "screenshot single_right_clash.png"]
            if floor == 5 and "triple" not in self.shots:
                self.shots.add("triple")
                extra += ["wait 1.35", "screenshot single_right_triple.png"]
            if floor < 6 and self.last != "lose":
                return "win", before, extra
            return ("lose" if self.last == "win" else "win"), before, extra
        if self.climb == 1 and floor == 2 and "countdown" not in self.shots:
            self.shots.add("countdown")
            before.append("screenshot single_countdown.png")
            extra += ["wait 1.35", "screenshot single_clash.png"]
        if lesson and floor == 5 and "triple" not in self.shots:
            self.shots.add("triple")
            extra += ["wait 1.35", "screenshot single_triple.png"]
        if self.climb == 1 and floor == 6 and not self.paused:
            self.paused = True
            return "pause", before, extra
        if lesson and floor == 9:
            # The masked CPU: pay to see its hand, then beat it.
            return "reveal", before, extra
        if lesson:
            return "win", before, extra
        if self.climb == 1 and floor == 3 and not self.lost_once:
            self.lost_once = True
            return "lose", before, extra
        if self.climb == 1 and floor < 8:
            return "win", before, extra
        # Lose every second floor: only a loss after a win costs a life.
        return ("lose" if self.last == "win" else "win"), before, extra


def record(janken, kind):
    lines = ["# Recorded by tests/scripts/single_record.py (%s); replays with --seed 3 --fixed-dt 0.016." % kind,
             "wait-scene Menu 20", "wait 1"]
    if kind == "right":
        lines += ["tap OptionsFromMenu", "wait-scene Options 10", "wait 1", "tap SelectRightControl", "wait 0.5",
                  "key back", "wait-scene Menu 10", "wait 1"]
    lines += ["tap SingleModeSelection", "wait-scene SingleModeSelection 10", "wait 1.5",
              "screenshot single_selection.png" if kind == "climb" else "wait 0.1",
              "tap CanPlay", "wait-scene SingleMode 10"]
    plan = Plan(kind)
    clock = None
    taps = 0
    while True:
        events = run(janken, lines)
        if clock is None:
            clock = max(t for t, k, _, _ in events if k == "start")
        d = next_decision(events, clock, taps)
        if d is None:
            # No pick ahead: the climb is over.
            shot = "single_right_results.png" if kind == "right" else "single_results_%d.png" % plan.climb
            lines += ["wait-scene SingleModeResults 40", "wait 2", "screenshot " + shot]
            if kind == "climb" and plan.climb == 1:
                plan.climb, plan.last = 2, None
                lines += ["expect-text Score", "tap Retry", "wait-scene SingleMode 10"]
                events = run(janken, lines)
                clock = max(t for t, k, _, _ in events if k == "start")
                continue
            lines += ["tap Home", "wait-scene Menu 10", "quit"]
            return lines
        moment, hand, picks = d
        action, before, extra = plan.decide(picks)
        lines.append("wait %.3f" % (moment - clock))
        lines += before
        clock = moment
        if action == "reveal":
            lines += ["tap DestroyIlluminati", "wait 0.3", "screenshot single_reveal.png"]
            action = "win"
            clock += 0.3
        if action == "pause":
            lines += ["tap Pause", "wait 1", "screenshot single_pause.png", "expect-text Resume", "tap Resume"]
            clock += 1.0
            continue
        n = {"win": (HANDS[hand] + 1) % 3, "lose": (HANDS[hand] + 2) % 3, "wand": 3}[action]
        lines.append("tap SelectOption:%d" % n)
        taps += 1
        lines += extra
        clock += sum(float(x.split()[1]) for x in extra if x.startswith("wait "))
        plan.last = action
        print("floor %s: cpu %s -> %s" % (picks["floor"], hand, action), file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("climb", "right"):
        sys.exit(__doc__)
    # Every screen the replay photographs must also read at WCAG AA contrast.
    out = []
    for line in record(sys.argv[1], sys.argv[2]):
        out += [line, "expect-contrast"] if line.startswith("screenshot ") else [line]
    print("\n".join(out))
