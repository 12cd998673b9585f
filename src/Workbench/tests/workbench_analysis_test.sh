#!/usr/bin/env bash
# Workbench with the four analysis plugins (length, place and date, age and
# sex, state) and the text-table connector: a photograph named on the
# command line is measured and described in the plugins' dialogs and stored
# as a new animal; the table then has the plugins' columns with the values
# entered. Usage: workbench_analysis_test.sh <program folder>
set -u
BIN="$1"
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

# The length dialog stands at the screen's top left, 800 x 600; the photograph of
# 200 x 400 pixels is drawn 1.375 times enlarged from (158, 25).
at() { echo $((158 + $1 * 11 / 8)) $((25 + $2 * 11 / 8)); }
# Length: a reference of 100 pixels is "10", the measuring points lie 200
# pixels apart: 20.
waitwin "Measuring length of animal" || fail "no length dialog"
wmctrl -a "Measuring length of animal"; sleep 1
xdotool mousemove $(at 100 50) mousedown 1 sleep 0.3 mousemove $(at 100 100) sleep 0.3 \
        mousemove $(at 100 150) sleep 0.3 mouseup 1
sleep 0.5
xdotool mousemove 608 75 click 1; sleep 0.5       # "Set measuring points"
xdotool mousemove $(at 100 100) click 1; sleep 0.3
xdotool mousemove $(at 100 300) click 1; sleep 0.5
xdotool mousemove 693 572 click 1                 # OK
gone "Measuring length of animal" || fail "length dialog stayed"
sleep 1
# The other dialogs are centred: their controls are found from the corner.
# Place: location and GPS typed, today's date kept.
PLACE="Set Find Location"
click_from_corner "$PLACE" 99 561 && xdotool type --delay 50 "Weiher Nord"
click_from_corner "$PLACE" 99 481 && xdotool type --delay 50 "52.51 13.40"
click_from_corner "$PLACE" 128 24
gone "$PLACE" || fail "place dialog stayed"
sleep 1
# Age and sex: "Adult female".
SEX="Set age and gender"
click_from_corner "$SEX" 105 435 && sleep 0.3 && click_from_corner "$SEX" 63 24
gone "$SEX" || fail "age and sex dialog stayed"
sleep 1
# State: "Dead".
STATE="Set State of animal"
click_from_corner "$STATE" 99 501 && sleep 0.3 && click_from_corner "$STATE" 59 24
gone "$STATE" || fail "state dialog stayed"

waitjournal "Comparing picture $WORK/a.jpg" || fail "a.jpg was not compared"
click_tool "$SAVE_AS_NEW" && answer "Success!"
finish $pid
[ "$code" = 0 ] && pass "new animal, exit 0" || fail "exit code $code"
described_in_table "$TABLE" "$WORK/a.jpg"
toolkit_quiet "$WORK/out.txt"
summary "workbench analysis"
