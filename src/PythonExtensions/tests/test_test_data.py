"""The test-data marking tool: the file it rewrites after every released
click, and what it prints."""
import pytest

import bellyprint as bpy
from bellyprint import sCoords
from conftest import write_png
import numpy as np

LEFT, RIGHT = 0, 1


@pytest.fixture
def picture(tmp_path):
    path = tmp_path / "a.png"
    write_png(str(path), np.full((4, 6, 4), 200, np.uint8))
    return str(path)


def click(tool, action, x, y):
    tool.setCurrentAction(action)
    tool.OnLUp(sCoords(x, y), False, False)


def test_lines_after_a_picture_and_clicks_of_both_sets(tmp_path, picture, capfd):
    out = tmp_path / "points.txt"
    tool = bpy.MakeTestDataAlgorithm(str(out))
    assert tool.getImage() is None and tool.getStomImage() is None
    assert list(tool.getActions()) == ["SetLeft", "SetRight"]
    tool.setInitialImage(picture)
    click(tool, RIGHT, 0.75, 0.5)
    click(tool, LEFT, 0.25, 0.5)
    click(tool, LEFT, 0.123456789, 1e-05)
    # left before right, whatever the order of clicking; six significant digits
    assert out.read_text() == "Image a.png\nLeft 0.25 0.5\nLeft 0.123457 1e-05\nRight 0.75 0.5\n"
    assert capfd.readouterr().out == "LUp: (0.75, 0.5)\nLUp: (0.25, 0.5)\nLUp: (0.123457, 1e-05)\n"


def test_picture_name_before_and_after_setting(tmp_path, picture, monkeypatch):
    out = tmp_path / "points.txt"
    tool = bpy.MakeTestDataAlgorithm(str(out))
    click(tool, LEFT, 0.5, 0.5)
    assert out.read_text() == "Image \nLeft 0.5 0.5\n"
    # a name with backslashes only stands whole
    monkeypatch.chdir(tmp_path)
    (tmp_path / "sub\\b.png").write_bytes(open(picture, "rb").read())
    tool.setInitialImage("sub\\b.png")
    click(tool, LEFT, 0.5, 0.25)
    assert out.read_text().splitlines()[0] == "Image sub\\b.png"
    # a picture that cannot be loaded keeps the previous one; the points stay too
    with pytest.raises(RuntimeError):
        tool.setInitialImage(str(tmp_path / "missing.png"))
    click(tool, 2, 0.9, 0.9)
    assert out.read_text() == "Image sub\\b.png\nLeft 0.5 0.5\nLeft 0.5 0.25\n"


def test_only_a_released_click_writes_and_any_other_action_stores_nothing(tmp_path, picture, capfd):
    out = tmp_path / "points.txt"
    tool = bpy.MakeTestDataAlgorithm(str(out))
    tool.setInitialImage(picture)
    tool.OnLDown(sCoords(0.1, 0.2), False, False)
    tool.OnMove(sCoords(0.3, 0.2), True)
    assert not out.exists()
    assert capfd.readouterr().out == "LDown: (0.1, 0.2)\n"
    click(tool, 2, 0.3, 0.3)
    assert out.read_text() == "Image a.png\n"
    assert capfd.readouterr().out == "LUp: (0.3, 0.3)\n"
    assert tool.getCurrentAction() == 2


def test_a_file_that_cannot_be_written_is_written_at_the_next_click(tmp_path, picture):
    out = tmp_path / "later" / "points.txt"
    tool = bpy.MakeTestDataAlgorithm(str(out))
    tool.setInitialImage(picture)
    click(tool, LEFT, 0.5, 0.5)
    assert not out.exists()
    out.parent.mkdir()
    click(tool, RIGHT, 0.5, 0.75)
    assert out.read_text() == "Image a.png\nLeft 0.5 0.5\nRight 0.5 0.75\n"
