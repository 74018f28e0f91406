"""Tiny SVG writer for the art generator.

The game rasterizes SVG with nanosvg, so everything here sticks to what it draws well:
paths, basic shapes, groups with transforms, fills, strokes, opacity and gradients.
No text, filters, masks, clip paths, CSS classes, symbols or patterns.
"""
import math
import re

OUT = "#2b1d2e"  # the outline colour of the whole game


def fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def hexc(c):
    return c if isinstance(c, str) else "#%02x%02x%02x" % c


def mix(a, b, t):
    """Blends two '#rrggbb' colours."""
    a, b = a.lstrip("#"), b.lstrip("#")
    ca = [int(a[i:i + 2], 16) for i in (0, 2, 4)]
    cb = [int(b[i:i + 2], 16) for i in (0, 2, 4)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


def shade(c, t=0.28):
    """The one shade tone of a fill: darker and slightly purple, like the outline."""
    return mix(c, "#3a2346", t)


def light(c, t=0.45):
    return mix(c, "#ffffff", t)


class Path:
    """A path kept as absolute commands so it can be transformed in Python."""

    def __init__(self):
        self.cmds = []

    def M(self, x, y):
        self.cmds.append(("M", x, y)); return self

    def L(self, x, y):
        self.cmds.append(("L", x, y)); return self

    def Q(self, x1, y1, x, y):
        self.cmds.append(("Q", x1, y1, x, y)); return self

    def C(self, x1, y1, x2, y2, x, y):
        self.cmds.append(("C", x1, y1, x2, y2, x, y)); return self

    def Z(self):
        self.cmds.append(("Z",)); return self

    def d(self):
        out = []
        for c in self.cmds:
            out.append(c[0] + " ".join(fmt(v) for v in c[1:]))
        return " ".join(out)

    def map(self, f):
        p = Path()
        for c in self.cmds:
            pts = c[1:]
            nv = []
            for i in range(0, len(pts), 2):
                nv.extend(f(pts[i], pts[i + 1]))
            p.cmds.append((c[0],) + tuple(nv))
        return p

    def points(self):
        pts = []
        for c in self.cmds:
            for i in range(1, len(c), 2):
                pts.append((c[i], c[i + 1]))
        return pts

    def centroid(self):
        pts = self.points()
        return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))

    def inset(self, s=0.84, dx=-0.0, dy=-0.0, about=None):
        cx, cy = about or self.centroid()
        return self.map(lambda x, y: (cx + (x - cx) * s + dx, cy + (y - cy) * s + dy))

    def moved(self, dx, dy):
        return self.map(lambda x, y: (x + dx, y + dy))

    def rotated(self, deg, cx=0.0, cy=0.0):
        a = math.radians(deg)
        ca, sa = math.cos(a), math.sin(a)
        return self.map(lambda x, y: (cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca))

    def flipped_x(self, cx=0.0):
        return self.map(lambda x, y: (2 * cx - x, y))


def smooth(points, closed=True, tension=1.0):
    """A smooth curve through the points (Catmull-Rom turned into cubic Beziers)."""
    n = len(points)
    p = Path().M(*points[0])
    segs = n if closed else n - 1
    for i in range(segs):
        p0 = points[(i - 1) % n] if (closed or i > 0) else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if (closed or i + 2 < n) else points[-1]
        k = tension / 6.0
        c1 = (p1[0] + (p2[0] - p0[0]) * k, p1[1] + (p2[1] - p0[1]) * k)
        c2 = (p2[0] - (p3[0] - p1[0]) * k, p2[1] - (p3[1] - p1[1]) * k)
        p.C(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if closed:
        p.Z()
    return p


def poly(points, closed=True):
    p = Path().M(*points[0])
    for q in points[1:]:
        p.L(*q)
    if closed:
        p.Z()
    return p


def ellipse_path(cx, cy, rx, ry, n=4):
    """An ellipse as a path (four cubic arcs), so it can be transformed like any other shape."""
    k = 0.5523
    return (Path().M(cx + rx, cy)
            .C(cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry)
            .C(cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy)
            .C(cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry)
            .C(cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy).Z())


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    k = 0.5523 * r
    return (Path().M(x + r, y).L(x + w - r, y).C(x + w - r + k, y, x + w, y + r - k, x + w, y + r)
            .L(x + w, y + h - r).C(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h)
            .L(x + r, y + h).C(x + r - k, y + h, x, y + h - r + k, x, y + h - r)
            .L(x, y + r).C(x, y + r - k, x + r - k, y, x + r, y).Z())


def capsule(x1, y1, x2, y2, w1, w2=None):
    """A limb from one point to another, round at both ends."""
    w2 = w1 if w2 is None else w2
    a = math.atan2(y2 - y1, x2 - x1)
    nx, ny = -math.sin(a), math.cos(a)
    tx, ty = math.cos(a), math.sin(a)
    r1, r2 = w1 / 2, w2 / 2
    k = 0.5523
    p = Path().M(x1 + nx * r1, y1 + ny * r1).L(x2 + nx * r2, y2 + ny * r2)
    p.C(x2 + nx * r2 + tx * r2 * k, y2 + ny * r2 + ty * r2 * k, x2 + tx * r2 + nx * r2 * k, y2 + ty * r2 + ny * r2 * k,
        x2 + tx * r2, y2 + ty * r2)
    p.C(x2 + tx * r2 - nx * r2 * k, y2 + ty * r2 - ny * r2 * k, x2 - nx * r2 + tx * r2 * k, y2 - ny * r2 + ty * r2 * k,
        x2 - nx * r2, y2 - ny * r2)
    p.L(x1 - nx * r1, y1 - ny * r1)
    p.C(x1 - nx * r1 - tx * r1 * k, y1 - ny * r1 - ty * r1 * k, x1 - tx * r1 - nx * r1 * k, y1 - ty * r1 - ny * r1 * k,
        x1 - tx * r1, y1 - ty * r1)
    p.C(x1 - tx * r1 + nx * r1 * k, y1 - ty * r1 + ny * r1 * k, x1 + nx * r1 - tx * r1 * k, y1 + ny * r1 - ty * r1 * k,
        x1 + nx * r1, y1 + ny * r1)
    return p.Z()


def star(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


class Svg:
    def __init__(self, x, y, w, h, design=1.0):
        self.vb = (x, y, w, h)
        # Design size over viewBox size: big backdrops get a larger design size so the game
        # never rasterizes them above their design size (nanosvg misdraws there).
        self.design = design
        self.defs = []
        self.body = []
        self.gid = 0

    # --- gradients -------------------------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        self.gid += 1
        gid = "g%d" % self.gid
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), hexc(c), (' stop-opacity="%s"' % fmt(a)) if a < 1 else "") for o, c, a in
            [(st + (1,))[:3] for st in stops])
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
            gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        self.gid += 1
        gid = "g%d" % self.gid
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), hexc(c), (' stop-opacity="%s"' % fmt(a)) if a < 1 else "") for o, c, a in
            [(st + (1,))[:3] for st in stops])
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (
            gid, fmt(cx), fmt(cy), fmt(r), s))
        return "url(#%s)" % gid

    # --- drawing ---------------------------------------------------------------------
    @staticmethod
    def _style(fill, stroke, sw, opacity, cap="round"):
        a = ['fill="%s"' % (hexc(fill) if fill else "none")]
        if stroke:
            a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="%s"' % (
                hexc(stroke), fmt(sw), cap))
        if opacity < 1:
            a.append('opacity="%s"' % fmt(opacity))
        return " ".join(a)

    def path(self, p, fill=None, stroke=OUT, sw=5, opacity=1.0, cap="round"):
        d = p.d() if isinstance(p, Path) else p
        self.body.append('<path d="%s" %s/>' % (d, self._style(fill, stroke, sw, opacity, cap)))

    def shape(self, p, fill, sw=5, shade_col=None, s=0.86, dx=-2.0, dy=-2.5, about=None, stroke=OUT):
        """A filled shape with its shade tone and outline: shade underneath, light fill inset
        towards the top-left light, then the outline on top."""
        self.path(p, fill=shade_col or shade(fill), stroke=None)
        self.path(p.inset(s, dx, dy, about), fill=fill, stroke=None)
        if stroke:
            self.path(p, fill=None, stroke=stroke, sw=sw)

    def flat(self, p, fill, sw=5, stroke=OUT):
        self.path(p, fill=fill, stroke=stroke, sw=sw)

    def line(self, pts, stroke=OUT, sw=4, opacity=1.0):
        self.path(poly(pts, closed=False), fill=None, stroke=stroke, sw=sw, opacity=opacity)

    def curve(self, pts, stroke=OUT, sw=4, opacity=1.0, tension=1.0):
        self.path(smooth(pts, closed=False, tension=tension), fill=None, stroke=stroke, sw=sw, opacity=opacity)

    def circle(self, cx, cy, r, fill, stroke=OUT, sw=5, opacity=1.0):
        self.body.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (
            fmt(cx), fmt(cy), fmt(r), self._style(fill, stroke, sw, opacity)))

    def ellipse(self, cx, cy, rx, ry, fill, stroke=OUT, sw=5, opacity=1.0):
        self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (
            fmt(cx), fmt(cy), fmt(rx), fmt(ry), self._style(fill, stroke, sw, opacity)))

    def rect(self, x, y, w, h, fill, stroke=None, sw=5, opacity=1.0, r=0):
        rr = (' rx="%s" ry="%s"' % (fmt(r), fmt(r))) if r else ""
        self.body.append('<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (
            fmt(x), fmt(y), fmt(w), fmt(h), rr, self._style(fill, stroke, sw, opacity)))

    def group(self, other, transform):
        """Inlines another drawing under a transform (nanosvg has no <use>)."""
        self.defs.extend(d.replace('id="g', 'id="%sg' % ("x%d" % len(self.defs))) for d in [])
        # Gradients of the other drawing get unique ids so they do not collide.
        prefix = "i%d_" % (len(self.body))
        body = "".join(other.body).replace("url(#g", "url(#%sg" % prefix)
        for d in other.defs:
            self.defs.append(d.replace('id="g', 'id="%sg' % prefix))
        self.body.append('<g transform="%s">%s</g>' % (transform, body))

    def top(self):
        """The highest point drawn (smallest y) with its outline, from the shapes' coordinates
        (curve handles count, so it errs upwards). Groups are skipped."""
        best = None
        for e in self.body:
            if e.startswith("<g"):
                continue
            sw = re.search(r'stroke-width="([-\d.]+)"', e)
            pad = float(sw.group(1)) / 2 if sw else 0.0
            ys = []
            d = re.search(r' d="([^"]+)"', e)
            if d:
                nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", d.group(1))]
                ys = nums[1::2]
            for tag, ry in (("circle", "r"), ("ellipse", "ry")):
                if e.startswith("<" + tag):
                    cy = float(re.search(r' cy="([-\d.]+)"', e).group(1))
                    ys = [cy - float(re.search(r' %s="([-\d.]+)"' % ry, e).group(1))]
            if e.startswith("<rect"):
                ys = [float(re.search(r' y="([-\d.]+)"', e).group(1))]
            for v in ys:
                best = v - pad if best is None else min(best, v - pad)
        return best if best is not None else self.vb[1]

    def text(self):
        x, y, w, h = self.vb
        defs = ("<defs>%s</defs>" % "".join(self.defs)) if self.defs else ""
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s %s %s %s">%s%s</svg>\n' % (
            fmt(w * self.design), fmt(h * self.design), fmt(x), fmt(y), fmt(w), fmt(h), defs, "".join(self.body)))
