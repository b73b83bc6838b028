"""The ten preset avatar pairs: for each, two people who belong together.

Each half is a 1000 x 1001 picture (1001 x 1001 for "5-1" and "9-1"); the cover shows half A on the
left and half B on the right at 2000 x 1001. A pair shares a motif that sits on the seam, so the
cover reads as one picture.
"""

import os

from .people import person
from .svg import P, WHITE, circle, document, ellipse, group, path, rect, star_d, tint

H = 1001
WIDE = {"5-1", "9-1"}

# pair id -> (motif, motif colour, look A, look B); a look is (background, person arguments).
PAIRS = {
    "1": ("heart", P("strawberry", 500),
          (P("violet", 100), dict(skin="light", hair="black", hair_style="side", cloth=P("violet", 500),
                                   cloth_style="collar", dx=14, extras=("glasses",))),
          (P("strawberry", 100), dict(skin="warm", hair="brown", hair_style="long", cloth=P("strawberry", 300),
                                      cloth_style="dress", dx=-14, lashes=True, extras=("flower:honey-500",)))),
    "2": ("star", P("honey", 600),
          (P("honey", 100), dict(skin="porcelain", hair="pink", hair_style="bob", cloth=P("honey", 500),
                                 cloth_style="tee", dx=14, mood="grin", extras=("bow:violet",))),
          (P("violet", 100), dict(skin="tan", hair="black", hair_style="pigtails", cloth=P("violet", 400),
                                  cloth_style="tee", dx=-14, lashes=True, extras=("star",)))),
    "3": ("ball", P("amber", 500),
          (P("green", 50), dict(skin="warm", hair="chestnut", hair_style="ponytail", cloth=P("green", 500),
                                cloth_style="hoodie", dx=14, mood="grin", extras=("headband:strawberry",))),
          (P("blue", 50), dict(skin="deep", hair="black", hair_style="short", cloth=P("blue", 500),
                               cloth_style="tee", dx=-14, extras=("cap:blue",)))),
    "4": ("heart", P("coffee", 300),
          (P("coffee", 50), dict(skin="light", hair="brown", hair_style="bun", cloth=P("coffee", 300),
                                 cloth_style="sweater", dx=14, extras=("square-glasses",))),
          (P("violet", 50), dict(skin="tan", hair="brown", hair_style="curly", cloth=P("violet", 400),
                                 cloth_style="sweater", dx=-14, extras=("beard", "beanie:honey")))),
    "5": ("star", P("violet", 500),
          (P("blue", 50), dict(skin="brown", hair="black", hair_style="afro", cloth=P("honey", 500),
                               cloth_style="tee", dx=14, mood="grin", extras=("headphones:violet",))),
          (P("strawberry", 50), dict(skin="deep", hair="black", hair_style="braids", cloth=P("strawberry", 500),
                                     cloth_style="tee", dx=-14, mood="open", lashes=True, extras=("earrings",)))),
    "6": ("sun", P("honey", 500),
          (P("honey", 100), dict(skin="porcelain", hair="ginger", hair_style="spiky", cloth=P("strawberry", 300),
                                 cloth_style="overalls", dx=14, mood="grin", freckles=True)),
          (P("honey", 100), dict(skin="porcelain", hair="ginger", hair_style="pigtails", cloth=P("strawberry", 300),
                                 cloth_style="overalls", dx=-14, freckles=True, lashes=True))),
    "7": ("heart", P("strawberry", 300),
          (P("violet", 50), dict(skin="light", hair="grey", hair_style="bun", cloth=P("violet", 300),
                                 cloth_style="sweater", dx=14, lashes=True, extras=("glasses", "earrings"))),
          (P("coffee", 50), dict(skin="warm", hair="grey", hair_style="bald", cloth=P("coffee", 500),
                                 cloth_style="collar", dx=-14, extras=("mustache", "glasses")))),
    "8": ("star", P("honey", 500),
          (P("strawberry", 50), dict(skin="warm", hair="black", hair_style="side", cloth=P("ink", 700),
                                     cloth_style="tee", dx=14, extras=("beret:strawberry",))),
          (P("violet", 100), dict(skin="porcelain", hair="violet", hair_style="wavy", cloth=P("honey", 300),
                                  cloth_style="sweater", dx=-14, lashes=True, extras=("flower:strawberry-300",)))),
    "9": ("moon", P("honey", 300),
          (P("violet", 200), dict(skin="tan", hair="black", hair_style="middle", cloth=P("violet", 700),
                                  cloth_style="hoodie", dx=14, lashes=True, extras=("star",))),
          (P("blue", 50), dict(skin="light", hair="chestnut", hair_style="curly", cloth=P("blue", 500),
                               cloth_style="hoodie", dx=-14, extras=("glasses",)))),
    "10": ("sun", P("amber", 500),
           (P("honey", 50), dict(skin="brown", hair="chestnut", hair_style="wavy", cloth=P("honey", 500),
                                 cloth_style="tee", dx=14, mood="grin", lashes=True, extras=("sunhat",))),
           (P("blue", 50), dict(skin="deep", hair="black", hair_style="curly", cloth=P("green", 500),
                                cloth_style="tee", dx=-14, mood="grin", extras=("sunglasses",)))),
}

MOTIF_Y = 150


def _half_circle(x, y, r, part):
    if part == "whole":
        return "M %s %s m -%s 0 a %s %s 0 1 0 %s 0 a %s %s 0 1 0 -%s 0 Z" % (x, y, r, r, r, 2 * r, r, r, 2 * r)
    sweep = 0 if part == "left" else 1
    return "M %s %s A %s %s 0 0 %d %s %s Z" % (x, y - r, r, r, sweep, x, y + r)


def _star_points(x, y, r_out, r_in, part):
    import math
    pts = []
    for i in range(11):
        if part == "right" and i > 5 or part == "left" and i < 5:
            continue
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 36)
        pts.append("%.1f %.1f" % (x + r * math.cos(a), y + r * math.sin(a)))
    return "M " + " L ".join(pts) + " Z"


def _heart(x, y, s, part):
    from .svg import heart_d
    if part == "whole":
        return heart_d(x, y, s)
    d = ("M {x} {b} C {l2} {m1} {l1} {t1} {l1} {t2} C {l1} {t3} {x} {t3} {x} {t4} Z" if part == "left" else
         "M {x} {b} C {r2} {m1} {r1} {t1} {r1} {t2} C {r1} {t3} {x} {t3} {x} {t4} Z")
    return d.format(x=x, b=y + s, l1=x - s, l2=x - 0.4 * s, r1=x + s, r2=x + 0.4 * s, m1=y + 0.45 * s,
                    t1=y - 0.05 * s, t2=y - 0.45 * s, t3=y - 1.05 * s, t4=y - 0.55 * s)


def motif(kind, colour, x, part="whole"):
    """The pair's shared sign on the seam at x: "whole" on the cover, the "left" or "right" half on a half
    picture (each half shows only its own side, so nothing is drawn past the picture's edge)."""
    y = MOTIF_Y
    edge = dict(stroke="#FFFFFF", stroke_width=12, stroke_linejoin="round")
    keep = (lambda px: True) if part == "whole" else (lambda px: px <= x if part == "left" else px >= x)
    if kind == "heart":
        return path(_heart(x, y, 70, part), fill=colour, **edge)
    if kind == "star":
        return path(_star_points(x, y, 84, 40, part), fill=colour, **edge)
    out = []
    if kind == "sun":
        import math
        for i in range(12):
            a = math.radians(i * 30 + 15)
            px, py = x + 100 * math.cos(a), y + 100 * math.sin(a)
            if keep(px):
                out.append(circle(px, py, 14, colour, opacity=0.7))
    out.append(path(_half_circle(x, y, 70, part), fill=colour, **edge))
    if kind == "ball":
        if keep(x - 30):
            out.append(path("M %s %s Q %s %s %s %s" % (x - 58, y - 36, x - 20, y, x - 58, y + 36), stroke="#FFFFFF",
                            stroke_width=10, fill="none"))
        if keep(x + 30):
            out.append(path("M %s %s Q %s %s %s %s" % (x + 58, y - 36, x + 20, y, x + 58, y + 36), stroke="#FFFFFF",
                            stroke_width=10, fill="none"))
    if kind == "moon":
        for (cx, cy, r) in ((x - 26, y - 18, 14), (x + 24, y + 22, 18), (x + 30, y - 30, 9)):
            if keep(cx - r) and keep(cx + r):
                out.append(circle(cx, cy, r, tint(colour, 0.0), opacity=0.9, stroke=P("honey", 600), stroke_width=5))
    return "".join(out)


def background(colour, width, mirror):
    """A flat field with two soft rounds, placed away from the seam."""
    far = 140 if not mirror else width - 140
    near = width - 260 if not mirror else 260
    return (rect(0, 0, width, H, colour)
            + circle(far, 880, 110, tint(colour, 0.45), opacity=0.8)
            + circle(near, 930, 60, tint(colour, 0.45), opacity=0.6)
            + circle(far + (40 if not mirror else -40), 200, 60, tint(colour, 0.5), opacity=0.7))


def half(pair_id, side, with_motif=True):
    kind, colour, look_a, look_b = PAIRS[pair_id]
    bg, who = look_a if side == 1 else look_b
    width = 1001 if "%s-%d" % (pair_id, side) in WIDE else 1000
    # Half A's seam is its right edge, half B's its left edge; the half motif keeps its white edge inside
    # the picture.
    seam = width - 6 if side == 1 else 6
    body = background(bg, width, mirror=side == 2)
    if with_motif:
        body += motif(kind, colour, seam, "left" if side == 1 else "right")
    body += person(**who)
    return width, body


def half_svg(pair_id, side):
    width, body = half(pair_id, side)
    return document(width, H, body)


def cover_svg(pair_id):
    kind, colour, look_a, look_b = PAIRS[pair_id]
    _, a = half(pair_id, 1, with_motif=False)
    _, b = half(pair_id, 2, with_motif=False)
    body = group([a]) + group([b], transform="translate(1000 0)") + motif(kind, colour, 1000)
    return document(2000, H, body)


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for pair_id in PAIRS:
        with open(os.path.join(out_dir, "%s.svg" % pair_id), "w") as f:
            f.write(cover_svg(pair_id))
        for side in (1, 2):
            with open(os.path.join(out_dir, "%s-%d.svg" % (pair_id, side)), "w") as f:
                f.write(half_svg(pair_id, side))
