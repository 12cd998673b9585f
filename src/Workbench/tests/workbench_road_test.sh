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
[ -z "${BP_ROAD_ONLY:-}" -o "${BP_ROAD_ONLY:-}" = TST ] && road TST "$WORK/a.jpg" "$WORK/b.jpg" ""

# --- The newt module with its marking dialog.
CMN="$WORK/km/cmn/" DATA="$WORK/km/data"
module_settings KM "" -e "s|<AnalyzePlugins>[^<]*</AnalyzePlugins>|<AnalyzePlugins></AnalyzePlugins>|"
make_newt "$WORK/n1.png" 11
make_newt "$WORK/n2.png" 11 +10+14
[ -z "${BP_ROAD_ONLY:-}" -o "${BP_ROAD_ONLY:-}" = KM ] && road KM "$WORK/n1.png" "$WORK/n2.png" mark_newt

grep -q "Assert" "$WORK/out.txt" && fail "toolkit assertion: $(grep -h Assert "$WORK/out.txt" | head -1)"
summary "workbench road"
