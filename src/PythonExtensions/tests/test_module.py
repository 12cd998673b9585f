"""The module's start: the import, numpy's failure and the names scripts see."""
import os
import subprocess
import sys

import bellyprint


def test_module_comes_from_its_own_folder():
    folder = os.path.dirname(bellyprint.__file__)
    assert os.path.basename(bellyprint.__file__).startswith("bellyprint.")
    assert os.listdir(folder) == [os.path.basename(bellyprint.__file__)]


def test_import_fails_with_numpys_error_when_numpy_cannot_be_imported():
    script = ("import sys\n"
              "sys.modules['numpy.core.multiarray'] = None\n"
              "import bellyprint\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode != 0
    assert "ImportError: numpy.core.multiarray failed to import" in run.stderr
    # numpy's own complaint is printed first
    assert run.stderr.index("numpy.core.multiarray") < run.stderr.index("ImportError: numpy.core")


SCRIPT_NAMES = """
    sCoords sRect sLine PointPointDistance PointLineSegmentDistance BuildLine dot
    sColor cPixelCore cImage ImageEquality sVariant Properties
    StringList PointList StringMap FileNotFound
    thresh_kMeansOnHSV thresh_OtsuOnRedChannel thresh_OtsuOnGrayscale thresh_BasedOnHalfOfAdjustedCb
    thresh_BasedOnMaximumOfAverage
    ScaleOrigin CompareParameters cStomachPattern cContinousPattern PatternList
    cKMPattern cRUPattern cGUPattern SAPattern LZPattern MSaPattern SSaPattern
    patternEquality savePatternData savePatternCmpData
""".split()


def test_conventional_names_are_present():
    missing = [n for n in SCRIPT_NAMES if not hasattr(bellyprint, n)]
    assert missing == []
    assert not hasattr(bellyprint, "sPoint")
    assert issubclass(bellyprint.cImage, bellyprint.cPixelCore)
    for species in (bellyprint.cKMPattern, bellyprint.LZPattern, bellyprint.SSaPattern):
        assert issubclass(species, bellyprint.cContinousPattern)
    assert issubclass(bellyprint.cContinousPattern, bellyprint.cStomachPattern)
