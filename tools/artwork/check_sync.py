#!/usr/bin/env python3
"""Checks that the committed SVG pictures under assets/ are exactly what the generators write, so no
picture is edited by hand and none is left stale after a generator change. (The rasterised app icons
depend on the rsvg-convert version and are not compared.)

Exit status 0 when in sync; 1 with the differing files listed otherwise.
"""

import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
GROUPS = ["mascots", "costumes", "avatars", "gifts", "push-icons"]


def main():
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--only", ",".join(GROUPS), "--out", out],
                       check=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        problems = []
        for group in GROUPS:
            fresh = sorted(os.listdir(os.path.join(out, group)))
            committed = sorted(f for f in os.listdir(os.path.join(ASSETS, group)) if f.endswith(".svg"))
            for name in sorted(set(fresh) ^ set(committed)):
                problems.append("%s/%s: only in %s" % (group, name, "generator" if name in fresh else "assets"))
            for name in sorted(set(fresh) & set(committed)):
                if not filecmp.cmp(os.path.join(out, group, name), os.path.join(ASSETS, group, name), shallow=False):
                    problems.append("%s/%s: differs from the generator's output" % (group, name))
        for problem in problems:
            print(problem)
        print("%d pictures out of sync" % len(problems) if problems else "all pictures match their generators")
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
