"""Images, colours, property values and the list types."""
import gc
import os

import numpy as np
import pytest

import bellyprint as bpy
from bellyprint import cImage, cPixelCore, sCoords
from conftest import image_of, write_png


@pytest.fixture
def png(tmp_path):
    rgba = np.zeros((3, 4, 4), np.uint8)
    rgba[..., 0] = np.arange(4) * 60          # red grows to the right
    rgba[..., 1] = np.arange(3)[:, None] * 100  # green grows downwards
    rgba[..., 3] = 255
    path = str(tmp_path / "small.png")
    write_png(path, rgba)
    return path, rgba


def test_load_size_pixels_and_save(png, tmp_path):
    path, rgba = png
    for cls in (cPixelCore, cImage):
        image = cls(path)
        assert str(image.GetSize()) == "(4, 3)"
        c = image.PixelAt(sCoords(3.7, 2.2))  # truncated to column 3, row 2
        assert (c.r, c.g, c.b) == (180, 200, 0)
    copy = str(tmp_path / "copy.png")
    assert cImage(path).Save(copy)
    assert bpy.ImageEquality(cImage(path), cImage(copy)) == 1.0
    assert not cImage(path).Save(str(tmp_path / "no-folder" / "x.png"))


@pytest.mark.parametrize("point", [(-1, 0), (4, 0), (0, 3), (0, -1.5), (float("nan"), 0), (1e30, 1)])
def test_pixel_outside_the_image_is_an_index_error(png, point):
    with pytest.raises(IndexError):
        cImage(png[0]).PixelAt(sCoords(*point))


def test_missing_and_unreadable_files(tmp_path):
    missing = str(tmp_path / "missing.png")
    with pytest.raises(OSError, match="Cannot load image .*missing.png"):
        cImage(missing)
    with pytest.raises(RuntimeError):  # the same error, seen as the suite's runtime error
        cPixelCore(missing)
    undecodable = os.fsencode(str(tmp_path)) + b"/\xff.png"  # a name that is not UTF-8
    with pytest.raises(OSError) as caught:
        cImage(undecodable)
    assert b"/\xff.png" in os.fsencode(str(caught.value))
    garbage = tmp_path / "garbage.png"
    garbage.write_bytes(b"not an image")
    with pytest.raises(RuntimeError, match="Cannot load image") as caught:
        cImage(str(garbage))
    assert not isinstance(caught.value, OSError)


def test_from_buffer_copies_rgb_bytes_of_a_truncated_size():
    image = cPixelCore.fromBuffer(sCoords(2.9, 1.9), bytearray(b"\x01\x02\x03\x04\x05\x06extra"))
    assert type(image) is cImage
    assert str(image.GetSize()) == "(2, 1)"
    c = image.PixelAt(sCoords(1, 0))
    assert (c.r, c.g, c.b) == (4, 5, 6)
    rgb = np.arange(24, dtype=np.uint8).reshape(2, 4, 3)
    assert bytes(image_of(rgb).Data()) == rgb.tobytes()
    black = cPixelCore.fromBuffer(sCoords(2, 1), bytearray(6))
    path_free = black.PixelAt(sCoords(0, 0))
    assert (path_free.r, path_free.g, path_free.b) == (0, 0, 0)


@pytest.mark.parametrize("buffer, error, text", [
    (b"\0" * 6, RuntimeError, "Cannot get the buffer..."),
    ("\0" * 6, RuntimeError, "Cannot get the buffer..."),
    (np.zeros((2, 6), np.uint8)[:, ::2], RuntimeError, "Cannot get the buffer..."),  # not contiguous
    (bytearray(5), ValueError, "holds 5 bytes, the image needs 6"),
])
def test_from_buffer_refuses_unusable_buffers(buffer, error, text):
    with pytest.raises(error) as caught:
        cPixelCore.fromBuffer(sCoords(2, 1), buffer)
    assert text in str(caught.value)


def test_from_buffer_refuses_a_negative_size():
    with pytest.raises(RuntimeError):
        cPixelCore.fromBuffer(sCoords(-1, 1), bytearray(6))


def test_data_writes_through_and_keeps_the_image_alive(png):
    image = cImage(png[0])
    data = image.Data()
    assert len(data) == 4 * 3 * 3 and not data.readonly
    data[0:3] = b"\x0a\x0b\x0c"
    c = image.PixelAt(sCoords(0, 0))
    assert (c.r, c.g, c.b) == (10, 11, 12)
    del image
    gc.collect()
    garbage = [bytearray(36) for _ in range(1000)]  # reuse freed memory if the image had gone
    assert bytes(data[0:3]) == b"\x0a\x0b\x0c"
    assert bytes(data[3:6]) == bytes((60, 0, 0))
    del garbage
    with pytest.raises(TypeError):  # only a cImage hands out its bytes
        cPixelCore(png[0]).Data()


def test_variants_and_properties():
    assert (bpy.sVariant().iData, bpy.sVariant(7).fData) == (0, 7.0)
    assert isinstance(bpy.sVariant(5).fData, float)  # the float constructor is tried first
    assert bpy.sVariant("Rödel").strData == "Rödel"
    assert bpy.sVariant(2.5).strData == "2.5"
    v = bpy.sVariant("text")
    v.iData = 3
    assert (v.iData, v.strData) == (3, "3")
    props = bpy.Properties()
    assert not props.Has("missing") and props.Get("missing").iData == 0
    props.Set("Length", bpy.sVariant(12.5))
    value = props.Get("Length")
    value.fData = 1
    assert props.Get("Length").fData == 12.5  # Get hands out a copy


def test_texts_that_are_not_utf8_raise_instead_of_crashing():
    with pytest.raises(UnicodeError):
        bpy.sVariant("\udcff")
    with pytest.raises(UnicodeError):
        bpy.sVariant(b"\xff\xfe").strData


def test_lists_and_map():
    names = bpy.StringList()
    names.extend(["a", "b", "c"])
    assert (len(names), names[-1], list(names[0:2]), "b" in names) == (3, "c", ["a", "b"], True)
    points = bpy.PointList()
    points.append(sCoords(1, 2))
    points[0].x = 5
    assert str(points[0]) == "(5, 2)"
    for lst in (names, points):
        with pytest.raises(IndexError, match="Index out of range"):
            lst[3]
        with pytest.raises(IndexError):
            del lst[-4]
    m = bpy.StringMap()
    m["cropRect"] = "[0, 0, 1, 1]"
    assert [(e.key(), e.data()) for e in m] == [("cropRect", "[0, 0, 1, 1]")]
    with pytest.raises(KeyError, match="Invalid key"):
        m["missing"]
