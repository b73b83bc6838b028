#!/usr/bin/env python3
"""Writes Kelo's artwork under assets/: mascots, costume layers, avatars, gift foods, push and app icons.

Usage: tools/artwork/generate.py [--only group[,group...]]
Groups: mascots, costumes, avatars, gifts, push-icons, icons. The app icons' PNG, .icns and .ico files
are rasterised with rsvg-convert. The output is deterministic, so regenerating changes no file unless
a drawing changed.

After a change, rebuild kelo_assets (it measures the costume layers into COSTUME_BOUNDS), run the
tests in tests/assets, and look at the review sheets:
    <build>/tools/artwork/kelo_contact_sheet <build>/contact-sheet
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--only", default="", help="comma-separated groups to write")
    parser.add_argument("--out", default=ASSETS, help="folder to write the groups into (default: assets/)")
    args = parser.parse_args()
    out = args.out
    only = set(filter(None, args.only.split(",")))

    def wanted(group):
        return not only or group in only

    from kelo_art import mascots
    if wanted("mascots"):
        mascots.write_all(os.path.join(out, "mascots"))
    from kelo_art import costumes
    if wanted("costumes"):
        costumes.write_all(os.path.join(out, "costumes"))
    for name, module, group in (("avatars", "avatars", "avatars"), ("gifts", "foods", "gifts"),
                                ("push-icons", "icons", "push-icons"), ("icons", "icons", "icons")):
        if not wanted(group):
            continue
        mod = __import__("kelo_art." + module, fromlist=["write_all"])
        if group == "icons":
            mod.write_app_icons(os.path.join(out, "icons"))
        elif group == "push-icons":
            mod.write_push_icon(os.path.join(out, "push-icons"))
        else:
            mod.write_all(os.path.join(out, name))


if __name__ == "__main__":
    main()
