"""Costume bodies c01-c16: the octopus in sixteen colours and coats, with its eyes.

Every body shares the silhouette and eye positions of octopus.py, so faces, glasses and hats fit all.
"""

from . import octopus as o
from .svg import P, circle, ellipse, path, stroke, star_d, heart_d, mix, tint, shade, WHITE


def _spots(points, colour, opacity=1.0):
    return "".join(ellipse(x, y, rx, ry, colour, opacity=opacity) for (x, y, rx, ry) in points)


# Places on the dome that stay clear of the eyes and the shine.
DOME_SPOTS = [(300, 236, 18, 15), (372, 262, 13, 11), (226, 286, 11, 9), (420, 330, 15, 13), (160, 370, 12, 10),
              (340, 318, 9, 8), (448, 416, 10, 9), (190, 470, 9, 8), (408, 480, 12, 10), (272, 300, 8, 7)]


def spots(colour_key, opacity=1.0, scale=1.0):
    def draw(c):
        colour = c[colour_key] if colour_key in c else colour_key
        return _spots([(x, y, rx * scale, ry * scale) for (x, y, rx, ry) in DOME_SPOTS], colour, opacity)
    return draw


def stripes(colour, opacity=1.0):
    def draw(c):
        col = c[colour] if colour in c else colour
        out = []
        for d in ("M 300 194 C 292 232 292 262 300 296", "M 232 206 C 212 236 202 264 200 296",
                  "M 368 206 C 388 236 398 264 400 296", "M 168 262 C 152 292 146 322 146 350",
                  "M 432 262 C 448 292 454 322 454 350"):
            out.append(stroke(d, col, 16, opacity=opacity))
        return "".join(out)
    return draw


def tabby(colour):
    def draw(c):
        out = []
        for d in ("M 264 184 L 276 228", "M 300 178 L 300 232", "M 336 184 L 324 228",
                  "M 120 360 L 160 364", "M 118 400 L 156 398", "M 480 360 L 440 364", "M 482 400 L 444 398"):
            out.append(stroke(d, colour, 12))
        return "".join(out)
    return draw


def hearts(colour):
    def draw(c):
        return "".join(path(heart_d(x, y, s), fill=colour) for (x, y, s) in
                       ((300, 238, 16), (378, 276, 11), (222, 282, 11), (430, 350, 12), (164, 356, 10),
                        (420, 470, 9), (180, 474, 8)))
    return draw


def sparkles(colour, points=4):
    def draw(c):
        return "".join(path(star_d(x, y, r, r * 0.38, points=points, rot=-90), fill=colour) for (x, y, r) in
                       ((300, 234, 18), (380, 272, 12), (218, 288, 12), (428, 354, 14), (164, 364, 11),
                        (190, 474, 9), (416, 476, 10)))
    return draw


def rings(colour):
    def draw(c):
        return "".join(circle(x, y, r, "none", stroke=colour, stroke_width=6) for (x, y, r) in
                       ((300, 236, 16), (372, 268, 11), (226, 290, 10), (422, 340, 13), (162, 370, 10),
                        (410, 480, 10), (190, 474, 8)))
    return draw


def clouds(colour):
    def draw(c):
        out = []
        for (x, y, s) in ((292, 236, 1.3), (412, 318, 1.0), (180, 330, 0.9), (424, 470, 0.75), (178, 472, 0.7)):
            out.append(ellipse(x, y, 30 * s, 14 * s, colour))
            out.append(circle(x - 10 * s, y - 8 * s, 13 * s, colour))
            out.append(circle(x + 10 * s, y - 12 * s, 15 * s, colour))
        return "".join(out)
    return draw


def belly_band(colour):
    # A light band across the lower head, like a sailor's jumper.
    def draw(c):
        return "".join(stroke(d, colour, 12, opacity=0.9) for d in (
            "M 126 486 C 200 516 400 516 474 486", "M 150 510 C 220 536 380 536 450 510"))
    return draw


MELON = mix(P("green", 500), "#FFFFFF", 0.5)
MINT = mix(P("green", 500), "#FFFFFF", 0.72)
SKY = mix(P("blue", 500), "#FFFFFF", 0.5)
ICE = mix(P("blue", 500), "#FFFFFF", 0.72)

# id -> (fill, pattern or None, short description)
BODIES = {
    "c01": (P("strawberry", 300), None, "strawberry pink"),
    "c02": (P("violet", 300), None, "lilac"),
    "c03": (P("coffee", 300), spots("shade", 0.7, 0.75), "caramel with freckles"),
    "c04": (MELON, stripes(shade(MELON, 0.22)), "melon with stripes"),
    "c05": (P("honey", 500), None, "sunny yellow"),
    "c06": (P("strawberry", 100), hearts(P("strawberry", 300)), "cotton candy with hearts"),
    "c07": (P("violet", 200), sparkles(WHITE), "lavender with sparkles"),
    "c08": (P("violet", 500), sparkles(P("honey", 300), points=5), "violet with stars"),
    "c09": (SKY, clouds(tint(SKY, 0.6)), "sky blue with clouds"),
    "c10": (P("coffee", 500), spots(shade(P("coffee", 500), 0.25)), "rust with spots"),
    "c11": (P("coffee", 100), rings(P("coffee", 300)), "tan with rings"),
    "c12": (MINT, spots(WHITE, 0.9, 0.9), "mint with polka dots"),
    "c13": (P("strawberry", 500), spots(WHITE, 1.0, 0.8), "red with white dots"),
    "c14": (P("ink", 100), belly_band(P("blue", 500)), "pearl white with a blue band"),
    "c15": (P("amber", 500), tabby(shade(P("amber", 500), 0.18)), "orange tiger"),
    "c16": (P("ink", 300), tabby(P("ink", 400)), "grey tabby"),
}


def body_layer(part_id):
    fill, pattern, _ = BODIES[part_id]
    return o.body(fill, pattern=pattern) + o.eyes()
