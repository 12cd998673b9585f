#!/usr/bin/env bash
# Lineup and Workbench together, as a user runs them under this Xvfb display
# with a window manager: Lineup on a folder of three photographs with the
# text-table connector and the test module TST, the analyse tool starts the
# real Workbench, which stores the photograph in batch mode; the next run of
# Lineup no longer offers it. Lineup writes no settings file but its own
# profiles. Usage: lineup_program_test.sh <program folder> <dialog recorder>
set -u
BIN="$1" SUITE="lineup program"
RECORDER="$2"
TESTS="$(dirname "$0")/../../Workbench/tests"
source "$TESTS/wm_helpers.sh"
source "$TESTS/road_steps.sh"
LINEUP_LOG="$HOME/.Bellyprint/Lineup.log"
DIALOGS="$WORK/dialogs.txt"
EXITS="$WORK/exits.txt"

# Lineup starts Workbench and does not wait for it: Lineup runs below a
# reaper that collects the exit codes of Lineup ("lineup <code>") and of
# every process Lineup left behind ("other <code>").
start_lineup() {
  : > "$DIALOGS"; : > "$EXITS"
  BP_DIALOG_RECORD="$DIALOGS" LD_PRELOAD="$RECORDER" /usr/bin/python3 -c '
import ctypes, os, sys
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
child = os.fork()
if child == 0:
    os.execv(sys.argv[2], sys.argv[2:])
while True:
    try:
        pid, status = os.wait()
    except ChildProcessError:
        break
    with open(sys.argv[1], "a") as out:
        out.write("%s %d\n" % ("lineup" if pid == child else "other", os.waitstatus_to_exitcode(status)))
' "$EXITS" "$BIN/Lineup" "$@" >> "$WORK/out.txt" 2>&1 &
  reaper=$!
}
# Waits until the process ("lineup" or "other") ended: its code goes to EXITED.
exited() { poll grep -q "^$1 " "$EXITS" || stop "$1 did not end"
           EXITED=$(sed -n "s/^$1 //p" "$EXITS" | head -1); }
said() { grep -qxF -- "$1 | $2" "$DIALOGS" && pass "box \"$1\": $2" || fail "no box \"$1\": \"$2\" in: $(cat "$DIALOGS")"; }
# Types the path into the picture chooser and confirms it, once the chooser
# shows its controls (a 1 x 1 window would take the keys unseen).
# The chooser's size "WxH" once it shows its controls.
chooser_full() {
  CHOOSER=$(xwininfo -id "$(winid "Choose Picture")" 2>/dev/null \
            | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}')
  [ "${CHOOSER%x*}" -ge 250 ] 2>/dev/null && [ "${CHOOSER#*x}" -ge 150 ]
}
# The path replaces what the field holds, so that it can go again with
# Return while the chooser stays open.
enter_path() {
  [ -n "$1" ] && { xdotool key ctrl+a; xdotool type --delay 20 "$1"; }
  xdotool key Return
}
choose() {
  waitwin "Choose Picture" || stop "no picture chooser"
  poll chooser_full || stop "picture chooser at ${CHOOSER:-no size}"
  pass "picture chooser at $CHOOSER"
  activate "Choose Picture"
  until_gone "$(winid "Choose Picture")" "picture chooser" enter_path "$1"
}
# Clicks the analyse tool: the only dark text in the tool row, right of the
# "next" tool.
dark_box() {
  import -window root -crop "$((1280 - $1))x40+$1+$2" +repage png:- 2>/dev/null \
    | convert - -colorspace gray -threshold 45% -negate -format '%@' info: 2>/dev/null \
    | sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/p'
}
# A second click would start a second Workbench: it goes again only while
# none runs.
workbench_runs() { [ -n "$(programs_named Workbench)" ]; }
no_workbench() { ! workbench_runs; }
programs_named() { local p; for p in $(programs); do [ "$(cat /proc/$p/comm 2>/dev/null)" = "$1" ] && echo $p; done; }
click_analyse() {
  drawn "#A03F3F" 400 || stop "no tool row"
  set -- $AT
  local x0=$(($1 + 30)) y0=$(($2 - 8))
  wait_settled dark_box $x0 $y0 || stop "no analyse tool"
  set -- $SETTLED
  send_checked "analyse tool" workbench_runs -- no_workbench -- \
    xdotool mousemove $((x0 + $3 + $1 / 2)) $((y0 + $4 + $2 / 2)) click 1
}
NEXT="#A03F3F" PREV="#3FA03F"   # the colours of the tools "next" and "previous"
# Clicks the tool until the effect is seen; a second click would step twice,
# so it goes again only while the title stays and no box came:
# step <tool colour> <effect>...
lineup_title() { wmctrl -l | grep -o "Datei .*"; }
nothing_changed() { [ "$(lineup_title)" = "$TITLE_BEFORE" ] && [ "$(lines "$DIALOGS")" = "$BOXES_BEFORE" ] && ! untitled; }
step() {
  local tool=$1
  shift
  TITLE_BEFORE=$(lineup_title) BOXES_BEFORE=$(lines "$DIALOGS")
  send_checked "tool $tool" "$@" -- nothing_changed -- click_tool "$tool"
}
boxed() { has_line "$DIALOGS" "| $1"; }
# The message boxes with the toolkit's default caption have no title here:
# waits until the recorder saw the text, then confirms the box.
confirm() {
  poll grep -qF -- "| $1" "$DIALOGS" || stop "no box \"$1\": $(cat "$DIALOGS")"
  pass "box: $1"
  close_untitled "$1"
}
same() { cmp -s "$1" "$2" && pass "$3" || fail "$3: $(diff "$1" "$2" | head -5)"; }
snapshot() { mkdir -p "$WORK/$1"; cp "$CMN/TST.xml" "$CMN/Bellyprint.xml" "$WORK/$1/"; }
unchanged() { same "$WORK/$1/TST.xml" "$CMN/TST.xml" "$2: TST.xml unchanged"
              same "$WORK/$1/Bellyprint.xml" "$CMN/Bellyprint.xml" "$2: Bellyprint.xml unchanged"; }

# Lineup has no option for the common data folder: it is the user's.
CMN="$HOME/.Bellyprint/CmnData/" DATA="$WORK/data"
module_settings TST Flatstore.dll
# The module uses the common table of the global settings.
sed -i "s|<File>$DATA/animals.txt</File>|<File>USECOMMON</File>|" "$CMN/TST.xml"
PICS="$WORK/photos"
mkdir -p "$PICS"
make_photo "$PICS/a.jpg" 7
make_photo "$PICS/b.JPG" 8
make_photo "$PICS/c d.jpg" 9
touch -d "2024-01-01 10:00" "$PICS/a.jpg"; touch -d "2024-01-02 10:00" "$PICS/b.JPG"
touch -d "2024-01-03 10:00" "$PICS/c d.jpg"

# 1. "USECOMMON" without a global table: a clear error, and the end.
snapshot before-error
start_lineup TST
answer "Error"
exited lineup
[ "$EXITED" != 0 ] && pass "no common table: the start ends" || fail "no common table: exit $EXITED"
grep -q "USECOMMON" "$LINEUP_LOG" && pass "the error names USECOMMON" || fail "log: $(cat "$LINEUP_LOG")"
grep -q "USECOMMON" "$DIALOGS" && pass "the user is told" || fail "boxes: $(cat "$DIALOGS")"
unchanged before-error "failed start"

# 2. With the global table: the list of three, the first analysed.
cat > "$CMN/Bellyprint.xml" <<XML
<Bellyprint>
    <NumCompareThreads>-1</NumCompareThreads>
    <Database>
        <File>$DATA/animals.txt</File>
    </Database>
</Bellyprint>
XML
snapshot before
start_lineup TST
answer "Create a new table file"
choose "$PICS/a.jpg"
grep -q "^Choose profile" "$DIALOGS" && fail "profile chooser shown" || pass "the argument chose the profile"
waitwin "Datei a.jpg (1 von 3)" && pass "a.jpg shown, first of three" || stop "title: $(wmctrl -l)"
click_analyse
answer "Create new?"
# Lineup ends while Workbench works; it writes its profiles only.
wmctrl -c "Bellyprint Betrachter"
exited lineup
[ "$EXITED" = 0 ] && pass "Lineup ended with 0" || fail "Lineup: exit $EXITED"
unchanged before "Lineup's end"
grep -qF "<LastFile>$PICS/a.jpg</LastFile>" "$CMN/Lineup.xml" && pass "Lineup.xml holds the last picture" \
  || fail "Lineup.xml: $(cat "$CMN/Lineup.xml")"
grep -qF "$PICS/a.jpg" "$CMN/Filetimes.txt" && pass "date cache written" || fail "no date cache"
waitjournal "Comparing picture $PICS/a.jpg" || stop "Workbench did not compare a.jpg"
save_as_new
exited other
[ "$EXITED" = 0 ] && pass "Workbench stored a.jpg in batch mode, exit 0" || fail "Workbench: exit $EXITED"
grep -qF "Exiting automatically after image $PICS/a.jpg was loaded and saved as TST00001" "$JOURNAL" \
  && pass "journal: stored and ended" || fail "journal: $(tail -n 5 "$JOURNAL")"
[ "$(grep -cF "$PICS/a.jpg" "$DATA/animals.txt")" = 1 ] && pass "table row written" \
  || fail "table: $(cat "$DATA/animals.txt")"
finish $reaper "the run of Lineup"

# 3. The next run no longer offers a.jpg, and leaves what Workbench wrote.
snapshot after-workbench
start_lineup TST
choose ""   # the last picture, a.jpg
waitwin "Datei b.JPG (1 von 2)" && pass "a.jpg is no longer offered" || stop "title: $(wmctrl -l)"
# The end and the beginning of the folder.
step "$NEXT" shown "Datei c d.jpg (2 von 2)"
step "$NEXT" boxed "Reached end of directory!" && confirm "Reached end of directory!"
step "$PREV" shown "Datei b.JPG (1 von 2)"
step "$PREV" boxed "Reached begin of diretory!" && confirm "Reached begin of diretory!"
wmctrl -l | grep -qF "Datei b.JPG (1 von 2)" && pass "the first picture stays" || fail "title: $(wmctrl -l)"
wmctrl -c "Bellyprint Betrachter"
exited lineup
[ "$EXITED" = 0 ] && pass "second run ended with 0" || fail "second run: exit $EXITED"
unchanged after-workbench "second run"
finish $reaper "the run of Lineup"

# 4. A folder whose only photograph the table holds already: the message,
# and nothing to step to.
mkdir -p "$WORK/done"
make_photo "$WORK/done/z.jpg" 10
column=$(head -1 "$DATA/animals.txt" | tr '\t' '\n' | grep -nxF Bildname | cut -d: -f1)
head -1 "$DATA/animals.txt" | awk -F'\t' -v OFS='\t' -v c="$column" -v p="$WORK/done/z.jpg" \
  '{ for (i = 1; i <= NF; i++) $i = (i == c ? p : ""); print }' >> "$DATA/animals.txt"
sed -i "s|<LastFile>[^<]*</LastFile>|<LastFile></LastFile>|" "$CMN/Lineup.xml"
start_lineup TST
choose "$WORK/done/z.jpg"
answer "No picture available!"
said "No picture available!" "In this directory is no picture that can be analyzed!"
step "$NEXT" boxed "Reached end of directory!" && confirm "Reached end of directory!"
wmctrl -c "Bellyprint Betrachter"
exited lineup
[ "$EXITED" = 0 ] && pass "third run ended with 0" || fail "third run: exit $EXITED"
finish $reaper "the run of Lineup"

toolkit_quiet "$WORK/out.txt"
summary "$SUITE"
