"""The three octopus mascots (pink, brown, yellow): one character, three moods."""

from . import octopus as o
from .svg import document, group, stroke, circle, path, ellipse, star_d, heart_d, P, INK, WHITE

# name -> (canvas width, height)
SIZES = {"pink": (649, 733), "brown": (620, 752), "yellow": (625, 771)}

# The figure's extent on the costume canvas, per pose (outline included, a little margin).
EXTENT = {"rest": (40, 160, 520, 538), "wave": (40, 160, 536, 538), "cheer": (20, 160, 560, 538)}


def _fit(pose, width, height):
    x, y, w, h = EXTENT[pose]
    s = min((width - 24) / w, (height - 24) / h)
    tx = (width - w * s) / 2 - x * s
    ty = (height - h * s) / 2 - y * s
    return "translate(%.2f %.2f) scale(%.4f)" % (tx, ty, s)


def pink():
    art = [o.body(P("strawberry", 300), pose="wave"), o.cheeks(P("strawberry", 500), 0.45),
           o.eyes(size=1.0), o.smile(width=44, depth=20)]
    return "wave", art


def brown():
    fill = P("coffee", 300)
    arcs = "".join(stroke("M %s %s Q %s %s %s %s" % (x - 22, y + 6, x, y - 22, x + 22, y + 6), INK, 9)
                   for (x, y) in (o.EYE_L, o.EYE_R))
    art = [o.body(fill, pose="rest"), o.cheeks(P("strawberry", 300), 0.8, rx=26, ry=15), arcs,
           o.smile(width=34, depth=15)]
    # A small heart floating beside the head.
    art.append(path(heart_d(482, 216, 26), fill=P("strawberry", 500), stroke=INK, stroke_width=5))
    return "rest", art


def yellow():
    fill = P("honey", 500)
    art = [o.body(fill, pose="cheer"), o.cheeks(P("strawberry", 300), 0.8), o.eyes(size=1.05),
           o.open_mouth(w=48, h=40)]
    for (x, y, r) in ((118, 238, 24), (476, 206, 18), (520, 258, 11)):
        art.append(path(star_d(x, y, r, r * 0.45), fill=P("honey", 600), stroke=INK, stroke_width=4,
                        stroke_linejoin="round"))
    return "cheer", art


VARIANTS = {"pink": pink, "brown": brown, "yellow": yellow}


def mascot_svg(name):
    pose, art = VARIANTS[name]()
    w, h = SIZES[name]
    return document(w, h, group(art, transform=_fit(pose, w, h)))


def write_all(out_dir):
    import os
    os.makedirs(out_dir, exist_ok=True)
    for name in VARIANTS:
        with open(os.path.join(out_dir, "mascot-%s.svg" % name), "w") as f:
            f.write(mascot_svg(name))
