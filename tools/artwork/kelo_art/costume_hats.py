"""Hats h01-h22, sitting on the octopus's dome (top at y 176, about 300 wide at y 250)."""

from .svg import P, INK, WHITE, circle, ellipse, path, rect, stroke, star_d, heart_d, mix, tint, shade, Outlined

LINE_W = 6


def line_of(c):
    return shade(c, 0.5)


def shape(d, fill, line=None, width=LINE_W, **kw):
    return path(d, fill=fill, stroke=line or line_of(fill), stroke_width=width, stroke_linejoin="round", **kw)


def cap_d(base_y=262, top_y=138, half=158, cx=300):
    """A rounded cap that hugs the head's dome, open at the bottom edge base_y."""
    l, r = cx - half, cx + half
    return ("M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
        l, base_y, l - 4, base_y - 80, cx - half * 0.55, top_y, cx, top_y, cx + half * 0.55, top_y, r + 4, base_y - 80,
        r, base_y, cx + half * 0.5, base_y + 14, cx - half * 0.5, base_y + 14, l, base_y))


def band_d(y, half, h=24, sag=12, cx=300):
    return ("M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z" % (
        cx - half, y, cx, y + sag, cx + half, y, cx + half - 2, y + h, cx, y + h + sag, cx - half + 2, y + h))


def h01():  # deerstalker
    c = P("coffee", 300)
    out = [shape("M 150 258 C 136 300 150 330 180 336 C 196 318 200 292 196 266 Z", c),
           shape("M 450 258 C 464 300 450 330 420 336 C 404 318 400 292 404 266 Z", c),
           shape(cap_d(262, 134, 160), c)]
    for x in (220, 260, 300, 340, 380):
        out.append(stroke("M %s 150 C %s 190 %s 230 %s 272" % (x, x + (x - 300) * 0.3, x + (x - 300) * 0.5,
                                                              x + (x - 300) * 0.55), P("coffee", 500), 5, opacity=0.7))
    for y in (180, 214, 246):
        out.append(stroke("M %s %s Q 300 %s %s %s" % (300 - (y - 120) * 1.25, y, y - 10, 300 + (y - 120) * 1.25, y),
                          P("coffee", 500), 5, opacity=0.7))
    out.append(shape("M 196 266 C 240 300 360 300 404 266 C 390 300 350 318 300 318 C 250 318 210 300 196 266 Z",
                     P("coffee", 500)))
    out.append(shape("M 290 142 C 270 120 250 124 256 140 C 262 152 284 148 300 144 C 316 148 338 152 344 140 C 350 "
                     "124 330 120 310 142 Z", P("coffee", 500)))
    return "".join(out)


def h02():  # baseball cap
    c = P("blue", 500)
    return (shape("M 150 258 C 110 262 70 272 60 286 C 96 300 160 290 196 270 Z", shade(c, 0.15))
            + shape(cap_d(262, 140, 156), c)
            + stroke("M 300 142 C 300 180 300 230 300 270", shade(c, 0.25), 5)
            + stroke("M 210 168 C 230 200 236 240 236 272", shade(c, 0.25), 5)
            + stroke("M 390 168 C 370 200 364 240 364 272", shade(c, 0.25), 5)
            + circle(300, 138, 12, P("honey", 500), stroke=line_of(c), stroke_width=5)
            + path(star_d(300, 214, 26, 12), fill=WHITE))


def h03():  # captain's cap
    navy = P("violet", 800)
    top = P("ink", 50)
    return (shape("M 134 214 C 134 160 200 130 300 130 C 400 130 466 160 466 214 C 440 236 160 236 134 214 Z", top,
                  P("ink", 400))
            + shape(band_d(216, 140, 40, 6), navy)
            + shape("M 170 262 C 220 300 380 300 430 262 C 420 240 180 240 170 262 Z", INK, P("ink", 950))
            + stroke("M 176 258 C 230 282 370 282 424 258", P("honey", 600), 6)
            + circle(300, 232, 20, P("honey", 600), stroke=P("honey", 700), stroke_width=5)
            + stroke("M 300 220 L 300 246 M 290 226 L 310 226 M 288 240 Q 300 252 312 240", navy, 4)
            + stroke("M 244 228 L 270 232 M 330 232 L 356 228", P("honey", 600), 7))


def h04():  # bucket hat
    c = P("coffee", 100)
    return (shape("M 110 266 C 150 240 450 240 490 266 C 500 290 440 300 300 300 C 160 300 100 290 110 266 Z",
                  shade(c, 0.08))
            + shape("M 168 262 C 170 196 210 148 300 148 C 390 148 430 196 432 262 C 390 282 210 282 168 262 Z", c)
            + shape(band_d(236, 134, 26, 14), P("coffee", 300))
            + stroke("M 132 276 C 200 292 400 292 468 276", shade(c, 0.2), 4, stroke_dasharray="10 10"))


def h05():  # swim cap with a flower
    c = P("blue", 500)
    out = [shape(cap_d(290, 150, 178), c)]
    for (x, y) in ((240, 200), (300, 184), (360, 200), (200, 250), (400, 250), (270, 240), (330, 240)):
        out.append(circle(x, y, 8, tint(c, 0.35)))
    cx, cy = 408, 206
    for i in range(5):
        import math
        a = math.radians(i * 72 - 90)
        out.append(circle(cx + 24 * math.cos(a), cy + 24 * math.sin(a), 18, P("strawberry", 300),
                          stroke=P("strawberry", 600), stroke_width=4))
    out.append(circle(cx, cy, 14, P("honey", 500), stroke=P("honey", 700), stroke_width=4))
    return "".join(out)


def h06():  # party hat
    a, b = P("strawberry", 500), P("honey", 500)
    out = [shape("M 240 222 L 300 52 L 360 222 C 330 236 270 236 240 222 Z", b, P("strawberry", 600))]
    for (y1, y2, x1, x2) in ((100, 130, 283, 317), (160, 190, 262, 338)):
        out.append(path("M %s %s L %s %s L %s %s L %s %s Z" % (300 - (y1 - 52) * 0.353, y1, 300 + (y1 - 52) * 0.353, y1,
                                                               300 + (y2 - 52) * 0.353, y2, 300 - (y2 - 52) * 0.353, y2),
                        fill=a))
    out.append(path("M 240 222 L 300 52 L 360 222 C 330 236 270 236 240 222 Z", fill="none",
                    stroke=P("strawberry", 600), stroke_width=LINE_W, stroke_linejoin="round"))
    out.append(circle(300, 50, 22, P("violet", 400), stroke=P("violet", 600), stroke_width=5))
    for (x, y, col) in ((270, 208, P("violet", 400)), (326, 146, P("violet", 400)), (300, 90, WHITE)):
        out.append(circle(x, y, 6, col))
    return "".join(out)


def h07():  # chef's hat
    w = WHITE
    l = P("ink", 300)
    return (shape("M 196 228 C 150 220 140 160 186 146 C 190 100 250 90 270 118 C 290 70 360 80 360 120 C 400 96 460 "
                  "130 420 178 C 440 206 420 232 404 232 Z", w, l)
            + shape("M 196 226 L 404 226 L 398 282 C 340 296 260 296 202 282 Z", w, l)
            + stroke("M 250 150 C 256 180 256 200 252 222 M 340 146 C 338 176 340 200 346 222", P("ink", 200), 5))


def h08():  # cowboy hat
    c = P("coffee", 500)
    return (shape("M 84 236 C 110 268 160 280 300 280 C 440 280 490 268 516 236 C 530 256 500 300 300 304 C 100 300 70 "
                  "256 84 236 Z", shade(c, 0.1))
            + shape("M 200 250 C 188 200 196 140 236 130 C 260 124 276 150 300 150 C 324 150 340 124 364 130 C 404 140 "
                    "412 200 400 250 C 340 268 260 268 200 250 Z", c)
            + shape(band_d(226, 102, 22, 8), INK, P("ink", 950), 4)
            + path(star_d(300, 236, 12, 5), fill=P("honey", 500)))


def h09():  # star headband
    band = P("strawberry", 500)
    out = [stroke("M 150 300 C 150 180 210 152 300 152 C 390 152 450 180 450 300", line_of(band), 26),
           stroke("M 150 300 C 150 180 210 152 300 152 C 390 152 450 180 450 300", band, 16)]
    for (x0, y0, x1, y1) in ((240, 160, 204, 70), (360, 160, 396, 70)):
        out.append(stroke("M %s %s Q %s %s %s %s" % (x0, y0, (x0 + x1) / 2 + (20 if x0 < 300 else -20), (y0 + y1) / 2,
                                                      x1, y1), P("ink", 700), 6))
        out.append(path(star_d(x1, y1, 40, 20), fill=P("honey", 500), stroke=P("honey", 700), stroke_width=6,
                        stroke_linejoin="round"))
        out.append(circle(x1 - 8, y1 - 6, 5, WHITE))
    return "".join(out)


def h10():  # top hat
    c = P("ink", 900)
    return (shape("M 150 226 C 150 206 450 206 450 226 C 450 250 150 250 150 226 Z", c, P("ink", 950))
            + shape("M 210 226 L 216 56 C 260 44 340 44 384 56 L 390 226 C 340 240 260 240 210 226 Z", c,
                    P("ink", 950))
            + path("M 212 182 L 388 182 L 390 220 C 340 232 260 232 210 220 Z", fill=P("strawberry", 500))
            + stroke("M 236 70 L 236 170", P("ink", 600), 8, opacity=0.6))


def h11():  # witch hat
    c = P("violet", 700)
    return (shape("M 96 244 C 130 214 470 214 504 244 C 480 280 120 280 96 244 Z", c)
            + shape("M 196 236 C 230 170 250 110 290 70 C 320 40 370 40 400 66 C 360 62 340 90 344 130 C 350 170 380 210 "
                    "404 236 C 340 256 260 256 196 236 Z", c)
            + shape(band_d(212, 100, 26, 8), P("honey", 500))
            + rect(284, 210, 32, 32, "none", rx=4, stroke=P("honey", 700), stroke_width=6)
            + path(star_d(360, 140, 14, 6), fill=P("honey", 300)))


def h12():  # santa hat
    red = P("cherry", 500)
    return (shape("M 174 238 C 180 150 240 112 320 112 C 380 112 430 140 460 210 C 470 236 480 260 488 270 C 450 250 "
                  "440 222 420 230 L 426 238 Z", red)
            + circle(486, 280, 30, WHITE, stroke=P("ink", 300), stroke_width=5)
            + shape("M 150 236 C 150 210 450 210 450 236 C 450 276 150 276 150 236 Z", WHITE, P("ink", 300)))


def h13():  # bunny ears
    out = []
    for cx, rot in ((236, -12), (364, 12)):
        t = "rotate(%s %s 200)" % (rot, cx)
        out.append(ellipse(cx, 110, 38, 96, WHITE, stroke=P("ink", 300), stroke_width=6, transform=t))
        out.append(ellipse(cx, 118, 20, 70, P("strawberry", 100), transform=t))
    out.append(stroke("M 160 250 C 170 190 220 166 300 166 C 380 166 430 190 440 250", P("ink", 400), 24))
    out.append(stroke("M 160 250 C 170 190 220 166 300 166 C 380 166 430 190 440 250", P("strawberry", 300), 14))
    return "".join(out)


def flower(cx, cy, r, petal, centre):
    import math
    out = []
    for i in range(5):
        a = math.radians(i * 72 - 90)
        out.append(circle(cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a), r * 0.62, petal,
                          stroke=shade(petal, 0.35), stroke_width=4))
    out.append(circle(cx, cy, r * 0.45, centre, stroke=shade(centre, 0.35), stroke_width=4))
    return "".join(out)


def h14():  # flower crown
    leaf = P("green", 500)
    out = [stroke("M 150 262 C 170 206 230 188 300 188 C 370 188 430 206 450 262", P("green", 600), 10)]
    for (x, y, rot) in ((196, 214, -40), (264, 186, -10), (338, 186, 10), (410, 220, 40)):
        out.append(ellipse(x, y, 22, 10, leaf, stroke=P("green", 600), stroke_width=4,
                           transform="rotate(%s %s %s)" % (rot, x, y)))
    flowers = ((160, 250, 24, P("violet", 300)), (220, 204, 28, P("strawberry", 300)), (300, 182, 30, P("honey", 500)),
               (380, 204, 28, P("strawberry", 300)), (440, 250, 24, P("violet", 300)))
    for (x, y, r, col) in flowers:
        out.append(flower(x, y, r, col, P("honey", 300) if col != P("honey", 500) else P("coffee", 300)))
    return "".join(out)


def h15():  # beret
    c = P("strawberry", 500)
    return (shape("M 300 128 L 306 104 C 310 96 322 98 318 110 L 312 130 Z", shade(c, 0.2))
            + shape("M 146 232 C 120 196 160 140 250 126 C 330 114 430 124 468 168 C 496 202 470 236 440 246 C 380 264 "
                    "210 262 146 232 Z", c)
            + stroke("M 170 224 C 240 246 380 248 446 226", shade(c, 0.2), 6)
            + ellipse(240, 160, 40, 14, WHITE, opacity=0.3, transform="rotate(-10 240 160)"))


def h16():  # knit beanie with pompom
    c = P("violet", 400)
    out = [shape(cap_d(250, 144, 158), c)]
    for x in (220, 260, 300, 340, 380):
        out.append(stroke("M %s 166 C %s 200 %s 220 %s 240" % (x, x + (x - 300) * 0.2, x + (x - 300) * 0.3,
                                                              x + (x - 300) * 0.35), shade(c, 0.2), 5, opacity=0.7))
    out.append(shape("M 136 240 C 200 224 400 224 464 240 L 468 282 C 400 270 200 270 132 282 Z", P("violet", 300)))
    for x in range(152, 460, 20):
        out.append(stroke("M %s 238 L %s 274" % (x, x), P("violet", 500), 4, opacity=0.6))
    out.append(circle(300, 130, 36, P("honey", 500), stroke=P("honey", 700), stroke_width=6))
    out.append(circle(288, 118, 10, WHITE, opacity=0.5))
    return "".join(out)


def h17():  # straw sun hat
    c = P("honey", 300)
    out = [shape("M 70 256 C 90 214 510 214 530 256 C 520 294 80 294 70 256 Z", c),
           shape("M 196 246 C 190 180 230 140 300 140 C 370 140 410 180 404 246 C 340 262 260 262 196 246 Z", c),
           shape(band_d(212, 104, 30, 10), P("strawberry", 300))]
    for r in (140, 170, 200):
        out.append(stroke("M %s 258 C %s 276 %s 276 %s 258" % (300 - r, 300 - r / 2, 300 + r / 2, 300 + r),
                          P("honey", 600), 4, opacity=0.7))
    out.append(shape("M 396 226 C 430 230 444 250 436 262 C 420 250 410 244 396 244 Z", P("strawberry", 300)))
    return "".join(out)


def h18():  # graduation cap
    c = INK
    return (shape("M 206 200 L 210 256 C 260 276 340 276 390 256 L 394 200 Z", P("ink", 800), P("ink", 950))
            + shape("M 300 120 L 480 178 L 300 236 L 120 178 Z", c, P("ink", 950))
            + circle(300, 178, 10, P("honey", 500))
            + stroke("M 300 178 C 360 190 420 200 440 210 L 446 280", P("honey", 500), 6)
            + shape("M 434 276 L 458 276 L 462 318 L 430 318 Z", P("honey", 500), P("honey", 700), 4))


def h19():  # whipped cream with a strawberry
    cream, edge = P("strawberry", 50), P("strawberry", 300)
    out = [shape("M 150 260 C 120 250 126 206 166 204 C 160 170 206 152 232 170 C 244 140 296 132 316 156 C 346 136 392 "
                 "150 392 180 C 432 176 456 214 440 238 C 470 262 440 290 410 276 C 350 300 250 300 190 280 C 166 288 "
                 "136 278 150 260 Z", cream, edge),
           stroke("M 180 236 C 230 256 370 256 420 236", edge, 5, opacity=0.8),
           stroke("M 220 198 C 260 214 340 214 380 196", edge, 5, opacity=0.8)]
    for (x, y, col, rot) in ((196, 250, P("honey", 500), 30), (250, 226, P("violet", 400), -20),
                             (352, 230, P("green", 500), 40), (402, 256, P("blue", 500), -30),
                             (300, 262, P("honey", 600), 0), (230, 276, P("strawberry", 500), 60)):
        out.append(rect(x - 9, y - 3.5, 18, 7, col, rx=3.5, transform="rotate(%s %s %s)" % (rot, x, y)))
    out.append(shape("M 300 176 C 262 170 250 120 270 104 C 286 92 314 92 330 104 C 350 120 338 170 300 176 Z",
                     P("strawberry", 500)))
    for (x, y) in ((286, 124), (312, 126), (298, 146), (284, 150), (316, 150)):
        out.append(ellipse(x, y, 2.5, 4, P("honey", 300)))
    out.append(shape("M 300 104 L 280 88 L 294 92 L 300 78 L 306 92 L 320 88 Z", P("green", 500), P("green", 600), 4))
    return "".join(out)


def h20():  # turtle shell cap
    c = P("green", 500)
    out = [shape(cap_d(266, 130, 166), c, P("green", 600)),
           shape("M 140 258 C 200 290 400 290 460 258 C 470 280 430 300 300 302 C 170 300 130 280 140 258 Z",
                 P("honey", 300), P("honey", 700))]
    plates = [(300, 186, 34), (226, 222, 26), (374, 222, 26), (300, 250, 22)]
    for (x, y, r) in plates:
        import math
        d = "M " + " L ".join("%.1f %.1f" % (x + r * math.cos(math.radians(60 * i + 30)),
                                             y + r * math.sin(math.radians(60 * i + 30))) for i in range(6)) + " Z"
        out.append(path(d, fill=tint(c, 0.35), stroke=P("green", 600), stroke_width=5, stroke_linejoin="round"))
    out.append(ellipse(256, 158, 30, 10, WHITE, opacity=0.35, transform="rotate(-20 256 158)"))
    return "".join(out)


def h21():  # viking helmet
    metal = P("ink", 300)
    horn = P("honey", 100)
    out = [shape("M 168 208 C 120 196 84 150 90 90 C 110 130 140 150 180 160 Z", horn, P("coffee", 300)),
           shape("M 432 208 C 480 196 516 150 510 90 C 490 130 460 150 420 160 Z", horn, P("coffee", 300)),
           shape(cap_d(262, 136, 160), metal, P("ink", 500)),
           shape(band_d(236, 150, 30, 12), P("honey", 600), P("honey", 700)),
           shape("M 286 140 L 314 140 L 314 240 L 286 240 Z", P("honey", 600), P("honey", 700))]
    for x in (180, 230, 370, 420):
        out.append(circle(x, 256 + (6 if x in (230, 370) else 0), 6, P("honey", 300)))
    out.append(ellipse(236, 176, 30, 12, WHITE, opacity=0.4, transform="rotate(-25 236 176)"))
    return "".join(out)


def h22():  # tiara
    gold = P("honey", 500)
    d = ("M 200 222 L 196 150 L 240 184 L 270 124 L 300 166 L 330 124 L 360 184 L 404 150 L 400 222 C 340 236 260 236 "
         "200 222 Z")
    return (shape(d, gold, P("honey", 700))
            + circle(300, 206, 14, P("strawberry", 500), stroke=P("strawberry", 600), stroke_width=4)
            + circle(246, 208, 9, P("violet", 400)) + circle(354, 208, 9, P("violet", 400))
            + circle(196, 146, 10, P("blue", 500)) + circle(404, 146, 10, P("blue", 500))
            + circle(270, 120, 9, WHITE, stroke=P("honey", 700), stroke_width=3)
            + circle(330, 120, 9, WHITE, stroke=P("honey", 700), stroke_width=3)
            + stroke("M 214 176 L 224 186", WHITE, 5, opacity=0.8))


LAYERS = {name: fn for name, fn in globals().items()
          if len(name) == 3 and name[0] == "h" and name[1:].isdigit() and callable(fn)}
