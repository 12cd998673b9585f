"""cStomachDB from scripts: the same file, lock and atomic saves as
Workbench, with a log that keeps nothing in place of the script's None."""
import json
import os
import subprocess
import sys

import pytest

import bellyprint as bpy

TWO_ANIMALS = {"version": "123", "individuals": [
    {"ID": 1, "Name": "KM00001", "patterns": [{"Filename": "a.jpg", "meta": {}}]},
    {"ID": 2, "Name": "KM00002", "patterns": [{"Filename": "b.jpg", "meta": {}},
                                              {"Filename": "c.jpg", "meta": {}}]},
]}


def test_opens_reads_and_saves_with_the_null_log(tmp_path):
    path = tmp_path / "KM" / "animals.db"
    db = bpy.cStomachDB(str(path), None, False, True, True)  # created silently, folders too
    assert db.GetNumAnimals() == 0
    assert db.setLog(None) is None and db.setPatPlugin(None) is None
    db.Save("")
    assert json.loads(path.read_text()) == {"version": "123", "individuals": []}
    del db

    path.write_text(json.dumps(TWO_ANIMALS))
    db = bpy.cStomachDB(str(path), None, True, False, True)
    assert db.GetNumAnimals() == 2
    copy = tmp_path / "copy.json"
    db.SaveAsJSON(str(copy))
    db.Save(str(tmp_path / "other.db"))
    for written in (copy, tmp_path / "other.db"):
        assert json.loads(written.read_text()) == TWO_ANIMALS
    # only the finished files are left, no temporary ones
    assert sorted(os.listdir(tmp_path)) == ["KM", "copy.json", "other.db"]


def test_a_second_opener_is_refused_while_the_first_holds_the_lock(tmp_path):
    path = str(tmp_path / "animals.db")
    first = bpy.cStomachDB(path, None, False, True, True)
    with pytest.raises(RuntimeError, match="Could not lock"):
        bpy.cStomachDB(path, None, False, True, True)
    other_process = subprocess.run(
        [sys.executable, "-c", "import bellyprint, sys; bellyprint.cStomachDB(sys.argv[1], None, False, True, True)",
         path], capture_output=True, text=True)
    assert other_process.returncode != 0 and "Could not lock" in other_process.stderr
    del first
    assert bpy.cStomachDB(path, None, False, True, True).GetNumAnimals() == 0


@pytest.mark.parametrize("content, error, text", [
    (None, bpy.FileNotFound, ""),  # silent False and nobody to say yes
    (b"\x02\x00\x00\x00", RuntimeError, "StomachDB: Format of database is too old and not supported anymore!"),
    (b'{"version": "123", "individuals": [{"ID": 1}', RuntimeError, ""),
    (b"", None, None),  # an empty file is an empty database
])
def test_what_cannot_be_opened_raises(tmp_path, content, error, text):
    path = tmp_path / "animals.db"
    if content is not None:
        path.write_bytes(content)
    if error is None:
        assert bpy.cStomachDB(str(path), None, False, False, False).GetNumAnimals() == 0
        return
    with pytest.raises(error) as caught:
        bpy.cStomachDB(str(path), None, False, False, False)
    assert text in str(caught.value)
    assert (path.read_bytes() if path.exists() else None) == content


@pytest.mark.parametrize("mark", ['"7"', "null", "-3", "4294967296", "2.5"])
def test_a_damaged_last_id_mark_does_not_keep_the_animals_out(tmp_path, mark):
    path = tmp_path / "animals.db"
    path.write_text(json.dumps(TWO_ANIMALS)[:-1] + ', "lastAnimalID": ' + mark + "}")
    assert bpy.cStomachDB(str(path), None, False, True, False).GetNumAnimals() == 2


def test_the_empty_database_is_written_to_the_file_a_script_names(tmp_path):
    db = bpy.cStomachDB()
    assert db.GetNumAnimals() == 0
    empty = {"version": "123", "individuals": []}
    for save, name in ((db.Save, "saved.db"), (db.SaveAsJSON, "saved.json")):
        target = tmp_path / name
        target.write_text(json.dumps(TWO_ANIMALS))  # replaced, as any database's save replaces it
        save(str(target))
        assert json.loads(target.read_text()) == empty
        assert bpy.cStomachDB(str(target), None, False, True, True).GetNumAnimals() == 0
    # it has no file of its own to save to
    with pytest.raises(RuntimeError, match="has no file"):
        db.Save("")
    assert sorted(os.listdir(tmp_path)) == ["Found", "saved.db", "saved.json"]


@pytest.mark.parametrize("call", [
    lambda db: db.setLog(1),
    lambda db: db.setPatPlugin("plugin"),
    lambda db: bpy.cStomachDB("x.db", object(), False, True, False),
])
def test_log_and_plugin_take_only_none(call, tmp_path):
    db = bpy.cStomachDB(str(tmp_path / "animals.db"), None, False, True, False)
    with pytest.raises(TypeError):
        call(db)
