"""Small SVG writing helpers and the colour palette.

The pictures are rendered by Qt's SVG module (SVG Tiny 1.2), so only plain shapes, paths, groups,
transforms, opacity and linear/radial gradients are used: no filters, masks, clip paths or text.
"""

PALETTE = {
    "white": "#FFFFFF",
    "ink": {950: "#0E0C16", 900: "#15131F", 800: "#232030", 700: "#3A3645", 600: "#555064", 500: "#6B6675",
            400: "#948FA0", 300: "#C4BFCE", 200: "#E4E0EA", 150: "#EDEAF1", 100: "#F4F2F7", 50: "#FAF9FC"},
    "violet": {50: "#F2F1FC", 100: "#E3E1F8", 200: "#C8C3F0", 300: "#A79FE7", 400: "#8B81DE", 500: "#7168D6",
               600: "#5A50C0", 700: "#463DA0", 800: "#342D78"},
    "strawberry": {50: "#FFF0F3", 100: "#FFDCE4", 300: "#FF8FA8", 500: "#FF3D6A", 600: "#ED2455"},
    "coffee": {50: "#F8EFE9", 100: "#ECD6C7", 300: "#CE9A75", 500: "#B55C36", 700: "#8A4123"},
    "honey": {50: "#FFF8E1", 100: "#FFEEB3", 300: "#FFE07A", 500: "#FED967", 600: "#F2C73C", 700: "#C99A14"},
    "cherry": {500: "#FB3031"},
    "green": {50: "#E7F8EF", 500: "#1FB46A", 600: "#169257"},
    "amber": {500: "#FFAB1A"},
    "blue": {50: "#EAF2FF", 500: "#3B86FF", 600: "#2065E0"},
}


def P(family, step=None):
    """A palette colour: P('violet', 500)."""
    value = PALETTE[family]
    return value if step is None else value[step]


def _rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    """Colour a blended towards b by t (0..1); used for tints and shades of palette colours."""
    ra, ga, ba = _rgb(a)
    rb, gb, bb = _rgb(b)
    return "#%02X%02X%02X" % (round(ra + (rb - ra) * t), round(ga + (gb - ga) * t), round(ba + (bb - ba) * t))


def tint(c, t):
    return mix(c, "#FFFFFF", t)


def shade(c, t):
    return mix(c, P("ink", 900), t)


INK = P("ink", 900)
LINE = P("ink", 800)
WHITE = "#FFFFFF"


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = ("%.2f" % v).rstrip("0").rstrip(".")
        out.append('%s="%s"' % (k, v))
    return " ".join(out)


def el(tag, **kw):
    return "<%s %s/>" % (tag, attrs(**kw))


def circle(cx, cy, r, fill, **kw):
    return el("circle", cx=cx, cy=cy, r=r, fill=fill, **kw)


def ellipse(cx, cy, rx, ry, fill, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, **kw)


def rect(x, y, w, h, fill, rx=None, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=rx, fill=fill, **kw)


def path(d, fill="none", **kw):
    return el("path", d=d, fill=fill, **kw)


def stroke(d, colour, width, **kw):
    """An open stroked path with round caps and joins (the style's line)."""
    return el("path", d=d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round",
              stroke_linejoin="round", **kw)


def group(items, transform=None, opacity=None):
    head = "<g%s%s>" % (' transform="%s"' % transform if transform else "",
                         ' opacity="%s"' % opacity if opacity is not None else "")
    return head + "".join(items) + "</g>"


def document(width, height, body, defs="", view_box=None):
    vb = view_box or "0 0 %d %d" % (width, height)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="%d" height="%d" viewBox="%s">\n' % (width, height, vb)
            + ("<defs>%s</defs>\n" % defs if defs else "")
            + body + "\n</svg>\n")


def linear_gradient(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a is not None else "")
                for o, c, *rest in stops for a in [rest[0] if rest else None])
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (gid, x1, y1, x2, y2, s)


def radial_gradient(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a is not None else "")
                for o, c, *rest in stops for a in [rest[0] if rest else None])
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (gid, cx, cy, r, s)


class Outlined:
    """Shapes that share one outline: every shape is first drawn fat in the line colour, then all are
    filled, so overlapping shapes merge into one silhouette with a single clean outer line."""

    def __init__(self, line, width):
        self.line = line
        self.width = width
        self.shapes = []

    def fill(self, d, colour):
        self.shapes.append(("fill", d, colour, None))
        return self

    def limb(self, d, colour, thickness):
        self.shapes.append(("limb", d, colour, thickness))
        return self

    def circle(self, cx, cy, r, colour):
        return self.fill("M %s %s m -%s 0 a %s %s 0 1 0 %s 0 a %s %s 0 1 0 -%s 0 Z" % (cx, cy, r, r, r, 2 * r, r, r, 2 * r),
                         colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        return self.fill("M %s %s m -%s 0 a %s %s 0 1 0 %s 0 a %s %s 0 1 0 -%s 0 Z" % (cx, cy, rx, rx, ry, 2 * rx, rx, ry,
                                                                                   2 * rx), colour)

    def render(self):
        under, over = [], []
        w = self.width
        for kind, d, colour, thick in self.shapes:
            if kind == "fill":
                under.append(path(d, fill=self.line, stroke=self.line, stroke_width=2 * w, stroke_linejoin="round"))
                over.append(path(d, fill=colour))
            else:
                under.append(stroke(d, self.line, thick + 2 * w))
                over.append(stroke(d, colour, thick))
        return "".join(under) + "".join(over)


def circle_d(cx, cy, r):
    return "M %s %s m -%s 0 a %s %s 0 1 0 %s 0 a %s %s 0 1 0 -%s 0 Z" % (cx, cy, r, r, r, 2 * r, r, r, 2 * r)


def ellipse_d(cx, cy, rx, ry):
    return "M %s %s m -%s 0 a %s %s 0 1 0 %s 0 a %s %s 0 1 0 -%s 0 Z" % (cx, cy, rx, rx, ry, 2 * rx, rx, ry, 2 * rx)


def heart_d(cx, cy, s):
    """A heart of about 2s wide centred on (cx, cy)."""
    return ("M {x} {b} C {l2} {m1} {l1} {t1} {l1} {t2} C {l1} {t3} {x} {t3} {x} {t4} "
            "C {x} {t3} {r1} {t3} {r1} {t2} C {r1} {t1} {r2} {m1} {x} {b} Z").format(
        x=cx, b=cy + s, l1=cx - s, l2=cx - 0.4 * s, r1=cx + s, r2=cx + 0.4 * s, m1=cy + 0.45 * s,
        t1=cy - 0.05 * s, t2=cy - 0.45 * s, t3=cy - 1.05 * s, t4=cy - 0.55 * s)


def star_d(cx, cy, r_out, r_in=None, points=5, rot=-90):
    import math
    r_in = r_in if r_in is not None else r_out * 0.48
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append("%.1f %.1f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M " + " L ".join(pts) + " Z"

