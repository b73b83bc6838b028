"""Necklaces a01-a07 (round the neck, y 500-620) and held items t01-t15 (in the right tentacle's curl)."""

import math

from .svg import P, INK, WHITE, circle, ellipse, path, rect, stroke, group, star_d, heart_d, tint, shade

LINE_W = 6


def line_of(c):
    return shade(c, 0.5)


def shape(d, fill, line=None, width=LINE_W, **kw):
    return path(d, fill=fill, stroke=line or line_of(fill), stroke_width=width, stroke_linejoin="round", **kw)


def neck_point(t):
    """A point on the neck curve M 148 500 Q 300 600 452 500, t in 0..1."""
    x = (1 - t) ** 2 * 148 + 2 * (1 - t) * t * 300 + t ** 2 * 452
    y = (1 - t) ** 2 * 500 + 2 * (1 - t) * t * 600 + t ** 2 * 500
    return x, y


NECK = "M 148 500 Q 300 600 452 500"


# --- necklaces -----------------------------------------------------------------------------------------

def a01():  # flower lei
    out = [stroke(NECK, P("green", 600), 8)]
    cols = [P("strawberry", 300), P("honey", 500), P("violet", 300), WHITE, P("amber", 500)]
    for i in range(9):
        x, y = neck_point(0.04 + i * 0.115)
        c = cols[i % len(cols)]
        for k in range(5):
            a = math.radians(k * 72 + i * 20)
            out.append(circle(x + 16 * math.cos(a), y + 16 * math.sin(a), 13, c, stroke=shade(c, 0.3),
                              stroke_width=3))
        out.append(circle(x, y, 8, P("honey", 300) if c != P("honey", 500) else P("amber", 500)))
    return "".join(out)


def a02():  # bandana
    c = P("cherry", 500)
    d = "M 170 512 Q 300 570 430 512 L 410 540 C 370 600 330 640 300 660 C 270 640 230 600 190 540 Z"
    out = [shape(d, c), shape("M 420 514 L 468 498 L 460 532 Z", c), shape("M 430 520 L 478 540 L 452 552 Z", c)]
    for (x, y) in ((250, 560), (300, 590), (350, 560), (300, 628), (270, 606), (330, 606), (210, 534), (390, 534)):
        out.append(circle(x, y, 5, WHITE))
    return "".join(out)


def a03():  # sailor neckerchief
    navy = P("violet", 800)
    red = P("cherry", 500)
    collar = shape("M 150 500 Q 300 610 450 500 L 436 540 Q 300 640 164 540 Z", navy)
    stripe = stroke("M 160 520 Q 300 624 440 520", WHITE, 5)
    tails = (shape("M 290 580 L 256 660 L 282 650 L 300 672 Z", red)
             + shape("M 310 580 L 344 660 L 318 650 L 300 672 Z", red))
    knot = shape("M 280 566 L 320 566 L 312 596 L 288 596 Z", red)
    return collar + stripe + tails + knot


def a04():  # bow tie
    c = P("strawberry", 500)
    return (shape("M 300 556 L 238 524 C 226 520 220 528 222 540 L 226 580 C 228 592 236 596 246 590 Z", c)
            + shape("M 300 556 L 362 524 C 374 520 380 528 378 540 L 374 580 C 372 592 364 596 354 590 Z", c)
            + shape("M 284 540 L 316 540 L 318 572 L 282 572 Z", P("strawberry", 600))
            + stroke("M 240 540 L 254 560 M 360 540 L 346 560", tint(c, 0.4), 5)
            + circle(300, 556, 4, tint(c, 0.5)))


def a05():  # pearls with a pendant
    out = [stroke(NECK, P("ink", 300), 3)]
    for i in range(15):
        x, y = neck_point(0.03 + i * 0.0671)
        out.append(circle(x, y, 12, P("ink", 50), stroke=P("ink", 300), stroke_width=3))
        out.append(circle(x - 4, y - 4, 3.5, WHITE))
    out.append(shape("M 300 566 L 318 588 L 300 620 L 282 588 Z", P("strawberry", 500), P("strawberry", 600), 5))
    out.append(stroke("M 292 586 L 300 576", WHITE, 4, opacity=0.8))
    return "".join(out)


def a06():  # knitted scarf
    a, b = P("green", 500), P("honey", 300)
    wrap = shape("M 140 490 Q 300 596 460 490 L 462 530 Q 300 640 138 530 Z", a)
    tail = shape("M 370 560 L 420 556 L 436 660 L 388 668 Z", a)
    out = [tail, wrap]
    for t in (0.1, 0.3, 0.5, 0.7, 0.9):
        x, y = neck_point(t)
        out.append(stroke("M %s %s L %s %s" % (x - 4, y - 12, x + 4, y + 30), b, 12))
    out.append(stroke("M 394 600 L 432 596 M 398 632 L 434 628", b, 12))
    for x in (396, 410, 424):
        out.append(stroke("M %s 668 L %s 688" % (x, x + 2), a, 6))
    return "".join(out)


def a07():  # medal
    return (shape("M 236 508 L 276 590 L 300 590 L 262 508 Z", P("violet", 500))
            + shape("M 364 508 L 324 590 L 300 590 L 338 508 Z", P("strawberry", 500))
            + circle(300, 614, 38, P("honey", 500), stroke=P("honey", 700), stroke_width=6)
            + circle(300, 614, 26, "none", stroke=P("honey", 600), stroke_width=4)
            + path(star_d(300, 616, 18, 8), fill=P("honey", 700))
            + stroke("M 276 596 Q 282 588 292 586", WHITE, 5, opacity=0.7))


# --- held items (the right tentacle curls round (496, 620)) -----------------------------------------------

def t01():  # strawberry
    red = P("strawberry", 500)
    out = [shape("M 500 510 C 546 504 566 540 556 580 C 546 624 516 650 500 660 C 484 650 454 624 444 580 C 434 540 "
                 "454 504 500 510 Z", red)]
    for (x, y) in ((476, 546), (500, 540), (524, 546), (468, 580), (492, 576), (516, 578), (536, 574), (484, 610),
                   (508, 612), (496, 638)):
        out.append(ellipse(x, y, 3.5, 5.5, P("honey", 300)))
    out.append(shape("M 500 516 L 466 500 L 484 496 L 478 478 L 500 492 L 522 478 L 516 496 L 534 500 Z",
                     P("green", 500), P("green", 600), 5))
    out.append(ellipse(470, 560, 8, 16, WHITE, opacity=0.35, transform="rotate(20 470 560)"))
    return "".join(out)


def t02():  # melon slice
    return (shape("M 440 540 C 470 640 560 640 586 540 Z", P("green", 500), P("green", 600))
            + path("M 452 540 C 478 618 548 618 574 540 Z", fill=P("green", 50))
            + path("M 462 540 C 484 604 542 604 564 540 Z", fill=P("amber", 500), opacity=0.85)
            + "".join(ellipse(x, y, 4, 6, P("coffee", 500)) for (x, y) in ((496, 562), (516, 570), (534, 560),
                                                                           (506, 588), (526, 590)))
            + stroke("M 442 540 L 584 540", P("green", 600), 6))


def t03():  # heart balloon
    return (stroke("M 498 620 C 520 560 488 500 514 420", P("ink", 400), 4)
            + shape(heart_d(516, 340, 64), P("strawberry", 500), P("strawberry", 600))
            + shape("M 506 412 L 526 412 L 520 424 L 512 424 Z", P("strawberry", 600), P("strawberry", 600), 3)
            + ellipse(486, 318, 12, 20, WHITE, opacity=0.5, transform="rotate(30 486 318)"))


def t04():  # takeaway coffee
    cup = P("ink", 50)
    return (shape("M 462 520 L 542 520 L 532 640 C 520 648 484 648 472 640 Z", cup, P("ink", 400))
            + shape("M 466 562 L 538 562 L 534 604 L 470 604 Z", P("coffee", 300), P("coffee", 500))
            + shape("M 452 506 C 452 494 552 494 552 506 L 552 522 L 452 522 Z", P("coffee", 500))
            + path(heart_d(502, 584, 12), fill=P("strawberry", 300))
            + stroke("M 488 482 Q 496 470 490 458 M 512 482 Q 520 470 514 458", P("ink", 300), 5, opacity=0.8))


def t05():  # tulip
    green = P("green", 500)
    return (stroke("M 500 640 C 504 590 508 560 510 500", P("green", 600), 10)
            + shape("M 506 600 C 470 590 456 560 460 540 C 486 552 500 572 506 600 Z", green, P("green", 600))
            + shape("M 512 590 C 546 584 560 556 556 536 C 532 548 518 566 512 590 Z", green, P("green", 600))
            + shape("M 476 440 L 494 462 L 510 432 L 526 462 L 544 440 C 552 490 536 514 510 514 C 484 514 468 490 476 "
                    "440 Z", P("violet", 400)))


def t06():  # magic wand
    return (stroke("M 490 646 L 530 486", P("ink", 700), 12)
            + stroke("M 490 646 L 530 486", P("violet", 300), 5)
            + shape(star_d(534, 462, 46, 22), P("honey", 500), P("honey", 700))
            + circle(524, 452, 6, WHITE, opacity=0.8)
            + path(star_d(478, 420, 10, 4, points=4), fill=P("honey", 600))
            + path(star_d(586, 500, 9, 4, points=4), fill=P("honey", 600)))


def t07():  # book
    return (shape("M 448 530 L 552 520 L 560 640 L 456 650 Z", P("coffee", 500), P("coffee", 700))
            + path("M 458 640 L 556 630 L 558 642 L 460 652 Z", fill=WHITE)
            + stroke("M 470 532 L 476 646", P("coffee", 700), 6)
            + shape("M 494 560 L 540 556 L 542 586 L 496 590 Z", P("honey", 100), P("coffee", 700), 4)
            + path(star_d(518, 572, 9, 4), fill=P("honey", 500)))


def t08():  # lollipop
    c = P("strawberry", 300)
    swirl = ("M 512 496 C 522 496 526 506 518 512 C 508 520 494 512 494 498 C 494 480 514 470 530 478 C 550 488 550 "
             "516 532 530 C 510 546 478 536 472 508")
    return (stroke("M 500 650 L 510 540", P("ink", 100), 12) + stroke("M 500 650 L 510 540", P("ink", 300), 3)
            + circle(512, 500, 56, WHITE, stroke=P("strawberry", 600), stroke_width=6)
            + stroke(swirl, c, 14)
            + stroke(swirl, P("strawberry", 500), 4)
            + ellipse(490, 470, 12, 7, WHITE, opacity=0.7, transform="rotate(-30 490 470)"))


def t09():  # flask
    glass = P("blue", 50)
    return (shape("M 484 500 L 516 500 L 516 546 L 560 630 C 564 642 556 652 544 652 L 456 652 C 444 652 436 642 440 "
                  "630 L 484 546 Z", glass, P("ink", 400))
            + path("M 462 596 L 538 596 L 556 632 C 558 640 552 644 544 644 L 456 644 C 448 644 442 640 444 632 Z",
                   fill=P("green", 500))
            + shape("M 476 492 L 524 492 L 524 506 L 476 506 Z", P("ink", 300), P("ink", 500), 4)
            + circle(494, 616, 7, P("green", 50)) + circle(514, 628, 5, P("green", 50)) + circle(504, 574, 6,
                                                                                                   P("green", 500))
            + circle(514, 548, 8, P("green", 500), opacity=0.7) + circle(498, 470, 10, P("green", 500), opacity=0.5)
            + stroke("M 470 626 L 486 596", WHITE, 5, opacity=0.7))


def t10():  # bubble tea
    return (stroke("M 520 440 L 506 520", P("violet", 500), 12)
            + shape("M 460 524 L 548 524 L 538 648 C 524 656 484 656 470 648 Z", P("coffee", 100), P("coffee", 500))
            + shape("M 452 510 C 452 494 556 494 556 510 L 556 526 L 452 526 Z", P("ink", 50), P("ink", 400))
            + "".join(circle(x, y, 8, P("coffee", 700)) for (x, y) in ((482, 632), (500, 636), (518, 632), (490, 614),
                                                                       (510, 616), (528, 612), (480, 596)))
            + stroke("M 474 540 L 478 580", WHITE, 6, opacity=0.6))


def t11():  # doughnut
    return (circle(504, 570, 62, P("honey", 300), stroke=P("coffee", 500), stroke_width=6)
            + path("M 452 548 C 452 506 556 506 556 548 C 570 560 560 586 546 584 C 540 604 520 610 506 600 C 490 612 "
                   "464 600 466 584 C 448 584 440 564 452 548 Z", fill=P("strawberry", 300))
            + circle(504, 562, 20, WHITE, stroke=P("coffee", 500), stroke_width=6)
            + "".join(rect(x - 7, y - 2.5, 14, 5, c, rx=2.5, transform="rotate(%s %s %s)" % (r, x, y))
                      for (x, y, c, r) in ((476, 540, P("honey", 500), 30), (528, 536, P("blue", 500), -20),
                                           (540, 566, WHITE, 60), (470, 572, P("violet", 400), -40),
                                           (504, 530, P("green", 500), 0), (516, 592, P("honey", 600), 20))))


def t12():  # game controller
    c = P("ink", 700)
    return (shape("M 444 560 C 444 532 464 526 480 528 L 528 528 C 544 526 564 532 564 560 L 572 620 C 574 640 552 648 "
                  "538 630 L 526 612 L 482 612 L 470 630 C 456 648 434 640 436 620 Z", c)
            + stroke("M 470 556 L 470 584 M 456 570 L 484 570", P("ink", 50), 8)
            + circle(532, 560, 7, P("honey", 500)) + circle(546, 574, 7, P("strawberry", 300))
            + circle(518, 574, 7, P("green", 500)) + circle(532, 588, 7, P("blue", 500)))


def t13():  # microphone
    return (stroke("M 492 650 L 516 540", P("ink", 800), 24)
            + stroke("M 492 650 L 516 540", P("ink", 600), 12)
            + shape("M 498 540 L 538 546 L 534 566 L 496 560 Z", P("violet", 500), P("violet", 700), 4)
            + circle(522, 512, 40, P("ink", 300), stroke=P("ink", 600), stroke_width=6)
            + stroke("M 494 500 L 550 514 M 498 520 L 546 532 M 510 482 L 500 540 M 532 484 L 526 546",
                     P("ink", 400), 4)
            + ellipse(508, 494, 10, 7, WHITE, opacity=0.7, transform="rotate(-30 508 494)"))


def t14():  # camera
    body = P("ink", 800)
    return (shape("M 436 548 L 468 548 L 480 530 L 524 530 L 536 548 L 572 548 C 582 548 588 556 588 566 L 588 626 C "
                  "588 636 582 642 572 642 L 436 642 C 426 642 420 636 420 626 L 420 566 C 420 556 426 548 436 548 Z",
                  body, P("ink", 950))
            + path("M 420 580 L 588 580 L 588 610 L 420 610 Z", fill=P("coffee", 300))
            + circle(504, 594, 36, P("ink", 700), stroke=P("ink", 400), stroke_width=6)
            + circle(504, 594, 20, P("violet", 600), stroke=P("ink", 900), stroke_width=4)
            + circle(496, 586, 6, WHITE, opacity=0.8)
            + rect(550, 556, 22, 12, P("honey", 300), rx=3)
            + circle(444, 562, 6, P("strawberry", 500)))


def t15():  # magnifying glass
    return (stroke("M 476 654 L 500 572", P("coffee", 700), 22) + stroke("M 476 654 L 500 572", P("coffee", 500), 12)
            + circle(514, 522, 48, P("blue", 50), opacity=0.55)
            + circle(514, 522, 48, "none", stroke=P("ink", 600), stroke_width=12)
            + stroke("M 486 508 Q 490 486 510 480", WHITE, 8, opacity=0.9))


LAYERS = {name: fn for name, fn in globals().items()
          if len(name) == 3 and name[0] in "at" and name[1:].isdigit() and callable(fn)}
