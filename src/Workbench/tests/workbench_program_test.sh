#!/usr/bin/env bash
# Workbench as a user starts it: the real program with the real newt module
# and connector, under this Xvfb display with a window manager, answering
# its boxes through the window manager. Checks files, log, journal and exit
# codes. Usage: workbench_program_test.sh <program folder>
set -u
BIN="$1"
WORK="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
LOG="$HOME/.Bellyprint/Bellyprint.log"
JOURNAL="$HOME/.Bellyprint/journal.log"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

openbox >/dev/null 2>&1 &
sleep 1

# Waits for a top-level window whose title contains the text.
waitwin() { for _ in $(seq 150); do wmctrl -l | grep -qF -- "$1" && return 0; sleep 0.1; done; return 1; }
# Presses the default button of the box with that title.
answer() { waitwin "$1" || { fail "no window \"$1\""; return 1; }; wmctrl -a "$1"; sleep 0.3; xdotool key "${2:-Return}"; }
# Waits for the process to end; its exit code goes to $code.
finish() { for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
           kill -0 "$1" 2>/dev/null && { fail "program still running"; kill -9 "$1"; }
           wait "$1"; code=$?; }

# A module settings file of our own, with the database in a fresh folder.
CMN="$WORK/cmn/"
mkdir -p "$CMN" "$WORK/data"
sed -e "s|<Datafile></Datafile>|<Datafile>$WORK/data/KM.db</Datafile>|" \
    -e "s|<File>USECOMMON</File>|<File>$WORK/data/animals.txt</File>|" "$BIN/defaultxml/KM.xml" > "$CMN/KM.xml"
cp "$BIN/defaultxml/Bellyprint.xml" "$CMN/"

# 1. Without -s: the two failure boxes, then the end.
"$BIN/Workbench" > "$WORK/out1.txt" 2>&1 &
pid=$!
answer "Unhandled Exception!" && answer "Starting not possible"
finish $pid
[ "$code" != 0 ] && pass "no -s ends with code $code" || fail "no -s exited 0"
grep -qE '^\[[0-9]{4}-[A-Z][a-z]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\] MESSAGE: \[General\] F48$' "$LOG" \
  && pass "log starts" || fail "log start line"
grep -q "Logging Started. Bellyprint v2.0.7" "$LOG" && grep -q "Destructing App object..." "$LOG" \
  && pass "log has its start and end" || fail "log lines"
[ "$(cut -d' ' -f3- "$JOURNAL")" = "Workbench started" ] && pass "journal: started only" || fail "journal: $(cat "$JOURNAL")"

# 2. A normal start on a new database, a refused second instance, a normal close.
"$BIN/Workbench" -s KM --cmndir "$CMN" > "$WORK/out2.txt" 2>&1 &
pid=$!
answer "Create new?"
waitwin "Bellyprint [Module NewtModule]" && pass "main window titled with the module" || fail "no main window"
cp "$LOG" "$WORK/log-before"
"$BIN/Workbench" -s KM --cmndir "$CMN" > "$WORK/out3.txt" 2>&1 &
second=$!
answer "Unhandled Exception!" && answer "Starting not possible"
finish $second
[ "$code" != 0 ] && pass "second instance refused" || fail "second instance exited 0"
cmp -s "$LOG" "$WORK/log-before" && pass "running instance's log untouched" || fail "log changed by the second instance"
wmctrl -c "Bellyprint [Module NewtModule]"
finish $pid
[ "$code" = 0 ] && pass "closed with exit code 0" || fail "exit code $code"
[ "$(tail -n 1 "$JOURNAL" | cut -d' ' -f3-)" = "$(printf '=%.0s' $(seq 35))" ] \
  && tail -n 2 "$JOURNAL" | head -n 1 | grep -q "Exiting Workbench" && pass "journal ends the run" \
  || fail "journal end: $(tail -n 2 "$JOURNAL")"
grep -q "Loaded StomachDB from $WORK/data/KM.db" "$JOURNAL" && pass "database opened" || fail "database not in journal"
grep -q '"individuals": \[\]' "$WORK/data/KM.db" && pass "empty database saved" || fail "database file: $(cat "$WORK/data/KM.db")"
grep -q "<Datafile>$WORK/data/KM.db</Datafile>" "$CMN/KM.xml" && pass "settings written back" || fail "settings file"
grep -q "Assert" "$WORK"/out*.txt && fail "toolkit assertion: $(grep -h Assert "$WORK"/out*.txt | head -1)"

if [ $failures -eq 0 ]; then echo "workbench program: all passed"; exit 0; fi
echo "workbench program: $failures failed"; exit 1
