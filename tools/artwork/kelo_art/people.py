"""A friendly flat person bust for the preset avatars, drawn on a 1000 x 1001 half canvas.

person(**look) returns SVG for one person: hair behind, shoulders and clothes, neck, head, face,
hair in front, accessories. The face sits at (500, 450) so circle crops keep it centred.
"""

from .svg import P, INK, WHITE, circle, ellipse, path, rect, stroke, star_d, heart_d, mix, tint, shade

CX, CY = 500, 450
RX, RY = 172, 192
LW = 10

SKIN = {
    "porcelain": mix(P("coffee", 50), P("coffee", 100), 0.5),
    "light": P("coffee", 100),
    "warm": mix(P("coffee", 100), P("coffee", 300), 0.45),
    "tan": P("coffee", 300),
    "brown": mix(P("coffee", 300), P("coffee", 500), 0.55),
    "deep": mix(P("coffee", 500), P("coffee", 700), 0.6),
}

HAIR = {
    "black": P("ink", 800),
    "brown": P("coffee", 700),
    "chestnut": mix(P("coffee", 500), P("coffee", 700), 0.5),
    "ginger": mix(P("coffee", 500), P("amber", 500), 0.45),
    "blonde": P("honey", 600),
    "grey": P("ink", 300),
    "violet": P("violet", 500),
    "pink": P("strawberry", 300),
    "blue": P("blue", 500),
}


def line(c):
    return shade(c, 0.45)


def shape(d, fill, width=LW, **kw):
    return path(d, fill=fill, stroke=line(fill), stroke_width=width, stroke_linejoin="round", **kw)


# --- hair -------------------------------------------------------------------------------------------------

def hair_back(style, c):
    if style == "bob":
        return shape("M 300 650 C 270 520 270 330 340 270 C 420 200 580 200 660 270 C 730 330 730 520 700 650 "
                     "C 640 676 360 676 300 650 Z", c)
    if style in ("long", "wavy"):
        edge = ("C 730 780 700 860 660 900 C 600 930 400 930 340 900 C 300 860 270 780 290 660"
                if style == "long" else
                "C 760 760 700 800 720 860 C 700 920 620 930 600 900 C 560 930 440 930 400 900 C 380 930 300 920 280 "
                "860 C 300 800 240 760 290 660")
        return shape("M 290 660 C 250 500 270 320 340 262 C 420 196 580 196 660 262 C 730 320 750 500 710 660 "
                     + edge + " Z", c)
    if style == "afro":
        bumps = []
        import math
        for i in range(14):
            a = math.radians(-200 + i * 220 / 13)
            bumps.append(circle(500 + 240 * math.cos(a), 420 + 230 * math.sin(a), 92, c, stroke=line(c),
                                stroke_width=LW))
        return "".join(bumps) + circle(500, 420, 240, c)
    if style == "ponytail":
        return shape("M 640 300 C 760 300 800 420 780 560 C 770 640 730 700 700 720 C 720 640 720 560 690 470 Z", c)
    if style == "pigtails":
        return (shape("M 320 420 C 230 410 190 500 210 590 C 224 650 260 680 290 690 C 280 620 300 520 340 470 Z", c)
                + shape("M 680 420 C 770 410 810 500 790 590 C 776 650 740 680 710 690 C 720 620 700 520 660 470 Z",
                        c))
    if style == "braids":
        out = []
        for x in (330, 670):
            for k in range(6):
                out.append(ellipse(x + (8 if k % 2 else -8) * (1 if x < 500 else -1), 560 + k * 52, 40, 34, c,
                                   stroke=line(c), stroke_width=LW))
        return "".join(out)
    if style == "bun":
        return circle(500, 222, 86, c, stroke=line(c), stroke_width=LW)
    return ""


def hair_front(style, c, dx=0):
    top = "M 318 500 C 300 320 380 232 500 232 C 620 232 700 320 682 500 "
    fringes = {
        "short": "C 670 420 650 360 610 330 C 540 360 420 360 360 330 C 336 380 326 440 318 500 Z",
        "side": "C 672 400 640 330 600 312 C 520 360 420 380 340 400 C 330 430 322 460 318 500 Z",
        "bob": "C 670 420 660 380 640 372 C 560 392 440 392 360 372 C 340 380 330 420 318 500 Z",
        "long": "C 676 400 640 330 560 300 C 520 340 440 380 350 390 C 332 420 322 460 318 500 Z",
        "wavy": "C 676 400 640 330 560 300 C 520 340 440 380 350 390 C 332 420 322 460 318 500 Z",
        "middle": "C 676 400 620 320 500 298 C 380 320 324 400 318 500 Z",
        "tight": "C 676 400 620 300 500 300 C 380 300 324 400 318 500 Z",
        "spiky": "L 660 300 L 620 330 L 600 290 L 560 326 L 520 288 L 490 326 L 450 290 L 420 330 L 380 296 L 350 340 "
                 "C 330 380 322 440 318 500 Z",
        "curly": "C 676 400 640 340 600 350 C 580 320 540 330 520 350 C 500 320 460 330 440 350 C 420 320 380 330 370 "
                 "360 C 330 360 320 420 318 500 Z",
    }
    if style == "bald":
        return (shape("M 330 470 C 326 420 340 380 356 372 C 350 420 352 450 360 480 Z", c, 8)
                + shape("M 670 470 C 674 420 660 380 644 372 C 650 420 648 450 640 480 Z", c, 8))
    if style == "afro":
        return shape(top + "C 670 420 640 350 600 350 C 560 330 540 346 500 340 C 460 346 440 330 400 350 C 360 350 "
                     "330 420 318 500 Z", c)
    if style in ("bun", "ponytail"):
        key = "tight"
    elif style in ("pigtails",):
        key = "bob"
    elif style == "braids":
        key = "middle"
    else:
        key = style if style in fringes else "short"
    out = shape(top + fringes[key], c)
    # A soft shine on the hair.
    out += stroke("M 410 268 C 440 254 470 250 500 250", tint(c, 0.35), 12, opacity=0.8)
    if style == "bob" or style == "pigtails":
        out += shape("M 318 480 C 310 560 316 610 330 640 C 350 620 356 560 352 470 Z", c, 8)
        out += shape("M 682 480 C 690 560 684 610 670 640 C 650 620 644 560 648 470 Z", c, 8)
    if style in ("long", "wavy", "middle", "braids"):
        out += shape("M 318 480 C 306 560 310 640 326 700 C 352 660 360 560 350 440 Z", c, 8)
        out += shape("M 682 480 C 694 560 690 640 674 700 C 648 660 640 560 650 440 Z", c, 8)
    return out


# --- body ---------------------------------------------------------------------------------------------------

def open_bottom(d_open, fill, width=LW):
    """A shape standing on the picture's bottom edge: filled, and outlined everywhere except along that
    edge, so no stroke spills past the picture."""
    return path(d_open + " Z", fill=fill) + path(d_open, fill="none", stroke=line(fill), stroke_width=width,
                                                 stroke_linejoin="round", stroke_linecap="butt")


def shoulders(cloth, style="tee", skin="#000"):
    body = "M 150 1001 C 156 840 290 752 500 752 C 710 752 844 840 850 1001"
    out = [open_bottom(body, cloth)]
    if style == "tee":
        out.append(shape("M 420 756 C 440 800 560 800 580 756 Z", skin, 8))
    elif style == "collar":
        out.append(shape("M 430 754 L 500 830 L 400 830 L 380 770 Z", WHITE, 8))
        out.append(shape("M 570 754 L 500 830 L 600 830 L 620 770 Z", WHITE, 8))
        out.append(circle(500, 880, 10, line(cloth)))
        out.append(circle(500, 950, 10, line(cloth)))
    elif style == "hoodie":
        out.append(shape("M 330 790 C 360 740 640 740 670 790 C 620 830 380 830 330 790 Z", shade(cloth, 0.15), 8))
        out.append(stroke("M 460 810 L 452 900 M 540 810 L 548 900", WHITE, 10))
    elif style == "sweater":
        out.append(shape("M 410 752 C 430 800 570 800 590 752 L 600 770 C 570 830 430 830 400 770 Z",
                         shade(cloth, 0.15), 8))
        for x in (200, 800):
            out.append(stroke("M %s 900 L %s 990" % (x, x + (20 if x < 500 else -20)), shade(cloth, 0.2), 8))
    elif style == "overalls":
        out.append(shape("M 420 756 C 440 800 560 800 580 756 Z", skin, 8))
        out.append(open_bottom("M 330 1001 L 340 880 L 660 880 L 670 1001", P("blue", 500), 8))
        out.append(stroke("M 350 890 L 320 780 M 650 890 L 680 780", P("blue", 500), 26))
        out.append(circle(356, 900, 12, P("honey", 500)) + circle(644, 900, 12, P("honey", 500)))
    elif style == "dress":
        out.append(shape("M 400 760 C 420 840 470 850 500 820 C 530 850 580 840 600 760 Z", skin, 8))
    return "".join(out)


# --- face ---------------------------------------------------------------------------------------------------

def face(skin, dx=0, mood="smile", brows_col=INK, freckles=False, lashes=False):
    out = []
    ex = (430 + dx, 570 + dx)
    for x in ex:
        out.append(ellipse(x, 468, 20, 26, INK))
        out.append(circle(x - 6, 458, 7, WHITE))
    if lashes:
        for x, s in ((ex[0], -1), (ex[1], 1)):
            out.append(stroke("M %s %s L %s %s" % (x + s * 16, 452, x + s * 32, 438), INK, 7))
    for x, s in ((ex[0], -1), (ex[1], 1)):
        out.append(stroke("M %s 410 Q %s 396 %s 408" % (x - 26, x, x + 26), brows_col, 10))
    out.append(stroke("M %s 512 Q %s 530 %s 522" % (500 + dx - 8, 500 + dx + 4, 500 + dx + 14), shade(skin, 0.25),
                      8))
    mx = 500 + dx
    if mood == "grin":
        out.append(path("M %s 560 Q %s 620 %s 560 Z" % (mx - 48, mx, mx + 48), fill=P("strawberry", 600),
                        stroke=INK, stroke_width=8, stroke_linejoin="round"))
        out.append(path("M %s 564 L %s 564 L %s 576 L %s 576 Z" % (mx - 40, mx + 40, mx + 34, mx - 34), fill=WHITE))
    elif mood == "open":
        out.append(ellipse(mx, 576, 20, 16, P("strawberry", 600), stroke=INK, stroke_width=8))
    else:
        out.append(stroke("M %s 562 Q %s 596 %s 562" % (mx - 36, mx, mx + 36), INK, 9))
    out.append(ellipse(390 + dx, 548, 30, 17, P("strawberry", 300), opacity=0.55))
    out.append(ellipse(610 + dx, 548, 30, 17, P("strawberry", 300), opacity=0.55))
    if freckles:
        for (x, y) in ((380, 520), (398, 532), (372, 538), (620, 520), (602, 532), (628, 538)):
            out.append(circle(x + dx, y, 4.5, shade(skin, 0.3)))
    return "".join(out)


def head(skin):
    return (circle(CX - RX + 4, 476, 38, skin, stroke=line(skin), stroke_width=LW)
            + circle(CX + RX - 4, 476, 38, skin, stroke=line(skin), stroke_width=LW)
            + ellipse(CX, CY, RX, RY, skin, stroke=line(skin), stroke_width=LW))


def neck(skin):
    return shape("M 440 640 L 440 770 C 470 790 530 790 560 770 L 560 640 Z", shade(skin, 0.08), 8)


# --- accessories --------------------------------------------------------------------------------------------

def glasses(colour=P("ink", 800), dx=0, shape_="round"):
    out = []
    for x in (430 + dx, 570 + dx):
        if shape_ == "round":
            out.append(circle(x, 468, 52, P("blue", 50), opacity=0.25))
            out.append(circle(x, 468, 52, "none", stroke=colour, stroke_width=10))
        else:
            out.append(rect(x - 56, 428, 112, 82, "none", rx=22, stroke=colour, stroke_width=12))
    out.append(stroke("M %s 462 Q %s 448 %s 462" % (482 + dx, 500 + dx, 518 + dx), colour, 10))
    out.append(stroke("M %s 460 L 330 450 M %s 460 L 670 450" % (378 + dx, 622 + dx), colour, 10))
    return "".join(out)


def earrings(colour=P("honey", 500)):
    return (circle(CX - RX + 2, 530, 14, colour, stroke=line(colour), stroke_width=5)
            + circle(CX + RX - 2, 530, 14, colour, stroke=line(colour), stroke_width=5))


def flower(x, y, r, petal, centre=P("honey", 500)):
    import math
    out = []
    for i in range(5):
        a = math.radians(i * 72 - 90)
        out.append(circle(x + r * 0.8 * math.cos(a), y + r * 0.8 * math.sin(a), r * 0.6, petal, stroke=line(petal),
                          stroke_width=6))
    out.append(circle(x, y, r * 0.45, centre, stroke=line(centre), stroke_width=6))
    return "".join(out)


def headband(colour):
    return stroke("M 330 380 C 360 280 640 280 670 380", line(colour), 44) + stroke(
        "M 330 380 C 360 280 640 280 670 380", colour, 28)


def cap(colour, facing=1):
    brim = ("M 500 300 C 600 296 720 300 780 330 C 740 350 640 346 520 340 Z" if facing > 0 else
            "M 500 300 C 400 296 280 300 220 330 C 260 350 360 346 480 340 Z")
    return (shape("M 312 340 C 310 230 400 190 500 190 C 600 190 690 230 688 340 C 600 320 400 320 312 340 Z", colour)
            + shape(brim, shade(colour, 0.12)) + circle(500, 190, 16, shade(colour, 0.2)))


def beanie(colour, pom=P("honey", 500)):
    out = [shape("M 318 360 C 312 240 400 176 500 176 C 600 176 688 240 682 360 Z", colour),
           shape("M 306 340 C 400 320 600 320 694 340 L 700 400 C 600 380 400 380 300 400 Z", shade(colour, 0.12))]
    for x in range(330, 690, 30):
        out.append(stroke("M %s 350 L %s 384" % (x, x), shade(colour, 0.25), 6))
    out.append(circle(500, 168, 50, pom, stroke=line(pom), stroke_width=LW))
    return "".join(out)


def beret(colour):
    return (shape("M 300 330 C 280 260 360 210 480 206 C 600 202 700 240 700 300 C 700 340 640 344 560 340 C 460 336 "
                  "360 346 300 330 Z", colour) + shape("M 500 206 L 506 170 L 520 172 L 516 206 Z", colour, 6))


def headphones(colour):
    return (stroke("M 320 470 C 300 250 700 250 680 470", line(colour), 44)
            + stroke("M 320 470 C 300 250 700 250 680 470", colour, 28)
            + shape("M 290 420 C 270 420 260 440 260 470 C 260 500 270 520 290 520 L 330 520 L 330 420 Z", colour)
            + shape("M 710 420 C 730 420 740 440 740 470 C 740 500 730 520 710 520 L 670 520 L 670 420 Z", colour))


def sunhat(colour, ribbon):
    return (shape("M 170 350 C 200 300 800 300 830 350 C 800 390 200 390 170 350 Z", colour)
            + shape("M 330 340 C 330 230 400 176 500 176 C 600 176 670 230 670 340 Z", colour)
            + shape("M 332 300 C 420 318 580 318 668 300 L 670 340 C 580 356 420 356 330 340 Z", ribbon, 8))


def sunglasses_on_head(colour=P("strawberry", 500)):
    return (shape("M 360 300 C 360 270 470 270 476 300 C 474 336 370 340 360 300 Z", colour)
            + shape("M 524 300 C 530 270 640 270 640 300 C 630 340 526 336 524 300 Z", colour)
            + stroke("M 476 294 Q 500 282 524 294", colour, 10))


def beard(colour):
    return shape("M 340 520 C 350 640 420 670 500 672 C 580 670 650 640 660 520 C 640 580 600 600 560 590 C 540 576 "
                 "460 576 440 590 C 400 600 360 580 340 520 Z", colour, 8)


def mustache(colour, dx=0):
    d = ("M {m} 542 C {a} 528 {b} 526 {c} 548 C {d} 572 {e} 570 {m} 560 C {f} 570 {g} 572 {h} 548 C {i} 526 {j} 528 {m} "
         "542 Z").format(m=500 + dx, a=480 + dx, b=432 + dx, c=414 + dx, d=430 + dx, e=474 + dx, f=526 + dx, g=570 + dx,
                         h=586 + dx, i=568 + dx, j=520 + dx)
    return shape(d, colour, 6)


def bow(colour, x=620, y=280):
    return (shape("M %s %s L %s %s L %s %s Z" % (x, y, x - 60, y - 40, x - 60, y + 40), colour)
            + shape("M %s %s L %s %s L %s %s Z" % (x, y, x + 60, y - 40, x + 60, y + 40), colour)
            + circle(x, y, 18, shade(colour, 0.1), stroke=line(colour), stroke_width=6))


def star_clip(colour=P("honey", 500), x=640, y=320):
    return path(star_d(x, y, 40, 18), fill=colour, stroke=line(colour), stroke_width=7, stroke_linejoin="round")


def person(skin="light", hair="brown", hair_style="short", cloth=P("violet", 500), cloth_style="tee", dx=0,
           mood="smile", extras=(), freckles=False, lashes=False):
    s = SKIN[skin]
    h = HAIR[hair]
    out = [hair_back(hair_style, h), head(s)]
    if "beard" in extras:
        out.append(beard(h))
    out.append(face(s, dx, mood, brows_col=shade(h, 0.3) if hair != "grey" else P("ink", 500), freckles=freckles,
                    lashes=lashes))
    if "mustache" in extras:
        out.append(mustache(h, dx))
    if "cap" not in extras and "beanie" not in extras and "sunhat" not in extras:
        out.append(hair_front(hair_style, h, dx))
    for extra in extras:
        if extra == "glasses":
            out.append(glasses(dx=dx))
        elif extra == "square-glasses":
            out.append(glasses(colour=P("coffee", 700), dx=dx, shape_="square"))
        elif extra == "earrings":
            out.append(earrings())
        elif extra.startswith("flower:"):
            family, step = extra.split(":")[1].split("-")
            out.append(flower(640, 300, 44, P(family, int(step))))
        elif extra.startswith("headband:"):
            out.append(headband(P(extra.split(":")[1], 500)))
        elif extra.startswith("cap:"):
            out.append(cap(P(extra.split(":")[1], 500), 1 if dx >= 0 else -1))
        elif extra.startswith("beanie:"):
            out.append(beanie(P(extra.split(":")[1], 500 if extra.split(":")[1] != "violet" else 400)))
        elif extra.startswith("beret:"):
            out.append(beret(P(extra.split(":")[1], 500)))
        elif extra.startswith("headphones:"):
            out.append(headphones(P(extra.split(":")[1], 500)))
        elif extra.startswith("sunhat"):
            out.append(sunhat(P("honey", 300), P("strawberry", 300)))
        elif extra == "sunglasses":
            out.append(sunglasses_on_head())
        elif extra.startswith("bow:"):
            out.append(bow(P(extra.split(":")[1], 500)))
        elif extra == "star":
            out.append(star_clip())
    # The head sits a little low on a short neck, and the whole bust is scaled up from the bottom edge so
    # the face fills a circle crop.
    head_group = '<g transform="translate(0 34)">' + "".join(out) + "</g>"
    bust = shoulders(cloth, cloth_style, s) + neck(s)
    if hair_style in ("long", "wavy", "braids"):
        bust = '<g transform="translate(0 34)">' + hair_back(hair_style, h) + "</g>" + bust
        head_group = head_group.replace(hair_back(hair_style, h), "", 1)
    return '<g transform="translate(500 1001) scale(1.1) translate(-500 -1001)">' + bust + head_group + "</g>"
