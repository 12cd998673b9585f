"""Small fixtures the module's tests write themselves: belly images of any
size with bright spots on a dark belly, PNG files with transparency, the
paths of the pattern plugins and of the helper that compares with them, and
a script interrupted by Ctrl-C in an interpreter of its own."""
import os
import signal
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest

import bellyprint as bpy

BIN_DIR = os.environ.get("BP_BIN_DIR", "")
PLUGIN_SCORE = os.environ.get("BP_PLUGIN_SCORE", "")


def belly_array(width, height, seed=0):
    """A dark belly with yellow spots placed by seed, rows x columns x RGB."""
    rng = np.random.default_rng(seed)
    rgb = np.empty((height, width, 3), np.uint8)
    rgb[:] = (40, 35, 30)
    for _ in range(12):
        cx, cy = rng.integers(0, width), rng.integers(0, height)
        r = int(rng.integers(min(width, height) // 16 + 2, min(width, height) // 6 + 3))
        yy, xx = np.ogrid[:height, :width]
        rgb[(xx - cx) ** 2 + (yy - cy) ** 2 <= r * r] = (235, 205, 40)
    return rgb


def image_of(rgb):
    """A cImage holding the array's pixels."""
    height, width = rgb.shape[:2]
    return bpy.cPixelCore.fromBuffer(bpy.sCoords(width, height), bytearray(rgb.tobytes()))


def write_png(path, rgba):
    """An 8-bit RGBA PNG of the array, without any image library."""
    height, width = rgba.shape[:2]
    raw = b"".join(b"\0" + rgba[y].tobytes() for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                + chunk(b"IEND", b""))


def needs_plugins():
    return pytest.mark.skipif(not (PLUGIN_SCORE and os.path.exists(PLUGIN_SCORE)),
                              reason="the pattern plugins are not built in this tree")


def assert_ctrl_c_ends(script, folder, *args, env=None, deadline=120):
    """Runs script in an interpreter of its own, with p a newt pattern and
    params its comparison parameters; the script prints a line "started"
    when its long work begins. Sends SIGINT then, as Ctrl-C does, and checks
    that the process ends with KeyboardInterrupt within deadline seconds (it
    is killed after that)."""
    path = os.path.join(str(folder), "newt.pat")
    assert bpy.cKMPattern(image_of(belly_array(80, 320, 1))).Save(path)
    prelude = ("import signal, sys, bellyprint\n"
               # whatever the test runner does with SIGINT, the script gets Python's own handling
               "signal.signal(signal.SIGINT, signal.default_int_handler)\n"
               "p = bellyprint.cKMPattern(sys.argv[1])\n"
               "params = p.GetCompareParameters()\n")
    child = subprocess.Popen([sys.executable, "-c", prelude + script, path] + list(args), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        for line in child.stdout:
            if line == "started\n":
                break
        else:
            pytest.fail("never started: " + child.communicate()[1])
        child.send_signal(signal.SIGINT)
        try:
            _, err = child.communicate(timeout=deadline)
        except subprocess.TimeoutExpired:
            pytest.fail("still running %d s after Ctrl-C" % deadline)
    finally:
        child.kill()
        child.wait()
    assert child.returncode != 0 and err.splitlines()[-1] == "KeyboardInterrupt", err
