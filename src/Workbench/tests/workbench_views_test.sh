#!/usr/bin/env bash
# The single view and the about dialog on the real program: the single view
# entered twice shows both pictures the table records for its first animal,
# and the about dialog shows its whole content with both buttons labelled.
# No toolkit warning on the way. Usage: workbench_views_test.sh <program folder>
set -u
BIN="$1" SUITE="workbench views"
source "$(dirname "$0")/wm_helpers.sh"

# Four animals of the test module, the first and the third with two
# photographs, with the text-table connector. Every picture is one plain
# colour of its own, so that a picture on the screen is found by its colour.
CMN="$WORK/cmn/" DATA="$WORK/data"
module_settings TST Flatstore.dll
FIRST="#C03020" SECOND="#2040C0" OTHER="#60A040"
printf 'Bildname\tTiername\tMusterdatei\n' > "$DATA/animals.txt"
db='{"version": "123", "individuals": ['
for a in 1 2 3 4; do
  pats=
  for p in 1 2; do
    [ $p = 2 ] && [ $a = 2 -o $a = 4 ] && continue
    colour=$OTHER
    [ $a = 1 ] && { [ $p = 1 ] && colour=$FIRST || colour=$SECOND; }
    base="$DATA/${a}_$((p - 1))"
    convert -size 64x128 "xc:$colour" -depth 8 "PNG24:${base}_st.png"
    # An empty pattern of the module's size (64 x 128), so that the program
    # starts without a box.
    python3 -c 'import struct, sys
w, h = 64, 128
open(sys.argv[1], "wb").write(b"\x3d\x0a" + struct.pack("<Hiif", 1, w, h, 0) + bytes(w * h + w * h // 16)
                              + struct.pack("<ii", 0, 2) + b"{}")' "$base.pat"
    printf '%s\t%s\t%s\n' "$WORK/photo$a$p.jpg" "TST0000$a" "${base}_st.png" >> "$DATA/animals.txt"
    pats="$pats${pats:+, }{\"Filename\": \"$WORK/photo$a$p.jpg\", \"meta\": {}}"
  done
  db="$db$([ $a = 1 ] || echo ", "){\"ID\": $a, \"Name\": \"TST0000$a\", \"patterns\": [$pats]}"
done
echo "$db]}" > "$DATA/TST.db"

cd "$BIN"
"$BIN/Workbench" -s TST -d "$CMN" > "$WORK/out.txt" 2>&1 &
pid=$!
MAIN="Bellyprint [Module"
waitwin "$MAIN" || stop "no main window"
waitlog "Done starting up general plugins." || stop "the start-up did not end"

# The about dialog, twice, before any other dialog: at the first opening the
# window manager's frame of a dialog is not known yet. Help is the last menu
# of the bar, About... its last entry. The menu is opened only where none is.
ABOUT="About Bellyprint"
open_about() {
  local wait=5 end=$((SECONDS + DEADLINE))
  while [ $SECONDS -lt $end ]; do
    ready || stop "the program stayed busy"
    activate "$MAIN"
    popup_open || xdotool key F10
    if poll -t $wait popup_open; then
      xdotool key Left
      ready || stop "the program stayed busy"
      xdotool key Up Return
      poll -t $wait shown "$ABOUT" && return 0
      popup_open && xdotool key Escape Escape
    fi
    wait=$((wait * 2))
  done
  return 1
}
# Dark pixels (a label's letters) in the part w x h at (x, y) of the screen.
dark_pixels() {
  import -window root -crop "${3}x${4}+${1}+${2}" +repage png:- 2>/dev/null \
    | convert - -colorspace gray -threshold 40% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
for opening in 1 2; do
  open_about || stop "opening $opening: no about dialog"
  placed "$ABOUT"
  [ -n "${BP_VIEWS_SHOTS:-}" ] && import -window root "$BP_VIEWS_SHOTS/about$opening.png"
  # The buttons stand at the bottom right, "OK" in the right 90 pixels and
  # "About Plugins..." left of it: a button cut to a sliver shows no letter.
  ok=$(dark_pixels $((X + W - 90)) $((Y + H - 40)) 85 35)
  plugins=$(dark_pixels $((X + W - 230)) $((Y + H - 40)) 140 35)
  [ "${ok:-0}" -gt 15 ] && [ "${plugins:-0}" -gt 40 ] \
    && pass "opening $opening: both buttons labelled ($W x $H)" \
    || fail "opening $opening: button labels: OK $ok, About Plugins $plugins dark pixels in $W x $H"
  eval "size$opening='$W x $H'"
  until_gone "$(winid "$ABOUT")" "about dialog" xdotool key Escape
done
# The first opening, before the frame is known, has the size of any later.
[ "$size1" = "$size2" ] && pass "the same size at both openings" || fail "sizes: $size1, then $size2"


# Pixels of the colour on the screen, at least a good part of a picture.
pictured() { [ "$(colour_count "$1")" -gt 2000 ] 2>/dev/null; }
unpictured() { [ "$(colour_count "$FIRST")" = 0 ] 2>/dev/null; }
for visit in 1 2; do
  mark=$(lines "$LOG")
  # The single view logs F53 when it builds its list; a second Ctrl+3 finds
  # the view current and does nothing.
  send_until "visit $visit: single view" has_line "$LOG" "F53" "$mark" -- key_to "$MAIN" ctrl+3
  ready || stop "visit $visit: the progress dialog stayed"
  # Both cells of the first animal were added; both pictures must show.
  poll pictured "$FIRST" && poll pictured "$SECOND" && pass "visit $visit: both pictures of the first animal shown" \
    || fail "visit $visit: pictures shown: first $(colour_count "$FIRST"), second $(colour_count "$SECOND") pixels"
  [ -n "${BP_VIEWS_SHOTS:-}" ] && import -window root "$BP_VIEWS_SHOTS/single$visit.png"
  # Back to the compare view, until the pictures are gone from the screen.
  send_until "visit $visit: leaving the single view" unpictured -- key_to "$MAIN" ctrl+2
done

wmctrl -c "$MAIN"
finish $pid "closing the main window"
[ "$code" = 0 ] && pass "closed with exit code 0" || fail "exit code $code"
toolkit_quiet "$WORK/out.txt"
summary "$SUITE"
