# Sourced after wm_helpers.sh: the steps of the main road on the real
# program (photographs, batch runs, storing, associating) and its checks.
SAVE_AS_NEW="#1F4F8F"   # the colour of the tool "Save as new animal"
CANDIDATE="#008000"     # the frame round the leftmost candidate

# A photograph of an animal: light belly with dark spots whose places the
# seed decides. make_photo <file> <seed> [<extra convert options>]
make_photo() {
  local draw="" x y r i s=$2
  for i in $(seq 14); do
    s=$(( (s * 1103515245 + 12345) % 2147483648 ))
    x=$(( 30 + s % 140 )); y=$(( 40 + (s / 256) % 320 )); r=$(( 6 + (s / 65536) % 10 ))
    draw="$draw circle $x,$y $((x + r)),$y"
  done
  convert -size 200x400 xc:'#F0D060' -fill '#101010' -draw "$draw" "${@:3}" "$1"
}

# A photograph of a newt's belly: light body with dark spots on a dark
# ground; the seed places the spots. make_newt <file> <seed> [<shift x,y>]
NEWT_BODY="#F09682"
make_newt() {
  local draw="" x y r i s=$2
  for i in $(seq 24); do
    s=$(( (s * 1103515245 + 12345) % 2147483648 ))
    x=$(( 172 + s % 56 )); y=$(( 160 + (s / 256) % 480 )); r=$(( 6 + (s / 65536) % 6 ))
    draw="$draw circle $x,$y $((x + r)),$y"
  done
  convert -size 400x800 xc:'#19371E' -fill "$NEWT_BODY" -draw "ellipse 200,400 60,300 0,360" \
          -fill '#3C3C82' -draw "$draw" -roll "${3:-+0+0}" -depth 8 "PNG24:$1"
}

# The newt's marking: a box a little larger than the body cuts the animal
# (the automatic outline), OK; then the whole pattern is compared. A drag
# that was lost shows when OK is refused ("Error": the pattern was not made
# yet): only then is the box drawn again, over the same corners.
mark_newt() {
  activate "Creating the pattern"
  wait_settled colour_box "$NEWT_BODY" 4 || stop "newt not on the screen"
  local m id wait=5 end=$((SECONDS + DEADLINE))
  set -- $SETTLED
  m=$(( 12 * $1 / 120 ))  # 12 pixels of the photograph
  id=$(winid "Creating the pattern")
  outline() {
    ready || stop "the marking dialog stayed busy"
    focus_id "$id" || stop "the marking dialog did not take the focus"
    xdotool mousemove $(($3 - m)) $(($4 - m)) mousedown 1 sleep 0.3 \
            mousemove $(($3 + $1 / 2)) $(($4 + $2 / 2)) sleep 0.3 \
            mousemove $(($3 + $1 + m)) $(($4 + $2 + m)) sleep 0.3 mouseup 1
    [ -n "${BP_ROAD_SHOTS:-}" ] && { sleep 1; import -window root "$BP_ROAD_SHOTS/newt-marked.png"; }
    # OK once the outline is made.
    ready || stop "the outline was not made"
    click_id_corner "$id" 162 22
  }
  outline "$@"
  refused_or_gone() { id_gone "$id" || x_window "Error"; }
  while [ $SECONDS -lt $end ]; do
    if poll -t $wait refused_or_gone; then
      id_gone "$id" && break
      answer "Error"
      outline "$@"
    elif idle && ! id_gone "$id" && ! x_window "Error"; then
      click_id_corner "$id" 162 22  # OK was not taken
    fi
    wait=$((wait * 2))
  done
  gone "Creating the pattern" || stop "marking dialog stayed"
  # "Compare complete pattern", the upper of its two buttons.
  close_by_click "Mark special areas" 80 100
}

# The four analysis dialogs (length, place and date, age and sex, state),
# answered alike for every photograph: describe_animal <scale>, the scale at
# which the length dialog draws the photograph as a fraction (11/8: 1.375).
describe_animal() {
  # The length dialog is 800 x 600, at the screen's top left without a main
  # window and centred on it otherwise: its controls are found from its
  # client area's corner (X, Y). A photograph drawn 275 pixels wide starts at
  # (157, 5) in it.
  local scale=$1 X Y W H
  at() { echo $((X + 157 + $1 * $scale)) $((Y + 5 + $2 * $scale)); }
  # Length: a reference of 100 pixels is "10", the measuring points lie 200
  # pixels apart: 20. The clicks go to one dialog, which takes them in order.
  placed "Measuring length of animal"
  local length
  length=$(winid "Measuring length of animal")
  # Each input goes when the dialog has done the one before.
  length_input() { ready || stop "the length dialog stayed busy"; xdotool "$@"; }
  length_input mousemove $(at 100 50) mousedown 1 sleep 0.3 mousemove $(at 100 100) sleep 0.3 \
       mousemove $(at 100 150) sleep 0.3 mouseup 1
  length_input mousemove $((X + 607)) $((Y + 55)) click 1   # "Set measuring points"
  length_input mousemove $(at 100 100) click 1
  length_input mousemove $(at 100 300) click 1
  until_gone "$length" "length dialog" click_id_corner "$length" $((W - 692)) $((H - 552))  # OK
  # The other dialogs are centred: their controls are found from the corner.
  # Place: location and GPS typed, today's date kept.
  local place="Set Find Location" sex="Set age and gender" state="Set State of animal"
  click_from_corner "$place" 99 561 && xdotool type --delay 50 "Weiher Nord"
  click_from_corner "$place" 99 481 && xdotool type --delay 50 "52.51 13.40"
  close_by_click "$place" 128 24
  # Age and sex: "Adult female".
  click_from_corner "$sex" 105 435 && close_by_click "$sex" 63 24
  # State: "Dead".
  click_from_corner "$state" 99 501 && close_by_click "$state" 59 24
}

# The table's row of the photograph holds what describe_animal entered:
# described_in_table <table> <photograph>
described_in_table() {
  local row sex state day length place gps
  row=$(python3 - "$1" "$2" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"))
row = [r for r in rows if r.get("Bildname") == sys.argv[2]]
if len(row) == 1:
    r = row[0]
    print(r.get("Altersstufe"), r.get("Zustand"), r.get("Funddatum"), r.get("KRL_cm"),
          r.get("Fundort"), r.get("GPS"), sep="|")
PY
)
  IFS='|' read -r sex state day length place gps <<< "$row"
  [ "$sex" = 5 ] && pass "$2: age and sex 5" || fail "$2: age and sex \"$sex\" in: $(cat "$1")"
  [ "$state" = 3 ] && pass "$2: state 3" || fail "$2: state \"$state\""
  [ "$day" = "$(date +%Y-%m-%d)" ] && pass "$2: find date today" || fail "$2: find date \"$day\""
  [ "$place" = "Weiher Nord" ] && [ "$gps" = "52.51 13.40" ] && pass "$2: location and GPS" \
    || fail "$2: location \"$place\", GPS \"$gps\""
  python3 -c 'import sys; sys.exit(0 if 19.0 < float(sys.argv[1]) < 21.0 else 1)' "${length:-x}" 2>/dev/null \
    && pass "$2: length $length" || fail "$2: length \"$length\""
}

# The database file as "animals patterns-of-each..." e.g. "1 2".
db_shape() {
  python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
a=d["individuals"]
print(len(a), *[len(x.get("patterns", [])) for x in a])' "$1" 2>/dev/null
}

# Runs Workbench in batch mode on one photograph up to the compare view
# holding its pattern: start_batch <module> <photo> [first run]
start_batch() {
  cp "$LOG" "$WORK/log-before" 2>/dev/null
  JOURNAL_MARK=$(lines "$JOURNAL")
  "$BIN/Workbench" -s "$1" -d "$CMN" -f "$2" >> "$WORK/out.txt" 2>&1 &
  pid=$!
  [ "${3:-}" = first ] && answer "Create new?"
}

# "Save as new animal" in the compare view, and its "Success!" box
# answered. A second click would store the picture twice: it goes again
# only when neither the box nor the journal shows that the first was taken.
not_saved() { ! x_window "Success!" && ! has_line "$JOURNAL" "Stored current image" "${JOURNAL_MARK:-0}"; }
save_as_new() {
  send_checked "save as new animal" x_window "Success!" -- not_saved -- click_tool "$SAVE_AS_NEW"
  answer "Success!"
}

# Waits until the picture was compared and its candidates are drawn, the
# leftmost in its frame: compared <photo> <what>
framed() { uncover_view; [ "$(colour_count "$CANDIDATE")" -gt 200 ] 2>/dev/null; }
compared() {
  waitjournal "Comparing picture $1" "$JOURNAL_MARK" || stop "$2: $1 was not compared"
  poll framed || stop "$2: no candidate in the green frame"
}

# Right-clicks the leftmost candidate and associates the picture with its
# animal; in the choose-pattern dialog the given step (keep_all_patterns by
# default).
associate_first_candidate() {
  local choose=${1:-keep_all_patterns}
  wait_settled colour_box "$CANDIDATE" || stop "no candidate marked"
  set -- $SETTLED
  # The menu's one item is chosen with the keys, which are sent again only
  # while the menu stays open.
  send_until "menu on the candidate" popup_open -- xdotool mousemove $(($3 + $1 / 2)) $(($4 + $2 / 2)) click 3
  menu_closed() { ! popup_open; }
  send_until "the candidate's menu" menu_closed -- xdotool key Down Return
  $choose
  answer "Success"
}

# "Keep all patterns" in the choose-pattern dialog: the upper of the two
# buttons at the bottom of its right column.
keep_all_patterns() {
  close_by_click "Choose pattern to delete" 100 67
}

# "Delete selected pattern", the lower button: with no click in the strip
# the animal's first pattern goes.
delete_selected_pattern() {
  close_by_click "Choose pattern to delete" 100 22
}

# road <module> <photo of a new animal> <photo of the same animal> <mark>
# mark: the command that makes the pattern in the plugin's dialogs, or "".
road() {
  local module=$1 a=$2 b=$3 mark=$4 name
  # 1. The first photograph becomes a new animal; the program ends.
  start_batch "$module" "$a" first
  $mark
  waitjournal "Comparing picture $a" "$JOURNAL_MARK" || stop "$module: $a was not compared"
  save_as_new
  finish $pid "saving $a as a new animal"
  [ "$code" = 0 ] && pass "$module: saved as new, exit 0" || fail "$module: exit code $code"
  name=$(sed -n "s|.* Stored current image $a as new animal \(.*\)$|\1|p" "$JOURNAL")
  [ "$name" = "${module}00001" ] && pass "$module: journal names the new animal" \
    || fail "$module: journal: $(tail -n 6 "$JOURNAL")"
  grep -n "" "$JOURNAL" | grep -F -e "Exiting automatically after image $a was loaded and saved as $name" \
    -e "Stored current image $a" | cut -d: -f2- | head -1 | grep -q "Exiting automatically" \
    && pass "$module: the application's line comes before the store's" || fail "$module: journal order"
  # The next step builds on it.
  [ "$(db_shape "$DATA/$module.db")" = "1 1" ] && pass "$module: database holds one animal" \
    || stop "$module: database: $(cat "$DATA/$module.db")"
  local ext=$( [ "$module" = TST ] && echo png || echo jpg )
  [ -s "$DATA/1_0.pat" ] && [ -s "$DATA/1_0_st.$ext" ] && [ -s "$DATA/Found/1_0_st.$ext" ] \
    && pass "$module: pattern, belly image and Found copy written" || fail "$module: files: $(ls -R "$DATA")"

  # 2. The second photograph finds that animal; associated, all kept.
  start_batch "$module" "$b"
  $mark
  compared "$b" "$module"
  # For a look at the screen when a check fails: BP_ROAD_SHOTS=<folder>.
  [ -n "${BP_ROAD_SHOTS:-}" ] && import -window root "$BP_ROAD_SHOTS/$module-candidates.png"
  pass "$module: one candidate with the green frame"
  associate_first_candidate
  finish $pid "associating $b"
  [ "$code" = 0 ] && pass "$module: associated, exit 0" || fail "$module: exit code $code"
  # An association writes its line before the application's.
  grep -F -e "Associate current image $b with animal $name" -e "Exiting automatically after image $b" "$JOURNAL" \
    | cut -d' ' -f3- | head -1 | grep -q "^Associate current image" \
    && pass "$module: journal has the association, then the exit" || fail "$module: journal: $(tail -n 6 "$JOURNAL")"
  [ "$(db_shape "$DATA/$module.db")" = "1 2" ] && pass "$module: database holds two patterns" \
    || fail "$module: database: $(cat "$DATA/$module.db")"
  [ -s "$DATA/1_1.pat" ] && [ -s "$DATA/1_1_st.$ext" ] \
    && pass "$module: second pattern's files written" || fail "$module: files: $(ls -R "$DATA")"
}

