"""Gift foods for the octopus (1024 x 1024 each): shrimp, fish, crab and a square snack."""

import math
import os

from .svg import P, INK, WHITE, Outlined, circle, document, ellipse, path, rect, stroke, tint, shade, mix

SIZE = 1024
LW = 22


def line_of(c):
    return shade(c, 0.5)


def eye(x, y, r=34):
    return circle(x, y, r, INK) + circle(x - r * 0.3, y - r * 0.35, r * 0.35, WHITE)


def blush(x, y, rx=40, ry=22):
    return ellipse(x, y, rx, ry, P("strawberry", 300), opacity=0.8)


def shrimp():
    c = mix(P("strawberry", 300), P("amber", 500), 0.45)
    light = tint(c, 0.5)
    cx0, cy0, rad = 520, 540, 230

    def at(deg):
        a = math.radians(deg)
        return cx0 + rad * math.cos(a), cy0 + rad * math.sin(a)

    o = Outlined(line_of(c), LW)
    # Tail fan at the end of the curl, pointing right.
    tx, ty = at(-305)
    o.fill("M %d %d C %d %d %d %d %d %d C %d %d %d %d %d %d C %d %d %d %d %d %d Z" % (
        tx - 20, ty - 30, tx + 60, ty - 120, tx + 150, ty - 90, tx + 170, ty - 40,
        tx + 140, ty, tx + 170, ty + 60, tx + 150, ty + 110, tx + 80, ty + 120, tx, ty + 60, tx - 20, ty - 30), c)
    # The body: a tube that thins from the head to the tail.
    steps = 14
    for i in range(steps):
        a0 = -40 - i * (265 / steps)
        a1 = -40 - (i + 1) * (265 / steps)
        (x0, y0), (x1, y1) = at(a0), at(a1)
        thick = 250 - i * (150 / steps)
        o.limb("M %.1f %.1f L %.1f %.1f" % (x0, y0, x1, y1), c, round(thick))
    hx, hy = at(-40)
    o.fill("M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f Z" % (
        hx - 120, hy + 20, hx - 100, hy - 150, hx + 80, hy - 160, hx + 150, hy - 40,
        hx + 180, hy + 60, hx + 40, hy + 130, hx - 120, hy + 20), c)
    out = [stroke("M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f" % (hx + 60, hy - 120, hx + 100, hy - 250, hx + 180,
                                                                    hy - 290, hx + 270, hy - 280), line_of(c), 14),
           stroke("M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f" % (hx + 110, hy - 90, hx + 180, hy - 190, hx + 240,
                                                                    hy - 210, hx + 300, hy - 190), line_of(c), 14)]
    # Little legs on the inside of the curl.
    for deg in (-120, -150, -180, -210, -240):
        a = math.radians(deg)
        x0, y0 = cx0 + (rad - 60) * math.cos(a), cy0 + (rad - 60) * math.sin(a)
        x1, y1 = cx0 + (rad - 150) * math.cos(a + 0.25), cy0 + (rad - 150) * math.sin(a + 0.25)
        out.append(stroke("M %.1f %.1f L %.1f %.1f" % (x0, y0, x1, y1), line_of(c), 16))
    out.append(o.render())
    # Shell bands across the back.
    for deg in (-95, -125, -155, -185, -215, -245, -275):
        a = math.radians(deg)
        thick = (250 - (abs(deg) - 40) / 265 * 150) / 2 - 34
        x0, y0 = cx0 + (rad + thick) * math.cos(a), cy0 + (rad + thick) * math.sin(a)
        x1, y1 = cx0 + (rad - thick * 0.2) * math.cos(a - 0.12), cy0 + (rad - thick * 0.2) * math.sin(a - 0.12)
        out.append(stroke("M %.1f %.1f L %.1f %.1f" % (x0, y0, x1, y1), light, 18))
    out.append(eye(hx + 40, hy - 50, 34))
    out.append(blush(hx + 90, hy + 20, 30, 17))
    out.append(stroke("M %.1f %.1f Q %.1f %.1f %.1f %.1f" % (hx + 100, hy + 50, hx + 120, hy + 70, hx + 140, hy + 40),
                      INK, 12))
    return "".join(out)


def fish():
    c = P("blue", 500)
    belly = P("blue", 50)
    o = Outlined(line_of(c), LW)
    o.fill("M 760 512 C 820 420 900 380 950 380 C 920 460 920 560 950 640 C 900 640 820 600 760 512 Z", c)
    o.fill("M 470 300 C 520 220 620 210 680 250 C 640 290 600 320 560 340 Z", c)
    o.fill("M 110 512 C 150 340 330 260 500 260 C 680 260 800 380 800 512 C 800 650 680 764 500 764 C 330 764 150 684 "
           "110 512 Z", c)
    out = [o.render(),
           path("M 170 560 C 260 690 400 730 520 730 C 650 730 740 660 770 580 C 640 640 360 650 170 560 Z",
                fill=belly, opacity=0.9)]
    for (x, y) in ((480, 420), (560, 470), (480, 520), (640, 420), (640, 520), (560, 370)):
        out.append(path("M %s %s A 40 40 0 0 1 %s %s" % (x - 30, y, x + 30, y), fill="none", stroke=tint(c, 0.35),
                        stroke_width=14, stroke_linecap="round"))
    out.append(path("M 400 520 C 440 560 460 600 420 640 C 390 600 380 560 400 520 Z", fill=shade(c, 0.15)))
    out.append(eye(280, 450, 44))
    out.append(blush(300, 540))
    out.append(stroke("M 190 540 Q 220 570 250 548", INK, 14))
    out.append(circle(120, 330, 22, "none", stroke=P("blue", 500), stroke_width=10))
    out.append(circle(70, 250, 14, "none", stroke=P("blue", 500), stroke_width=8))
    return "".join(out)


def crab():
    c = P("cherry", 500)
    o = Outlined(line_of(c), LW)
    for side in (-1, 1):
        for k, (y0, y1, x1) in enumerate(((600, 700, 260), (650, 790, 250), (700, 860, 200))):
            o.limb("M %s %s L %s %s" % (512 + side * 230, y0, 512 + side * (x1 + 80), y1), c, 44)
        x = 512 + side * 330
        o.limb("M %s 520 C %s 460 %s 380 %s 330" % (512 + side * 250, x, x, x - side * 10), c, 54)
        o.fill("M {x} 330 C {a} 220 {b} 190 {c} 240 L {d} 320 L {e} 330 C {f} 400 {g} 400 {x} 330 Z".format(
            x=x, a=x - side * 100, b=x + side * 70, c=x + side * 90, d=x + side * 20, e=x + side * 100,
            f=x + side * 70, g=x - side * 60), c)
    o.fill("M 200 560 C 200 420 340 380 512 380 C 684 380 824 420 824 560 C 824 700 684 760 512 760 C 340 760 200 700 "
           "200 560 Z", c)
    o.limb("M 440 400 L 420 300", c, 36)
    o.limb("M 584 400 L 604 300", c, 36)
    return (o.render() + circle(420, 290, 50, WHITE, stroke=line_of(c), stroke_width=16) + eye(424, 296, 28)
            + circle(604, 290, 50, WHITE, stroke=line_of(c), stroke_width=16) + eye(600, 296, 28)
            + blush(370, 580) + blush(654, 580)
            + stroke("M 462 590 Q 512 640 562 590", INK, 16)
            + ellipse(380, 470, 60, 26, WHITE, opacity=0.35, transform="rotate(-20 380 470)"))


def square():
    c = P("honey", 300)
    nori = P("ink", 800)
    out = [rect(172, 182, 680, 680, line_of(c), rx=120),
           rect(150, 160, 680, 680, c, rx=120, stroke=line_of(c), stroke_width=LW),
           path("M 190 250 C 190 210 220 190 260 190 L 420 190", fill="none", stroke=WHITE, stroke_width=26,
                stroke_linecap="round", opacity=0.6)]
    for (x, y) in ((280, 300), (490, 280), (700, 300), (280, 700), (490, 720), (700, 700)):
        out.append(circle(x, y, 20, shade(c, 0.18)))
    out.append(rect(150, 420, 680, 180, nori, stroke=P("ink", 950), stroke_width=LW))
    out.append(stroke("M 200 450 L 260 570 M 330 450 L 390 570 M 460 450 L 520 570 M 590 450 L 650 570 M 720 450 "
                      "L 780 570", P("ink", 700), 10))
    out.append(eye(390, 360, 30) + eye(590, 360, 30))
    out.append(blush(320, 400, 34, 18) + blush(660, 400, 34, 18))
    out.append(stroke("M 460 380 Q 490 404 520 380", INK, 12))
    return "".join(out)


FOODS = {"shrimp": shrimp, "fish": fish, "crab": crab, "square": square}


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in FOODS.items():
        with open(os.path.join(out_dir, "food-%s.svg" % name), "w") as f:
            f.write(document(SIZE, SIZE, draw()))
