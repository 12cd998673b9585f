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
# A step that was not reached ends the test: every later step builds on it.
# The script names itself in SUITE for the summary.
stop() { fail "$*"; summary "${SUITE:-$(basename "$0" .sh)}"; }

# How long one wait may last, in seconds: on a machine whose every core is
# busy a step of a second can take minutes.
DEADLINE=${BP_GUI_DEADLINE:-300}
# poll [-t <seconds>] <command>...: runs the command until it succeeds, for
# at most the deadline (or the seconds given).
poll() {
  local limit=$DEADLINE
  [ "$1" = -t ] && { limit=$2; shift 2; }
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

# The id of the newest top-level window whose title contains the text.
winid() { wmctrl -l | grep -F -- "$1" | tail -1 | cut -d' ' -f1; }
# Whether the window of that id is mapped at a real size (before its size
# is set, a window maps at 1 x 1).
mapped() {
  xwininfo -id "$1" 2>/dev/null | awk '/Map State:/{m=$NF} /Width:/{w=$NF} /Height:/{h=$NF}
                                       END{exit !(m == "IsViewable" && w > 1 && h > 1)}'
}
shown() { local id; id=$(winid "$1"); [ -n "$id" ] && mapped "$id"; }
absent() { ! wmctrl -l | grep -qF -- "$1"; }
# Waits for a top-level window whose title contains the text, mapped at its size.
waitwin() { poll shown "$1"; }
# Waits until no window's title contains the text: gone <title> [<seconds>]
gone() { poll -t "${2:-$DEADLINE}" absent "$1"; }
id_gone() { ! wmctrl -l | grep -q "^$1 "; }
focused() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]; }
# Raises the window of that id and waits until it has the focus, so that
# keys reach it; fails once the window is gone.
focus_id() {
  local end=$((SECONDS + DEADLINE))
  while [ $SECONDS -lt $end ] && ! id_gone "$1"; do
    wmctrl -i -a "$1"
    poll -t 5 focused "$1" && return 0
  done
  return 1
}
# Waits for the window with the title and gives it the focus.
activate() {
  waitwin "$1" || stop "no window \"$1\""
  focus_id "$(winid "$1")" || stop "window \"$1\" did not take the focus"
}
# --- Input only when the program can take it.
# The program's progress dialogs are application-modal: a key or click that
# arrives while one is up goes to it, or to a window that takes no input,
# and is lost.
PROGRESS_TITLES=("Please wait" "Process runs..." "Selfcheck" "Self check")
progress_up() {
  local list t
  list=$(wmctrl -l 2>/dev/null)
  for t in "${PROGRESS_TITLES[@]}"; do grep -qF -- "$t" <<< "$list" && return 0; done
  return 1
}
# The ids of the programs this script started (Workbench, Lineup), also
# those started by them.
programs() {
  ps -e -o pid=,ppid=,comm= | awk -v top=$$ '{ up[$1] = $2; name[$1] = $3 }
    END { for (p in up) if (name[p] == "Workbench" || name[p] == "Lineup") {
            q = up[p]; while (q > 1 && q != top && (q in up)) q = up[q]; if (q == top) print p } }'
}
# The system call the main thread of the process waits in ("running" while
# it runs) and the CPU time it used.
case $(uname -m) in aarch64) POLL_CALLS=" 73 " ;; *) POLL_CALLS=" 7 271 " ;; esac
thread_state() {
  local stat call
  stat=$(cat "/proc/$1/task/$1/stat" 2>/dev/null) || return 1
  call=$(cut -d' ' -f1 "/proc/$1/task/$1/syscall" 2>/dev/null)
  set -- ${stat##*) }
  echo "${call:-?} $1 ${12} ${13}"
}
# Whether the process waits for input in its event loop: its main thread
# sits in poll and used no CPU time between two looks. One that has ended
# waits for nothing.
waiting() {
  local a b
  a=$(thread_state "$1") || return 0
  sleep 0.2
  b=$(thread_state "$1") || return 0
  [ "$a" = "$b" ] || return 1
  set -- $a
  case $2 in
    Z|X) return 0 ;;
    S) [ "$1" = "?" ] || [[ "$POLL_CALLS" == *" $1 "* ]] ;;  # "?": no system call to be read
    *) return 1 ;;
  esac
}
# idle: the programs can take input: no progress dialog is on the screen and
# each waits in its event loop, having done what came before.
idle() {
  local p
  progress_up && return 1
  for p in $(programs); do waiting "$p" || return 1; done
  ! progress_up
}
# ready: waits until the programs can take input.
ready() { poll idle; }
# Whether a window with exactly that title exists at all, mapped or not,
# managed by the window manager or not yet.
x_window() { xwininfo -root -tree 2>/dev/null | grep -qF -- "\"$1\": ("; }
# key_to <title> <keys>...: gives the window the focus and presses the keys;
# sends nothing when the window is gone or does not take the focus (a modal
# window of its own is up).
key_to() {
  local id
  id=$(winid "$1"); shift
  [ -n "$id" ] || return 1
  wmctrl -i -a "$id"
  poll -t 5 focused "$id" && xdotool key "$@"
}
# Splits the arguments at "--": the words before it go to BEFORE, the rest
# to AFTER.
split_args() {
  BEFORE=(); AFTER=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do BEFORE+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  AFTER=("$@")
}
# send_until <what> <effect>... -- <send>...: once the programs can take
# input, sends, and sends again while the effect (a command) is not seen
# within a wait that doubles each time. Only for input a second send cannot
# act on twice: one that opens a modal window or switches a view, or one
# that the effect ends (a window that closes, a menu that closes).
send_until() {
  local what=$1 wait=5 end=$((SECONDS + DEADLINE)) effect send
  shift
  split_args "$@"; effect=("${BEFORE[@]}"); send=("${AFTER[@]}")
  while [ $SECONDS -lt $end ]; do
    ready || stop "$what: the program stayed busy"
    "${effect[@]}" && return 0
    "${send[@]}"
    poll -t $wait "${effect[@]}" && return 0
    wait=$((wait * 2))
  done
  stop "$what: no effect of: ${send[*]}"
}
# send_checked <what> <effect>... -- <not taken>... -- <send>...: for input
# that could act twice. Sends once the programs can take input; sends again
# only when the effect is not seen, the programs wait for input again
# (having done all they were sent) and the state (the second command) shows
# that the input was not taken.
send_checked() {
  local what=$1 wait=5 end=$((SECONDS + DEADLINE)) effect untaken send
  shift
  split_args "$@"; effect=("${BEFORE[@]}")
  split_args "${AFTER[@]}"; untaken=("${BEFORE[@]}"); send=("${AFTER[@]}")
  ready || stop "$what: the program stayed busy"
  "${send[@]}"
  while [ $SECONDS -lt $end ]; do
    poll -t $wait "${effect[@]}" && return 0
    wait=$((wait * 2))
    if idle && ! "${effect[@]}" && "${untaken[@]}"; then
      echo "again: $what"
      "${send[@]}"
    fi
  done
  stop "$what: no effect of: ${send[*]}"
}
# Runs the command (which sends keys) with the window of that id focused
# until the window closes: a key can be lost on a busy machine, and a slow
# window gets ever longer to react before the keys go again. Keys go only
# while the programs wait for input, so a window that is still there did not
# take the last ones.
# until_gone <id> <what it is> <command>...
until_gone() {
  local id=$1 what=$2 wait=5 end=$((SECONDS + DEADLINE))
  shift 2
  while [ $SECONDS -lt $end ]; do
    ready || stop "$what: the program stayed busy"
    focus_id "$id" || return 0
    "$@"
    poll -t $wait id_gone "$id" && return 0
    wait=$((wait * 2))
  done
  stop "$what was not closed by: $*"
}
# Presses a key (default: Return, the default button) in the box with that
# title.
answer() {
  waitwin "$1" || stop "no window \"$1\""
  until_gone "$(winid "$1")" "window \"$1\"" xdotool key "${2:-Return}"
}
# A box with the toolkit's default caption has no title here: waits for it
# and presses Return in it until it closes. close_untitled <its text>
untitled() { UNTITLED=$(wmctrl -l | awk 'NF == 3 {print $1}' | tail -1); [ -n "$UNTITLED" ] && mapped "$UNTITLED"; }
close_untitled() {
  poll untitled || stop "box \"$1\" not on the screen"
  until_gone "$UNTITLED" "box \"$1\"" xdotool key Return
}
# Waits for the process to end; its exit code goes to $code. finish <pid> [<what ends it>]
ended() { ! kill -0 "$1" 2>/dev/null; }
finish() {
  if ! poll ended "$1"; then
    kill -9 "$1"; wait "$1" 2>/dev/null
    stop "program still running after ${2:-its last step} ($DEADLINE s)"
  fi
  wait "$1"; code=$?
}
# Lines a file has now: a mark for waits that count only later lines.
lines() { if [ -e "$1" ]; then wc -l < "$1"; else echo 0; fi; }
has_line() { tail -n +$((${3:-0} + 1)) "$1" 2>/dev/null | grep -qF -- "$2"; }
# Waits until the log holds the line (the program reached that step), after
# the given line number: waitlog <text> [<mark>]
waitlog() { poll has_line "$LOG" "$1" "${2:-0}"; }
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

# Waits until the journal holds the line, after the given line number:
# waitjournal <text> [<mark>]
waitjournal() { poll has_line "$JOURNAL" "$1" "${2:-0}"; }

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
# settled <command>...: succeeds once the command printed the same output,
# not empty, twice in a row (what is placed or drawn has stopped changing);
# the output stays in SETTLED. wait_settled <command>...: polls it.
settled() { local now; now=$("$@"); [ -n "$now" ] && [ "$now" = "$SETTLED" ] && return 0; SETTLED=$now; return 1; }
wait_settled() { SETTLED=; poll settled "$@"; }
# "x y w h" of the window of that id while it is mapped. xwininfo, not
# xdotool, which counts the frame's decoration twice.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} /Map State:/{m=$NF} END{if (m == "IsViewable" && w > 1) print x, y, w, h}'
}
# Raises the window with that title and waits until it stands still:
# "x y w h" go to X Y W H.
placed() {
  activate "$1"
  wait_settled geometry "$(winid "$1")" || stop "window \"$1\" found no place on the screen"
  read -r X Y W H <<< "$SETTLED"
}
# Clicks into the window with that title, at the distances from its right
# and bottom edges, once the program can take it: click_from_corner <title> <dx> <dy>
click_from_corner() {
  local X Y W H
  placed "$1"
  ready || stop "the program stayed busy before a click into \"$1\""
  xdotool mousemove $((X + W - $2)) $((Y + H - $3)) click 1
}
# The same for the window of that id; sends nothing once it is not mapped.
click_id_corner() {
  local X Y W H
  read -r X Y W H <<< "$(geometry "$1")"
  [ -n "$H" ] && xdotool mousemove $((X + W - $2)) $((Y + H - $3)) click 1
}
# Clicks the button at that place of the window with that title until the
# window closes (its OK, Cancel and the like): close_by_click <title> <dx> <dy>
close_by_click() {
  local id
  placed "$1"
  id=$(winid "$1")
  until_gone "$id" "window \"$1\"" click_id_corner "$id" "$2" "$3"
}
# Waits until the colour is drawn in the screen's top rows: its position
# goes to AT. drawn <colour> [<rows>]
colour_at() { AT=$(find_colour "$@"); [ -n "$AT" ]; }
drawn() { poll colour_at "$@"; }
# Moves the picture frames (titled with the photograph's path or with an
# animal's name) out of the screen's top rows. The program asks for them
# below the picture's name and the candidates, but on a busy machine the
# window manager now and then places one at the top left, over the tools and
# the candidate strip.
uncover_view() {
  local id x y title
  while read -r id _ x y _ _ _ title; do
    [[ "$title" == /* || "$title" =~ ^[A-Z]+[0-9]{5}$ ]] || continue
    [ "$y" -lt 300 ] 2>/dev/null && wmctrl -i -r "$id" -e "0,10,360,-1,-1"
  done < <(wmctrl -lG 2>/dev/null)
  return 0
}
tool_at() { uncover_view && colour_at "$1"; }
# Clicks the compare view's tool whose bitmap has the colour.
click_tool() {
  poll tool_at "$1" || stop "no tool of colour $1"
  set -- $AT
  xdotool mousemove $(($1 + 6)) $(($2 + 6)) click 1
}
# Whether a menu is open, a popup or a menu bar's: the toolkit's menus are windows of their
# own outside the window manager's list.
popup_open() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -qE "_NET_WM_WINDOW_TYPE_(POPUP|DROPDOWN)_MENU" && mapped "$id" && return 0
  done
  return 1
}

# The window manager, ready once it has announced itself on the root window.
openbox >/dev/null 2>&1 &
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
poll wm_running || stop "the window manager did not start"
