"""The fighters: one shared cartoon rig drawn from per-character parameters.

Every part is drawn in its own frame with its pivot at (0, 0) (SVG units, y down,
100 units = 1 world unit). The legs are the fighter's own sprite (pivot at the feet);
the torso hangs on the hips; head, face, arms and cape on the torso; hands on the front arm.
Each part faces right (+x); a fighter facing left is mirrored by its scale.
"""
import math
from svg import fmt, Svg, Path, OUT, shade, light, mix, smooth, poly, capsule, ellipse_path, rrect, star

PPU = 100.0
SW = 5.0  # outline width of the characters

# ------------------------------------------------------------------------------------------
# Character sheets
# ------------------------------------------------------------------------------------------

KID = dict(Lg=42, Th=50, ws=50, wh=48, R=46, La=40, aw=15, lw=15, hs=0.9)
YOUNG = dict(Lg=54, Th=60, ws=52, wh=46, R=45, La=48, aw=15, lw=15, hs=0.95)
ADULT = dict(Lg=56, Th=68, ws=64, wh=58, R=46, La=52, aw=17, lw=17, hs=1.0)
OLD = dict(Lg=46, Th=60, ws=58, wh=56, R=46, La=46, aw=16, lw=16, hs=0.95)


def sheet(base, **kw):
    d = dict(base)
    d.update(kw)
    return d


CHARACTERS = [
    sheet(KID, id="boylee", name="Lee", skin="#ffd2a8", hair="#2a2233", hair_style="spiky", headband="#e63946",
          top="#ffd23f", top_style="gi", bottom="#ffd23f", bottom_style="gi", shoe="#2b2b3a", belt="#2b2233",
          bg="#ff9f1c"),
    sheet(KID, id="boymask", name="Máscara", skin="#c98a5a", hair=None, hair_style="mask", mask="#2ec4b6",
          mask2="#ffbf1f", top="#3a6ff7", top_style="singlet", bottom="#3a6ff7", bottom_style="trunks",
          shoe="#ffffff", cape="#e63946", cape2="#ffbf1f", ws=56, wh=52, aw=17, lw=16, bg="#2ec4b6"),
    sheet(KID, id="girlsan", name="Sakura", skin="#ffe0c4", hair="#3b2a4a", hair_style="twinbuns",
          top="#fbfbff", top_style="sailor", collar="#263f8c", scarf="#e63946", bottom="#263f8c",
          bottom_style="skirt", sock="#ffffff", shoe="#7a3b2a", ws=46, wh=44, bg="#ff8fab"),
    sheet(YOUNG, id="girltwo", name="Nina", skin="#f5c08e", hair="#f08a24", hair_style="ponytail_cap", cap="#7b4ae2",
          top="#ff5d8f", top_style="hoodie", bottom="#3b3561", bottom_style="shorts", sock="#ffffff",
          shoe="#ffffff", shoe2="#7b4ae2", Lg=48, Th=54, bg="#9b5de5"),
    sheet(YOUNG, id="youngman", name="Ken", skin="#ffd9b8", hair="#7a4a2a", hair_style="foil", top="#6bbf59",
          top_style="tee", bottom="#4a6fb5", bottom_style="pants", shoe="#e63946", Lg=62, Th=64, ws=46, wh=40,
          aw=13, lw=13, La=54, bg="#8ac926"),
    sheet(YOUNG, id="youngwoman", name="Roxy", skin="#f0c9a8", hair="#e0309a", hair_style="punk", top="#2f2a3a",
          top2="#e63946", top_style="leather", bottom="#3d3550", bottom_style="pants", shoe="#1e1a26",
          boots=True, ws=50, wh=44, bg="#f15bb5"),
    sheet(ADULT, id="adultman", name="Bruno", skin="#d89a6a", hair="#5a3a22", hair_style="helmet", helmet="#ffc300",
          top="#d9433b", top_style="overalls", over="#3a6fb5", bottom="#3a6fb5", bottom_style="pants",
          shoe="#7a4a2a", ws=80, wh=70, belly=10, aw=21, lw=20, Th=70, bg="#ffbe0b"),
    sheet(ADULT, id="adultwoman", name="Victoria", skin="#ffd6b8", hair="#1f1a2e", hair_style="bob", glasses="#e63946",
          top="#2d3e7a", top2="#ffffff", top_style="blazer", bottom="#5b5f75", bottom_style="pencil",
          shoe="#e63946", heels=True, ws=56, wh=48, aw=15, lw=14, Lg=60, bg="#3a86ff"),
    sheet(OLD, id="oldman", name="Grandpa Jiro", arm_back_rest=-42, arm_back_order=3, skin="#f4c29a", hair="#f4f4f8", hair_style="bald_beard",
          top="#c9a36a", top2="#ffffff", top_style="cardigan", bottom="#7a5a44", bottom_style="pants",
          shoe="#5a3a2a", cane="#8b5a2b", lean=8, bg="#a1c181"),
    sheet(OLD, id="oldwoman", name="Grandma Fumi", skin="#eec0a0", hair="#c8c8d8", hair_style="bun",
          glasses="#8a6a3a", round_glasses=True, top="#8e5bb5", top_style="shawl", shawl="#ff9eb5",
          bottom="#8e5bb5", bottom_style="longskirt", shoe="#4a3a5a", lean=5, bg="#cdb4db"),
    # A title, not a name: it is said in the player's language (string table InGame, "Referee").
    sheet(ADULT, id="referee", name="The Referee", name_entry="Referee", skin="#b8784a", hair="#1e1a26", hair_style="neat",
          top="#fbfbff", top2="#1e1a26", top_style="referee", bottom="#1e1a26", bottom_style="pants",
          shoe="#1e1a26", bowtie="#1e1a26", whistle="#c9d3dc", ws=62, wh=56, bg="#adb5bd"),
]

BY_ID = {c["id"]: c for c in CHARACTERS}

# The second outfit each fighter wears as the rival in a mirror match: the same figure, skin and
# hair, in clothes of other colours, so the two read apart at a glance.
RIVAL_COLOURS = {
    "boylee": dict(top="#4cc9f0", bottom="#4cc9f0", headband="#2b2233", belt="#e63946"),
    "boymask": dict(mask="#e63946", mask2="#fbfbff", top="#2b2233", bottom="#2b2233", cape="#7b4ae2",
                    cape2="#ffd23f"),
    "girlsan": dict(top="#ff8fab", collar="#2a7f62", scarf="#ffd23f", bottom="#2a7f62"),
    "girltwo": dict(cap="#2fbf71", top="#3a86ff", bottom="#2b2233", shoe2="#2fbf71"),
    "youngman": dict(top="#ff9f1c", bottom="#5a3a22", shoe="#3a86ff"),
    "youngwoman": dict(top="#e63946", top2="#2b2233", bottom="#1e1a26"),
    "adultman": dict(helmet="#ff6b00", top="#2fbf71", over="#5a4a3a", bottom="#5a4a3a"),
    "adultwoman": dict(top="#8e1b3a", bottom="#2b2233", glasses="#3a86ff", shoe="#3a86ff"),
    "oldman": dict(top="#5a7fb5", bottom="#3d3550"),
    "oldwoman": dict(top="#2a7f62", bottom="#2a7f62", shawl="#ffd23f"),
}


def rival(c):
    """The character sheet in its mirror-match outfit, or None (the referee never meets himself)."""
    colours = RIVAL_COLOURS.get(c["id"])
    return sheet(c, **colours) if colours else None

# Rest rotations (degrees, counter-clockwise, y up) of the arms in the idle pose.
ARM_FRONT_REST = -62.0
ARM_BACK_REST = -100.0


def geometry(c):
    """Where each part sits on its parent (SVG units, y down) for one character."""
    Lg, Th, ws, R = c["Lg"], c["Th"], c["ws"], c["R"]
    g = {}
    g["Torso"] = (0.0, -Lg + 2)
    g["Head"] = (2.0 + c.get("lean", 0) * 0.6, -Th + 2)
    g["Face"] = (0.0, 0.0)  # child of the head, same frame
    g["ArmFront"] = (ws * 0.18 + c.get("lean", 0) * 0.5, -Th + 14)
    g["ArmBack"] = (-ws * 0.22 + c.get("lean", 0) * 0.5, -Th + 16)
    g["Cape"] = (-ws * 0.1, -Th + 6)
    g["Hand"] = (c["La"] + 1.0, 0.0)
    return g


# ------------------------------------------------------------------------------------------
# Parts
# ------------------------------------------------------------------------------------------

def legs(c):
    Lg, lw, wh = c["Lg"], c["lw"], c["wh"]
    s = Svg(-60, -Lg - 30, 130, Lg + 40)
    st = c["bottom_style"]
    skin, bot, shoe = c["skin"], c["bottom"], c["shoe"]
    hipy = -Lg + 4

    def leg(x_hip, x_foot, back):
        col_skin = shade(skin, 0.18) if back else skin
        col_bot = shade(bot, 0.18) if back else bot
        if st in ("pants", "gi"):
            s.shape(capsule(x_hip, hipy, x_foot, -10, lw + 2, lw + (6 if st == "gi" else 2)), col_bot, SW)
        elif st == "longskirt":
            s.shape(capsule(x_hip, -14, x_foot, -8, lw - 2), col_skin, SW)
        else:
            s.shape(capsule(x_hip, hipy, x_foot, -10, lw, lw - 1), col_skin, SW)
            if c.get("sock"):
                s.shape(capsule(x_foot - 0.5, -Lg * 0.35, x_foot, -10, lw + 1), c["sock"] if not back else shade(c["sock"], 0.12), SW)
        if c.get("boots"):
            s.shape(capsule(x_foot - 1, -Lg * 0.42, x_foot, -10, lw + 5), shade(shoe, 0.1) if back else shoe, SW)
        # Shoe: a rounded toe pointing forward.
        sc = shade(shoe, 0.2) if back else shoe
        if c.get("heels"):
            p = smooth([(x_foot - 9, -12), (x_foot + 4, -14), (x_foot + 16, -5), (x_foot + 10, 1), (x_foot - 2, -2), (x_foot - 8, 1)])
            s.shape(p, sc, SW)
            s.line([(x_foot - 8, -2), (x_foot - 8, 4)], OUT, 6)
        else:
            p = smooth([(x_foot - 11, -12), (x_foot + 3, -14), (x_foot + 16, -7), (x_foot + 18, 1), (x_foot - 12, 1)])
            s.shape(p, sc, SW)
            if c.get("shoe2"):
                s.path(poly([(x_foot - 11, -1), (x_foot + 17, -1)], closed=False), None, c["shoe2"], 4)

    leg(-wh * 0.22, -wh * 0.36, True)
    leg(wh * 0.22, wh * 0.36, False)
    # Hips and whatever covers them.
    if st == "skirt":
        p = poly([(-wh * 0.5, hipy - 10), (wh * 0.5, hipy - 10), (wh * 0.5 + 12, -Lg * 0.42), (-wh * 0.5 - 12, -Lg * 0.42)])
        s.shape(p, bot, SW)
        for i in range(1, 5):
            t = i / 5.0
            xa = -wh * 0.5 + wh * t
            xb = -wh * 0.5 - 12 + (wh + 24) * t
            s.line([(xa, hipy - 4), (xb, -Lg * 0.42 - 2)], shade(bot, 0.45), 3)
    elif st == "longskirt":
        p = smooth([(-wh * 0.45, hipy - 12), (wh * 0.45, hipy - 12), (wh * 0.6, -Lg * 0.45), (wh * 0.7, -16),
                    (wh * 0.35, -11), (-wh * 0.35, -11), (-wh * 0.7, -16), (-wh * 0.6, -Lg * 0.45)])
        s.shape(p, bot, SW)
        s.curve([(-wh * 0.6, -20), (0, -15), (wh * 0.6, -20)], light(bot, 0.4), 4)
    elif st == "pencil":
        p = rrect(-wh * 0.5, hipy - 10, wh, Lg * 0.5, 8)
        s.shape(p, bot, SW)
    elif st == "trunks":
        p = smooth([(-wh * 0.52, hipy - 10), (wh * 0.52, hipy - 10), (wh * 0.55, hipy + 14), (0, hipy + 6),
                    (-wh * 0.55, hipy + 14)])
        s.shape(p, bot, SW)
    elif st == "shorts":
        p = smooth([(-wh * 0.52, hipy - 10), (wh * 0.52, hipy - 10), (wh * 0.6, hipy + 18), (wh * 0.05, hipy + 16),
                    (-wh * 0.6, hipy + 18)])
        s.shape(p, bot, SW)
    else:
        p = rrect(-wh * 0.5, hipy - 10, wh, 20, 9)
        s.shape(p, bot, SW)
    return s


def torso(c):
    Th, ws, wh = c["Th"], c["ws"], c["wh"]
    belly = c.get("belly", 0)
    lean = c.get("lean", 0)
    s = Svg(-70, -Th - 30, 150, Th + 50)
    st = c["top_style"]
    top = c["top"]
    skin = c["skin"]
    # Neck (the head covers its top).
    s.shape(capsule(lean * 0.6, -Th + 8, 2 + lean * 0.6, -Th - 6, 16), skin, SW)
    body_pts = [(-wh * 0.5, 10), (-ws * 0.5 - 2, -Th * 0.45), (-ws * 0.42 + lean * 0.3, -Th + 4),
                (lean * 0.5, -Th - 2), (ws * 0.42 + lean * 0.6, -Th + 4), (ws * 0.5 + belly, -Th * 0.42),
                (wh * 0.5 + belly * 0.4, 10)]
    body = smooth(body_pts)
    if st == "singlet":
        s.shape(body, skin, SW)
        sing = smooth([(-wh * 0.5, 10), (-ws * 0.44, -Th * 0.45), (-ws * 0.2, -Th + 8), (-ws * 0.08, -Th * 0.55),
                       (ws * 0.1, -Th * 0.55), (ws * 0.24, -Th + 8), (ws * 0.46, -Th * 0.45), (wh * 0.5, 10)])
        s.shape(sing, top, SW)
        s.path(star(4, -Th * 0.3, 10, 4.5), fill="#ffbf1f", stroke=OUT, sw=3)
        return s
    s.shape(body, top, SW)
    if st == "gi":
        # Crossed collar, showing a V of skin, and the black belt.
        s.flat(poly([(-4, -Th - 1), (14, -Th - 1), (5, -Th * 0.5)]), skin, 4)
        s.line([(-10, -Th + 2), (8, -Th * 0.38)], shade(top, 0.5), 4)
        s.line([(18, -Th + 2), (4, -Th * 0.5)], shade(top, 0.5), 4)
        s.flat(rrect(-wh * 0.52, -8, wh * 1.04, 11, 4), c["belt"], 4)
        s.flat(poly([(6, -2), (14, 14), (20, 12), (12, -2)]), c["belt"], 3)
    elif st == "sailor":
        col = c["collar"]
        s.flat(poly([(-ws * 0.46, -Th + 4), (ws * 0.44, -Th + 4), (ws * 0.2, -Th * 0.55), (4, -Th * 0.7), (-ws * 0.3, -Th * 0.5)]), col, 4)
        s.line([(-ws * 0.36, -Th * 0.6), (ws * 0.1, -Th * 0.72)], "#ffffff", 3)
        s.flat(poly([(2, -Th * 0.66), (16, -Th * 0.66), (12, -Th * 0.3), (9, -Th * 0.38), (5, -Th * 0.28)]), c["scarf"], 4)
        s.circle(9, -Th * 0.66, 5, c["scarf"], OUT, 3)
    elif st == "hoodie":
        s.flat(smooth([(-ws * 0.5, -Th + 6), (-ws * 0.2, -Th - 4), (ws * 0.2, -Th + 2), (-ws * 0.05, -Th * 0.72), (-ws * 0.45, -Th * 0.7)]),
               shade(top, 0.18), 4)
        s.flat(rrect(-ws * 0.05, -Th * 0.4, ws * 0.5, Th * 0.28, 6), shade(top, 0.12), 4)
        s.line([(4, -Th + 4), (6, -Th * 0.62)], "#ffffff", 3)
        s.line([(12, -Th + 4), (15, -Th * 0.6)], "#ffffff", 3)
    elif st == "tee":
        # The conspiracy buff's eye-in-triangle shirt.
        cy = -Th * 0.45
        s.flat(poly([(6, cy - 16), (24, cy + 12), (-12, cy + 12)]), "#ffe66d", 3)
        s.ellipse(6, cy + 3, 7, 4, "#ffffff", OUT, 2)
        s.circle(6, cy + 3, 2.3, OUT, None)
        s.curve([(-ws * 0.25, -Th + 4), (0, -Th + 9), (ws * 0.3, -Th + 4)], shade(top, 0.5), 4)
    elif st == "leather":
        s.flat(poly([(-2, -Th - 1), (18, -Th - 1), (14, 8), (2, 8)]), c["top2"], 4)
        s.line([(-4, -Th + 2), (8, -Th * 0.45), (2, 8)], light(top, 0.25), 4)
        s.line([(20, -Th + 2), (12, -Th * 0.45), (16, 8)], light(top, 0.25), 4)
        for i in range(4):
            s.circle(-ws * 0.28, -Th * 0.8 + i * 12, 2.6, "#dfe6ee", OUT, 1.5)
        s.path(star(-ws * 0.1, -Th * 0.3, 6, 2.6), fill="#dfe6ee", stroke=OUT, sw=1.5)
    elif st == "overalls":
        over = c["over"]
        # Plaid lines on the shirt, then the bib and straps of the overalls.
        for i in range(-3, 4):
            s.line([(i * 12, -Th + 4), (i * 12 + 2, 6)], shade(top, 0.3), 2, 0.8)
        s.line([(-ws * 0.45, -Th * 0.6), (ws * 0.5, -Th * 0.6)], shade(top, 0.3), 2, 0.8)
        s.shape(poly([(-wh * 0.47, 10), (-ws * 0.32, -Th * 0.55), (ws * 0.36 + belly * 0.8, -Th * 0.55), (wh * 0.5 + belly * 0.4, 10)]), over, SW)
        s.line([(-ws * 0.3, -Th * 0.55), (-ws * 0.18, -Th + 4)], over, 9)
        s.line([(ws * 0.33, -Th * 0.55), (ws * 0.22, -Th + 4)], over, 9)
        s.circle(-ws * 0.3, -Th * 0.55, 4, "#ffc300", OUT, 2.5)
        s.circle(ws * 0.33, -Th * 0.55, 4, "#ffc300", OUT, 2.5)
        s.flat(rrect(-6, -Th * 0.42, 22, 16, 4), shade(over, 0.15), 3)
    elif st == "blazer":
        s.flat(poly([(-2, -Th - 1), (18, -Th - 1), (12, -Th * 0.3), (4, -Th * 0.3)]), c["top2"], 4)
        s.flat(poly([(-4, -Th + 1), (8, -Th * 0.3), (-8, -Th * 0.55)]), shade(top, 0.25), 3)
        s.flat(poly([(20, -Th + 1), (8, -Th * 0.3), (26, -Th * 0.55)]), shade(top, 0.25), 3)
        s.circle(9, -Th * 0.2, 3, "#ffd23f", OUT, 2)
        s.circle(9, -Th * 0.05, 3, "#ffd23f", OUT, 2)
    elif st == "cardigan":
        s.flat(poly([(-2, -Th), (16, -Th), (8, -Th * 0.45)]), c["top2"], 4)
        s.line([(8, -Th * 0.45), (8, 8)], shade(top, 0.45), 3)
        for i in range(3):
            s.circle(12, -Th * 0.36 + i * 13, 3, "#7a5a44", OUT, 2)
        s.flat(rrect(-ws * 0.36, -Th * 0.3, 16, 12, 3), shade(top, 0.15), 3)
    elif st == "shawl":
        sh = c["shawl"]
        p = smooth([(-ws * 0.55, -Th * 0.3), (-ws * 0.45, -Th + 2), (0, -Th - 4), (ws * 0.5, -Th + 4),
                    (ws * 0.52, -Th * 0.45), (ws * 0.2, -Th * 0.15), (0, -Th * 0.5), (-ws * 0.3, -Th * 0.1)])
        s.shape(p, sh, SW)
        for i in range(5):
            s.line([(-ws * 0.5 + i * 12, -Th * 0.25 + (i % 2) * 4), (-ws * 0.52 + i * 12, -Th * 0.12 + (i % 2) * 4)], sh, 4)
        s.circle(8, -Th * 0.55, 5, "#ffd23f", OUT, 2.5)
    elif st == "referee":
        # Black and white stripes drawn inside the body outline, then the bow tie and whistle.
        for i in range(-4, 5):
            x = i * 11
            w = 5.5
            pts = []
            top_y = -Th + 6 if abs(x) < ws * 0.35 else -Th * 0.72
            pts = [(x - w / 2, top_y + 2), (x + w / 2, top_y + 2), (x + w / 2 + 0.5, 6), (x - w / 2 + 0.5, 6)]
            if abs(x) < wh * 0.48:
                s.path(poly(pts), fill=c["top2"], stroke=None)
        s.path(body, fill=None, stroke=OUT, sw=SW)
        s.curve([(-ws * 0.3, -Th + 6), (0, -Th + 10), (ws * 0.3, -Th + 6)], OUT, 4)
        s.line([(6, -Th + 8), (10, -Th * 0.5)], "#e63946", 2.5)
        s.flat(rrect(6, -Th * 0.52, 14, 8, 4), c["whistle"], 2.5)
        bx, by = 6, -Th + 6
        s.flat(poly([(bx, by), (bx - 12, by - 7), (bx - 12, by + 7)]), c["bowtie"], 3)
        s.flat(poly([(bx, by), (bx + 12, by - 7), (bx + 12, by + 7)]), c["bowtie"], 3)
        s.circle(bx, by, 3.5, c["bowtie"], OUT, 2)
    return s


def head_frame(c):
    R = c["R"]
    return 4.0, -R * 0.95, R  # head centre x, y and radius in the head's frame


def head_shape(c):
    hx, hy, R = head_frame(c)
    pts = []
    for i in range(16):
        a = math.radians(i * 360 / 16)
        rx = R * (1.02 if math.cos(a) > 0 else 0.98)
        ry = R * 0.94
        x, y = hx + rx * math.cos(a), hy + ry * math.sin(a)
        if 20 < i * 22.5 < 110:  # chin a little forward and lower
            x += 3 * math.sin(a)
            y += 3 * math.sin(a)
        pts.append((x, y))
    return smooth(pts)


def head(c):
    hx, hy, R = head_frame(c)
    s = Svg(-R - 45, hy - 2.4 * R, 2 * R + 90, 4.0 * R)
    hair = c.get("hair")
    st = c["hair_style"]
    skin = c["skin"]
    # Hair behind the head.
    if st == "twinbuns":
        s.shape(ellipse_path(hx - R * 0.5, hy - R * 0.82, R * 0.36, R * 0.34), hair, SW)
        s.shape(ellipse_path(hx + R * 0.45, hy - R * 0.9, R * 0.36, R * 0.34), hair, SW)
        s.shape(smooth([(hx - R * 1.05, hy), (hx - R * 0.9, hy - R * 0.7), (hx, hy - R * 1.08), (hx + R * 0.9, hy - R * 0.6),
                        (hx + R * 0.6, hy + R * 0.3), (hx - R * 0.7, hy + R * 0.75)]), hair, SW)
    elif st == "ponytail_cap":
        s.shape(smooth([(hx - R * 0.8, hy - R * 0.3), (hx - R * 1.5, hy - R * 0.1), (hx - R * 1.75, hy + R * 0.6),
                        (hx - R * 1.4, hy + R * 0.3), (hx - R * 1.2, hy + R * 0.55), (hx - R * 0.8, hy + R * 0.3)]), hair, SW)
        s.flat(ellipse_path(hx - R * 0.85, hy - R * 0.15, R * 0.14, R * 0.2), c["cap"], 4)
    elif st == "bob":
        s.shape(smooth([(hx - R * 1.1, hy + R * 0.75), (hx - R * 1.15, hy - R * 0.3), (hx - R * 0.4, hy - R * 1.12),
                        (hx + R * 0.7, hy - R * 0.95), (hx + R * 1.1, hy - R * 0.2), (hx + R * 0.95, hy + R * 0.5),
                        (hx + R * 0.5, hy + R * 0.6), (hx - R * 0.4, hy + R * 0.9)]), hair, SW)
    elif st == "bun":
        s.shape(ellipse_path(hx - R * 0.25, hy - R * 1.05, R * 0.42, R * 0.36), hair, SW)
        s.line([(hx - R * 0.5, hy - R * 1.28), (hx + R * 0.05, hy - R * 0.9)], "#8a6a3a", 4)
    elif st == "punk":
        spikes = []
        for i in range(7):
            a = math.radians(-175 + i * 28)
            rr = R * (1.55 if i % 2 == 0 else 1.0)
            spikes.append((hx - 4 + rr * math.cos(a), hy - 6 + rr * math.sin(a)))
        s.shape(poly([(hx - R * 1.05, hy + R * 0.2)] + spikes + [(hx + R * 0.95, hy - R * 0.1)]), hair, SW, s=0.9)
    elif st == "spiky":
        spikes = []
        for i in range(11):
            a = math.radians(-215 + i * 16)
            rr = R * (1.42 if i % 2 == 0 else 0.95)
            spikes.append((hx - 6 + rr * math.cos(a), hy - 2 + rr * math.sin(a)))
        s.shape(poly([(hx - R * 0.9, hy + R * 0.4)] + spikes + [(hx + R * 0.7, hy - R * 0.6)]), hair, SW, s=0.9)
    elif st == "neat":
        s.shape(smooth([(hx - R * 1.04, hy + R * 0.15), (hx - R * 0.95, hy - R * 0.65), (hx, hy - R * 1.12),
                        (hx + R * 0.9, hy - R * 0.72), (hx + R * 0.6, hy - R * 0.2), (hx - R * 0.6, hy + R * 0.2)]), hair, SW)
    elif st == "foil":
        s.shape(smooth([(hx - R * 1.1, hy + R * 0.2), (hx - R * 1.2, hy - R * 0.5), (hx - R * 0.5, hy - R * 1.1),
                        (hx + R * 0.6, hy - R * 1.05), (hx + R * 1.15, hy - R * 0.4), (hx + R * 0.4, hy), (hx - R * 0.7, hy + R * 0.6)]),
                hair, SW)
    elif st == "bald_beard":
        pass
    elif st == "helmet":
        s.shape(smooth([(hx - R * 1.0, hy + R * 0.2), (hx - R * 1.0, hy - R * 0.4), (hx, hy - R * 0.9),
                        (hx + R * 0.8, hy - R * 0.4), (hx - R * 0.2, hy + R * 0.4)]), hair, SW)

    # The head itself and its ear.
    hp = head_shape(c)
    s.shape(hp, skin, SW, s=0.88, dx=2, dy=-3)
    if st != "mask":
        ex, ey = hx - R * 0.58, hy + R * 0.1
        s.shape(ellipse_path(ex, ey, R * 0.15, R * 0.2), skin, 4)
        s.curve([(ex - 3, ey - 6), (ex + 4, ey), (ex - 3, ey + 6)], shade(skin, 0.4), 3)
        if st == "punk":
            s.circle(ex - 2, ey + R * 0.28, 5, None, "#ffd23f", 3)

    # Hair, hats and masks in front.
    if st == "spiky":
        s.shape(poly([(hx - R * 0.9, hy - R * 0.35), (hx - R * 0.2, hy - R * 0.95), (hx + R * 0.6, hy - R * 0.85),
                       (hx + R * 1.0, hy - R * 0.35), (hx + R * 0.75, hy - R * 0.55), (hx + R * 0.55, hy - R * 0.3),
                       (hx + R * 0.35, hy - R * 0.55), (hx + R * 0.1, hy - R * 0.25), (hx - R * 0.1, hy - R * 0.55),
                       (hx - R * 0.55, hy - R * 0.15)]), hair, SW, s=0.9)
        # Headband with its two tails flying back.
        hb = c["headband"]
        s.shape(smooth([(hx - R * 0.98, hy - R * 0.28), (hx, hy - R * 0.62), (hx + R * 1.02, hy - R * 0.4),
                        (hx + R * 1.0, hy - R * 0.2), (hx, hy - R * 0.4), (hx - R * 0.98, hy - R * 0.06)]), hb, SW, s=0.9)
        s.shape(smooth([(hx - R * 0.95, hy - R * 0.2), (hx - R * 1.6, hy - R * 0.45), (hx - R * 1.85, hy - R * 0.2),
                        (hx - R * 1.5, hy - R * 0.1)]), hb, 4)
        s.shape(smooth([(hx - R * 0.95, hy - R * 0.12), (hx - R * 1.5, hy + R * 0.15), (hx - R * 1.7, hy + R * 0.45),
                        (hx - R * 1.35, hy + R * 0.2)]), hb, 4)
        s.circle(hx + R * 0.35, hy - R * 0.42, 5, "#ffffff", OUT, 2.5)
    elif st == "mask":
        m, m2 = c["mask"], c["mask2"]
        s.shape(hp, m, SW, s=0.88, dx=2, dy=-3)
        # Flame shapes round the eyes and a stripe over the top.
        for cx in (hx + R * 0.2, hx + R * 0.66):
            k = 1.0 if cx < hx + R * 0.5 else 0.8
            s.flat(smooth([(cx - R * 0.3 * k, hy + R * 0.12), (cx - R * 0.28 * k, hy - R * 0.3), (cx - R * 0.05, hy - R * 0.55),
                           (cx + R * 0.12 * k, hy - R * 0.38), (cx + R * 0.3 * k, hy - R * 0.5), (cx + R * 0.3 * k, hy - R * 0.1),
                           (cx + R * 0.2 * k, hy + R * 0.2)]), m2, 4)
        s.flat(smooth([(hx - R * 0.3, hy - R * 0.9), (hx + R * 0.3, hy - R * 0.9), (hx + R * 0.15, hy - R * 0.55),
                       (hx - R * 0.15, hy - R * 0.55)]), m2, 3.5)
        s.curve([(hx - R * 0.95, hy + R * 0.3), (hx - R * 0.6, hy + R * 0.42), (hx - R * 0.35, hy + R * 0.7)], OUT, 3)
        # Mouth hole.
        s.flat(ellipse_path(hx + R * 0.45, hy + R * 0.5, R * 0.3, R * 0.2), skin, 3.5)
        s.line([(hx - R * 0.5, hy + R * 0.5), (hx - R * 0.7, hy + R * 0.75)], m2, 4)
    elif st == "twinbuns":
        s.shape(smooth([(hx - R * 1.0, hy + R * 0.1), (hx - R * 0.8, hy - R * 0.8), (hx + R * 0.2, hy - R * 1.0),
                        (hx + R * 1.05, hy - R * 0.35), (hx + R * 0.85, hy - R * 0.3), (hx + R * 0.55, hy - R * 0.45),
                        (hx + R * 0.3, hy - R * 0.25), (hx, hy - R * 0.45), (hx - R * 0.45, hy - R * 0.35)]), hair, SW, s=0.9)
        s.circle(hx + R * 0.6, hy - R * 0.78, 5, "#e63946", OUT, 2.5)
    elif st == "ponytail_cap":
        cap = c["cap"]
        s.shape(smooth([(hx - R * 0.98, hy - R * 0.2), (hx - R * 0.7, hy - R * 0.95), (hx + R * 0.3, hy - R * 1.08),
                        (hx + R * 0.95, hy - R * 0.55), (hx + R * 0.9, hy - R * 0.38), (hx - R * 0.2, hy - R * 0.45)]), cap, SW, s=0.9)
        s.shape(smooth([(hx + R * 0.5, hy - R * 0.48), (hx + R * 1.5, hy - R * 0.45), (hx + R * 1.55, hy - R * 0.3),
                        (hx + R * 0.6, hy - R * 0.3)]), shade(cap, 0.15), 4)
        s.circle(hx + R * 0.1, hy - R * 0.7, 6, "#ffffff", OUT, 2.5)
        s.shape(poly([(hx + R * 0.7, hy - R * 0.35), (hx + R * 0.95, hy - R * 0.33), (hx + R * 0.85, hy - R * 0.1)]), hair, 3)
    elif st == "foil":
        s.shape(poly([(hx + R * 0.55, hy - R * 0.6), (hx + R * 0.25, hy - R * 0.25), (hx + R * 0.05, hy - R * 0.5),
                       (hx - R * 0.3, hy - R * 0.3), (hx - R * 0.6, hy - R * 0.5), (hx - R * 0.9, hy - R * 0.1), (hx - R * 1.0, hy - R * 0.6),
                       (hx - R * 0.3, hy - R * 0.95)]), hair, SW, s=0.9)
        foil = s.linear([(0, "#f2f6fa"), (0.5, "#aab6c2"), (1, "#e6ecf2")], 0, 0, 1, 0)
        fp = poly([(hx - R * 0.85, hy - R * 0.62), (hx + R * 0.05, hy - R * 1.95), (hx + R * 0.85, hy - R * 0.68),
                   (hx + R * 0.2, hy - R * 0.82), (hx - R * 0.3, hy - R * 0.58)])
        s.path(fp, fill=foil, stroke=OUT, sw=SW)
        s.line([(hx - R * 0.3, hy - R * 1.1), (hx + R * 0.15, hy - R * 1.25)], "#ffffff", 3)
        s.line([(hx - R * 0.05, hy - R * 1.5), (hx + R * 0.25, hy - R * 1.45)], "#ffffff", 3)
        s.line([(hx + R * 0.05, hy - R * 1.95), (hx + R * 0.05, hy - R * 2.15)], OUT, 3)
        s.circle(hx + R * 0.05, hy - R * 2.2, 4, "#ff5d8f", OUT, 2.5)
    elif st == "punk":
        s.shape(poly([(hx - R * 0.85, hy - R * 0.4), (hx + R * 0.2, hy - R * 0.95), (hx + R * 1.05, hy - R * 0.5),
                       (hx + R * 0.7, hy - R * 0.45), (hx + R * 0.9, hy - R * 0.1), (hx + R * 0.35, hy - R * 0.4),
                       (hx - R * 0.2, hy - R * 0.3)]), hair, SW, s=0.9)
        s.line([(hx + R * 0.95, hy - R * 0.2), (hx + R * 1.05, hy - R * 0.05)], OUT, 2)
    elif st == "helmet":
        hm = c["helmet"]
        s.shape(smooth([(hx - R * 1.02, hy - R * 0.3), (hx - R * 0.8, hy - R * 0.95), (hx + R * 0.15, hy - R * 1.2),
                        (hx + R * 0.95, hy - R * 0.75), (hx + R * 1.05, hy - R * 0.35)]), hm, SW, s=0.9)
        s.flat(rrect(hx - R * 1.15, hy - R * 0.42, R * 2.4, R * 0.2, 5), shade(hm, 0.12), SW)
        s.flat(rrect(hx - R * 0.1, hy - R * 1.2, R * 0.3, R * 0.8, 5), light(hm, 0.3), 3.5)
        # Stubble and the big moustache live in the face layer.
    elif st == "bob":
        s.shape(smooth([(hx - R * 0.9, hy - R * 0.1), (hx - R * 0.6, hy - R * 0.9), (hx + R * 0.4, hy - R * 1.05),
                        (hx + R * 1.1, hy - R * 0.45), (hx + R * 1.1, hy + R * 0.45), (hx + R * 0.9, hy + R * 0.4),
                        (hx + R * 0.85, hy - R * 0.3), (hx + R * 0.2, hy - R * 0.5), (hx - R * 0.4, hy - R * 0.3)]), hair, SW, s=0.9)
    elif st == "bun":
        s.shape(smooth([(hx - R * 1.0, hy + R * 0.15), (hx - R * 0.85, hy - R * 0.75), (hx + R * 0.2, hy - R * 1.0),
                        (hx + R * 0.95, hy - R * 0.45), (hx + R * 0.5, hy - R * 0.55), (hx - R * 0.1, hy - R * 0.45),
                        (hx - R * 0.55, hy - R * 0.2)]), hair, SW, s=0.9)
        s.curve([(hx - R * 0.7, hy - R * 0.55), (hx - R * 0.2, hy - R * 0.78), (hx + R * 0.4, hy - R * 0.7)], shade(hair, 0.3), 3)
    elif st == "neat":
        s.shape(smooth([(hx - R * 0.95, hy - R * 0.15), (hx - R * 0.8, hy - R * 0.85), (hx + R * 0.3, hy - R * 1.05),
                        (hx + R * 1.0, hy - R * 0.55), (hx + R * 0.6, hy - R * 0.62), (hx - R * 0.1, hy - R * 0.55),
                        (hx - R * 0.55, hy - R * 0.35)]), hair, SW, s=0.9)
        s.line([(hx + R * 0.1, hy - R * 0.95), (hx + R * 0.45, hy - R * 0.62)], light(hair, 0.3), 3)
    elif st == "bald_beard":
        hr = c["hair"]
        s.shape(smooth([(hx - R * 0.95, hy + R * 0.2), (hx - R * 1.12, hy - R * 0.3), (hx - R * 0.75, hy - R * 0.6),
                        (hx - R * 0.55, hy - R * 0.2), (hx - R * 0.6, hy + R * 0.3)]), hr, 4)
        s.curve([(hx + R * 0.1, hy - R * 0.7), (hx + R * 0.45, hy - R * 0.78)], light(skin, 0.6), 5)
        s.curve([(hx - R * 0.3, hy - R * 0.55), (hx - R * 0.1, hy - R * 0.6)], shade(skin, 0.3), 3)
        # The beard: a big cloud from ear to chin.
        bp = smooth([(hx - R * 0.35, hy + R * 0.2), (hx + R * 0.1, hy + R * 0.32), (hx + R * 0.95, hy + R * 0.28),
                     (hx + R * 1.12, hy + R * 0.7), (hx + R * 0.8, hy + R * 1.25), (hx + R * 0.3, hy + R * 1.5),
                     (hx - R * 0.1, hy + R * 1.2), (hx - R * 0.4, hy + R * 0.75)])
        s.shape(bp, hr, SW, shade_col=mix(hr, "#9a9ab8", 0.5))
        s.curve([(hx + R * 0.25, hy + R * 0.7), (hx + R * 0.4, hy + R * 1.1)], mix(hr, "#9a9ab8", 0.6), 3)
        s.curve([(hx + R * 0.7, hy + R * 0.75), (hx + R * 0.65, hy + R * 1.05)], mix(hr, "#9a9ab8", 0.6), 3)
    return s


def face(c, mood):
    """The eyes, brows and mouth of one mood, drawn over the head in the head's frame."""
    hx, hy, R = head_frame(c)
    s = Svg(-R - 45, hy - 2.4 * R, 2 * R + 90, 4.0 * R)
    st = c["hair_style"]
    e1 = (hx + R * 0.2, hy - R * 0.02)
    e2 = (hx + R * 0.68, hy - R * 0.04)
    ew, eh = R * 0.15, R * 0.21
    mx, my = hx + R * 0.5, hy + R * 0.48
    hair = c.get("hair") or OUT
    brow = OUT if st in ("mask", "foil", "spiky", "punk", "neat") else shade(hair, 0.5)
    if st == "bald_beard":
        brow = "#f4f4f8"
    bw = 6 if st in ("bald_beard", "helmet") else 4.5
    if st == "mask":
        # White eye holes of the mask.
        for (x, y), k in ((e1, 1.0), (e2, 0.85)):
            s.flat(ellipse_path(x, y, ew * 1.45 * k, eh * 1.3), "#ffffff", 3.5)

    def eyes_open(pupil_dx=1.5, size=1.0):
        for (x, y), k in ((e1, 1.0), (e2, 0.82)):
            s.ellipse(x, y, ew * k * size, eh * size, "#ffffff", OUT, 3.5)
            s.ellipse(x + pupil_dx, y + 1, ew * 0.66 * k * size, eh * 0.7 * size, OUT, None)
            s.circle(x + pupil_dx - ew * 0.25 * k, y - eh * 0.3, R * 0.05, "#ffffff", None)

    def brows(angle_in, lift=0.0):
        for (x, y), k, side in ((e1, 1.0, 1), (e2, 0.8, -1)):
            by = y - eh - R * 0.12 - lift
            d = angle_in * side
            s.line([(x - ew * 1.1 * k, by - d), (x + ew * 1.1 * k, by + d)], brow, bw)

    cheek = mix(c["skin"], "#ff5d8f", 0.45)
    if st != "mask":
        s.ellipse(hx + R * 0.1, hy + R * 0.32, R * 0.16, R * 0.09, cheek, None, opacity=0.55)
        s.ellipse(hx + R * 0.86, hy + R * 0.3, R * 0.1, R * 0.08, cheek, None, opacity=0.55)

    moustache = st == "helmet"
    if mood == "idle":
        eyes_open()
        brows(-1.5)
        s.curve([(mx - R * 0.14, my), (mx, my + R * 0.08), (mx + R * 0.16, my - R * 0.03)], OUT, 4)
    elif mood == "shout":
        eyes_open(3.0, 0.85)
        brows(5.0, -2)
        mp = smooth([(mx - R * 0.22, my - R * 0.08), (mx + R * 0.24, my - R * 0.1), (mx + R * 0.18, my + R * 0.2),
                     (mx, my + R * 0.28), (mx - R * 0.18, my + R * 0.18)])
        s.flat(mp, "#7a1f3d", 4)
        s.path(smooth([(mx - R * 0.1, my + R * 0.16), (mx + R * 0.12, my + R * 0.14), (mx, my + R * 0.25)]), "#ff7f9f", None)
        s.path(poly([(mx - R * 0.16, my - R * 0.06), (mx + R * 0.18, my - R * 0.08), (mx + R * 0.16, my - R * 0.02), (mx - R * 0.14, my)]), "#ffffff", None)
    elif mood == "happy":
        for (x, y), k in ((e1, 1.0), (e2, 0.82)):
            s.curve([(x - ew * k, y + eh * 0.3), (x, y - eh * 0.55), (x + ew * k, y + eh * 0.3)], OUT, 5)
        brows(-2.5, 4)
        mp = smooth([(mx - R * 0.24, my - R * 0.05), (mx + R * 0.26, my - R * 0.08), (mx + R * 0.14, my + R * 0.22),
                     (mx - R * 0.12, my + R * 0.2)])
        s.flat(mp, "#7a1f3d", 4)
        s.path(smooth([(mx - R * 0.1, my + R * 0.12), (mx + R * 0.12, my + R * 0.1), (mx, my + R * 0.2)]), "#ff7f9f", None)
    elif mood == "sad":
        for (x, y), k in ((e1, 1.0), (e2, 0.82)):
            s.curve([(x - ew * k, y - eh * 0.1), (x, y + eh * 0.45), (x + ew * k, y - eh * 0.1)], OUT, 5)
        s.path(smooth([(e1[0] - 2, e1[1] + eh * 0.5), (e1[0] + 4, e1[1] + eh * 1.4), (e1[0] - 1, e1[1] + eh * 1.9),
                       (e1[0] - 6, e1[1] + eh * 1.4)]), "#6ecbf5", OUT, 2.5)
        brows(-5.0, 1)
        s.curve([(mx - R * 0.18, my + R * 0.12), (mx - R * 0.06, my), (mx + R * 0.06, my + R * 0.08), (mx + R * 0.18, my - R * 0.02)], OUT, 4.5)
    elif mood == "meh":
        for (x, y), k in ((e1, 1.0), (e2, 0.82)):
            s.ellipse(x, y, ew * k, eh, "#ffffff", OUT, 3.5)
            s.ellipse(x + 1.5, y + 2, ew * 0.62 * k, eh * 0.62, OUT, None)
            s.path(Path().M(x - ew * k - 1, y - 1).C(x - ew * k, y - eh - 3, x + ew * k, y - eh - 3, x + ew * k + 1, y - 1).Z(),
                   c["skin"] if st != "mask" else "#ffffff", OUT, 3.5)
        for (x, y), k, lift in ((e1, 1.0, 4), (e2, 0.8, -2)):
            by = y - eh - R * 0.12 - lift
            s.line([(x - ew * 1.1 * k, by), (x + ew * 1.1 * k, by - 1)], brow, bw)
        s.line([(mx - R * 0.16, my + R * 0.04), (mx + R * 0.16, my + R * 0.01)], OUT, 4.5)
    if moustache:
        s.shape(smooth([(mx - R * 0.38, my + R * 0.02), (mx - R * 0.1, my - R * 0.2), (mx + R * 0.1, my - R * 0.14),
                        (mx + R * 0.42, my - R * 0.2), (mx + R * 0.5, my + R * 0.02), (mx + R * 0.1, my - R * 0.02),
                        (mx - R * 0.05, my - R * 0.02)]), c["hair"], 4)
        for i in range(5):
            s.circle(hx + R * (0.1 + i * 0.14), hy + R * (0.72 + 0.05 * (i % 2)), 1.3, shade(c["skin"], 0.4), None)
    if c.get("glasses"):
        g = c["glasses"]
        for (x, y), k in ((e1, 1.0), (e2, 0.8)):
            if c.get("round_glasses"):
                s.circle(x, y, ew * 1.7 * k, None, g, 3.5)
            else:
                s.path(rrect(x - ew * 1.75 * k, y - eh * 1.0, ew * 3.5 * k, eh * 1.9, 4), None, g, 3.5)
        s.line([(e1[0] + ew * 1.6, e1[1] - 2), (e2[0] - ew * 1.35, e2[1] - 2)], g, 3)
        s.line([(e1[0] - ew * 1.7, e1[1] - 2), (hx - R * 0.45, hy - R * 0.05)], g, 3)
    return s


FACES = ["idle", "shout", "happy", "sad", "meh"]


def arm(c, front):
    La, aw = c["La"], c["aw"]
    s = Svg(-25, -40, La + 75, 80)
    top, skin = c["top"], c["skin"]
    if not front:
        top, skin = shade(top, 0.16), shade(skin, 0.16)
    st = c["top_style"]
    sleeve = {"singlet": 0.0, "tee": 0.45, "gi": 0.62, "sailor": 0.85, "hoodie": 0.95, "leather": 0.92,
              "overalls": 0.5, "blazer": 0.92, "cardigan": 0.9, "shawl": 0.75, "referee": 0.5}.get(st, 0.6)
    s.shape(capsule(0, 0, La, 0, aw, aw - 2), skin, SW)
    if sleeve > 0:
        sc = top
        if st == "shawl":
            sc = shade(c["shawl"], 0.0 if front else 0.16)
        s.shape(capsule(0, 0, La * sleeve, 0, aw + 5, aw + 4), sc, SW)
        if st == "gi":
            s.line([(La * sleeve - 1, -aw * 0.6), (La * sleeve - 1, aw * 0.6)], shade(top, 0.4), 3)
        if st == "referee":
            for i in range(3):
                x = 4 + i * La * 0.15
                s.line([(x, -aw * 0.5), (x, aw * 0.5)], c["top2"], 4)
    if st == "singlet":
        s.shape(capsule(La * 0.68, 0, La * 0.9, 0, aw + 3), "#ffffff", 4)  # wrestling wrist tape
    if not front:
        # The back hand is always a fist; the old man's holds his cane.
        hs = c["hs"]
        if c.get("cane"):
            # Keep the cane upright in the idle pose: undo the arm's rest rotation.
            a = math.radians(-c.get("arm_back_rest", ARM_BACK_REST))
            dx, dy = math.sin(a), math.cos(a)  # world down, in this frame (y down)
            shoulder_h = c["Lg"] + c["Th"] - 16
            hand_h = shoulder_h + c["La"] * math.sin(math.radians(c.get("arm_back_rest", ARM_BACK_REST)))
            L = hand_h + 4
            x0, y0 = La + 4, 0
            cane = c["cane"]
            s.vb = (-25, -60, La + 75 + L, 120 + L)
            s.shape(capsule(x0 - dx * 14, y0 - dy * 14, x0 + dx * L, y0 + dy * L, 8), cane, 4)
            hx, hy = x0 - dx * 14, y0 - dy * 14
            s.path(smooth([(hx, hy), (hx - dy * 8 - dx * 10, hy + dx * 8 - dy * 10), (hx - dy * 18, hy + dx * 18)], closed=False),
                   None, OUT, 12)
            s.path(smooth([(hx, hy), (hx - dy * 8 - dx * 10, hy + dx * 8 - dy * 10), (hx - dy * 18, hy + dx * 18)], closed=False),
                   None, cane, 6)
        s.shape(ellipse_path(La + 6 * hs, 0, 12 * hs, 11 * hs), skin, SW)
        s.curve([(La + 9 * hs, -6 * hs), (La + 12 * hs, 0), (La + 9 * hs, 6 * hs)], shade(skin, 0.4), 3)
    return s


def hand(c, kind):
    """A hand at the wrist (0, 0), reaching along +x. Big, because the hands are the game."""
    hs = c["hs"] * 1.15
    skin = c["skin"]
    s = Svg(-20, -45, 95, 90)
    sk = shade(skin, 0.3)
    if kind in ("rock", "idle"):
        k = 0.85 if kind == "idle" else 1.0
        p = smooth([(-2, -10 * hs * k), (10 * hs, -15 * hs * k), (26 * hs * k, -14 * hs * k), (31 * hs * k, -2),
                    (29 * hs * k, 12 * hs * k), (14 * hs, 15 * hs * k), (0, 10 * hs * k)])
        s.shape(p, skin, SW)
        if kind == "rock":
            for i in range(3):
                y = (-8 + i * 7) * hs
                s.curve([(18 * hs, y), (25 * hs, y + 1), (29 * hs, y + 2)], sk, 3)
            # Thumb wrapped over the front of the fist.
            s.shape(capsule(8 * hs, 8 * hs, 22 * hs, 7 * hs, 8 * hs), skin, 4)
        else:
            s.curve([(14 * hs, -6 * hs), (22 * hs, -4 * hs)], sk, 3)
    elif kind == "paper":
        palm = smooth([(-2, -11 * hs), (12 * hs, -15 * hs), (22 * hs, -10 * hs), (24 * hs, 6 * hs), (12 * hs, 14 * hs), (0, 10 * hs)])
        fingers = []
        for ang, L in ((-42, 22), (-16, 27), (8, 27), (32, 22)):
            a = math.radians(ang)
            x0, y0 = 18 * hs + 4 * math.cos(a) * hs, 6 * hs * math.sin(a) * 2
            fingers.append(capsule(x0, y0, x0 + L * hs * math.cos(a), y0 + L * hs * math.sin(a), 9 * hs, 8 * hs))
        thumb = capsule(10 * hs, 8 * hs, 20 * hs, 28 * hs, 9.5 * hs, 8 * hs)
        for f in fingers + [thumb]:
            s.path(f, fill=None, stroke=OUT, sw=SW * 2)
        s.path(palm, fill=None, stroke=OUT, sw=SW * 2)
        for f in fingers + [thumb]:
            s.path(f, fill=skin, stroke=None)
        s.path(palm, fill=skin, stroke=None)
        s.path(palm.inset(0.7, 0, 3), fill=light(skin, 0.25), stroke=None, opacity=0.6)
        s.curve([(8 * hs, 2 * hs), (14 * hs, 6 * hs), (18 * hs, 4 * hs)], sk, 3)
    elif kind == "scissors":
        fist = smooth([(-2, -9 * hs), (10 * hs, -12 * hs), (22 * hs, -8 * hs), (24 * hs, 8 * hs), (12 * hs, 14 * hs), (0, 10 * hs)])
        fingers = []
        for ang in (-24, 4):
            a = math.radians(ang)
            x0, y0 = 18 * hs, (-5 + (ang > 0) * 6) * hs
            fingers.append(capsule(x0, y0, x0 + 30 * hs * math.cos(a), y0 + 30 * hs * math.sin(a), 9.5 * hs, 8.5 * hs))
        thumb = capsule(8 * hs, 9 * hs, 20 * hs, 11 * hs, 8 * hs)
        for f in fingers:
            s.path(f, fill=None, stroke=OUT, sw=SW * 2)
        s.path(fist, fill=None, stroke=OUT, sw=SW * 2)
        for f in fingers:
            s.path(f, fill=skin, stroke=None)
        s.path(fist, fill=skin, stroke=None)
        s.path(fist.inset(0.7, 0, 3), fill=light(skin, 0.25), stroke=None, opacity=0.6)
        s.shape(thumb, skin, 4)
        s.curve([(18 * hs, 8 * hs), (22 * hs, 9 * hs)], sk, 3)
    return s


def cape(c):
    Th = c["Th"]
    Lg = c["Lg"]
    s = Svg(-110, -20, 150, Th + Lg + 40)
    p = smooth([(-8, 0), (16, 2), (4, Th * 0.5), (-18, Th + Lg * 0.6), (-55, Th + Lg * 0.8), (-78, Th + Lg * 0.4),
                (-40, Th * 0.5)])
    s.shape(p, c["cape"], SW)
    s.path(smooth([(-20, Th * 0.4), (-30, Th + Lg * 0.5), (-50, Th + Lg * 0.62), (-58, Th * 0.7)]), None, c["cape2"], 3, opacity=0.8)
    return s


# ------------------------------------------------------------------------------------------
# Rig description shared with the game and the clip generator
# ------------------------------------------------------------------------------------------

# name, parent, drawing order relative to the fighter's own sprite (the legs), sprite file
RIG_PARTS = [
    ("Torso", "", 2, "torso"),
    ("Torso/Cape", "Torso", -4, "cape"),
    ("Torso/ArmBack", "Torso", -2, "arm_back"),
    ("Torso/Head", "Torso", 4, "head"),
    ("Torso/Head/FaceIdle", "Torso/Head", 6, "face_idle"),
    ("Torso/Head/FaceShout", "Torso/Head", 6, "face_shout"),
    ("Torso/Head/FaceHappy", "Torso/Head", 6, "face_happy"),
    ("Torso/Head/FaceSad", "Torso/Head", 6, "face_sad"),
    ("Torso/Head/FaceMeh", "Torso/Head", 6, "face_meh"),
    ("Torso/ArmFront", "Torso", 8, "arm_front"),
    ("Torso/ArmFront/HandIdle", "Torso/ArmFront", 10, "hand_idle"),
    ("Torso/ArmFront/HandRock", "Torso/ArmFront", 10, "hand_rock"),
    ("Torso/ArmFront/HandPaper", "Torso/ArmFront", 10, "hand_paper"),
    ("Torso/ArmFront/HandScissors", "Torso/ArmFront", 10, "hand_scissors"),
]


def build(c):
    """All part drawings of one character: {sprite name: Svg}."""
    out = {"legs": legs(c), "torso": torso(c), "head": head(c), "arm_front": arm(c, True), "arm_back": arm(c, False),
           "hand_idle": hand(c, "idle"), "hand_rock": hand(c, "rock"), "hand_paper": hand(c, "paper"),
           "hand_scissors": hand(c, "scissors")}
    for m in FACES:
        out["face_" + m] = face(c, m)
    if c.get("cape"):
        out["cape"] = cape(c)
    return out


def rig_entry(c, drawings, folder):
    """The rig of one character in world units (y up): local positions, pivots, sprite files."""
    g = geometry(c)

    def sprite(name):
        x, y, w, h = drawings[name].vb
        return {"sprite": "%s/%s.svg" % (folder, name), "size": [w / PPU, h / PPU],
                "pivot": [(0 - x) / w, (y + h - 0) / h]}  # pivot measured from the bottom-left, y up

    parts = []
    for path, parent, order, spr in RIG_PARTS:
        if spr == "cape" and "cape" not in drawings:
            continue
        name = path.split("/")[-1]
        key = name if name in g else ("Face" if name.startswith("Face") else ("Hand" if name.startswith("Hand") else name))
        x, y = g[key]
        rot = 0.0
        if name == "ArmFront":
            rot = ARM_FRONT_REST
        elif name == "ArmBack":
            rot = c.get("arm_back_rest", ARM_BACK_REST)
        if name == "ArmBack":
            order = c.get("arm_back_order", order)
        e = {"path": path, "parent": parent, "order": order, "position": [x / PPU, -y / PPU], "rotation": rot}
        e.update(sprite(spr))
        if name.startswith("Face") and name != "FaceIdle":
            e["alpha"] = 0.0
        if name.startswith("Hand") and name != "HandIdle":
            e["alpha"] = 0.0
        parts.append(e)
    root = sprite("legs")
    height = (c["Lg"] + c["Th"] + 2 * c["R"] * 0.95 + 8) / PPU
    # What stands above the head (the computer's next hand, its bar) clears hair and hats too.
    by_path = {e["path"]: e for e in parts}
    crown = by_path["Torso"]["position"][1] + by_path["Torso/Head"]["position"][1] - drawings["head"].top() / PPU
    entry = {"name": c["name"]}
    if c.get("name_entry"):
        entry["nameEntry"] = c["name_entry"]
    entry.update({"body": root, "parts": parts, "height": round(height, 3),
            "handPosition": [(g["ArmFront"][0] + c["La"] + 25) / PPU, (-g["ArmFront"][1] + c["Lg"]) / PPU],
            "headTop": round(max(height, crown), 3)})
    return entry


def avatar(c, drawings):
    """A portrait card: head and shoulders on a badge in the character's colour. The card's
    flat bottom is the picture's edge, which crops the shoulders cleanly (no clip paths)."""
    s = Svg(0, 0, 256, 256)
    bg = c["bg"]
    card = rrect(8, 8, 240, 290, 40)
    s.path(card, fill=shade(bg, 0.2), stroke=None)
    s.path(card.inset(0.9, -4, -6), fill=bg, stroke=None)
    s.circle(70, 64, 26, light(bg, 0.5), None, opacity=0.45)
    R = c["R"]
    Th = c["Th"]
    k = 1.55 * 46.0 / R
    neck_y = 256 - (Th - 30) * k
    s.group(drawings["torso"], "translate(118 %s) scale(%s) translate(0 %s)" % (fmt(neck_y), fmt(k), fmt(Th)))
    s.group(drawings["head"], "translate(118 %s) scale(%s)" % (fmt(neck_y + 2 * k), fmt(k)))
    s.group(drawings["face_idle"], "translate(118 %s) scale(%s)" % (fmt(neck_y + 2 * k), fmt(k)))
    s.path(card, fill=None, stroke=OUT, sw=8)
    return s
