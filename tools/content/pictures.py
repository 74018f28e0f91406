"""Every picture that is not a fighter part: hand icons, super powers, arena, crowd,
referee bubble and banner, HUD, doors, logo, flags, buttons and particle looks."""
import math
import random
from svg import Svg, Path, OUT, shade, light, mix, smooth, poly, capsule, ellipse_path, rrect, star

SKIN = "#ffd2a8"
HAND_COLOURS = {"rock": "#ff6b4a", "paper": "#3a86ff", "scissors": "#2fbf71", "magic_wand": "#9b5de5"}


# ------------------------------------------------------------------------------------------
# Hands and powers
# ------------------------------------------------------------------------------------------

def hand_drawing(s, kind, cx, cy, k, skin=SKIN):
    """A big front-facing cartoon hand centred on (cx, cy), k = size."""
    sk = shade(skin, 0.3)

    def outlined(shapes):
        for p in shapes:
            s.path(p, fill=None, stroke=OUT, sw=14 * k)
        for p in shapes:
            s.path(p, fill=skin, stroke=None)

    if kind == "rock":
        fist = smooth([(cx - 40 * k, cy - 20 * k), (cx - 20 * k, cy - 42 * k), (cx + 25 * k, cy - 42 * k),
                       (cx + 44 * k, cy - 15 * k), (cx + 40 * k, cy + 30 * k), (cx, cy + 44 * k), (cx - 38 * k, cy + 28 * k)])
        outlined([fist])
        s.path(fist.inset(0.8, -3 * k, -4 * k), fill=light(skin, 0.3), stroke=None, opacity=0.7)
        for i in range(4):
            x = cx - 30 * k + i * 20 * k
            s.curve([(x, cy - 36 * k), (x + 2 * k, cy - 14 * k)], sk, 5 * k)
        s.path(capsule(cx - 34 * k, cy + 4 * k, cx + 22 * k, cy - 2 * k, 22 * k, 20 * k), fill=skin, stroke=OUT, sw=7 * k)
    elif kind == "paper":
        palm = smooth([(cx - 34 * k, cy - 10 * k), (cx + 34 * k, cy - 12 * k), (cx + 34 * k, cy + 30 * k),
                       (cx + 8 * k, cy + 50 * k), (cx - 28 * k, cy + 36 * k)])
        fingers = [capsule(cx + dx * k, cy - 8 * k, cx + (dx * 1.5) * k, cy - L * k, 19 * k, 17 * k)
                   for dx, L in ((-25, 52), (-8, 66), (10, 64), (26, 50))]
        thumb = capsule(cx - 26 * k, cy + 18 * k, cx - 56 * k, cy - 4 * k, 20 * k, 17 * k)
        outlined(fingers + [thumb, palm])
        s.path(palm.inset(0.7, 0, 2 * k), fill=light(skin, 0.3), stroke=None, opacity=0.6)
        s.curve([(cx - 14 * k, cy + 10 * k), (cx + 6 * k, cy + 20 * k), (cx + 20 * k, cy + 14 * k)], sk, 5 * k)
    elif kind == "scissors":
        fist = smooth([(cx - 34 * k, cy - 2 * k), (cx + 30 * k, cy - 6 * k), (cx + 36 * k, cy + 28 * k),
                       (cx + 4 * k, cy + 48 * k), (cx - 32 * k, cy + 32 * k)])
        f1 = capsule(cx - 14 * k, cy, cx - 36 * k, cy - 62 * k, 20 * k, 17 * k)
        f2 = capsule(cx + 8 * k, cy, cx + 30 * k, cy - 62 * k, 20 * k, 17 * k)
        outlined([f1, f2, fist])
        s.path(fist.inset(0.7, 0, 2 * k), fill=light(skin, 0.3), stroke=None, opacity=0.6)
        s.path(capsule(cx - 30 * k, cy + 18 * k, cx + 16 * k, cy + 12 * k, 20 * k, 18 * k), fill=skin, stroke=OUT, sw=7 * k)
        s.curve([(cx + 18 * k, cy + 2 * k), (cx + 20 * k, cy + 24 * k)], sk, 5 * k)


def wand_drawing(s, cx, cy, k, sparkle=True):
    s.path(capsule(cx - 40 * k, cy + 44 * k, cx + 14 * k, cy - 12 * k, 14 * k), fill="#3b2a4a", stroke=OUT, sw=6 * k)
    s.path(capsule(cx - 40 * k, cy + 44 * k, cx - 26 * k, cy + 30 * k, 15 * k), fill="#ffffff", stroke=OUT, sw=5 * k)
    s.path(star(cx + 22 * k, cy - 22 * k, 36 * k, 16 * k, rot=-100), fill="#ffd23f", stroke=OUT, sw=7 * k)
    s.path(star(cx + 20 * k, cy - 24 * k, 18 * k, 8 * k, rot=-100), fill="#fff3b0", stroke=None)
    if sparkle:
        for x, y, r in ((cx + 50 * k, cy - 52 * k, 9), (cx - 10 * k, cy - 50 * k, 7), (cx + 56 * k, cy + 8 * k, 6)):
            s.path(star(x, y, r * k * 1.4, r * k * 0.4, 4), fill="#ffffff", stroke=OUT, sw=3 * k)


def icon(kind):
    """A hand icon: the hand on a round coloured badge (stacks, buttons, displayers)."""
    s = Svg(0, 0, 256, 256)
    col = HAND_COLOURS[kind]
    s.circle(128, 128, 118, shade(col, 0.2), OUT, 10)
    s.circle(122, 120, 100, col, None)
    s.ellipse(88, 72, 34, 20, light(col, 0.55), None, opacity=0.55)
    if kind == "magic_wand":
        wand_drawing(s, 132, 134, 1.25)
    else:
        hand_drawing(s, kind, 128, 140, 1.25)
    return s


def illuminati():
    s = Svg(0, 0, 256, 256)
    s.circle(128, 128, 118, "#2a2440", OUT, 10)
    for i in range(12):
        a = math.radians(i * 30)
        s.line([(128 + 40 * math.cos(a), 140 + 40 * math.sin(a)), (128 + 104 * math.cos(a), 140 + 104 * math.sin(a))],
               "#ffd23f", 6, 0.35)
    gold = s.linear([(0, "#fff3b0"), (1, "#e0a100")])
    s.path(poly([(128, 28), (228, 206), (28, 206)]), fill=gold, stroke=OUT, sw=10)
    s.path(poly([(128, 62), (196, 186), (60, 186)]), fill=None, stroke="#b57f00", sw=4)
    s.path(smooth([(78, 148), (128, 112), (178, 148), (128, 178)]), fill="#ffffff", stroke=OUT, sw=7)
    s.circle(128, 146, 20, "#3a86ff", OUT, 5)
    s.circle(128, 146, 9, OUT, None)
    s.circle(122, 140, 5, "#ffffff", None)
    s.line([(128, 94), (128, 80)], OUT, 6)
    return s


def power(kind):
    """Super-power icons: time master (a clock), magic wand, zandoka (a blazing fist)."""
    s = Svg(0, 0, 256, 256)
    if kind == "time_master":
        col = "#00bbf9"
        s.path(star(128, 128, 124, 100, 16), fill=shade(col, 0.2), stroke=OUT, sw=8)
        s.circle(128, 132, 80, "#ffffff", OUT, 10)
        s.circle(128, 132, 66, "#e9f8ff", None)
        for i in range(12):
            a = math.radians(i * 30)
            r0 = 54 if i % 3 else 48
            s.line([(128 + r0 * math.cos(a), 132 + r0 * math.sin(a)), (128 + 62 * math.cos(a), 132 + 62 * math.sin(a))], OUT, 6)
        s.line([(128, 132), (128, 84)], OUT, 10)
        s.line([(128, 132), (162, 150)], "#e63946", 8)
        s.circle(128, 132, 9, OUT, None)
        s.rect(110, 30, 36, 22, "#ffd23f", OUT, 7, r=6)
        s.curve([(60, 70), (40, 100), (42, 140)], "#ffffff", 8, 0.8)
    elif kind == "magic_wand":
        col = "#9b5de5"
        s.path(star(128, 128, 124, 100, 16), fill=shade(col, 0.15), stroke=OUT, sw=8)
        s.circle(128, 128, 90, col, None)
        wand_drawing(s, 128, 132, 1.3)
    else:
        col = "#ff006e"
        s.path(star(128, 128, 124, 78, 12, rot=-75), fill="#ffd23f", stroke=OUT, sw=8)
        s.path(star(128, 128, 100, 66, 12, rot=-90), fill="#ff7b00", stroke=None)
        s.circle(128, 128, 66, col, OUT, 8)
        hand_drawing(s, "rock", 128, 134, 0.95)
        for i in range(3):
            y = 200 + i * 0
        s.line([(30, 200), (70, 176)], "#ffffff", 8)
        s.line([(226, 200), (186, 176)], "#ffffff", 8)
    return s


# ------------------------------------------------------------------------------------------
# Arena
# ------------------------------------------------------------------------------------------

# Sky and cloud tints, entry i of one goes with entry i of the other.
SKY_COLOURS = ["#8fd3ff", "#ffb3c6", "#ffd6a5", "#b9fbc0", "#cdb4ff", "#3d3b8e"]
CLOUD_COLOURS = ["#ffffff", "#fff0f5", "#fff8e8", "#f0fff4", "#f5f0ff", "#9b8fd9"]


def sky():
    # Drawn pale; the arena tints it with the level's sky colour. Only a gradient: the sky is
    # stretched about tenfold, so any small shape on it shows as a blurred blob.
    s = Svg(0, 0, 512, 288)
    g = s.linear([(0, "#ffffff"), (1, "#c9c9d6")], 0, 1, 0, 0)
    s.rect(0, 0, 512, 288, g)
    return s


def clouds(front):
    """A strip of clouds that tiles sideways (each cloud stays inside the strip)."""
    w, h = 1024, 256
    s = Svg(0, 0, w, h, design=2.0)
    rnd = random.Random(3 if front else 7)
    n = 4 if front else 6
    for i in range(n):
        cx = (i + 0.5) * w / n + rnd.uniform(-30, 30)
        cy = (170 if front else 110) + rnd.uniform(-30, 30)
        r = (58 if front else 38) * rnd.uniform(0.8, 1.2)
        blob = []
        for j in range(9):
            a = math.radians(180 + j * 22.5)
            rr = r * (1.0 if j % 2 else 0.75) * (1.3 if 2 < j < 6 else 1.0)
            blob.append((cx + rr * 1.7 * math.cos(a), cy + rr * math.sin(a) * 0.9))
        blob.append((cx + r * 1.6, cy + r * 0.45))
        blob.append((cx - r * 1.6, cy + r * 0.45))
        p = smooth(blob)
        s.path(p, fill="#d8d8e4" if front else "#e6e6ee", stroke=None, opacity=1.0 if front else 0.85)
        s.path(p.inset(0.9, -4, -8), fill="#ffffff", stroke=None, opacity=1.0 if front else 0.85)
    return s


def wall():
    """The back wall of the ring: dark panels, spot lights and hanging banners with hands."""
    s = Svg(0, 0, 1920, 420, design=1.5)
    g = s.linear([(0, "#2a2346"), (1, "#463a73")])
    s.rect(0, 60, 1920, 360, g)
    s.rect(0, 60, 1920, 16, "#1a1530")
    for i in range(13):
        x = i * 160
        s.rect(x, 76, 4, 344, "#1f1a38", opacity=0.6)
    # Lights along the top.
    for i in range(16):
        x = 60 + i * 120
        s.circle(x, 40, 16, "#ffe66d", OUT, 5)
        s.circle(x - 4, 36, 6, "#ffffff", None)
        s.path(poly([(x - 14, 48), (x + 14, 48), (x + 60, 260), (x - 60, 260)]), fill="#fff6c8", stroke=None, opacity=0.07)
    s.rect(0, 26, 1920, 8, OUT)
    # Banners.
    kinds = ["rock", "paper", "scissors"]
    for i in range(6):
        x = 140 + i * 300
        # Muted cloth and a small, faint hand sign: decoration that never competes with the
        # hands the fighters really play.
        col = mix(["#e63946", "#3a86ff", "#ffbe0b", "#2fbf71", "#9b5de5", "#ff006e"][i], "#463a73", 0.55)
        p = poly([(x - 70, 90), (x + 70, 90), (x + 70, 290), (x, 250), (x - 70, 290)])
        s.path(p, fill=shade(col, 0.2), stroke=None)
        s.path(p.inset(0.88, -3, -6), fill=col, stroke=None)
        s.path(p, fill=None, stroke=OUT, sw=7)
        s.rect(x - 80, 82, 160, 14, mix("#ffd23f", "#463a73", 0.45), OUT, 5, r=6)
        s.circle(x, 160, 30, shade(col, 0.25), None)
        hand = Svg(0, 0, 1920, 420)
        hand_drawing(hand, kinds[i % 3], x, 164, 0.3)
        s.body.append('<g opacity="0.5">%s</g>' % "".join(hand.body))
    # Ring ropes.
    for y, col in ((330, "#e63946"), (370, "#fbfbff"), (405, "#3a86ff")):
        s.rect(0, y - 6, 1920, 12, col, OUT, 4)
    return s


def floor():
    s = Svg(0, 0, 1920, 300, design=1.5)
    g = s.linear([(0, "#e9e4f2"), (1, "#bdb3d3")])
    s.path(poly([(120, 0), (1800, 0), (1920, 150), (0, 150)]), fill=g, stroke=OUT, sw=8)
    s.path(poly([(220, 18), (1700, 18), (1780, 128), (140, 128)]), fill=None, stroke="#ffffff", sw=5, opacity=0.8)
    # The centre mark lies on the floor where the referee stands: flat as the floor, not a
    # standing ring in front of the fighters' feet.
    s.ellipse(960, 46, 96, 20, None, "#ff5d8f", 7, opacity=0.75)
    s.rect(0, 150, 1920, 150, "#e63946", OUT, 8)
    s.rect(0, 150, 1920, 26, shade("#e63946", 0.25))
    for i in range(10):
        x = 96 + i * 192
        s.path(star(x, 236, 26, 11), fill="#ffd23f", stroke=OUT, sw=5)
    return s


CROWD_COLOURS = ["#ff6b6b", "#4ecdc4", "#ffe66d", "#a06cd5", "#5fa8d3", "#f4a261", "#90be6d", "#f72585",
                 "#4361ee", "#e76f51", "#2a9d8f", "#ffb4a2", "#b5838d", "#06d6a0"]
SKINS = ["#ffd2a8", "#c98a5a", "#f5c08e", "#8d5a3b", "#ffe0c4", "#d89a6a", "#6b4226"]


def spectator(i):
    """One fan: a round body with raised arms, varied shape, colour, hair and hat."""
    rnd = random.Random(100 + i)
    s = Svg(-90, -230, 180, 240)
    col = CROWD_COLOURS[i % len(CROWD_COLOURS)]
    skin = SKINS[rnd.randrange(len(SKINS))]
    hair = rnd.choice(["#2a2233", "#7a4a2a", "#f08a24", "#e0309a", "#c8c8d8", "#3b2a4a", "#ffd23f"])
    w = rnd.uniform(48, 70)
    hgt = rnd.uniform(70, 100)
    R = rnd.uniform(30, 38)
    arm_up = rnd.random() < 0.7
    # Arms, waving up or out.
    for side in (-1, 1):
        if arm_up:
            s.path(capsule(side * w * 0.4, -hgt * 0.75, side * w * 0.75, -hgt - R * 1.5, 14), fill=col, stroke=OUT, sw=5)
            s.circle(side * w * 0.75, -hgt - R * 1.5, 9, skin, OUT, 4)
        else:
            s.path(capsule(side * w * 0.4, -hgt * 0.7, side * w * 0.95, -hgt * 0.95, 14), fill=col, stroke=OUT, sw=5)
            s.circle(side * w * 0.95, -hgt * 0.98, 9, skin, OUT, 4)
    body = smooth([(-w * 0.55, 0), (-w * 0.5, -hgt * 0.6), (0, -hgt), (w * 0.5, -hgt * 0.6), (w * 0.55, 0)])
    s.shape(body, col, 5)
    if rnd.random() < 0.5:
        s.path(star(0, -hgt * 0.45, 12, 5), fill="#ffffff", stroke=OUT, sw=3)
    else:
        s.rect(-w * 0.5, -hgt * 0.5, w, 10, light(col, 0.5), None)
    hy = -hgt - R * 0.7
    style = i % 5
    if style == 1:
        s.shape(ellipse_path(0, hy - R * 0.1, R * 1.15, R * 1.1), hair, 5)  # big hair
    s.shape(ellipse_path(0, hy, R, R * 0.95), skin, 5, s=0.88, dx=2, dy=-3)
    # Face: the fans look at the ring, all cheering.
    s.ellipse(-R * 0.35, hy - 2, 4, 6, OUT, None)
    s.ellipse(R * 0.35, hy - 2, 4, 6, OUT, None)
    s.path(smooth([(-R * 0.35, hy + R * 0.3), (R * 0.35, hy + R * 0.3), (0, hy + R * 0.65)]), fill="#7a1f3d", stroke=OUT, sw=3)
    if style == 0:
        s.shape(smooth([(-R, hy - R * 0.2), (-R * 0.6, hy - R * 0.95), (R * 0.6, hy - R * 0.95), (R, hy - R * 0.2), (0, hy - R * 0.55)]), hair, 5)
    elif style == 2:
        hat = rnd.choice(["#e63946", "#3a86ff", "#ffbe0b"])
        s.shape(smooth([(-R * 0.95, hy - R * 0.4), (0, hy - R * 1.25), (R * 0.95, hy - R * 0.4)]), hat, 5)
        s.rect(-R * 1.2, hy - R * 0.5, R * 2.4, 10, hat, OUT, 4, r=5)
    elif style == 3:
        s.path(poly([(-R * 0.6, hy - R * 0.7), (0, hy - R * 2.0), (R * 0.6, hy - R * 0.7)]), fill="#ff006e", stroke=OUT, sw=5)
        s.circle(0, hy - R * 2.0, 7, "#ffd23f", OUT, 3)
    elif style == 4:
        for k in (-1, 1):
            s.circle(k * R * 0.75, hy - R * 0.75, R * 0.35, hair, OUT, 5)
        s.shape(smooth([(-R, hy - R * 0.1), (-R * 0.5, hy - R * 0.9), (R * 0.5, hy - R * 0.9), (R, hy - R * 0.1), (0, hy - R * 0.5)]), hair, 5)
    if rnd.random() < 0.35:
        # A little flag in the air.
        fx = w * 0.75 if arm_up else w * 0.95
        fy = -hgt - R * 1.5 if arm_up else -hgt * 0.98
        s.line([(fx, fy), (fx, fy - 60)], OUT, 4)
        s.path(poly([(fx, fy - 60), (fx + 36, fy - 50), (fx, fy - 38)]), fill=rnd.choice(["#ffd23f", "#e63946", "#3a86ff"]), stroke=OUT, sw=4)
    return s


# ------------------------------------------------------------------------------------------
# Referee props, HUD, doors
# ------------------------------------------------------------------------------------------

def bubble():
    """The countdown speech bubble; the number is the bubble's text child."""
    s = Svg(0, 0, 200, 200)
    p = smooth([(100, 14), (170, 34), (186, 96), (156, 146), (110, 160), (86, 196), (80, 160), (34, 142), (14, 90), (36, 34)])
    s.path(p, fill="#c9c4dc", stroke=None)
    s.path(p.inset(0.92, -3, -4), fill="#ffffff", stroke=None)
    s.path(p, fill=None, stroke=OUT, sw=8)
    return s


def banner():
    """The referee's announcement ribbon; its text is a child."""
    s = Svg(0, 0, 900, 240)
    col = "#ff006e"
    for side in (-1, 1):
        cx = 450 + side * 360
        tail = poly([(cx - side * 40, 80), (cx + side * 70, 80), (cx + side * 40, 130), (cx + side * 70, 180), (cx - side * 40, 180)])
        s.path(tail, fill=shade(col, 0.3), stroke=OUT, sw=8)
    body = Path().M(100, 50).Q(450, 20, 800, 50).L(800, 170).Q(450, 140, 100, 170).Z()
    s.path(body, fill=col, stroke=None)
    s.path(Path().M(100, 50).Q(450, 20, 800, 50).L(800, 80).Q(450, 50, 100, 80).Z(), fill=light(col, 0.3), stroke=None)
    s.path(body, fill=None, stroke=OUT, sw=8)
    for x in (130, 770):
        s.path(star(x, 110, 22, 9), fill="#ffd23f", stroke=OUT, sw=4)
    return s


def heart():
    s = Svg(0, 0, 128, 128)
    p = Path().M(64, 112).C(20, 84, 6, 60, 10, 40).C(14, 16, 48, 8, 64, 34).C(80, 8, 114, 16, 118, 40).C(122, 60, 108, 84, 64, 112).Z()
    s.shape(p, "#ffffff", 8, shade_col="#d9d9e6")
    s.ellipse(38, 38, 12, 8, "#ffffff", None, opacity=0.9)
    return s  # white: the displayer tints it full or empty


def heart_up():
    s = Svg(0, 0, 96, 96)
    p = poly([(48, 8), (86, 50), (62, 50), (62, 88), (34, 88), (34, 50), (10, 50)])
    s.path(p, fill="#2fbf71", stroke=OUT, sw=7)
    s.path(poly([(48, 22), (70, 44), (54, 44)]), fill="#b9fbc0", stroke=None)
    return s


def dot():
    s = Svg(0, 0, 64, 64)
    s.circle(32, 32, 24, "#ffffff", OUT, 6)
    s.circle(26, 26, 7, "#ffffff", None)
    return s


def dot_up():
    s = Svg(0, 0, 64, 64)
    s.path(star(32, 32, 30, 12, 8), fill="#ffd23f", stroke=OUT, sw=4)
    return s


def floor_panel(kind):
    s = Svg(0, 0, 320, 180)
    col = {"none": "#ffffff", "up": "#ffffff", "down": "#ffffff"}[kind]
    p = rrect(10, 30, 300, 140, 30)
    s.shape(p, col, 8, shade_col="#cfcade")
    s.rect(40, 10, 240, 40, "#ffd23f", OUT, 7, r=16)
    if kind == "up":
        s.path(poly([(260, 52), (290, 90), (274, 90), (274, 124), (246, 124), (246, 90), (230, 90)]), fill="#2fbf71", stroke=OUT, sw=6)
    elif kind == "down":
        s.path(poly([(260, 150), (290, 112), (274, 112), (274, 86), (246, 86), (246, 112), (230, 112)]), fill="#e63946", stroke=OUT, sw=6)
    return s


def door(side):
    """One half of the transition doors: a lacquered panel with a big hand emblem half."""
    s = Svg(0, 0, 960, 1080, design=1.5)
    g = s.linear([(0, "#e63946"), (1, "#9d0208")], 0, 0, 1, 1)
    s.rect(0, 0, 960, 1080, g)
    for i in range(9):
        s.rect(0, i * 120, 960, 6, "#7a0010", opacity=0.5)
    edge = 960 if side == "left" else 0
    s.rect(edge - 30, 0, 60, 1080, "#ffd23f", OUT, 8)
    cx = 960 if side == "left" else 0
    s.circle(cx, 540, 300, "#ffd23f", OUT, 14)
    s.circle(cx, 540, 250, "#fbfbff", OUT, 10)
    s.circle(cx, 540, 150, None, "#e63946", 24)
    s.path(star(cx + (-110 if side == "left" else 110), 540, 60, 25), fill="#e63946", stroke=OUT, sw=8)
    for y in (120, 960):
        s.circle(480, y, 34, "#ffd23f", OUT, 8)
    return s


# ------------------------------------------------------------------------------------------
# Logo and caption: letters are drawn as thick strokes (no fonts in the art)
# ------------------------------------------------------------------------------------------

LETTERS = {
    "J": [[(0.75, 0), (0.75, 0.72), (0.5, 1), (0.2, 0.92), (0.05, 0.7)], [(0.35, 0), (1, 0)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    "K": [[(0, 0), (0, 1)], [(0.95, 0), (0.05, 0.55)], [(0.3, 0.4), (1, 1)]],
    "E": [[(0.95, 0), (0, 0), (0, 1), (0.95, 1)], [(0, 0.5), (0.75, 0.5)]],
    "R": [[(0, 1), (0, 0), (0.7, 0), (0.95, 0.25), (0.7, 0.5), (0, 0.5)], [(0.45, 0.5), (1, 1)]],
    "!": [[(0.5, 0), (0.5, 0.65)], [(0.5, 0.95), (0.5, 0.96)]],
}


def lettering(s, text, x, y, h, fill, tilt=0.0, spacing=0.28, sw=None):
    sw = sw or h * 0.3
    cx = x
    strokes = []
    for ch in text:
        w = h * (0.75 if ch != "!" else 0.3)
        for st in LETTERS[ch]:
            strokes.append([(cx + px * w + (1 - py) * h * tilt, y + py * h) for px, py in st])
        cx += w + h * spacing
    for st in strokes:
        s.line(st, OUT, sw + h * 0.16)
    for st in strokes:
        s.line([(px + 0, py + 0) for px, py in st], fill, sw)
    for st in strokes:
        s.line([(px - sw * 0.12, py - sw * 0.14) for px, py in st], light(fill, 0.45), sw * 0.28, 0.9)
    return cx - h * spacing


def text_width(text, h, spacing=0.28):
    return sum(h * (0.75 if ch != "!" else 0.3) for ch in text) + h * spacing * (len(text) - 1)


def logo_piece(n):
    """The three logo pieces: "JAN", "KEN" and "ARENA" with a hand badge each."""
    texts = ["JAN", "KEN", "ARENA"]
    cols = ["#ffd23f", "#ff5d8f", "#4cc9f0"]
    kinds = ["rock", "scissors", "paper"]
    text = texts[n]
    h = 150 if n < 2 else 110
    w = text_width(text, h) + 280  # badge, tilt and outline room on both ends
    s = Svg(0, 0, w, 260)
    plate = rrect(20, 40, w - 40, 200, 60)
    s.path(plate.moved(8, 10), fill=OUT, stroke=None)
    s.path(plate, fill=shade(cols[n], 0.55), stroke=OUT, sw=10)
    s.circle(100, 140, 72, cols[n], OUT, 10)
    hand_drawing(s, kinds[n], 100, 150, 0.72)
    lettering(s, text, 190, 140 - h / 2, h, cols[n], tilt=0.12)
    return s


KATA = {
    # ジャンケン, drawn with straight strokes in a unit box.
    "ji": [[(0.1, 0.15), (0.3, 0.3)], [(0.05, 0.45), (0.25, 0.6)], [(0.15, 0.95), (0.55, 0.75), (0.9, 0.2)],
           [(0.72, 0.02), (0.8, 0.14)], [(0.88, 0.0), (0.96, 0.12)]],
    "ya": [[(0.15, 0.45), (0.85, 0.3), (0.75, 0.55)], [(0.4, 0.25), (0.55, 0.95)]],
    "n": [[(0.15, 0.2), (0.35, 0.35)], [(0.15, 0.95), (0.55, 0.75), (0.9, 0.25)]],
    "ke": [[(0.35, 0.05), (0.1, 0.5)], [(0.25, 0.3), (0.95, 0.3)], [(0.65, 0.3), (0.55, 0.7), (0.3, 0.98)]],
}


def caption():
    s = Svg(0, 0, 760, 200)
    plate = rrect(10, 20, 740, 160, 50)
    s.path(plate, fill="#e63946", stroke=OUT, sw=10)
    glyphs = ["ji", "ya", "n", "ke", "n"]
    x = 60
    for gname in glyphs:
        size = 120 if gname != "ya" else 85
        oy = 40 if gname != "ya" else 75
        strokes = [[(x + px * size, oy + py * size) for px, py in st] for st in KATA[gname]]
        for st in strokes:
            s.line(st, OUT, 30)
        for st in strokes:
            s.line(st, "#ffffff", 18)
        x += size + 26
    return s


# ------------------------------------------------------------------------------------------
# Flags of the five locales
# ------------------------------------------------------------------------------------------

def flag(code):
    W, H = 240, 160
    s = Svg(-8, -8, W + 16, H + 16)
    if code == "en":
        s.rect(0, 0, W, H, "#1d3b8b")
        L = math.hypot(W, H)
        for t, col in ((16, "#ffffff"), (5, "#d21034")):
            dx, dy = t * L / H, t * L / W
            s.path(poly([(0, 0), (dx, 0), (W, H - dy), (W, H), (W - dx, H), (0, dy)]), fill=col, stroke=None)
            s.path(poly([(W, 0), (W, dy), (dx, H), (0, H), (0, H - dy), (W - dx, 0)]), fill=col, stroke=None)
        s.rect(W / 2 - 26, 0, 52, H, "#ffffff")
        s.rect(0, H / 2 - 26, W, 52, "#ffffff")
        s.rect(W / 2 - 15, 0, 30, H, "#d21034")
        s.rect(0, H / 2 - 15, W, 30, "#d21034")
        # Square the ends the round caps pushed out.
        s.rect(-8, -8, W + 16, 8, "#ffffff", opacity=0)
    elif code == "es":
        s.rect(0, 0, W, H, "#c60b1e")
        s.rect(0, H / 4, W, H / 2, "#ffc400")
        s.rect(50, 58, 30, 44, "#c60b1e", OUT, 3, r=6)
    elif code == "es-CL":
        s.rect(0, 0, W, H / 2, "#ffffff")
        s.rect(0, H / 2, W, H / 2, "#d52b1e")
        s.rect(0, 0, H / 2, H / 2, "#0039a6")
        s.path(star(H / 4, H / 4, 26, 10), fill="#ffffff", stroke=None)
    elif code == "ja":
        s.rect(0, 0, W, H, "#ffffff")
        s.circle(W / 2, H / 2, 48, "#bc002d", None)
    elif code == "pt-BR":
        s.rect(0, 0, W, H, "#009c3b")
        s.path(poly([(W / 2, 14), (W - 18, H / 2), (W / 2, H - 14), (18, H / 2)]), fill="#ffdf00", stroke=None)
        s.circle(W / 2, H / 2, 40, "#002776", None)
        s.path(Path().M(W / 2 - 40, H / 2 - 4).Q(W / 2, H / 2 - 22, W / 2 + 40, H / 2 + 8), fill=None, stroke="#ffffff", sw=8, cap="butt")
    # Clean edges: cover the bleed of the strokes with a frame, then the outline.
    s.path(Path().M(-8, -8).L(W + 8, -8).L(W + 8, H + 8).L(-8, H + 8).Z().M(0, 0).L(0, H).L(W, H).L(W, 0).Z(),
           fill="#ffffff", stroke=None, opacity=0.0)
    s.rect(0, 0, W, H, None, OUT, 8, r=4)
    return s


# ------------------------------------------------------------------------------------------
# Interface
# ------------------------------------------------------------------------------------------

def button(kind):
    if kind == "round":
        s = Svg(0, 0, 200, 200)
        s.circle(100, 108, 88, OUT, None)
        s.circle(100, 96, 86, "#d6d2e6", OUT, 8)
        s.circle(96, 90, 72, "#ffffff", None)
        return s
    if kind in WIDE_STYLES:
        # The three text buttons share one pill: a lip under the face, the face's own shade and a
        # lighter face on it; only the colours say which is the main action (primary, gold), a
        # side one (secondary, white) or one that loses something (danger, coral).
        lip, face, top = WIDE_STYLES[kind]
        s = Svg(0, 0, 480, 160)
        s.path(rrect(12, 26, 456, 124, 50), fill=OUT, stroke=None)
        p = rrect(12, 12, 456, 124, 50)
        s.path(p, fill=lip, stroke=None)
        s.path(rrect(24, 20, 432, 96, 44), fill=face, stroke=None)
        s.path(rrect(56, 26, 368, 14, 7), fill=top, stroke=None, opacity=0.8)
        s.path(p, fill=None, stroke=OUT, sw=8)
        return s
    if kind == "arrow":
        # Steppers, previous and next: a white disc with a plain chevron pointing left (the game
        # mirrors it for "next" and "more"); nothing like the dark back button.
        s = Svg(0, 0, 160, 160)
        s.circle(80, 84, 70, OUT, None)
        s.circle(80, 76, 68, "#ffffff", OUT, 8)
        s.path(poly([(98, 40), (52, 76), (98, 112)]), fill="#3a86ff", stroke=OUT, sw=7)
        return s
    if kind == "pause":
        s = Svg(0, 0, 160, 160)
        s.circle(80, 84, 70, OUT, None)
        s.circle(80, 76, 68, "#ffffff", OUT, 8)
        s.rect(52, 44, 20, 64, "#3a86ff", OUT, 6, r=6)
        s.rect(88, 44, 20, 64, "#3a86ff", OUT, 6, r=6)
        return s
    if kind == "back":
        # The one back button: a dark disc with a gold ring and a white turn-back arrow, so no
        # other round control (steppers, next and previous, hands) can be taken for it.
        s = Svg(0, 0, 160, 160)
        s.circle(80, 84, 70, OUT, None)
        s.circle(80, 76, 68, "#3b2a4d", OUT, 8)
        s.circle(80, 76, 56, None, "#ffd23f", 6)
        turn = Path().M(106, 112).L(106, 84).C(106, 62, 92, 54, 74, 54).L(62, 54)
        s.path(turn, fill=None, stroke=OUT, sw=26, cap="round")
        s.path(turn, fill=None, stroke="#ffffff", sw=13, cap="round")
        head = poly([(34, 54), (66, 28), (66, 80)])
        s.path(head, fill="#ffffff", stroke=OUT, sw=6)
        return s
    raise ValueError(kind)


WIDE_STYLES = {"wide": ("#d6d2e6", "#ffffff", "#ffffff"),
               "primary": ("#e0a100", "#ffd23f", "#fff3b0"),
               "danger": ("#c23a3a", "#ff6b5a", "#ffb3a8")}


def panel(dark=False):
    """The one panel: light on the screens, dark for what lies over a scene (dialogs, the wait,
    pop-ups), with the same border, corner and shadow."""
    fill, inner = ("#3b2a4d", "#5a4670") if dark else ("#fbf7ff", "#e2dcf0")
    s = Svg(0, 0, 600, 400)
    s.path(rrect(14, 24, 572, 366, 48), fill=OUT, stroke=None, opacity=0.35)
    p = rrect(10, 10, 572, 366, 48)
    s.path(p, fill=fill, stroke=OUT, sw=10)
    s.path(rrect(34, 34, 524, 318, 32), fill=None, stroke=inner, sw=6)
    return s


def slider(part):
    if part == "track":
        s = Svg(0, 0, 600, 60)
        s.path(rrect(8, 14, 584, 32, 16), fill="#d6d2e6", stroke=OUT, sw=7)
        return s
    if part == "fill":
        s = Svg(0, 0, 600, 60)
        s.path(rrect(8, 14, 584, 32, 16), fill="#2fbf71", stroke=OUT, sw=7)
        s.path(rrect(20, 20, 560, 8, 4), fill="#b9fbc0", stroke=None)
        return s
    s = Svg(0, 0, 100, 100)
    s.circle(50, 54, 40, OUT, None)
    s.circle(50, 48, 40, "#ffd23f", OUT, 7)
    s.circle(42, 40, 12, "#fff3b0", None)
    return s


def badge_new_record():
    s = Svg(0, 0, 300, 160)
    p = star(150, 80, 150, 110, 18, rot=0)
    s.path(p.map(lambda x, y: (x, 80 + (y - 80) * 0.52)), fill="#ffd23f", stroke=OUT, sw=7)
    s.path(rrect(40, 44, 220, 72, 30), fill="#ff006e", stroke=OUT, sw=6)
    return s


def coin():
    s = Svg(0, 0, 128, 128)
    s.circle(64, 68, 52, "#b57f00", OUT, 7)
    s.circle(64, 62, 52, "#ffd23f", OUT, 7)
    s.circle(64, 62, 36, None, "#e0a100", 6)
    s.path(star(64, 62, 20, 9), fill="#fff3b0", stroke=None)
    return s


def crown():
    s = Svg(0, 0, 128, 112)
    s.path(poly([(12, 92), (8, 30), (40, 56), (64, 14), (88, 56), (120, 30), (116, 92)]), fill="#ffd23f", stroke=OUT, sw=7)
    for x in (8, 64, 120):
        s.circle(x, 22 if x == 64 else 30, 9, "#ff5d8f", OUT, 4)
    s.rect(12, 80, 104, 16, "#e0a100", OUT, 5)
    return s


def horn():
    """A party air horn seen from the side, bell to the right: a gold can with a red band, a
    neck and a wide trumpet bell whose open mouth shows, and three blasts."""
    s = Svg(0, 0, 160, 160)
    # the can the player squeezes
    s.rect(8, 58, 40, 64, "#ffd23f", OUT, 7, r=10)
    s.rect(8, 78, 40, 18, "#ff5d8f", OUT, 5)
    s.rect(16, 46, 24, 14, "#d6d2e6", OUT, 6, r=4)
    # the neck and the flaring bell
    bell = Path().M(46, 80).L(70, 76).C(92, 72, 104, 52, 118, 36).L(118, 124).C(104, 108, 92, 88, 70, 84).L(46, 88).Z()
    s.path(bell, fill="#ff5d8f", stroke=OUT, sw=7)
    s.path(Path().M(60, 78).L(74, 77).C(90, 74, 100, 60, 110, 50), fill=None, stroke="#ffd6e0", sw=5)
    s.ellipse(118, 80, 12, 44, "#b3305c", OUT, 7)
    s.ellipse(121, 80, 5, 30, "#7a1f42", None)
    for i, (x, y) in enumerate(((138, 46), (144, 80), (138, 114))):
        s.line([(x, y), (x + 14, y + (i - 1) * 10)], "#ffd23f", 7)
    return s


def survey():
    """A clipboard with ticked lines: the survey invitation and its button."""
    s = Svg(0, 0, 128, 150)
    s.rect(14, 18, 100, 124, "#ffffff", OUT, 7, r=12)
    s.rect(40, 6, 48, 26, "#ffd23f", OUT, 6, r=8)
    for i, y in enumerate((58, 86, 114)):
        s.line([(28, y), (36, y + 8), (50, y - 8)], "#2fbf71" if i < 2 else "#c9c2d6", 7)
        s.line([(62, y), (100, y)], "#8f86a3", 7)
    return s


def trophy(kind):
    """A cup on its stand: gold when won, a grey outline when still to win."""
    s = Svg(0, 0, 140, 160)
    if kind == "won":
        cup, shade, stand = "#ffd23f", "#e0a100", "#8a5a2b"
    else:
        cup, shade, stand = "#d9d3e3", "#b9b0c9", "#8f86a3"
    # handles behind the cup
    s.path("M30 34 C4 34 4 80 40 84", fill=None, stroke=OUT, sw=9)
    s.path("M110 34 C136 34 136 80 100 84", fill=None, stroke=OUT, sw=9)
    s.path("M26 20 L114 20 L108 66 C102 96 86 104 70 104 C54 104 38 96 32 66 Z", fill=cup, stroke=OUT, sw=7)
    s.path("M92 28 L104 28 L100 62 C96 82 90 90 82 96 C88 80 92 60 92 28 Z", fill=shade, stroke=None)
    s.rect(60, 102, 20, 22, shade, OUT, 6)
    s.rect(34, 124, 72, 26, stand, OUT, 7, r=6)
    if kind == "won":
        s.path("M44 30 L52 30 L48 64 Z", fill="#fff6c7", stroke=None, opacity=0.9)
    return s


def fill_bar(part):
    s = Svg(0, 0, 200, 40)
    if part == "bg":
        s.path(rrect(4, 6, 192, 28, 14), fill="#2a2440", stroke=OUT, sw=6)
    else:
        g = s.linear([(0, "#ffd23f"), (1, "#ff006e")], 0, 0, 1, 0)
        s.path(rrect(4, 6, 192, 28, 14), fill=g, stroke=None)
        s.path(rrect(14, 10, 172, 6, 3), fill="#ffffff", stroke=None, opacity=0.6)
    return s


def white():
    s = Svg(0, 0, 16, 16)
    s.rect(0, 0, 16, 16, "#ffffff")
    return s


def overlay():
    s = Svg(0, 0, 16, 16)
    s.rect(0, 0, 16, 16, "#ffffff")
    return s


# ------------------------------------------------------------------------------------------
# Particle looks (drawn white where the effect tints them)
# ------------------------------------------------------------------------------------------

def particle(kind):
    if kind == "dust":
        # A lumpy puff, not a disc: a row of round discs reads as bubbles or pearls. The lobes are
        # outlined first and filled over, so only the puff's outer edge keeps a line.
        s = Svg(0, 0, 64, 64)
        lobes = [(22, 38, 15), (40, 40, 14), (31, 24, 14), (46, 27, 9), (16, 26, 8)]
        for x, y, r in lobes:
            s.circle(x, y, r, None, "#a89c86", 5)
        for x, y, r in lobes:
            s.circle(x, y, r, "#ece6d8", None)
        s.circle(27, 21, 6, "#ffffff", None, opacity=0.85)
        s.circle(18, 34, 4, "#ffffff", None, opacity=0.6)
        return s
    if kind == "hit_dust":
        s = Svg(0, 0, 64, 64)
        s.path(star(32, 32, 30, 16, 7), fill="#fff3c4", stroke="#9d927f", sw=4)
        return s
    if kind == "speed_line":
        s = Svg(0, 0, 256, 16)
        s.path(poly([(0, 8), (256, 2), (256, 14)]), fill="#ffffff", stroke=None)
        return s
    if kind == "charge":
        s = Svg(0, 0, 64, 64)
        g = s.radial([(0, "#ffffff"), (0.45, "#ffffff", 0.9), (1, "#ffffff", 0.0)])
        s.circle(32, 32, 32, g, None)
        return s
    if kind == "accumulation":
        s = Svg(0, 0, 128, 128)
        s.circle(64, 64, 56, None, "#ffffff", 8)
        for i in range(8):
            a = math.radians(i * 45)
            s.line([(64 + 40 * math.cos(a), 64 + 40 * math.sin(a)), (64 + 62 * math.cos(a), 64 + 62 * math.sin(a))], "#ffffff", 6)
        return s
    if kind.startswith("confetti"):
        n = int(kind[-1])
        s = Svg(0, 0, 32, 32)
        col = ["#ff5d8f", "#ffd23f", "#3a86ff", "#2fbf71"][n]
        if n % 2 == 0:
            s.rect(6, 10, 20, 12, col, OUT, 2.5)
        else:
            s.path(poly([(16, 4), (28, 26), (4, 26)]), fill=col, stroke=OUT, sw=2.5)
        return s
    if kind.startswith("note"):
        n = int(kind[-1])
        s = Svg(0, 0, 64, 64)
        col = ["#9b5de5", "#ff5d8f"][n]
        if n == 0:
            s.ellipse(22, 48, 12, 9, col, OUT, 4)
            s.line([(33, 46), (33, 8), (50, 16)], OUT, 5)
        else:
            s.ellipse(16, 50, 10, 8, col, OUT, 4)
            s.ellipse(44, 44, 10, 8, col, OUT, 4)
            s.line([(25, 48), (25, 12), (53, 6), (53, 42)], OUT, 5)
        return s
    if kind == "star":
        s = Svg(0, 0, 64, 64)
        s.path(star(32, 32, 30, 13), fill="#ffd23f", stroke=OUT, sw=4)
        return s
    if kind == "crack":
        # Laid over a beaten hand's coin (the icons' 256 px circle): a jagged split from the rim
        # through the middle with two branches, dark with a light edge so it reads on every colour.
        s = Svg(0, 0, 256, 256)
        main = [(150, 8), (132, 62), (158, 96), (118, 134), (140, 170), (104, 212), (116, 250)]
        branches = [[(158, 96), (206, 86), (246, 110)], [(118, 134), (70, 120), (22, 146)],
                    [(140, 170), (186, 196), (212, 236)]]
        for pts, w in [(main, 13)] + [(b, 9) for b in branches]:
            s.line([(x + 3, y + 3) for x, y in pts], "#ffffff", w + 2, opacity=0.7)
            s.line(pts, OUT, w)
        return s
    if kind == "shard":
        # A chip of a broken coin.
        s = Svg(0, 0, 64, 64)
        s.path(poly([(10, 20), (40, 6), (56, 30), (34, 58), (14, 46)]), fill="#fbfbff", stroke=OUT, sw=5)
        return s
    raise ValueError(kind)


PARTICLES = ["dust", "hit_dust", "speed_line", "charge", "accumulation", "confetti0", "confetti1", "confetti2",
             "confetti3", "note0", "note1", "star", "crack", "shard"]


def write_all(write):
    for k in ("rock", "paper", "scissors", "magic_wand"):
        write("icons/%s.svg" % k, icon(k))
    write("icons/illuminati.svg", illuminati())
    for k in ("time_master", "magic_wand", "zandoka"):
        write("powers/%s.svg" % k, power(k))
    write("arena/sky.svg", sky())
    write("arena/clouds_front.svg", clouds(True))
    write("arena/clouds_back.svg", clouds(False))
    write("arena/wall.svg", wall())
    write("arena/floor.svg", floor())
    for i in range(14):
        write("arena/crowd/spectator_%02d.svg" % i, spectator(i))
    write("referee/bubble.svg", bubble())
    write("referee/banner.svg", banner())
    write("hud/heart.svg", heart())
    write("hud/heart_up.svg", heart_up())
    write("hud/dot.svg", dot())
    write("hud/dot_up.svg", dot_up())
    for k in ("none", "up", "down"):
        write("hud/floor_panel_%s.svg" % k, floor_panel(k))
    write("hud/coin.svg", coin())
    write("hud/new_record.svg", badge_new_record())
    write("hud/fill_bar_bg.svg", fill_bar("bg"))
    write("hud/fill_bar_fill.svg", fill_bar("fill"))
    write("doors/door_left.svg", door("left"))
    write("doors/door_right.svg", door("right"))
    for n in range(3):
        write("logo/piece_%d.svg" % (n + 1), logo_piece(n))
    write("logo/caption.svg", caption())
    for code in ("en", "es", "es-CL", "ja", "pt-BR"):
        write("flags/%s.svg" % code, flag(code))
    for k in ("round", "wide", "primary", "danger", "pause", "back", "arrow"):
        write("ui/button_%s.svg" % k, button(k))
    write("ui/panel.svg", panel())
    write("ui/panel_dark.svg", panel(dark=True))
    for k in ("track", "fill", "knob"):
        write("ui/slider_%s.svg" % k, slider(k))
    write("ui/crown.svg", crown())
    write("ui/horn.svg", horn())
    write("ui/survey.svg", survey())
    write("ui/trophy_won.svg", trophy("won"))
    write("ui/trophy_locked.svg", trophy("locked"))
    write("ui/white.svg", white())
    for k in PARTICLES:
        write("particles/%s.svg" % k, particle(k))
    import json, os
    colours = {"sky": SKY_COLOURS, "clouds": CLOUD_COLOURS}
    write_json = getattr(write, "json", None)
    return colours
