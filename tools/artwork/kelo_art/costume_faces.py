"""Faces (w01-w15), glasses (e01-e12) and mustaches (k01-k04), drawn against the body's eyes."""

from . import octopus as o
from .svg import (P, INK, WHITE, circle, ellipse, path, rect, stroke, group, star_d, heart_d, ellipse_d, mix, tint,
                  shade)

(LX, LY), (RX, RY) = o.EYE_L, o.EYE_R
MX, MY = o.MOUTH
BLUSH = P("strawberry", 500)
MOUTH_SCALE = 1.3


def mouth(svg):
    """Mouths are drawn at a base size and scaled up round the mouth point."""
    return group([svg], transform="translate(%s %s) scale(%s) translate(%s %s)" % (MX, MY, MOUTH_SCALE, -MX, -MY))


def cheeks(opacity=0.7, colour=BLUSH, rx=26, ry=15):
    # The blush reads on every body colour, pale or strong.
    return o.cheeks(colour, opacity * 0.5, rx=rx, ry=ry)


def brows(lift=0, tilt=0, thickness=8, colour=INK, y=None):
    """Two short brows above the eyes; tilt > 0 lowers the inner ends (cross), < 0 raises them (worried)."""
    y = (y if y is not None else LY - 48) - lift
    out = []
    for cx, side in ((LX, -1), (RX, 1)):
        inner = cx - side * 18
        outer = cx + side * 18
        out.append(stroke("M %s %s Q %s %s %s %s" % (outer, y, cx, y - 8, inner, y + tilt), colour, thickness))
    return "".join(out)


def w01():
    return cheeks(0.55) + mouth(o.smile(width=34, depth=14))


def note(x, y, s=1.0, colour=P("violet", 500)):
    return (ellipse(x, y, 13 * s, 10 * s, colour, transform="rotate(-20 %s %s)" % (x, y))
            + stroke("M %s %s L %s %s L %s %s" % (x + 11 * s, y - 3 * s, x + 11 * s, y - 46 * s, x + 28 * s,
                                                   y - 36 * s), colour, 6 * s))


def w02():
    mouth_ = ellipse(MX, MY + 4, 15, 19, P("strawberry", 600), stroke=INK, stroke_width=6)
    tongue = ellipse(MX, MY + 13, 9, 6, P("strawberry", 300))
    return cheeks(0.7) + mouth(mouth_ + tongue) + note(470, 318, 0.9, P("ink", 800)) + note(504, 262, 0.75, P("strawberry", 500))


def w03():
    d = "M %s %s Q %s %s %s %s Z" % (MX - 36, MY - 8, MX, MY + 44, MX + 36, MY - 8)
    teeth = path("M %s %s L %s %s L %s %s Z" % (MX - 30, MY - 5, MX + 30, MY - 5, MX, MY + 4), fill=WHITE)
    return cheeks(0.75) + mouth(path(d, fill=P("strawberry", 600), stroke=INK, stroke_width=7, stroke_linejoin="round")
                                + ellipse(MX, MY + 18, 14, 7, P("strawberry", 300)) + teeth)


def lashes():
    out = []
    for cx, side in ((LX, -1), (RX, 1)):
        for i, (dx, dy, ex, ey) in enumerate(((17, -14, 30, -26), (20, -4, 35, -10))):
            out.append(stroke("M %s %s L %s %s" % (cx + side * dx, LY + dy, cx + side * ex, LY + ey), INK, 6))
    return "".join(out)


def w04():
    return lashes() + cheeks(0.9, rx=28, ry=16) + mouth(o.smile(width=24, depth=10, thickness=7))


def w05():
    tongue = path("M %s %s C %s %s %s %s %s %s Z" % (MX + 2, MY + 2, MX + 2, MY + 30, MX + 24, MY + 30, MX + 24, MY + 2),
                  fill=P("strawberry", 500), stroke=INK, stroke_width=6, stroke_linejoin="round")
    lips = stroke("M %s %s Q %s %s %s %s Q %s %s %s %s" % (MX - 24, MY - 4, MX - 12, MY + 8, MX, MY - 1, MX + 12,
                                                            MY + 8, MX + 24, MY - 4), INK, 7)
    crease = stroke("M %s %s L %s %s" % (MX + 13, MY + 6, MX + 13, MY + 20), P("strawberry", 600), 3)
    return cheeks(0.7) + mouth(tongue + lips + crease)


def w06():
    return (brows(lift=10, tilt=-4) + mouth(ellipse(MX, MY + 6, 11, 14, P("strawberry", 600), stroke=INK,
                                                    stroke_width=6)) + cheeks(0.4))


def blush_lines():
    out = []
    for cx, cy in (o.CHEEK_L, o.CHEEK_R):
        for dx in (-10, 0, 10):
            out.append(stroke("M %s %s L %s %s" % (cx + dx + 4, cy - 8, cx + dx - 4, cy + 8), P("strawberry", 500), 4))
    return "".join(out)


def w07():
    wavy = stroke("M %s %s Q %s %s %s %s Q %s %s %s %s" % (MX - 18, MY, MX - 9, MY + 10, MX, MY + 2, MX + 9,
                                                            MY + 10, MX + 18, MY), INK, 7)
    return cheeks(1.0, rx=32, ry=18) + blush_lines() + mouth(wavy)


def eye_sparkles():
    out = []
    for cx in (LX, RX):
        out.append(path(star_d(cx - 6, LY - 8, 11, 4, points=4), fill=WHITE))
        out.append(circle(cx + 7, LY + 9, 4, WHITE))
    return "".join(out)


def w08():
    return cheeks(0.8) + mouth(o.open_mouth(w=46, h=36)) + eye_sparkles()


def w09():
    smirk = stroke("M %s %s Q %s %s %s %s" % (MX - 20, MY + 2, MX + 4, MY + 14, MX + 24, MY - 8), INK, 7)
    brow_l = stroke("M %s %s Q %s %s %s %s" % (LX - 18, LY - 44, LX, LY - 50, LX + 18, LY - 44), INK, 8)
    brow_r = stroke("M %s %s Q %s %s %s %s" % (RX - 18, RY - 54, RX, RY - 66, RX + 18, RY - 58), INK, 8)
    return cheeks(0.55) + mouth(smirk) + brow_l + brow_r + path(star_d(RX + 46, RY - 64, 14, 5, points=4), fill=P("honey", 600))


def w10():
    flat_mouth = stroke("M %s %s Q %s %s %s %s" % (MX - 16, MY + 2, MX, MY + 10, MX + 16, MY + 2), INK, 7)
    flat = "".join(stroke("M %s %s L %s %s" % (cx - 17, LY - 40, cx + 17, LY - 42 if cx < 300 else LY - 40), INK, 8)
                   for cx in (LX, RX))
    return cheeks(0.45) + flat + mouth(flat_mouth)


def w11():
    out = [cheeks(0.7)]
    for cx in (LX, RX):
        out.append(path(heart_d(cx, LY + 2, 33), fill=P("strawberry", 500), stroke=INK, stroke_width=5))
        out.append(ellipse(cx - 11, LY - 11, 7, 5, WHITE, opacity=0.9))
    out.append(mouth(o.smile(width=36, depth=16)))
    return "".join(out)


def w12():
    cat = stroke("M %s %s Q %s %s %s %s Q %s %s %s %s" % (MX - 22, MY - 4, MX - 11, MY + 10, MX, MY - 2, MX + 11,
                                                           MY + 10, MX + 22, MY - 4), INK, 7)
    return cheeks(0.8, rx=28) + mouth(cat)


def w13():
    return cheeks(0.85, rx=28, ry=16) + mouth(o.open_mouth(w=40, h=30)) + "".join(
        circle(cx + 9, LY - 12, 5, WHITE) for cx in (LX, RX))


def w14():
    out = [brows(lift=2, tilt=-10)]
    for cx in (LX, RX):
        out.append(path("M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
            cx + 6, LY + 22, cx - 6, LY + 44, cx - 6, LY + 60, cx + 6, LY + 60, cx + 18, LY + 60, cx + 18, LY + 44,
            cx + 6, LY + 22), fill=P("blue", 500), opacity=0.85))
        out.append(circle(cx + 2, LY + 48, 3, WHITE))
    out.append(mouth(stroke("M %s %s Q %s %s %s %s Q %s %s %s %s" % (MX - 18, MY + 10, MX - 9, MY, MX, MY + 8, MX + 9,
                                                                      MY, MX + 18, MY + 10), INK, 7)))
    return "".join(out)


def w15():
    out = [cheeks(0.7)]
    for cx in (LX, RX):
        out.append(path(star_d(cx, LY + 2, 38, 18), fill=P("honey", 500), stroke=INK, stroke_width=5,
                        stroke_linejoin="round"))
        out.append(circle(cx - 7, LY - 6, 5, WHITE))
    d = "M %s %s Q %s %s %s %s Z" % (MX - 30, MY - 6, MX, MY + 36, MX + 30, MY - 6)
    out.append(mouth(path(d, fill=P("strawberry", 600), stroke=INK, stroke_width=6, stroke_linejoin="round")
                     + ellipse(MX, MY + 14, 11, 6, P("strawberry", 300))))
    return "".join(out)


# --- glasses ---------------------------------------------------------------------------------------

def temples(colour, width=8, y=None, reach=116):
    y = y if y is not None else LY - 6
    return (stroke("M %s %s L %s %s" % (LX - 40, y, reach, y - 8), colour, width)
            + stroke("M %s %s L %s %s" % (RX + 40, y, 600 - reach, y - 8), colour, width))


def round_lenses(r, frame, width, lens=None, lens_opacity=0.35, glare=True):
    out = []
    for cx in (LX, RX):
        if lens:
            out.append(circle(cx, LY, r, lens, opacity=lens_opacity))
        out.append(circle(cx, LY, r, "none", stroke=frame, stroke_width=width))
        if glare:
            out.append(stroke("M %s %s Q %s %s %s %s" % (cx - r * 0.6, LY - r * 0.15, cx - r * 0.55, LY - r * 0.55,
                                                          cx - r * 0.15, LY - r * 0.62), WHITE, 6, opacity=0.8))
    return "".join(out)


def bridge(colour, width, y=None, lift=8):
    y = y if y is not None else LY - 4
    return stroke("M %s %s Q %s %s %s %s" % (LX + 40, y, 300, y - lift - 6, RX - 40, y), colour, width)


def e01():
    f = P("ink", 800)
    return temples(f, 6) + bridge(f, 6) + round_lenses(40, f, 7, P("blue", 50), 0.35)


def e02():
    f = P("strawberry", 600)
    out = [temples(f, 8), bridge(f, 8)]
    for cx in (LX, RX):
        out.append(path(heart_d(cx, LY + 2, 44), fill=P("strawberry", 500), stroke=f, stroke_width=8, opacity=0.92))
        out.append(ellipse(cx - 18, LY - 18, 10, 6, WHITE, opacity=0.7, transform="rotate(-30 %s %s)" % (cx - 18,
                                                                                                         LY - 18)))
    return "".join(out)


def e03():
    frame = P("violet", 400)
    strap = stroke("M 112 378 C 160 370 180 370 200 372", P("ink", 600), 18) + stroke(
        "M 488 378 C 440 370 420 370 400 372", P("ink", 600), 18)
    body = path("M 188 352 C 188 336 204 330 230 330 L 370 330 C 396 330 412 336 412 352 L 412 424 C 412 444 398 452 "
                "378 452 L 336 452 C 320 452 312 432 300 432 C 288 432 280 452 264 452 L 222 452 C 202 452 188 444 188 "
                "424 Z", fill=P("blue", 50), stroke=frame, stroke_width=12, stroke_linejoin="round", opacity=0.95)
    glare = stroke("M 208 364 L 224 348", WHITE, 8) + stroke("M 318 364 L 334 348", WHITE, 8)
    # Eyes show through a light lens: redraw them dimmed so the goggles read as clear glass.
    eyes = "".join(ellipse(cx, LY, o.EYE_RX, o.EYE_RY, INK, opacity=0.85) for cx in (LX, RX))
    eyes += "".join(circle(cx - 5, LY - 8, 6.5, WHITE) for cx in (LX, RX))
    return strap + body + eyes + glare + circle(196, 440, 7, P("violet", 600)) + circle(404, 440, 7,
                                                                                                  P("violet", 600))


def e04():
    f = P("ink", 900)
    out = [temples(f, 10), stroke("M %s %s L %s %s" % (LX + 38, LY - 20, RX - 38, LY - 20), f, 10)]
    for cx in (LX, RX):
        out.append(path("M %s %s L %s %s C %s %s %s %s %s %s L %s %s C %s %s %s %s %s %s Z" % (
            cx - 48, LY - 30, cx + 48, LY - 30, cx + 50, LY - 6, cx + 40, LY + 30, cx + 16, LY + 32, cx - 16, LY + 32,
            cx - 40, LY + 30, cx - 50, LY - 6, cx - 48, LY - 30), fill=f, stroke=f, stroke_width=6,
            stroke_linejoin="round"))
        out.append(stroke("M %s %s L %s %s" % (cx - 30, LY - 14, cx - 16, LY - 22), WHITE, 6, opacity=0.7))
        out.append(stroke("M %s %s L %s %s" % (cx - 32, LY + 2, cx - 26, LY - 2), WHITE, 6, opacity=0.7))
    return "".join(out)


def e05():
    frame = P("blue", 500)
    strap = stroke("M 110 384 L 170 380", frame, 18) + stroke("M 490 384 L 430 380", frame, 18)
    mask = path("M 172 360 C 172 330 200 322 240 322 L 360 322 C 400 322 428 330 428 360 L 428 420 C 428 448 408 458 "
                "380 458 L 340 458 C 318 458 314 436 300 436 C 286 436 282 458 260 458 L 220 458 C 192 458 172 448 172 "
                "420 Z", fill=P("blue", 50), stroke=frame, stroke_width=14, stroke_linejoin="round", opacity=0.9)
    eyes = "".join(ellipse(cx, LY, o.EYE_RX, o.EYE_RY, INK, opacity=0.8) for cx in (LX, RX))
    eyes += "".join(circle(cx - 5, LY - 8, 6.5, WHITE) for cx in (LX, RX))
    glare = stroke("M 196 372 L 216 346", WHITE, 9, opacity=0.9)
    tube = (stroke("M 432 420 C 470 420 478 400 478 370 L 478 236", P("amber", 500), 22)
            + stroke("M 432 420 C 470 420 478 400 478 370 L 478 236", P("honey", 500), 12)
            + rect(462, 210, 32, 34, P("amber", 500), rx=10, stroke=shade(P("amber", 500), 0.3), stroke_width=5))
    return strap + tube + mask + eyes + glare


def e06():
    f = P("honey", 600)
    out = [temples(P("violet", 500), 8), bridge(P("violet", 500), 8)]
    for cx in (LX, RX):
        out.append(path(star_d(cx, LY + 4, 54, 30), fill=P("violet", 300), stroke=f, stroke_width=8,
                        stroke_linejoin="round", opacity=0.92))
        out.append(circle(cx - 10, LY - 10, 6, WHITE, opacity=0.8))
    return "".join(out)


def e07():
    f = P("honey", 700)
    out = [temples(f, 6), stroke("M %s %s L %s %s" % (LX + 34, LY - 22, RX - 34, LY - 22), f, 6), bridge(f, 6, lift=2)]
    for cx, side in ((LX, -1), (RX, 1)):
        d = "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
            cx - 44 * side, LY - 24, cx - 20 * side, LY - 32, cx + 44 * side, LY - 32, cx + 44 * side, LY - 10,
            cx + 44 * side, LY + 22, cx + 14 * side, LY + 40, cx - 14 * side, LY + 36,
            cx - 44 * side, LY + 30, cx - 50 * side, LY - 10, cx - 44 * side, LY - 24)
        out.append(path(d, fill=P("violet", 700), opacity=0.78, stroke=f, stroke_width=6, stroke_linejoin="round"))
        out.append(stroke("M %s %s L %s %s" % (cx - 24, LY - 10, cx - 10, LY - 20), WHITE, 6, opacity=0.7))
    return "".join(out)


def e08():
    f = P("ink", 900)
    out = [temples(f, 10), bridge(f, 10, lift=0)]
    for cx in (LX, RX):
        out.append(rect(cx - 42, LY - 34, 84, 66, P("blue", 50), rx=16, opacity=0.35))
        out.append(rect(cx - 42, LY - 34, 84, 66, "none", rx=16, stroke=f, stroke_width=12))
        out.append(stroke("M %s %s L %s %s" % (cx - 26, LY - 14, cx - 14, LY - 22), WHITE, 6, opacity=0.8))
    return "".join(out)


def e09():
    gold = P("honey", 700)
    chain = stroke("M %s %s C %s %s %s %s %s %s" % (RX + 30, LY + 32, RX + 60, LY + 90, RX + 70, LY + 120, RX + 96,
                                                     LY + 136), gold, 4, stroke_dasharray="2 8")
    return (chain + circle(RX, LY, 40, P("blue", 50), opacity=0.4)
            + circle(RX, LY, 40, "none", stroke=gold, stroke_width=9)
            + circle(RX, LY, 40, "none", stroke=P("honey", 500), stroke_width=3)
            + stroke("M %s %s Q %s %s %s %s" % (RX - 24, LY - 6, RX - 22, LY - 22, RX - 6, LY - 26), WHITE, 6,
                     opacity=0.85))


def e10():
    f = P("coffee", 500)
    out = [temples(f, 9), bridge(f, 9)]
    out.append(round_lenses(44, f, 12, P("honey", 300), 0.45))
    for cx in (LX, RX):
        for a, b in ((-30, -30), (22, 28)):
            out.append(circle(cx + a * 0.9, LY + b * 0.9, 5, P("coffee", 700), opacity=0.6))
    return "".join(out)


def e11():
    f = P("violet", 500)
    out = [temples(f, 8), bridge(f, 8)]
    for cx, side in ((LX, -1), (RX, 1)):
        d = "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
            cx - 40 * side, LY, cx - 40 * side, LY - 26, cx - 10 * side, LY - 30, cx + 20 * side, LY - 28,
            cx + 42 * side, LY - 30, cx + 56 * side, LY - 42, cx + 60 * side, LY - 46,
            cx + 56 * side, LY - 10, cx + 48 * side, LY + 30, cx + 10 * side, LY + 32,
            cx - 22 * side, LY + 34, cx - 40 * side, LY + 22, cx - 40 * side, LY)
        out.append(path(d, fill=P("violet", 100), opacity=0.5))
        out.append(path(d, fill="none", stroke=f, stroke_width=10, stroke_linejoin="round"))
        out.append(circle(cx + 44 * side, LY - 26, 5, P("honey", 500)))
    return "".join(out)


def e12():
    f = WHITE
    frame = path("M 180 352 L 420 352 C 430 352 432 360 432 368 L 430 424 C 430 436 420 440 410 440 L 330 440 C 316 440 "
                 "312 420 300 420 C 288 420 284 440 270 440 L 190 440 C 180 440 170 436 170 424 L 168 368 C 168 360 "
                 "170 352 180 352 Z", fill=f, stroke=P("ink", 300), stroke_width=6, stroke_linejoin="round")
    lens_l = rect(LX - 48, LY - 28, 88, 60, P("cherry", 500), rx=8, opacity=0.85)
    lens_r = rect(RX - 40, LY - 28, 88, 60, P("blue", 500), rx=8, opacity=0.85)
    return temples(P("ink", 300), 8) + frame + lens_l + lens_r


# --- mustaches ---------------------------------------------------------------------------------------

def k01():
    c = P("coffee", 700)
    d = ("M 300 428 C 280 420 250 418 230 430 C 212 440 210 462 222 470 C 232 464 240 470 248 468 C 258 474 266 468 "
         "274 470 C 284 472 292 466 300 460 C 308 466 316 472 326 470 C 334 468 342 474 352 468 C 360 470 368 464 378 "
         "470 C 390 462 388 440 370 430 C 350 418 320 420 300 428 Z")
    return path(d, fill=c, stroke=shade(c, 0.4), stroke_width=5, stroke_linejoin="round") + stroke(
        "M 262 440 C 272 436 284 436 292 440", tint(c, 0.3), 5)


def k02():
    c = P("ink", 100)
    d = ("M 300 432 C 284 418 252 414 230 426 C 208 438 196 452 176 448 C 162 444 160 430 170 424 C 152 426 150 452 "
         "170 462 C 196 474 232 466 254 458 C 274 452 290 450 300 446 C 310 450 326 452 346 458 C 368 466 404 474 "
         "430 462 C 450 452 448 426 430 424 C 440 430 438 444 424 448 C 404 452 392 438 370 426 C 348 414 316 418 300 "
         "432 Z")
    return path(d, fill=c, stroke=P("ink", 400), stroke_width=5, stroke_linejoin="round") + stroke(
        "M 236 436 C 256 430 276 432 290 438", WHITE, 5)


def k03():
    c = P("ink", 900)
    return path("M 300 432 C 288 426 262 428 244 438 C 256 440 276 440 300 438 C 324 440 344 440 356 438 C 338 428 "
                "312 426 300 432 Z", fill=c, stroke=c, stroke_width=4, stroke_linejoin="round")


def k04():
    c = P("ink", 800)
    d = ("M 300 430 C 286 420 262 420 246 430 C 232 438 222 440 212 432 C 204 424 206 410 218 408 C 206 404 194 414 "
         "194 428 C 196 448 222 456 248 448 C 268 442 286 440 300 440 C 314 440 332 442 352 448 C 378 456 404 448 406 "
         "428 C 406 414 394 404 382 408 C 394 410 396 424 388 432 C 378 440 368 438 354 430 C 338 420 314 420 300 430 "
         "Z")
    return path(d, fill=c, stroke=c, stroke_width=3, stroke_linejoin="round") + stroke(
        "M 256 432 C 270 428 282 428 292 432", P("ink", 600), 4)


LAYERS = {}
for _name, _fn in list(globals().items()):
    if len(_name) == 3 and _name[0] in "wek" and _name[1:].isdigit() and callable(_fn):
        LAYERS[_name] = _fn
