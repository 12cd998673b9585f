#!/usr/bin/env bash
# The main road on the real program: a photograph named on the command line
# is stored as a new animal, a second photograph of the same animal finds it
# as the one candidate and is associated with it. First with the test module
# TST (no dialogs), then with the newt module, whose marking dialog is driven
# through its automatic outline. Checks the journal, the pattern database's
# file and the pattern files. Usage: workbench_road_test.sh <program folder>
set -u
BIN="$1"
source "$(dirname "$0")/wm_helpers.sh"
source "$(dirname "$0")/road_steps.sh"


# --- The test module TST.
CMN="$WORK/tst/cmn/" DATA="$WORK/tst/data"
module_settings TST
make_photo "$WORK/a.jpg" 7
make_photo "$WORK/b.jpg" 7 -brightness-contrast 6x0
if [ -z "${BP_ROAD_ONLY:-}" -o "${BP_ROAD_ONLY:-}" = TST ]; then
  road TST "$WORK/a.jpg" "$WORK/b.jpg" ""
  # A third photograph, and its animal's first pattern deleted in the
  # choose-pattern dialog while the candidate pane still showed it.
  make_photo "$WORK/c.jpg" 7 -brightness-contrast 0x6
  start_batch TST "$WORK/c.jpg"
  waitjournal "Comparing picture $WORK/c.jpg" || fail "TST: c.jpg was not compared"
  sleep 1
  associate_first_candidate delete_selected_pattern
  finish $pid
  [ "$code" = 0 ] && pass "TST: associated, first pattern deleted, exit 0" || fail "TST: exit code $code"
  [ "$(db_shape "$DATA/TST.db")" = "1 2" ] && [ -s "$DATA/1_1.pat" ] && [ ! -e "$DATA/1_2.pat" ] \
    && pass "TST: the deletion is in the database at once" || fail "TST: database: $(cat "$DATA/TST.db")"
fi

# --- The newt module with its marking dialog.
CMN="$WORK/km/cmn/" DATA="$WORK/km/data"
module_settings KM "" -e "s|<AnalyzePlugins>[^<]*</AnalyzePlugins>|<AnalyzePlugins></AnalyzePlugins>|"
make_newt "$WORK/n1.png" 11
make_newt "$WORK/n2.png" 11 +10+14
[ -z "${BP_ROAD_ONLY:-}" -o "${BP_ROAD_ONLY:-}" = KM ] && road KM "$WORK/n1.png" "$WORK/n2.png" mark_newt

grep -q "Assert" "$WORK/out.txt" && fail "toolkit assertion: $(grep -h Assert "$WORK/out.txt" | head -1)"
summary "workbench road"
