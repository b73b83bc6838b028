"""The 105 costume layers, each a full 600 x 700 canvas so that layers stack without offsets."""

import os

from .svg import document
from . import costume_bodies

WIDTH, HEIGHT = 600, 700

SLOTS = [("body", "c", 16), ("expression", "w", 15), ("glasses", "e", 12), ("mustache", "k", 4), ("hat", "h", 22),
         ("necklace", "a", 7), ("held", "t", 15), ("pet", "p", 14)]


def part_ids():
    return ["%s%02d" % (prefix, n) for _, prefix, count in SLOTS for n in range(1, count + 1)]


def _drawers():
    from . import costume_faces, costume_hats, costume_items, costume_pals
    table = {}
    for pid in costume_bodies.BODIES:
        table[pid] = lambda pid=pid: costume_bodies.body_layer(pid)
    for module in (costume_faces, costume_hats, costume_items, costume_pals):
        for pid, fn in module.LAYERS.items():
            table[pid] = fn
    return table


def layer_svg(part_id, drawers=None):
    drawers = drawers or _drawers()
    return document(WIDTH, HEIGHT, drawers[part_id]())


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    drawers = _drawers()
    missing = [pid for pid in part_ids() if pid not in drawers]
    if missing:
        raise SystemExit("costume parts without a drawing: " + ", ".join(missing))
    for pid in part_ids():
        with open(os.path.join(out_dir, pid + ".svg"), "w") as f:
            f.write(layer_svg(pid, drawers))
