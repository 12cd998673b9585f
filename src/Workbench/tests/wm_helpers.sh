# Sourced by the scripts that run the real Workbench under Xvfb: a private
# home, a window manager, and the small helpers that wait for windows, answer
# boxes and collect exit codes. Sets WORK (removed at the end), HOME, LOG,
# JOURNAL and the counter failures.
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
waitwin() { for _ in $(seq 600); do wmctrl -l | grep -qF -- "$1" && return 0; sleep 0.1; done; return 1; }
gone() { for _ in $(seq 50); do wmctrl -l | grep -qF -- "$1" || return 0; sleep 0.1; done; return 1; }
# Presses a key (default: Return, the default button) in the box with that
# title. A key can be lost on a busy machine before the box has the focus:
# retry.
answer() {
  waitwin "$1" || { fail "no window \"$1\""; return 1; }
  for _ in 1 2 3 4 5; do
    wmctrl -a "$1"; sleep 0.5; xdotool key "${2:-Return}"
    gone "$1" && return 0
  done
  fail "window \"$1\" did not take the answer"; return 1
}
# Waits for the process to end; its exit code goes to $code.
finish() { for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
           kill -0 "$1" 2>/dev/null && { fail "program still running"; kill -9 "$1"; }
           wait "$1"; code=$?; }
# Waits until the log holds the line (the program reached that step).
waitlog() { for _ in $(seq 300); do grep -qF -- "$1" "$LOG" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# Fails on any line of the toolkit's warnings or assertions in the files of
# the program's output.
toolkit_quiet() {
  local hit
  hit=$(grep -h -E -e "Gtk-CRITICAL|Gtk-WARNING|GLib-GObject-CRITICAL" -e "[Aa]ssert(ion)? .*failed|Assert failure" "$@" \
        | head -1)
  [ -z "$hit" ] && pass "no toolkit warning or assertion" || fail "toolkit: $hit"
}
# Ends the script with the summary of its checks.
summary() {
  if [ $failures -eq 0 ]; then echo "$1: all passed"; exit 0; fi
  echo "$1: $failures failed"; exit 1
}

# A module settings file of our own in the common data folder CMN, with the
# pattern database and the connector's table in the folder DATA:
# module_settings <module code> [<connector library> [<sed options>...]]
module_settings() {
  local module=$1 connector=${2:-}
  shift; shift
  mkdir -p "$CMN" "$DATA"
  sed -e "s|<Datafile></Datafile>|<Datafile>$DATA/$module.db</Datafile>|" \
      -e "s|<File>USECOMMON</File>|<File>$DATA/animals.txt</File>|" \
      ${connector:+-e "s|<DBConnector>[^<]*</DBConnector>|<DBConnector>$connector</DBConnector>|"} \
      "$@" "$BIN/defaultxml/$module.xml" > "$CMN/$module.xml"
  [ -f "$CMN/Bellyprint.xml" ] || cp "$BIN/defaultxml/Bellyprint.xml" "$CMN/"
}

# Waits until the journal holds the line.
waitjournal() { for _ in $(seq 600); do grep -qF -- "$1" "$JOURNAL" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

# Screen position "x y" of the first pixel of the colour (#RRGGBB) within the
# screen's top rows (default 300), or nothing.
find_colour() {
  import -window root -crop "1280x${2:-300}+0+0" +repage -depth 8 txt:- 2>/dev/null \
    | grep -m1 -i " $1 " | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'
}
# Bounding box "w h x y" of all pixels of the colour (within the fuzz in
# percent, default 0) on the screen, or nothing.
colour_box() {
  import -window root +repage png:- 2>/dev/null \
    | convert - -fuzz "${2:-0}%" -fill black +opaque "$1" -fill white -opaque "$1" -format '%@' info: 2>/dev/null \
    | sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/p'
}
# Number of pixels of the colour on the screen.
colour_count() {
  import -window root +repage png:- 2>/dev/null \
    | convert - -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Clicks into the window with that title, at the distances from its right
# and bottom edges: click_from_corner <title> <dx> <dy>
click_from_corner() {
  waitwin "$1" || { fail "no window \"$1\""; return 1; }
  wmctrl -a "$1"; sleep 0.5
  # xwininfo, not xdotool, which counts the frame's decoration twice.
  local X Y W H
  read -r X Y W H < <(xwininfo -id "$(wmctrl -l | grep -F -- "$1" | tail -1 | cut -d' ' -f1)" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                                                 /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  xdotool mousemove $((X + W - $2)) $((Y + H - $3)) click 1
}
# Clicks the compare view's tool whose bitmap has the colour.
click_tool() {
  local at
  for _ in $(seq 50); do at=$(find_colour "$1"); [ -n "$at" ] && break; sleep 0.2; done
  [ -n "$at" ] || { fail "no tool of colour $1"; return 1; }
  set -- $at
  xdotool mousemove $(($1 + 6)) $(($2 + 6)) click 1
}
