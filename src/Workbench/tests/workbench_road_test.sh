#!/usr/bin/env bash
# The main road on the real program: a photograph named on the command line
# is stored as a new animal, a second photograph of the same animal finds it
# as the one candidate and is associated with it. First with the test module
# TST (no dialogs), then with the newt module as the run script prepares it,
# whose marking dialog is driven through its automatic outline and whose
# analysis dialogs are answered. Checks the journal, the pattern database's
# file, the pattern files and the values in the animal table. Usage: workbench_road_test.sh <program folder>
set -u
BIN="$1" SUITE="workbench road"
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
  compared "$WORK/c.jpg" TST
  associate_first_candidate delete_selected_pattern
  finish $pid "associating c.jpg"
  [ "$code" = 0 ] && pass "TST: associated, first pattern deleted, exit 0" || fail "TST: exit code $code"
  [ "$(db_shape "$DATA/TST.db")" = "1 2" ] && [ -s "$DATA/1_1.pat" ] && [ ! -e "$DATA/1_2.pat" ] \
    && pass "TST: the deletion is in the database at once" || fail "TST: database: $(cat "$DATA/TST.db")"
fi

# --- The newt module as the run script prepares it for a new user: its
# marking dialog, the four analysis dialogs, the text table.
HOME="$WORK/km" bash "$(dirname "$0")/../../../scripts/prepare.sh" "$BIN" || stop "preparation failed"
CMN="$WORK/km/.Bellyprint/CmnData/" DATA="$WORK/km/BellyprintData/KM"
cp "$BIN/defaultxml/Bellyprint.xml" "$CMN"  # the program copies it only into its own folder
make_newt "$WORK/n1.png" 11
make_newt "$WORK/n2.png" 11 +10+14
# The length dialog draws the photograph of 400 x 800 pixels at 0.6875.
mark_and_describe_newt() { mark_newt && describe_animal 11/16; }
if [ -z "${BP_ROAD_ONLY:-}" -o "${BP_ROAD_ONLY:-}" = KM ]; then
  road KM "$WORK/n1.png" "$WORK/n2.png" mark_and_describe_newt
  described_in_table "$DATA/animals.txt" "$WORK/n1.png"
  described_in_table "$DATA/animals.txt" "$WORK/n2.png"
fi

toolkit_quiet "$WORK/out.txt"
summary "$SUITE"
