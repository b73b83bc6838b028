"""The octopus: one body geometry shared by the mascots, the costume bodies and the icons.

Coordinates are on the costume canvas (600 x 700). The head is a dome from y 168 down to the neck at
about y 500; six tentacles hang below it. The eyes sit at EYE_L and EYE_R; faces, glasses and hats of
the costume system are drawn against these anchors.
"""

from .svg import Outlined, circle, ellipse, path, stroke, group, tint, shade, mix, WHITE, INK, P

EYE_L = (242, 392)
EYE_R = (358, 392)
EYE_RX, EYE_RY = 23, 30
MOUTH = (300, 446)
CHEEK_L = (204, 440)
CHEEK_R = (396, 440)
NECK_Y = 520
HEAD_TOP = 176
OUTLINE = 7

HEAD_D = ("M 110 436 C 102 276 198 176 300 176 C 402 176 498 276 490 436 "
          "C 484 516 410 546 300 546 C 190 546 116 516 110 436 Z")

# Tentacles as thick limbs (path, thickness). Outer ones curl up; the inner four hang down.
TENTACLE_THICK = 50
TENTACLES_REST = [
    "M 170 490 C 124 546 82 566 80 614 C 78 650 116 662 130 636",
    "M 222 520 C 206 574 184 614 190 656",
    "M 276 530 C 272 580 260 620 264 660",
    "M 324 530 C 328 580 340 620 336 660",
    "M 378 520 C 394 574 416 614 410 656",
    "M 430 490 C 476 546 518 566 520 614 C 522 650 484 662 470 636",
]
# Outer tentacles raised in a wave (mascots).
TENTACLE_WAVE_R = "M 432 506 C 496 508 536 474 546 424 C 550 400 546 384 530 376"
TENTACLE_WAVE_L = "M 168 506 C 104 508 64 474 54 424 C 50 400 54 384 70 376"


def colours(fill):
    """Line, shade and light tones for a body colour."""
    return {
        "fill": fill,
        "line": shade(fill, 0.55),
        "shade": shade(fill, 0.12),
        "light": tint(fill, 0.45),
    }


def body(fill, pattern=None, pose="rest"):
    """The octopus without a face. pattern is a callable(colours) -> svg fragment drawn on the head."""
    c = colours(fill)
    o = Outlined(c["line"], OUTLINE)
    tentacles = list(TENTACLES_REST)
    if pose in ("wave", "cheer"):
        tentacles[5] = TENTACLE_WAVE_R
    if pose == "cheer":
        tentacles[0] = TENTACLE_WAVE_L
    for d in tentacles:
        o.limb(d, c["fill"], TENTACLE_THICK)
    o.fill(HEAD_D, c["fill"])
    out = [o.render()]
    # Tentacle undersides: a row of suckers on each curl and a soft shade where the limbs meet the head.
    suckers = []
    if pose == "rest" or pose == "wave":
        suckers += [(96, 622, 8), (112, 640, 6), (92, 598, 7)]
    if pose == "rest":
        suckers += [(504, 622, 8), (488, 640, 6), (508, 598, 7)]
    else:
        suckers += [(520, 440, 7), (530, 418, 6), (532, 396, 5)]
        if pose == "cheer":
            suckers += [(80, 440, 7), (70, 418, 6), (68, 396, 5)]
    for x, y, r in suckers:
        out.append(circle(x, y, r, c["light"]))
    for x in (190, 264, 336, 410):
        out.append(ellipse(x, 642, 9, 6, c["light"], opacity=0.8))
    if pattern:
        out.append(pattern(c))
    # Shine on the dome.
    out.append(path("M 160 320 C 168 258 212 214 262 202", stroke=WHITE, stroke_width=16, stroke_linecap="round",
                    fill="none", opacity=0.55))
    out.append(circle(290, 198, 8, WHITE, opacity=0.55))
    return "".join(out)


def eyes(look=(0, 0), size=1.0):
    out = []
    for (x, y) in (EYE_L, EYE_R):
        out.append(ellipse(x + look[0], y + look[1], EYE_RX * size, EYE_RY * size, INK))
        out.append(circle(x + look[0] - 5 * size, y + look[1] - 8 * size, 6.5 * size, WHITE))
        out.append(circle(x + look[0] + 6 * size, y + look[1] + 8 * size, 3 * size, WHITE))
    return "".join(out)


def cheeks(colour=None, opacity=0.75, rx=24, ry=14):
    colour = colour or P("strawberry", 300)
    return "".join(ellipse(x, y, rx, ry, colour, opacity=opacity) for (x, y) in (CHEEK_L, CHEEK_R))


def smile(width=38, depth=16, colour=INK, thickness=8, y=None):
    mx, my = MOUTH
    my = y if y is not None else my
    return stroke("M %s %s Q %s %s %s %s" % (mx - width / 2, my - 4, mx, my + depth, mx + width / 2, my - 4), colour,
                  thickness)


def open_mouth(w=36, h=30, tongue=True):
    mx, my = MOUTH
    d = "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
        mx - w / 2, my - 6, mx - w / 2, my + h, mx + w / 2, my + h, mx + w / 2, my - 6,
        mx + w / 4, my - 2, mx - w / 4, my - 2, mx - w / 2, my - 6)
    out = [path(d, fill=P("strawberry", 600), stroke=INK, stroke_width=6, stroke_linejoin="round")]
    if tongue:
        out.append(ellipse(mx, my + h * 0.55, w * 0.26, h * 0.2, P("strawberry", 300)))
    return "".join(out)
