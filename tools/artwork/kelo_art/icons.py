"""The notification icon (512 x 512) and the application icons, built from the pink mascot.

App icon: the octopus on a violet rounded square. The PNG sizes (32, 128, 256), icon.icns and
icon.ico are rasterised from the SVG sources with rsvg-convert; the 32-pixel picture uses a
simplified drawing (bigger head, no shine) so it stays readable.
"""

import os
import struct
import subprocess
import tempfile

from . import octopus as o
from .svg import P, WHITE, INK, circle, document, group, linear_gradient, path, rect, stroke, ellipse

# The figure's extent on the costume canvas (outline included).
FIGURE = (40, 160, 520, 538)


def _figure(expression=True):
    art = [o.body(P("strawberry", 300), pose="wave"), o.eyes(size=1.15)]
    if expression:
        art += [o.cheeks(P("strawberry", 500), 0.45), o.smile(width=44, depth=20, thickness=10)]
    return "".join(art)


def _fit(box, x, y, w, h):
    bx, by, bw, bh = box
    s = min(w / bw, h / bh)
    tx = x + (w - bw * s) / 2 - bx * s
    ty = y + (h - bh * s) / 2 - by * s
    return "translate(%.2f %.2f) scale(%.4f)" % (tx, ty, s)


def push_icon_svg():
    return document(512, 512, group([_figure()], transform=_fit(FIGURE, 24, 24, 464, 464)))


def app_icon_svg(size=1024, small=False):
    defs = linear_gradient("bg", [(0, P("violet", 400)), (1, P("violet", 600))])
    radius = size * 0.225
    inset = size * (0.02 if small else 0.06)
    tile = size - 2 * inset
    out = [rect(inset, inset, tile, tile, "url(#bg)", rx=radius)]
    if small:
        # Head and eyes only, filling the tile: reads at 32 pixels.
        legs = "".join(stroke(d, P("strawberry", 600), 110) + stroke(d, P("strawberry", 300), 66)
                       for d in ("M 200 500 L 176 600", "M 300 520 L 300 620", "M 400 500 L 424 600"))
        head = group([legs, path(o.HEAD_D, fill=P("strawberry", 300), stroke=P("strawberry", 600), stroke_width=22),
                      ellipse(o.EYE_L[0], o.EYE_L[1], 30, 38, INK), ellipse(o.EYE_R[0], o.EYE_R[1], 30, 38, INK),
                      circle(o.EYE_L[0] - 8, o.EYE_L[1] - 12, 10, WHITE),
                      circle(o.EYE_R[0] - 8, o.EYE_R[1] - 12, 10, WHITE)],
                     transform=_fit((96, 160, 408, 520), inset + tile * 0.1, inset + tile * 0.08, tile * 0.8,
                                    tile * 0.84))
        out.append(head)
    else:
        out.append(circle(size * 0.2, size * 0.24, size * 0.035, WHITE, opacity=0.35))
        out.append(circle(size * 0.8, size * 0.2, size * 0.05, WHITE, opacity=0.3))
        out.append(circle(size * 0.84, size * 0.33, size * 0.022, WHITE, opacity=0.35))
        out.append(group([_figure()], transform=_fit(FIGURE, inset + tile * 0.1, inset + tile * 0.12, tile * 0.8,
                                                      tile * 0.78)))
    return document(size, size, "".join(out), defs=defs)


def write_push_icon(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "push_mascot.svg"), "w") as f:
        f.write(push_icon_svg())


def _render(svg_text, px):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        name = f.name
    try:
        return subprocess.run(["rsvg-convert", "-w", str(px), "-h", str(px), name], check=True,
                              stdout=subprocess.PIPE).stdout
    finally:
        os.unlink(name)


def _png(px, big, small):
    return _render(small if px <= 32 else big, px)


def _icns(entries):
    chunks = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(chunks)) + chunks


def _ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    table, blobs = b"", b""
    for px, data in images:
        table += struct.pack("<BBBBHHII", px % 256, px % 256, 0, 0, 1, 32, len(data), offset + len(blobs))
        blobs += data
    return header + table + blobs


def write_app_icons(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    big, small = app_icon_svg(1024), app_icon_svg(1024, small=True)
    with open(os.path.join(out_dir, "icon.svg"), "w") as f:
        f.write(big)
    with open(os.path.join(out_dir, "icon-small.svg"), "w") as f:
        f.write(small)
    png = {px: _png(px, big, small) for px in (16, 32, 48, 64, 128, 256, 512, 1024)}
    for name, px in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(png[px])
    with open(os.path.join(out_dir, "icon.icns"), "wb") as f:
        f.write(_icns([(b"icp4", png[16]), (b"icp5", png[32]), (b"ic11", png[32]), (b"icp6", png[64]),
                       (b"ic12", png[64]), (b"ic07", png[128]), (b"ic08", png[256]), (b"ic13", png[256]),
                       (b"ic09", png[512]), (b"ic14", png[512]), (b"ic10", png[1024])]))
    with open(os.path.join(out_dir, "icon.ico"), "wb") as f:
        f.write(_ico([(px, png[px]) for px in (16, 32, 48, 64, 128, 256)]))
