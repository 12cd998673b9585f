"""numpy arrays through the thresholding functions: the results of the
suite's own thresholding, the accepted and refused arrays, no leaks."""
import os
import sys

import numpy as np
import pytest

import bellyprint as bpy
from conftest import belly_array, image_of

# function, the pattern class that thresholds with it, pattern width, height
THRESHOLDS = [
    (bpy.thresh_BasedOnMaximumOfAverage, bpy.cKMPattern, 80, 320),
    (bpy.thresh_BasedOnHalfOfAdjustedCb, bpy.SAPattern, 80, 320),
    (bpy.thresh_OtsuOnGrayscale, bpy.MSaPattern, 80, 320),
    (bpy.thresh_OtsuOnRedChannel, bpy.cRUPattern, 200, 140),
    (bpy.thresh_kMeansOnHSV, bpy.SSaPattern, 80, 320),
]
IDS = [t[0].__name__ for t in THRESHOLDS]


def pattern_bytes(pattern, width, height):
    return np.array([[pattern.DataAt(x, y) for x in range(width)] for y in range(height)], np.uint8)


@pytest.mark.parametrize("function, cls, width, height", THRESHOLDS, ids=IDS)
def test_thresholds_give_the_suites_own_masks(function, cls, width, height):
    rgb = belly_array(width, height, 11)
    mask = function(rgb)
    assert mask.shape == (height, width) and mask.dtype == np.uint8
    values = set(np.unique(mask))
    assert values == ({0, 1} if function is bpy.thresh_kMeansOnHSV else {0, 255})
    assert np.array_equal(pattern_bytes(cls(image_of(rgb)), width, height), (mask != 0).astype(np.uint8))


@pytest.mark.parametrize("view", [
    lambda a: a.transpose(1, 0, 2),
    lambda a: a[:, ::2],
    lambda a: a[::-1],
    lambda a: np.asfortranarray(a),
    lambda a: a[..., ::-1],
], ids=["transposed", "column step", "reversed rows", "fortran order", "channels reversed"])
def test_strided_arrays_are_copied_and_left_unchanged(view):
    rgb = view(belly_array(80, 40, 12))
    before = rgb.copy()
    expected = bpy.thresh_OtsuOnRedChannel(np.ascontiguousarray(rgb))
    assert np.array_equal(bpy.thresh_OtsuOnRedChannel(rgb), expected)
    assert np.array_equal(rgb, before)


@pytest.mark.parametrize("array", [
    np.zeros((4, 4, 3), bool), np.zeros((4, 4, 3), np.uint32), np.zeros((4, 4, 3), np.float16),
    np.zeros((4, 4, 3), np.complex64), np.zeros((4, 4, 3), object), np.zeros((1,) * 32, np.uint8),
    [[[0, 0, 0]]], b"\0\0\0",
], ids=["bool", "uint32", "float16", "complex", "object", "32 dimensions", "list", "bytes"])
def test_refused_arrays_are_argument_errors(array):
    with pytest.raises(TypeError) as caught:
        bpy.thresh_OtsuOnGrayscale(array)
    assert type(caught.value).__name__ == "ArgumentError"


@pytest.mark.parametrize("array", [
    np.zeros((4, 4, 3), np.int64), np.zeros((4, 4, 3), np.uint64), np.zeros((4, 4, 3), np.float64),
    np.array(7, np.uint8), np.zeros((4, 4, 600), np.uint8), np.zeros((1,) * 31, np.uint8),
], ids=["int64", "uint64", "float64", "0-d", "600 channels", "31 dimensions"])
def test_accepted_arrays_reach_the_function(array):
    # these become matrices the thresholding does not take: its own error
    with pytest.raises(RuntimeError, match="an 8-bit three-channel image is required"):
        bpy.thresh_OtsuOnGrayscale(array)


def test_empty_result_is_none():
    assert bpy.thresh_BasedOnMaximumOfAverage(np.zeros((0, 0, 3), np.uint8)) is None


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


@pytest.mark.parametrize("make", [
    lambda: belly_array(64, 64, 13),
    lambda: belly_array(64, 64, 13).transpose(1, 0, 2),
    lambda: belly_array(64, 64, 13).astype(np.int64),
], ids=["in place", "copied", "converted"])
def test_ten_thousand_calls_leak_no_reference_and_no_memory(make):
    rgb = make()
    call = bpy.thresh_BasedOnMaximumOfAverage

    def run(n):
        for _ in range(n):
            try:
                call(rgb)
            except RuntimeError:
                pass  # the int64 array becomes 32-bit, which the function refuses

    run(100)
    references, memory = sys.getrefcount(rgb), resident_bytes()
    run(10000)
    assert sys.getrefcount(rgb) == references
    # a leaked array or matrix per call would be 40 MB or more; a sanitizer
    # keeps freed memory back on purpose
    if not os.environ.get("BP_SANITIZED"):
        assert resident_bytes() - memory < 8 * 1024 * 1024
