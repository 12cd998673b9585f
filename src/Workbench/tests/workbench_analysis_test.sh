#!/usr/bin/env bash
# Workbench with the four analysis plugins (length, place and date, age and
# sex, state) and the text-table connector: a photograph named on the
# command line is measured and described in the plugins' dialogs and stored
# as a new animal; the table then has the plugins' columns with the values
# entered. Usage: workbench_analysis_test.sh <program folder>
set -u
BIN="$1" SUITE="workbench analysis"
source "$(dirname "$0")/wm_helpers.sh"
source "$(dirname "$0")/road_steps.sh"

CMN="$WORK/cmn/" DATA="$WORK/data"
PLUGINS='<AnalyzePlugins>SizeTag.dll PlaceTag.dll SexTag.dll VitalTag.dll</AnalyzePlugins>'
PLUGINS="$PLUGINS<SizeTag><Column>KRL_cm</Column><LastRefLen>10</LastRefLen></SizeTag>"
PLUGINS="$PLUGINS<PlaceTag><colLocation>Fundort</colLocation><colDate>Funddatum</colDate><colGPS>GPS</colGPS></PlaceTag>"
PLUGINS="$PLUGINS<SexTag><Column>Altersstufe</Column></SexTag><VitalTag><Column>Zustand</Column></VitalTag>"
module_settings TST Flatstore.dll -e "s|<AnalyzePlugins></AnalyzePlugins>|$PLUGINS|"
TABLE="$DATA/animals.txt"
make_photo "$WORK/a.jpg" 7

start_batch TST "$WORK/a.jpg"
answer "Create a new table file" && answer "Create new?"

# The length dialog draws the photograph of 200 x 400 pixels at 1.375.
describe_animal 11/8

waitjournal "Comparing picture $WORK/a.jpg" || stop "a.jpg was not compared"
save_as_new
finish $pid "saving a.jpg"
[ "$code" = 0 ] && pass "new animal, exit 0" || fail "exit code $code"
described_in_table "$TABLE" "$WORK/a.jpg"
toolkit_quiet "$WORK/out.txt"
summary "$SUITE"
