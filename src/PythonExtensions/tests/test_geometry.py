"""Points, rectangles, segments and the geometry functions."""
import math

import pytest

from bellyprint import (BuildLine, PointLineSegmentDistance, PointPointDistance, dot, sCoords, sLine,
                        sRect)


def argument_error(call):
    with pytest.raises(TypeError) as caught:
        call()
    assert type(caught.value).__name__ == "ArgumentError"


@pytest.mark.parametrize("expression, text", [
    (lambda: sCoords(1.5, 2), "(1.5, 2)"),
    (lambda: sCoords(1, 2) * 2, "(2, 4)"),
    (lambda: 2 * sCoords(1, 2), "(2, 4)"),
    (lambda: sCoords(1, 3) / 2, "(0.5, 1.5)"),
    (lambda: sCoords(1, 2) + sCoords(0.5, -1), "(1.5, 1)"),
    (lambda: sCoords(1, 2) - sCoords(3, 3), "(-2, -1)"),
    (lambda: sCoords(1.0 / 3, 1e7), "(0.333333, 1e+07)"),
])
def test_point_arithmetic_and_text(expression, text):
    assert str(expression()) == text


def test_points_compare_exactly_and_only_with_two_coordinates():
    assert sCoords(1, 2) == sCoords(1, 2.0)
    assert sCoords(1, 2) != sCoords(1, 2.000001)
    assert not (sCoords(1, 2) != sCoords(1, 2))
    argument_error(lambda: sCoords())
    argument_error(lambda: sCoords(1))


def test_rectangle_corners_refer_into_the_rectangle():
    r = sRect(sCoords(1, 1), sCoords(4, 3))
    assert r.area() == 6
    assert str(r.Range()) == "(3, 2)"
    r.tl.x = 0
    corner = r.br
    del r  # the corner keeps its rectangle alive
    corner.y = 5
    assert str(corner) == "(4, 5)"
    r = sRect(sCoords(0, 0), sCoords(1, 1))
    r.br = sCoords(2, 3)
    assert r.area() == 6
    argument_error(lambda: sRect())


def test_line_is_zero_until_assigned_and_its_ends_refer_into_it():
    line = sLine()
    assert [line.Start.x, line.Start.y, line.End.x, line.End.y] == [0, 0, 0, 0]
    line.End.x = 3
    line.End = sCoords(3, 4)
    assert str(line.GetVector()) == "(3, 4)"
    argument_error(lambda: sLine(sCoords(0, 0), sCoords(1, 1)))


def test_distance_functions():
    assert PointPointDistance(sCoords(0, 0), sCoords(3, 4)) == 5
    assert dot(sCoords(1, 2), sCoords(3, 4)) == 11
    segment = BuildLine(sCoords(0, 0), sCoords(4, 0))
    assert str(segment.End) == "(4, 0)"
    assert PointLineSegmentDistance(sCoords(2, 3), segment) == 3
    assert PointLineSegmentDistance(sCoords(7, 4), segment) == 5  # beyond the end
    assert math.isclose(PointLineSegmentDistance(sCoords(1, 1), BuildLine(sCoords(0, 0), sCoords(0, 0))),
                        math.sqrt(2), rel_tol=1e-6)
