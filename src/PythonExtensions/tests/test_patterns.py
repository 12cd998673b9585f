"""The species pattern classes, the comparison, the script-only classes and
the drawing of patterns into image files."""
import copy
import os
import subprocess
import sys

import numpy as np
import pytest

import bellyprint as bpy
from bellyprint import sCoords
from conftest import (BIN_DIR, PLUGIN_SCORE, assert_ctrl_c_ends, belly_array, image_of, needs_plugins,
                      write_png)

# class, pattern width and height, the plugin library that owns the class
SPECIES = [
    (bpy.cKMPattern, 80, 320, "NewtModule.so"),
    (bpy.SAPattern, 80, 320, "SalamanderModule.so"),
    (bpy.cRUPattern, 200, 140, "FireBellyModule.so"),
    (bpy.cGUPattern, 200, 140, "YellowBellyModule.so"),
    (bpy.LZPattern, 80, 320, "LizardModule.so"),
    (bpy.MSaPattern, 80, 320, None),
    (bpy.SSaPattern, 80, 320, None),
]
IDS = [s[0].__name__ for s in SPECIES]


def pattern_bytes(pattern):
    width, height = (int(v) for v in (pattern.GetSize().x, pattern.GetSize().y))
    return np.array([[pattern.DataAt(x, y) for x in range(width)] for y in range(height)], np.uint8)


def plugin_score(library, first, second):
    run = subprocess.run([PLUGIN_SCORE, os.path.join(BIN_DIR, library), first, second],
                         capture_output=True, text=True, check=True)
    return float.fromhex(run.stdout.strip())


@pytest.mark.parametrize("cls, width, height, library", SPECIES, ids=IDS)
def test_made_from_images_of_their_size_only(cls, width, height, library):
    pattern = cls(image_of(belly_array(width, height)))
    assert (pattern.GetSize().x, pattern.GetSize().y) == (width, height)
    assert set(np.unique(pattern_bytes(pattern))) == {0, 1}
    # the toads have their own text for it
    text = "Bild hat eine falsche Größe zum Mustererzeugen!" if height == 140 else "Wrong image size!"
    for w, h in ((width, height + 1), (width - 1, height)):
        with pytest.raises(RuntimeError) as caught:
            cls(image_of(belly_array(w, h)))
        assert str(caught.value) == text


@pytest.mark.parametrize("cls, width, height, library", SPECIES, ids=IDS)
def test_missing_pattern_file(cls, width, height, library, tmp_path):
    missing = str(tmp_path / "missing.pat")
    with pytest.raises(bpy.FileNotFound) as caught:
        cls(missing)
    assert str(caught.value) == "Datei " + missing + " nicht gefunden!"
    assert isinstance(caught.value, OSError) and isinstance(caught.value, RuntimeError)


def test_a_fifo_or_folder_named_as_a_pattern_file_is_not_found_and_never_waited_for(tmp_path):
    # In a process of its own with a time limit: a reader that opens the FIFO
    # waits for a writer that never comes.
    fifo, folder = str(tmp_path / "pipe.pat"), str(tmp_path / "folder.pat")
    os.mkfifo(fifo)
    os.mkdir(folder)
    script = ("import sys, bellyprint\n"
              "for name in %r:\n"
              "    for path in sys.argv[1:]:\n"
              "        try:\n"
              "            getattr(bellyprint, name)(path)\n"
              "        except bellyprint.FileNotFound as e:\n"
              "            print(e)\n" % IDS)
    run = subprocess.run([sys.executable, "-c", script, fifo, folder], capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == ["Datei %s nicht gefunden!" % path for _ in IDS for path in (fifo, folder)]


@needs_plugins()
@pytest.mark.parametrize("cls, width, height, library", [s for s in SPECIES if s[3]], ids=IDS[:5])
def test_scores_equal_the_plugins_comparison_of_the_same_files(cls, width, height, library, tmp_path):
    files = []
    for seed in (1, 2):
        path = str(tmp_path / "{}.pat".format(seed))
        assert cls(image_of(belly_array(width, height, seed))).Save(path)
        files.append(path)
    a, b = cls(files[0]), cls(files[1])
    score = bpy.patternEquality(a, b)
    assert 0 < score < 1
    assert score == plugin_score(library, *files)
    assert bpy.patternEquality(b, a) == plugin_score(library, files[1], files[0])
    assert bpy.patternEquality(a, a) == 1.0
    assert bpy.patternEquality(a, b, a.GetCompareParameters()) == score


def test_lizard_pattern_keeps_its_ignored_cells_in_its_file(tmp_path):
    rgba = np.dstack([belly_array(80, 320, 3), np.full((320, 80), 255, np.uint8)])
    rgba[0:40, 0:40, 3] = 0  # the top-left 10 x 10 cells are painted out
    png = str(tmp_path / "belly.png")
    write_png(png, rgba)
    lizard = bpy.LZPattern(bpy.cImage(png))
    assert lizard.pointIsIgnored(sCoords(9, 9)) and not lizard.pointIsIgnored(sCoords(10, 0))
    lz_file, sa_file = str(tmp_path / "lz.pat"), str(tmp_path / "sa.pat")
    assert lizard.Save(lz_file)
    assert bpy.SAPattern(bpy.cImage(png)).Save(sa_file)
    # the common pattern file, then a flag and one byte per comparison cell
    assert os.path.getsize(lz_file) - os.path.getsize(sa_file) == 4 + 20 * 80
    loaded = bpy.LZPattern(lz_file)
    assert loaded.pointIsIgnored(sCoords(0, 0)) and not loaded.pointIsIgnored(sCoords(19, 79))
    other = bpy.LZPattern(image_of(belly_array(80, 320, 4)))
    other_file = str(tmp_path / "other.pat")
    other.Save(other_file)
    score = bpy.patternEquality(loaded, bpy.LZPattern(other_file))
    assert score != bpy.patternEquality(bpy.SAPattern(sa_file), bpy.SAPattern(other_file),
                                        loaded.GetCompareParameters())
    if PLUGIN_SCORE and os.path.exists(PLUGIN_SCORE):
        assert score == plugin_score("LizardModule.so", lz_file, other_file)


@pytest.mark.parametrize("cell", [(20, 0), (0, 80), (-0.5, 0), (float("nan"), 1)])
def test_lizard_cells_outside_the_grid_are_index_errors(cell):
    with pytest.raises(IndexError):
        bpy.LZPattern(image_of(belly_array(80, 320))).pointIsIgnored(sCoords(*cell))


@pytest.mark.parametrize("position", [(80, 0), (0, 320), (-1, 0), (0, -1), (2 ** 31 - 1, 0)])
def test_pattern_bytes_outside_the_pattern_are_index_errors(position):
    with pytest.raises(IndexError):
        bpy.cKMPattern(image_of(belly_array(80, 320))).DataAt(*position)


def fields(p):
    return (p.NumPartsX, p.NumPartsY, p.PartStepX, p.PartStepY, p.TransX, p.TransY, p.TransStep, p.ScaleX,
            p.ScaleY, p.ScaleStep, p.Rotation, p.MarginLeftRight, p.MarginTopBottom, p.scaleOrigin)


def test_script_only_classes_compare_three_bands_and_threshold_differently(tmp_path):
    expected = (1, 3, 1, 2, 4, 8, 1, 0.0, np.float32(0.1), np.float32(0.05), 0.0, 0.0, 0.0,
                bpy.ScaleOrigin.FROM_ZEROZERO)
    image = image_of(belly_array(80, 320, 5))
    patterns = [cls(image) for cls in (bpy.SAPattern, bpy.MSaPattern, bpy.SSaPattern)]
    assert fields(patterns[1].GetCompareParameters()) == expected
    assert fields(patterns[2].GetCompareParameters()) == expected
    assert patterns[0].GetCompareParameters().NumPartsY == 10
    data = [pattern_bytes(p) for p in patterns]
    assert not np.array_equal(data[0], data[1]) and not np.array_equal(data[1], data[2])
    path = str(tmp_path / "msa.pat")
    assert patterns[1].Save(path)
    for cls in (bpy.MSaPattern, bpy.SSaPattern, bpy.SAPattern):
        assert np.array_equal(pattern_bytes(cls(path)), data[1])


def test_compare_parameters_copy_and_enumeration():
    p = bpy.cKMPattern(image_of(belly_array(80, 320))).GetCompareParameters()
    q = copy.copy(p)
    q.NumPartsY, q.scaleOrigin = 99, bpy.ScaleOrigin.FROM_PARTCENTER
    assert (p.NumPartsY, p.scaleOrigin) != (99, bpy.ScaleOrigin.FROM_PARTCENTER)
    assert int(bpy.ScaleOrigin.FROM_PARTCENTER) == 1 and not hasattr(bpy, "FROM_PARTCENTER")
    assert fields(bpy.CompareParameters()) == (0,) * 13 + (bpy.ScaleOrigin.FROM_ZEROZERO,)


# Each of them would take far longer than the deadline: many transforms, or
# many parts (of which the setup alone takes minutes).
@pytest.mark.parametrize("changes", ["TransX = 10 ** 7", "NumPartsX = 10 ** 6; params.TransX = 1000"])
def test_ctrl_c_stops_a_comparison_that_would_take_minutes(changes, tmp_path):
    assert_ctrl_c_ends("params.%s\n"
                       "print('started', flush=True)\n"
                       "bellyprint.patternEquality(p, p, params)\n" % changes, tmp_path)


def test_unusable_parameters_raise_the_comparisons_error():
    a = bpy.cKMPattern(image_of(belly_array(80, 320, 1)))
    params = a.GetCompareParameters()
    params.TransStep = 0
    with pytest.raises(RuntimeError, match="TransStep must be larger than zero!"):
        bpy.patternEquality(a, a, params)


def test_properties_metadata_and_striking_areas_belong_to_the_pattern():
    pattern = bpy.SAPattern(image_of(belly_array(80, 320)))
    props = pattern.GetProperties()
    props.Set("AnimalName", bpy.sVariant("SA7"))
    del pattern  # the properties keep their pattern alive
    assert props.Get("AnimalName").strData == "SA7"
    pattern = bpy.SAPattern(image_of(belly_array(80, 320)))
    pattern.SetMetaString("cropRect", "[0, 0, 1, 1]")
    assert pattern.GetMetaString("cropRect") == "[0, 0, 1, 1]"
    with pytest.raises(Exception, match="missing not found"):
        pattern.GetMetaString("missing")
    assert pattern.AddStrikingArea(bpy.sRect(sCoords(0.1, 0.1), sCoords(0.5, 0.5)))
    assert pattern.DeleteStrikingArea(sCoords(0.2, 0.2))
    assert not pattern.DeleteStrikingArea(sCoords(0.2, 0.2))


def test_pattern_list_shares_the_script_objects():
    a = bpy.cKMPattern(image_of(belly_array(80, 320, 1)))
    b = bpy.cRUPattern(image_of(belly_array(200, 140, 1)))
    patterns = bpy.PatternList()
    patterns.append(a)
    patterns.extend([b])
    assert patterns[0] is a and patterns[-1] is b and len(patterns) == 2
    del a
    assert patterns[0].GetSize().x == 80
    with pytest.raises(IndexError):
        patterns[2]
    with pytest.raises(TypeError):
        patterns.append(bpy.sCoords(1, 2))


def read_rgb(path):
    image = bpy.cImage(path)
    width, height = int(image.GetSize().x), int(image.GetSize().y)
    return np.frombuffer(image.Data(), np.uint8).reshape(height, width, 3)


def test_drawer_writes_pattern_and_comparison_pictures(tmp_path):
    pattern = bpy.cKMPattern(image_of(belly_array(80, 320, 6)))
    data = pattern_bytes(pattern)
    picture, cmp_picture = str(tmp_path / "p.png"), str(tmp_path / "c.png")
    bpy.savePatternData(pattern, picture)
    bpy.savePatternCmpData(pattern, cmp_picture)
    rgb = read_rgb(picture)
    assert rgb.shape == (320, 80, 3)
    assert np.array_equal(rgb[..., 0], data * 255) and not rgb[..., 1:].any()
    # a cell is the 4 x 4 block's share of set pixels; the last column and
    # row of cells take three pixels each and still divide by 16
    blocks = np.zeros((80, 20), np.uint32)
    for cy in range(80):
        for cx in range(20):
            blocks[cy, cx] = int(data[4 * cy:min(4 * cy + 4, 319), 4 * cx:min(4 * cx + 4, 79)].sum()) * 255 >> 4
    rgb = read_rgb(cmp_picture)
    assert rgb.shape == (80, 20, 3)
    assert np.array_equal(rgb[..., 0], blocks) and not rgb[..., 1:].any()
    # a second drawing replaces the file
    bpy.savePatternData(bpy.cKMPattern(image_of(belly_array(80, 320, 7))), picture)
    assert not np.array_equal(read_rgb(picture)[..., 0], data * 255)


def test_drawer_errors(tmp_path):
    pattern = bpy.cKMPattern(image_of(belly_array(80, 320)))
    with pytest.raises(RuntimeError):
        bpy.savePatternData(pattern, str(tmp_path / "picture.unknown"))
    with pytest.raises(OSError):
        bpy.savePatternCmpData(pattern, str(tmp_path / "no-folder" / "c.png"))
    assert os.listdir(tmp_path) == []
