"""compareAllPatterns: every pair handed to the callback with the script's own
objects, each worker's calls in list order, and every way of failing ending
with an exception in the caller while the process goes on."""
import collections
import os
import subprocess
import threading
import time

import pytest

import bellyprint as bpy
from conftest import BIN_DIR, PLUGIN_SCORE, assert_ctrl_c_ends, belly_array, image_of, needs_plugins


def newts(count, first_seed=0):
    return [bpy.cKMPattern(image_of(belly_array(80, 320, seed))) for seed in range(first_seed, first_seed + count)]


def pattern_list(patterns):
    result = bpy.PatternList()
    for p in patterns:
        result.append(p)
    return result


def message(workers):
    return "Running Comparison with %d threads in parallel...\n\n" % workers


class Recorder:
    def __init__(self):
        self.calls = []

    def __call__(self, a, b, score):
        self.calls.append((threading.get_ident(), a, b, score))


def test_every_pair_with_the_objects_put_into_the_lists_and_each_worker_in_list_order(monkeypatch, capfd):
    monkeypatch.setenv("BP_COMPARE_WORKERS", "3")
    first, second = newts(7), newts(4, first_seed=3)  # seeds 3..6 occur in both
    record = Recorder()
    bpy.compareAllPatterns(pattern_list(first), pattern_list(second), record)
    assert capfd.readouterr().out == message(3)

    position = {id(p): k for k, p in enumerate(first)}
    position.update({id(p): k for k, p in enumerate(second)})
    pairs = collections.Counter((position[id(a)], position[id(b)]) for _, a, b, _ in record.calls)
    assert pairs == collections.Counter((i, j) for i in range(7) for j in range(4))
    assert all(any(a is p for p in first) and any(b is p for p in second) for _, a, b, _ in record.calls)

    per_worker = collections.defaultdict(list)
    for worker, a, b, _ in record.calls:
        per_worker[worker].append((position[id(a)], position[id(b)]))
    assert 1 <= len(per_worker) <= 3
    assert all(calls == sorted(calls) for calls in per_worker.values())

    for _, a, b, score in record.calls:
        assert type(score) is float
        assert score == pytest.approx(bpy.patternEquality(a, b), abs=0)


def test_a_list_against_itself_scores_one_for_each_pattern_with_itself():
    patterns = newts(4)
    same = pattern_list(patterns)
    record = Recorder()
    bpy.compareAllPatterns(same, same, record)
    assert len(record.calls) == 16
    assert [score for _, a, b, score in record.calls if a is b] == [1.0] * 4
    assert all(score < 1.0 for _, a, b, score in record.calls if a is not b)


@needs_plugins()
def test_scores_equal_workbenchs_comparison_of_the_same_files(tmp_path):
    patterns = newts(3)
    files = []
    for k, p in enumerate(patterns):
        files.append(str(tmp_path / ("%d.pat" % k)))
        assert p.Save(files[-1])
    loaded = pattern_list([bpy.cKMPattern(f) for f in files])
    scores = {}
    bpy.compareAllPatterns(loaded, loaded, lambda a, b, s: scores.__setitem__((id(a), id(b)), s))
    for i, a in enumerate(loaded):
        for j, b in enumerate(loaded):
            run = subprocess.run([PLUGIN_SCORE, os.path.join(BIN_DIR, "NewtModule.so"), files[i], files[j]],
                                 capture_output=True, text=True, check=True)
            assert scores[(id(a), id(b))] == float.fromhex(run.stdout.strip())


def test_without_parameters_the_first_patterns_own_are_used():
    first = [bpy.MSaPattern(image_of(belly_array(80, 320, 1)))]  # three parts, eight rows up and down
    second = newts(3, first_seed=4)
    record = Recorder()
    bpy.compareAllPatterns(pattern_list(first), pattern_list(second), record)
    newt = second[0].GetCompareParameters()
    assert sorted(s for *_, s in record.calls) == sorted(bpy.patternEquality(first[0], b) for b in second)
    assert sorted(s for *_, s in record.calls) != sorted(bpy.patternEquality(first[0], b, newt) for b in second)


@pytest.mark.parametrize("first, second, with_parameters, printed", [
    (0, 3, True, True),
    (0, 3, False, False),  # returns at once
    (3, 0, True, True),
    (3, 0, False, True),
    (0, 0, True, True),
])
def test_empty_lists_call_nothing(first, second, with_parameters, printed, monkeypatch, capfd):
    monkeypatch.setenv("BP_COMPARE_WORKERS", "2")
    lists = [pattern_list(newts(first)), pattern_list(newts(second)), Recorder()]
    if with_parameters:
        lists.append(newts(1)[0].GetCompareParameters())
    bpy.compareAllPatterns(*lists)
    assert lists[2].calls == []
    assert capfd.readouterr().out == (message(2) if printed else "")


def unusable(field):
    params = newts(1)[0].GetCompareParameters()
    setattr(params, field, 0)
    return params


def raising(error):
    def callback(a, b, score):
        raise error
    return callback


@pytest.mark.parametrize("workers", ["1", "8"])
@pytest.mark.parametrize("case, exception, text, printed", [
    ("ScaleStep", RuntimeError, "ScaleStep must be larger than zero!", False),
    ("TransStep", RuntimeError, "TransStep must be larger than zero!", False),
    ("NumPartsY", RuntimeError, "Invalid combination of Parameters for Comparison!", False),
    ("None in first", TypeError, "element 2 of the first list is None", False),
    ("None in second", TypeError, "element 0 of the second list is None", False),
    ("raises", KeyError, "'from the callback'", True),
    ("exits", SystemExit, "3", True),
    ("not callable", TypeError, "'int' object is not callable", True),
])
def test_failures_end_with_an_exception_in_the_caller(case, exception, text, printed, workers, monkeypatch, capfd):
    monkeypatch.setenv("BP_COMPARE_WORKERS", workers)
    first, second = newts(12), newts(3)
    first_list, second_list = pattern_list(first), pattern_list(second)
    calls = []

    def counted(callback):
        def wrapper(a, b, score):
            calls.append(score)
            callback(a, b, score)
        return wrapper

    callback, params = Recorder(), first[0].GetCompareParameters()
    if case in ("ScaleStep", "TransStep", "NumPartsY"):
        params = unusable(case)
    elif case == "None in first":
        first_list[2] = None
    elif case == "None in second":
        second_list[0] = None
    elif case == "raises":
        callback = counted(raising(KeyError("from the callback")))
    elif case == "exits":
        callback = counted(raising(SystemExit(3)))
    else:
        callback = 5

    with pytest.raises(exception) as caught:
        bpy.compareAllPatterns(first_list, second_list, callback, params)
    assert text in str(caught.value)
    out, err = capfd.readouterr()
    assert out == (message(int(workers)) if printed else "")
    if case in ("raises", "exits"):
        assert "Traceback" in err and type(caught.value).__name__ in err
        # the first failure stops every worker
        assert 1 <= len(calls) < 12 * 3
        assert len(calls) == 1 or workers != "1"
    if isinstance(callback, Recorder):
        assert callback.calls == []
    # the lists and patterns are still whole
    assert len(first_list) == 12 and len(second_list) == 3
    assert bpy.patternEquality(first[1], second[1]) > 0


def test_a_callback_that_empties_the_lists_leaves_the_patterns_to_the_script(monkeypatch):
    monkeypatch.setenv("BP_COMPARE_WORKERS", "4")
    first, second = pattern_list(newts(6)), pattern_list(newts(2))
    calls = []

    def empty_both(a, b, score):
        calls.append(score)
        del first[:]
        del second[:]

    # the lists held the only references to the patterns: the call's own
    # are the last ones, let go on this thread
    bpy.compareAllPatterns(first, second, empty_both)
    assert len(calls) == 12 and len(first) == 0 and len(second) == 0


def test_callbacks_never_overlap(monkeypatch):
    monkeypatch.setenv("BP_COMPARE_WORKERS", "8")
    inside = []
    overlaps = []

    def callback(a, b, score):
        if inside:
            overlaps.append(score)
        inside.append(1)
        time.sleep(0.0001)  # lets go of the interpreter lock
        inside.pop()

    patterns = pattern_list(newts(10))
    bpy.compareAllPatterns(patterns, patterns, callback)
    assert overlaps == []


@pytest.mark.parametrize("lists, trans_x, started_by", [
    # 10,000 pairs of some 0.2 s each on two workers: Ctrl-C while the
    # workers compare
    (100, 1000, "the first callback"),
    # a single pair that would take minutes, before any worker starts
    (1, 10 ** 7, "the call"),
])
def test_ctrl_c_stops_the_comparison(lists, trans_x, started_by, tmp_path):
    script = ("first, second = bellyprint.PatternList(), bellyprint.PatternList()\n"
              "for _ in range(%d):\n"
              "    first.append(p)\n"
              "    second.append(p)\n"
              "params.TransX = %d\n"
              "def started(*pair):\n"
              "    if started.first:\n"
              "        print('started', flush=True)\n"
              "    started.first = False\n"
              "started.first = True\n"
              "if sys.argv[2] == 'the call':\n"
              "    started()\n"
              "bellyprint.compareAllPatterns(first, second, started, params)\n" % (lists, trans_x))
    assert_ctrl_c_ends(script, tmp_path, started_by, env=dict(os.environ, BP_COMPARE_WORKERS="2"))
