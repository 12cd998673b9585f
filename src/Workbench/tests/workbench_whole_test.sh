#!/usr/bin/env bash
# The whole program once through, with the text-table connector on a table
# of its own and the test module TST: a new animal, a second photograph
# associated with it, both browsed in the database view, the pattern and then
# the animal deleted there (database file, pattern files and table rows
# follow), the single view and the options dialog opened, a normal end.
# Built with the sanitizers, any report of theirs fails the run, as does a
# toolkit assertion. Usage: workbench_whole_test.sh <program folder>
set -u
BIN="$1"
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
waitjournal "Comparing picture $WORK/a.jpg" || fail "a.jpg was not compared"
click_tool "$SAVE_AS_NEW" && answer "Success!"
finish $pid
[ "$code" = 0 ] && pass "new animal, exit 0" || fail "new animal: exit code $code"
start_batch TST "$WORK/b.jpg"
waitjournal "Comparing picture $WORK/b.jpg" || fail "b.jpg was not compared"
sleep 1
associate_first_candidate
finish $pid
[ "$code" = 0 ] && pass "associated, exit 0" || fail "association: exit code $code"
[ "$(db_shape "$DATA/TST.db")" = "1 2" ] && pass "database holds two patterns" \
  || fail "database: $(cat "$DATA/TST.db")"
rows() { grep -c -F -e "$WORK/a.jpg" -e "$WORK/b.jpg" "$TABLE" 2>/dev/null; }
[ "$(rows)" = 2 ] && pass "table has a row per pattern" || fail "table: $(cat "$TABLE")"

# 3. The database view: browse, delete the pattern, then the animal.
"$BIN/Workbench" -s TST -d "$CMN" >> "$WORK/out.txt" 2>&1 &
pid=$!
waitwin "Bellyprint [Module" || fail "no main window"
waitlog "Done starting up general plugins."
sleep 1
wmctrl -a "Bellyprint [Module"; xdotool key ctrl+1; sleep 2
[ -n "${BP_ROAD_SHOTS:-}" ] && import -window root "$BP_ROAD_SHOTS/dbview.png"
# The view's controls on the maximised frame of this 1280 x 1024 screen.
xdotool mousemove 715 253 click 1; sleep 1          # "-->": the second pattern
xdotool mousemove 638 745 click 1                   # "Delete pattern"
answer "Really?" && answer "Remove from external database?"
sleep 1
[ "$(db_shape "$DATA/TST.db")" = "1 1" ] && pass "pattern deleted from the database" \
  || fail "after deleting the pattern: $(cat "$DATA/TST.db")"
[ -e "$DATA/1_1.pat" ] && fail "second pattern file stayed" || pass "second pattern file gone"
[ "$(rows)" = 1 ] && pass "pattern's table row gone" || fail "table: $(cat "$TABLE")"
xdotool mousemove 638 790 click 1                   # "Delete animal"
answer "Really?" && answer "Remove from external database?"
sleep 1
[ "$(db_shape "$DATA/TST.db")" = "0" ] && pass "animal deleted from the database" \
  || fail "after deleting the animal: $(cat "$DATA/TST.db")"
ls "$DATA"/*.pat "$DATA"/*_st.png >/dev/null 2>&1 && fail "pattern files stayed: $(ls "$DATA")" \
  || pass "pattern files gone"
[ "$(rows)" = 0 ] && pass "animal's table rows gone" || fail "table: $(cat "$TABLE")"

# 4. The single view and the options, then a normal end.
wmctrl -a "Bellyprint [Module"; xdotool key ctrl+3; sleep 2
wmctrl -a "Bellyprint [Module"; xdotool key alt+o
answer "Options" Escape && pass "options dialog opened and closed"
wmctrl -c "Bellyprint [Module"
finish $pid
[ "$code" = 0 ] && pass "closed with exit code 0" || fail "exit code $code"

# The leak checker also writes the statistics of its suppressions there:
# only errors count.
grep -l -e "ERROR:" -e "runtime error" "$WORK"/sanitizer.* >/dev/null 2>&1 \
  && fail "sanitizer report: $(grep -h -A 30 -e "ERROR:" -e "runtime error" "$WORK"/sanitizer.* | head -c 3000)"
toolkit_quiet "$WORK/out.txt"
grep -q "runtime error:" "$WORK/out.txt" && fail "sanitizer: $(grep -h "runtime error:" "$WORK/out.txt" | head -1)"
summary "workbench whole"
