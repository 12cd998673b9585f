#!/usr/bin/env bash
# The whole program once through, with the text-table connector on a table
# of its own and the test module TST: a new animal, a second photograph
# associated with it, both browsed in the database view, the pattern and then
# the animal deleted there (database file, pattern files and table rows
# follow), the single view and the options dialog opened, a normal end.
# Built with the sanitizers, any report of theirs fails the run, as does a
# toolkit assertion. Usage: workbench_whole_test.sh <program folder>
set -u
BIN="$1" SUITE="workbench whole"
source "$(dirname "$0")/wm_helpers.sh"
source "$(dirname "$0")/road_steps.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:log_path=$WORK/sanitizer"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:log_path=$WORK/sanitizer"

CMN="$WORK/cmn/" DATA="$WORK/data"
module_settings TST Flatstore.dll
TABLE="$DATA/animals.txt"
make_photo "$WORK/a.jpg" 7
make_photo "$WORK/b.jpg" 7 -brightness-contrast 6x0
module=TST

# 1. A new animal, 2. the same animal found and associated.
start_batch TST "$WORK/a.jpg"
answer "Create a new table file" && answer "Create new?"
waitjournal "Comparing picture $WORK/a.jpg" || stop "a.jpg was not compared"
save_as_new
finish $pid "saving a.jpg as a new animal"
[ "$code" = 0 ] && pass "new animal, exit 0" || fail "new animal: exit code $code"
start_batch TST "$WORK/b.jpg"
compared "$WORK/b.jpg" TST
associate_first_candidate
finish $pid "associating b.jpg"
[ "$code" = 0 ] && pass "associated, exit 0" || fail "association: exit code $code"
# The database view's steps build on it.
[ "$(db_shape "$DATA/TST.db")" = "1 2" ] && pass "database holds two patterns" \
  || stop "database: $(cat "$DATA/TST.db")"
rows() { grep -c -F -e "$WORK/a.jpg" -e "$WORK/b.jpg" "$TABLE" 2>/dev/null; }
[ "$(rows)" = 2 ] && pass "table has a row per pattern" || fail "table: $(cat "$TABLE")"

# 3. The database view: browse, delete the pattern, then the animal.
"$BIN/Workbench" -s TST -d "$CMN" >> "$WORK/out.txt" 2>&1 &
pid=$!
MAIN="Bellyprint [Module"
# The program begins a new log: its window shows after that.
waitwin "$MAIN" || stop "no main window"
waitlog "Done starting up general plugins." || stop "the start-up did not end"
# The view's controls on the maximised frame of this 1280 x 1024 screen.
maximised() { [ "$(geometry "$(winid "$MAIN")" | cut -d' ' -f3)" -gt 1200 ] 2>/dev/null; }
poll maximised || stop "main window not maximised: $(geometry "$(winid "$MAIN")")"
# The database view logs F41 each time it shows an animal or a pattern.
mark=$(lines "$LOG")
send_until "database view" has_line "$LOG" "F41" "$mark" -- key_to "$MAIN" ctrl+1
[ -n "${BP_ROAD_SHOTS:-}" ] && import -window root "$BP_ROAD_SHOTS/dbview.png"
# "-->" shows the second pattern. A second click would go on to the first
# again: it is sent again only when neither the log nor the pattern's
# counter ("1 / 2") between the arrows shows it was taken.
counter() { import -window root -crop 60x26+609+241 +repage -depth 8 rgb:- 2>/dev/null | md5sum; }
ready || stop "the database view stayed busy"
shown_before=$(counter)
same_pattern() { ! has_line "$LOG" "F41" "$mark" && [ "$(counter)" = "$shown_before" ]; }
mark=$(lines "$LOG")
activate "$MAIN"
send_checked "the second pattern" has_line "$LOG" "F41" "$mark" -- same_pattern -- \
  xdotool mousemove 715 253 click 1                 # "-->"
# The deletions ask first: a click is sent again only when no question came
# and the database is as it was.
shape_is() { [ "$(db_shape "$DATA/TST.db")" = "$1" ]; }
untouched() { ! x_window "Really?" && shape_is "$1"; }
activate "$MAIN"
send_checked "Delete pattern" x_window "Really?" -- untouched "1 2" -- \
  xdotool mousemove 638 745 click 1                 # "Delete pattern"
answer "Really?" && answer "Remove from external database?"
# The database file is saved at once.
poll shape_is "1 1" && pass "pattern deleted from the database" \
  || stop "after deleting the pattern: $(cat "$DATA/TST.db")"
[ -e "$DATA/1_1.pat" ] && fail "second pattern file stayed" || pass "second pattern file gone"
[ "$(rows)" = 1 ] && pass "pattern's table row gone" || fail "table: $(cat "$TABLE")"
activate "$MAIN"
send_checked "Delete animal" x_window "Really?" -- untouched "1 1" -- \
  xdotool mousemove 638 790 click 1                 # "Delete animal"
answer "Really?" && answer "Remove from external database?"
poll shape_is "0" && pass "animal deleted from the database" \
  || stop "after deleting the animal: $(cat "$DATA/TST.db")"
ls "$DATA"/*.pat "$DATA"/*_st.png >/dev/null 2>&1 && fail "pattern files stayed: $(ls "$DATA")" \
  || pass "pattern files gone"
[ "$(rows)" = 0 ] && pass "animal's table rows gone" || fail "table: $(cat "$TABLE")"

# 4. The single view and the options, then a normal end. The single view
# fills its list behind an application-modal progress dialog (logging F53):
# a key that comes while it is up is lost, so the options are asked for
# only once it is gone.
mark=$(lines "$LOG")
view_filled() { has_line "$LOG" "F53" "$mark" && ! progress_up; }
send_until "single view" view_filled -- key_to "$MAIN" ctrl+3
send_until "options dialog" shown "Options" -- key_to "$MAIN" alt+o
answer "Options" Escape && pass "options dialog opened and closed"
wmctrl -c "$MAIN"
finish $pid "closing the main window"
[ "$code" = 0 ] && pass "closed with exit code 0" || fail "exit code $code"

# The leak checker also writes the statistics of its suppressions there:
# only errors count.
grep -l -e "ERROR:" -e "runtime error" "$WORK"/sanitizer.* >/dev/null 2>&1 \
  && fail "sanitizer report: $(grep -h -A 30 -e "ERROR:" -e "runtime error" "$WORK"/sanitizer.* | head -c 3000)"
toolkit_quiet "$WORK/out.txt"
grep -q "runtime error:" "$WORK/out.txt" && fail "sanitizer: $(grep -h "runtime error:" "$WORK/out.txt" | head -1)"
summary "$SUITE"
