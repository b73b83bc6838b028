"""Pals p01-p14: small friends sitting beside the octopus, at the lower left (around x 100, y 610)."""

import math

from .svg import P, INK, WHITE, Outlined, circle, ellipse, path, rect, stroke, star_d, heart_d, tint, shade

LW = 5


def line_of(c):
    return shade(c, 0.5)


def shape(d, fill, line=None, width=LW, **kw):
    return path(d, fill=fill, stroke=line or line_of(fill), stroke_width=width, stroke_linejoin="round", **kw)


def face(cx, cy, gap=22, r=5.5, blush=True, mouth=True):
    out = []
    for dx in (-gap / 2, gap / 2):
        out.append(circle(cx + dx, cy, r, INK))
        out.append(circle(cx + dx - r * 0.3, cy - r * 0.35, r * 0.35, WHITE))
    if blush:
        out += [ellipse(cx - gap / 2 - 10, cy + 10, 7, 4, P("strawberry", 300), opacity=0.8),
                ellipse(cx + gap / 2 + 10, cy + 10, 7, 4, P("strawberry", 300), opacity=0.8)]
    if mouth:
        out.append(stroke("M %s %s Q %s %s %s %s" % (cx - 5, cy + 8, cx, cy + 12, cx + 5, cy + 8), INK, 3.5))
    return "".join(out)


def p01():  # fish
    c = P("amber", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 150 580 C 130 550 80 548 56 580 C 80 612 130 610 150 580 Z", c)
    o.fill("M 144 580 L 176 556 C 182 570 182 590 176 604 Z", c)
    return (o.render() + path("M 96 556 C 104 566 104 594 96 604", stroke=P("honey", 300), stroke_width=6,
                               fill="none") + circle(76, 576, 6, INK) + circle(74, 574, 2, WHITE)
            + circle(40, 548, 6, "none", stroke=P("blue", 500), stroke_width=3)
            + circle(28, 524, 4, "none", stroke=P("blue", 500), stroke_width=3))


def p02():  # bunny
    w = WHITE
    line = P("ink", 400)
    o = Outlined(line, LW)
    o.fill("M 80 552 C 70 500 74 470 88 470 C 102 470 102 510 98 552 Z", w)
    o.fill("M 120 552 C 124 504 132 472 146 476 C 160 480 146 520 134 556 Z", w)
    o.fill("M 52 640 C 40 580 70 540 110 540 C 150 540 176 580 166 640 C 150 668 68 668 52 640 Z", w)
    return (o.render() + ellipse(88, 514, 6, 26, P("strawberry", 100))
            + ellipse(134, 516, 6, 24, P("strawberry", 100), transform="rotate(15 134 516)") + face(108, 590, 30)
            + ellipse(70, 660, 14, 8, w, stroke=line, stroke_width=4) + ellipse(146, 660, 14, 8, w, stroke=line,
                                                                              stroke_width=4))


def p03():  # chick
    c = P("honey", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 48 630 C 40 576 70 540 108 540 C 146 540 172 576 164 630 C 154 666 60 666 48 630 Z", c)
    o.fill("M 102 544 C 96 526 104 516 112 520 C 114 508 128 512 120 530 Z", c)
    return (o.render() + face(106, 588, 32, mouth=False)
            + shape("M 98 600 L 116 600 L 107 612 Z", P("amber", 500), P("coffee", 500), 4)
            + shape("M 52 612 C 40 600 34 620 48 632 Z", P("honey", 600))
            + shape("M 160 612 C 172 600 178 620 164 632 Z", P("honey", 600))
            + stroke("M 88 664 L 88 680 M 80 682 L 96 682 M 124 664 L 124 680 M 116 682 L 132 682", P("amber", 500), 5))


def p04():  # crab
    c = P("cherry", 500)
    o = Outlined(line_of(c), LW)
    for side in (-1, 1):
        x = 108 + side * 54
        o.limb("M %s 616 L %s 646" % (108 + side * 40, 108 + side * 62), c, 10)
        o.limb("M %s 624 L %s 660" % (108 + side * 30, 108 + side * 44), c, 10)
        o.limb("M %s 600 C %s 580 %s 560 %s 548" % (108 + side * 42, x + side * 6, x, x - side * 4), c, 12)
        o.fill("M %s 548 C %s 520 %s 514 %s 530 L %s 546 L %s 550 C %s 566 %s 566 %s 548 Z" % (
            x, x - 20, x + 18, x + 18, x + 4, x + 22, x + 16, x - 16, x), c)
    o.fill("M 54 626 C 50 586 78 572 108 572 C 138 572 166 586 162 626 C 150 650 66 650 54 626 Z", c)
    o.limb("M 92 574 L 88 552", c, 8)
    o.limb("M 124 574 L 128 552", c, 8)
    return (o.render() + circle(88, 550, 10, WHITE, stroke=line_of(c), stroke_width=4) + circle(88, 552, 5, INK)
            + circle(128, 550, 10, WHITE, stroke=line_of(c), stroke_width=4) + circle(128, 552, 5, INK)
            + stroke("M 98 612 Q 108 620 118 612", INK, 4) + ellipse(78, 614, 7, 4, P("strawberry", 300))
            + ellipse(138, 614, 7, 4, P("strawberry", 300)))


def p05():  # cat
    c = P("amber", 500)
    o = Outlined(line_of(c), LW)
    o.limb("M 150 650 C 186 640 190 600 172 580", c, 16)
    o.fill("M 56 664 C 48 620 66 588 104 588 C 142 588 160 620 152 664 Z", c)
    o.fill("M 52 560 C 50 530 58 512 62 504 L 86 526 L 124 526 L 148 504 C 154 514 160 530 158 560 C 158 596 134 606 "
           "106 606 C 78 606 54 596 52 560 Z", c)
    return (o.render() + path("M 66 516 L 80 530 L 66 534 Z", fill=P("strawberry", 300))
            + path("M 144 516 L 130 530 L 144 534 Z", fill=P("strawberry", 300))
            + stroke("M 90 530 L 94 546 M 106 526 L 106 544 M 122 530 L 118 546", shade(c, 0.25), 5)
            + face(106, 566, 30, mouth=False)
            + stroke("M 98 580 Q 102 586 106 580 Q 110 586 114 580", INK, 3.5)
            + path("M 102 574 L 110 574 L 106 579 Z", fill=P("strawberry", 500))
            + stroke("M 64 576 L 40 572 M 64 584 L 42 590 M 148 576 L 172 572 M 148 584 L 170 590", P("ink", 500), 2.5)
            + stroke("M 86 664 L 86 646 M 124 664 L 124 646", shade(c, 0.4), 4))


def p06():  # puppy
    c = P("coffee", 300)
    ear = P("coffee", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 54 666 C 46 626 66 600 106 600 C 146 600 166 626 158 666 Z", c)
    o.fill("M 56 566 C 54 530 76 512 106 512 C 136 512 158 530 156 566 C 156 600 134 612 106 612 C 78 612 56 600 56 "
           "566 Z", c)
    o.fill("M 60 528 C 40 530 34 574 50 586 C 62 580 68 556 72 530 Z", ear)
    o.fill("M 152 528 C 172 530 178 574 162 586 C 150 580 144 556 140 530 Z", ear)
    return (o.render() + ellipse(106, 586, 26, 18, P("coffee", 50)) + face(106, 560, 34, mouth=False)
            + ellipse(106, 578, 8, 6, INK) + stroke("M 98 592 Q 106 598 114 592", INK, 3.5)
            + path("M 102 596 C 102 610 112 610 112 596 Z", fill=P("strawberry", 500))
            + ellipse(130, 532, 12, 8, ear, opacity=0.8))


def p07():  # jellyfish
    c = P("violet", 200)
    out = []
    for i, x in enumerate((74, 92, 110, 128, 146)):
        out.append(stroke("M %s 560 C %s 590 %s 610 %s 640" % (x, x - 10, x + 10, x - 4), P("violet", 400), 7))
    o = Outlined(P("violet", 500), LW)
    o.fill("M 50 566 C 48 510 80 482 110 482 C 140 482 172 510 170 566 C 150 578 70 578 50 566 Z", c)
    return ("".join(out) + o.render() + face(110, 532, 30)
            + ellipse(82, 508, 12, 7, WHITE, opacity=0.6, transform="rotate(-30 82 508)"))


def p08():  # turtle
    c = P("green", 500)
    shell = P("green", 600)
    o = Outlined(line_of(c), LW)
    o.fill("M 150 640 C 160 600 186 600 190 622 C 192 640 170 650 150 650 Z", c)
    o.limb("M 60 652 L 52 672", c, 18)
    o.limb("M 136 652 L 144 672", c, 18)
    o.fill("M 36 650 C 36 596 70 570 98 570 C 126 570 160 596 160 650 Z", shell)
    out = [o.render()]
    for (x, y, r) in ((98, 606, 18), (64, 630, 12), (132, 630, 12)):
        out.append(path("M " + " L ".join("%.1f %.1f" % (x + r * math.cos(math.radians(60 * i)),
                                                         y + r * math.sin(math.radians(60 * i))) for i in range(6))
                        + " Z", fill=P("green", 50), opacity=0.55))
    out.append(path("M 30 650 L 166 650 L 160 662 L 36 662 Z", fill=P("honey", 300)))
    out.append(circle(176, 618, 4.5, INK))
    out.append(stroke("M 172 634 Q 178 638 184 632", INK, 3))
    return "".join(out)


def p09():  # starfish
    c = P("strawberry", 300)
    return (shape(star_d(104, 604, 70, 34), c, P("strawberry", 600), 6)
            + "".join(circle(104 + 44 * math.cos(math.radians(-90 + 72 * i)), 604 + 44 * math.sin(math.radians(-90 + 72 *
                                                                                                               i)), 4,
                             P("strawberry", 100)) for i in range(5))
            + face(104, 606, 24))


def p10():  # snail
    shell = P("honey", 300)
    c = P("violet", 200)
    o = Outlined(P("violet", 500), LW)
    o.fill("M 30 664 C 30 640 60 632 100 632 L 160 632 C 176 620 170 590 180 570 C 190 556 200 566 198 590 L 196 640 "
           "C 196 660 180 668 150 668 L 44 668 C 34 668 30 668 30 664 Z", c)
    o.limb("M 184 572 L 178 544", c, 6)
    o.limb("M 194 572 L 200 544", c, 6)
    return (o.render() + circle(178, 540, 6, INK) + circle(200, 540, 6, INK)
            + circle(110, 600, 52, shell, stroke=P("honey", 700), stroke_width=6)
            + stroke("M 110 600 C 124 600 126 616 112 620 C 92 624 84 600 96 586 C 112 568 144 580 146 604 C 148 634 "
                     "112 646 90 636", P("honey", 700), 6)
            + stroke("M 182 600 Q 188 606 194 600", INK, 3))


def p11():  # hamster
    c = P("honey", 300)
    belly = P("honey", 50)
    o = Outlined(line_of(P("coffee", 300)), LW)
    o.circle(64, 546, 16, P("coffee", 300))
    o.circle(148, 546, 16, P("coffee", 300))
    o.fill("M 40 626 C 36 570 66 540 106 540 C 146 540 176 570 172 626 C 166 664 46 664 40 626 Z", c)
    return (o.render() + circle(64, 546, 7, P("strawberry", 300)) + circle(148, 546, 7, P("strawberry", 300))
            + ellipse(106, 630, 40, 28, belly) + face(106, 586, 38)
            + ellipse(106, 596, 4, 3, P("strawberry", 500))
            + ellipse(86, 636, 9, 6, P("strawberry", 100)) + ellipse(126, 636, 9, 6, P("strawberry", 100)))


def p12():  # parrot
    c = P("green", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 96 616 L 84 684 L 104 676 L 112 690 L 120 620 Z", P("blue", 500))
    o.fill("M 64 600 C 56 548 80 516 110 516 C 142 516 156 546 150 586 C 146 626 126 650 104 650 C 82 650 68 632 64 "
           "600 Z", c)
    o.fill("M 80 600 C 70 620 78 646 100 648 C 108 630 104 610 80 600 Z", P("honey", 500))
    return (o.render() + shape("M 142 552 C 170 552 176 580 160 596 C 156 580 148 574 138 574 Z", P("honey", 600),
                               P("coffee", 500), 4)
            + ellipse(120, 542, 22, 14, P("cherry", 500), opacity=0.9)
            + circle(122, 548, 7, INK) + circle(120, 546, 2.5, WHITE)
            + shape("M 104 528 C 96 506 104 496 114 500 C 118 490 130 496 124 516 Z", P("cherry", 500))
            + stroke("M 70 654 L 150 654", P("coffee", 700), 10) + stroke("M 96 650 L 96 660 M 114 650 L 114 660",
                                                                          P("amber", 500), 5))


def p13():  # rubber duck
    c = P("honey", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 36 620 C 36 660 80 672 114 672 C 154 672 176 650 172 612 C 166 590 140 600 120 604 C 100 608 40 590 36 "
           "620 Z", c)
    o.circle(120, 560, 40, c)
    o.fill("M 150 560 C 170 554 188 560 190 572 C 180 584 160 582 150 576 Z", P("amber", 500))
    return (o.render() + circle(128, 548, 6, INK) + circle(126, 546, 2, WHITE)
            + shape("M 70 620 C 80 600 110 602 120 624 C 100 636 80 634 70 620 Z", P("honey", 600))
            + ellipse(112, 574, 8, 5, P("strawberry", 300), opacity=0.8))


def p14():  # baby whale, nudged right so its tail stays on the canvas
    return '<g transform="translate(14 0)">%s</g>' % _whale()


def _whale():
    c = P("blue", 500)
    o = Outlined(line_of(c), LW)
    o.fill("M 30 576 C 14 556 14 536 22 532 C 34 540 44 556 48 574 Z", c)
    o.fill("M 40 600 C 40 562 80 548 116 552 C 160 556 180 590 176 624 C 172 656 140 670 104 668 C 66 666 40 644 40 "
           "600 Z", c)
    return (o.render() + path("M 60 636 C 80 664 150 668 172 630 C 150 650 90 652 60 636 Z", fill=P("blue", 50))
            + face(132, 612, 26)
            + stroke("M 104 548 C 100 530 96 520 86 512 M 104 548 C 108 530 116 520 126 514", P("blue", 500), 6)
            + circle(84, 506, 6, P("blue", 50), stroke=P("blue", 500), stroke_width=3)
            + circle(128, 508, 5, P("blue", 50), stroke=P("blue", 500), stroke_width=3))


PAL_SCALE = 1.18


def _scaled(fn):
    # Pals are drawn small and scaled up round the ground point beside the octopus.
    def draw():
        return '<g transform="translate(100 688) scale(%s) translate(-100 -688)">%s</g>' % (PAL_SCALE, fn())
    return draw


LAYERS = {name: _scaled(fn) for name, fn in globals().items()
          if len(name) == 3 and name[0] == "p" and name[1:].isdigit() and callable(fn)}
