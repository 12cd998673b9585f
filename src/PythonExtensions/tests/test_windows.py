"""The picture frame and the marking dialog from a plain Python process. The
toolkit is started inside the module on the first window; these run under
Xvfb (python_window_tests), except the one without a display."""
import os
import subprocess
import sys
import time

import numpy as np
import pytest

import bellyprint as bpy
from conftest import write_png

needs_display = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs a display (run under Xvfb)")


@pytest.fixture
def picture(tmp_path):
    path = tmp_path / "belly.png"
    rgba = np.zeros((120, 90, 4), np.uint8)
    rgba[..., 0], rgba[..., 3] = 180, 255
    write_png(str(path), rgba)
    return str(path)


def window_titles():
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout


def eventually(check):
    """Whether check() came true within BP_GUI_DEADLINE seconds (default 300):
    the display server takes the windows in its own time."""
    end = time.monotonic() + float(os.environ.get("BP_GUI_DEADLINE", "300"))
    while not check():
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    return True


@pytest.mark.parametrize("display, text", [
    ({}, "need a display: none is set"),
    # the toolkit cannot start on it, and DISPLAY is not there to be named
    ({"WAYLAND_DISPLAY": "bellyprint-no-such-display"},
     "could not be started on WAYLAND_DISPLAY bellyprint-no-such-display"),
])
def test_without_a_display_a_window_is_a_runtime_error(picture, display, text):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(display)
    script = ("import bellyprint, sys\n"
              "for make in (lambda: bellyprint.ZoomedPicFrame(sys.argv[1], None),\n"
              "             lambda: bellyprint.DlgMakePattern(None, 'x', bellyprint.sCoords(900, 680))):\n"
              "    try:\n"
              "        make()\n"
              "    except RuntimeError as e:\n"
              "        print(e)\n"
              "print('alive')\n")
    run = subprocess.run([sys.executable, "-c", script, picture], env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[-1] == "alive" and len(lines) == 3
    assert all(text in line for line in lines[:2])


@needs_display
def test_the_picture_frame_shows(picture, capfd):
    frame = bpy.ZoomedPicFrame(picture, None)
    again = bpy.ZoomedPicFrame(picture, None)  # the toolkit is started once
    assert frame.f and again.f and frame.f != again.f
    assert eventually(lambda: window_titles().count(picture) == 2), window_titles()
    del frame, again
    with pytest.raises(RuntimeError):
        bpy.ZoomedPicFrame(picture + ".missing", None)
    assert capfd.readouterr().err == ""


@needs_display
def test_the_marking_dialog_opens_on_a_picture_and_closes(picture, tmp_path, capfd):
    tool = bpy.MakeTestDataAlgorithm(str(tmp_path / "points.txt"))
    dialog = bpy.DlgMakePattern(None, picture, bpy.sCoords(900, 680))
    assert dialog.o
    with pytest.raises(RuntimeError, match="^Invalid extractor window!$"):
        dialog.SetWidget(None, None)
    with pytest.raises(ValueError):
        bpy.ExtractorWidget(None, tool)
    widget = bpy.ExtractorWidget(dialog, tool)
    assert isinstance(widget, bpy.unused_ExtractorWidget) and widget.o
    with pytest.raises(ValueError):
        dialog.SetWidget(widget, None)
    tool.setInitialImage(picture)
    tool.OnLUp(bpy.sCoords(0.5, 0.5), False, False)
    assert dialog.GetStomImage() is None and dialog.GetPattern() is None
    # the widget keeps its dialog and its tool: dropped in any order
    del dialog, tool
    del widget
    assert "LUp: (0.5, 0.5)" in capfd.readouterr().out
    assert capfd.readouterr().err == ""
