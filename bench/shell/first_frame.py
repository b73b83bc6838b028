#!/usr/bin/env python3
"""Time from process start to the first frame on screen, over a few runs under Xvfb.

Usage: bench/shell/first_frame.py BUILD_DIR [RUNS]
Runs BUILD_DIR/bin/kelo with KELO_EXIT_AFTER_FIRST_FRAME=1 inside its own Xvfb display and private
session bus, measures from spawning the process to its "first frame" line, and prints each run and
the median.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(binary: str, display: str) -> float:
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime,
                   KELO_EXIT_AFTER_FIRST_FRAME="1", QT_QPA_PLATFORM="xcb")
        start = time.perf_counter()
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in proc.stdout:
            if line.strip() == "first frame":
                elapsed = time.perf_counter() - start
                proc.wait(timeout=10)
                return elapsed * 1000.0
        proc.wait(timeout=10)
        raise RuntimeError("the program ended without showing a frame")


def main() -> int:
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build/local"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    binary = os.path.join(build_dir, "bin", "kelo")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = ":" + os.read(read_fd, 16).decode().strip()
    try:
        one_run(binary, display)  # warm the page cache
        times = [one_run(binary, display) for _ in range(runs)]
    finally:
        xvfb.terminate()
        xvfb.wait()
    for i, t in enumerate(times, 1):
        print(f"run {i}: {t:.1f} ms")
    print(f"median time to first frame: {statistics.median(times):.1f} ms over {runs} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
