#!/usr/bin/env bash
# Workbench as a user starts it: the real program with the real newt module
# and connector, under this Xvfb display with a window manager, answering
# its boxes through the window manager. Checks files, log, journal and exit
# codes, and the texts of its boxes through a preloaded recorder.
# Usage: workbench_program_test.sh <program folder> <dialog recorder library>
set -u
BIN="$1" SUITE="workbench program"
RECORDER="$2"
source "$(dirname "$0")/wm_helpers.sh"

# Starts the program in the work folder with the dialog recorder; its id goes to $pid.
DIALOGS="$WORK/dialogs.txt"
runs=0
start() {
  runs=$((runs + 1)); : > "$DIALOGS"
  (cd "$WORK" && BP_DIALOG_RECORD="$DIALOGS" LD_PRELOAD="$RECORDER" exec "$BIN/Workbench" "$@") \
    > "$WORK/out$runs.txt" 2>&1 &
  pid=$!
}
# A box with this caption showed this text ("\n" for a line break).
said() { grep -qxF -- "$1 | $2" "$DIALOGS" && pass "box \"$1\": $2" || fail "no box \"$1\": \"$2\" in: $(cat "$DIALOGS")"; }
logged() { grep -qF -- "$1" "$LOG" && pass "log: $1" || fail "log lacks \"$1\""; }
# The start-up ends through the two failure boxes, the first with the text.
refused() {
  answer "Unhandled Exception!" && answer "Starting not possible"
  finish $pid "the failed start-up"
  [ "$code" != 0 ] && pass "start-up ended with code $code" || fail "failed start-up exited 0"
  said "Unhandled Exception!" "$1"
}
# The start-up is over once its last line is written (into the log that
# the start begins anew before the window shows).
started() {
  waitwin "Bellyprint [Module NewtModule]" || stop "no main window"
  waitlog "Done starting up general plugins." || stop "the start-up did not end"
}
closed() {
  wmctrl -c "Bellyprint [Module NewtModule]"
  finish $pid "closing the main window"
  [ "$code" = 0 ] && pass "closed with exit code 0" || fail "exit code $code"
}
# Whether another process could lock the folder now (the lock is an fcntl lock).
lockfree() { /usr/bin/python3 -c 'import fcntl, sys; fcntl.lockf(open(sys.argv[1], "a"), fcntl.LOCK_EX | fcntl.LOCK_NB)' \
               "$1/flock.lock" 2>/dev/null; }

# Settings of our own: the shipped module file with the database in a fresh
# folder, changed by the sed expressions given; a global file without keys.
CMN="$WORK/cmn/"
mkdir -p "$CMN" "$WORK/data"
module() { sed -e "s|<Datafile></Datafile>|<Datafile>$WORK/data/KM.db</Datafile>|" "$@" \
               "$BIN/defaultxml/KM.xml" > "$CMN/KM.xml"; }
module -e "s|<File>USECOMMON</File>|<File>$WORK/data/animals.txt</File>|"
cp "$BIN/defaultxml/Bellyprint.xml" "$CMN/"

# 1. Without -s: the two failure boxes, then the end.
start
refused "A option file must be passed on the command line with the -s option!"
said "Starting not possible" "Errors have  occured, the program will be closed!"
grep -qE '^\[[0-9]{4}-[A-Z][a-z]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\] MESSAGE: \[General\] F48$' "$LOG" \
  && pass "log starts" || fail "log start line"
grep -q "Logging Started. Bellyprint v2.0.7" "$LOG" && grep -q "Destructing App object..." "$LOG" \
  && pass "log has its start and end" || fail "log lines"
[ "$(cut -d' ' -f3- "$JOURNAL")" = "Workbench started" ] && pass "journal: started only" || fail "journal: $(cat "$JOURNAL")"

# 2. A normal start on a new database, a refused second instance, a normal close.
start -s KM --cmndir "$CMN"
answer "Create new?"
started && pass "main window titled with the module"
cp "$LOG" "$WORK/log-before"
first=$pid
start -s KM --cmndir "$CMN"
refused "Only one running instance of Bellyprint is allowed\nIf the problem persists, try to close Workbench.exe with the task manager or restart your pc."
cmp -s "$LOG" "$WORK/log-before" && pass "running instance's log untouched" || fail "log changed by the second instance"
pid=$first
closed
[ "$(tail -n 1 "$JOURNAL" | cut -d' ' -f3-)" = "$(printf '=%.0s' $(seq 35))" ] \
  && tail -n 2 "$JOURNAL" | head -n 1 | grep -q "Exiting Workbench" && pass "journal ends the run" \
  || fail "journal end: $(tail -n 2 "$JOURNAL")"
grep -q "Loaded StomachDB from $WORK/data/KM.db" "$JOURNAL" && pass "database opened" || fail "database not in journal"
grep -q '"individuals": \[\]' "$WORK/data/KM.db" && pass "empty database saved" || fail "database file: $(cat "$WORK/data/KM.db")"
grep -q "<Datafile>$WORK/data/KM.db</Datafile>" "$CMN/KM.xml" && pass "settings written back" || fail "settings file"

# 3. The existing database again, with plugins made for the test: the
# connector takes the global file for "USECOMMON" and sets an option when it
# ends; a missing analysis plugin between two real ones; two general plugins;
# no "ExclusiveLock", so the folder is locked.
module -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnector.dll</DBConnector>|" \
       -e "s|<AnalyzePlugins>.*</AnalyzePlugins>|<AnalyzePlugins>SizeTag.dll nope.dll PlaceTag.dll</AnalyzePlugins>|" \
       -e "s|<GeneralPlugins></GeneralPlugins>|<GeneralPlugins>TestGeneralA.dll,TestGeneralB.dll</GeneralPlugins>|" \
       -e "/ExclusiveLock/d"
printf '<Bellyprint>\n    <Database>\n        <File>%s</File>\n    </Database>\n</Bellyprint>\n' \
  "$WORK/data/global.txt" > "$CMN/Bellyprint.xml"
start -s KM --cmndir "$CMN"
# The box comes before the end of the start-up.
answer "Bellyprint Error"
started
said "Bellyprint Error" "Could not load Plugin $BIN/Plugins/nope.so"
logged "[TestConnector] Connected to $WORK/data/global.txt"
[ "$(grep -B1 "ERROR:" "$LOG" | cut -d' ' -f3-)" = "$(printf 'MESSAGE: [General] F11\nERROR:   [General] Could not load Plugin %s' "$BIN/Plugins/nope.so")" ] \
  && pass "one analysis plugin error, after F11" || fail "errors: $(grep -B1 ERROR: "$LOG")"
[ "$(grep -A3 "Starting up general plugins..." "$LOG" | cut -d' ' -f3-)" = "$(printf '%s\n' \
    'MESSAGE: [General] Starting up general plugins...' 'MESSAGE: [TestGeneralA] Startup TestGeneralA' \
    'MESSAGE: [TestGeneralB] Startup TestGeneralB' 'MESSAGE: [General] Done starting up general plugins.')" ] \
  && pass "general plugins started in order" || fail "general plugins: $(grep -A3 "Starting up general" "$LOG")"
lockfree "$WORK/data" && fail "database folder not locked" || pass "database folder locked without ExclusiveLock"
closed
grep -q "<Ended>yes</Ended>" "$CMN/KM.xml" && pass "connector's option from its end saved" || fail "connector's option not saved"
grep -q "<MainFrame>gone</MainFrame>" "$CMN/KM.xml" && pass "no main frame after it was closed" \
  || fail "main frame after closing: $(grep MainFrame "$CMN/KM.xml")"
[ ! -e "$WORK/data/flock.lock" ] && pass "lock file removed at the end" || fail "lock file left"
grep -q "<File>USECOMMON</File>" "$CMN/KM.xml" && pass "module keeps USECOMMON" || fail "module's Database/File changed"

# 4. The database folder held by another process ends the start-up.
module
/usr/bin/python3 -c 'import fcntl, sys, time; f = open(sys.argv[1], "a"); fcntl.lockf(f, fcntl.LOCK_EX); print("held", flush=True); time.sleep(3600)' \
  "$WORK/data/flock.lock" > "$WORK/holder.txt" &
holder=$!
poll grep -q held "$WORK/holder.txt" || stop "the lock was not taken"
start -s KM --cmndir "$CMN"
refused "Could not acquire a lock for the database in $WORK/data. Check if no other instance of Bellyprint uses this database and delete the file $WORK/data/flock.lock manually otherwise."
kill $holder; wait $holder 2>/dev/null
logged "ERROR:   [General] Loading StomachDB failed due to non-exclusive lock."
logged "MESSAGE: [General] F10"
grep -qF "Error to acquire exclusive lock for StomachDB in $WORK/data/KM.db" "$JOURNAL" \
  && pass "journal names the locked database" || fail "journal lacks the lock line"
grep -q "<Datafile>$WORK/data/KM.db</Datafile>" "$CMN/KM.xml" && pass "Datafile kept" || fail "Datafile lost"

# 5. A connector that refuses its table ends the start-up after it was made.
module -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnectorBadFormat.dll</DBConnector>|"
start -s KM --cmndir "$CMN"
refused "Column 'Tiername' is not contained within the external database!"
logged "Loading DB Connector..."
logged "DB Connector DLL loaded and constructed"
grep -q "Done Loading DB Connector." "$LOG" && fail "connector loading logged as done" || pass "connector loading not done"

# 6. A first start: nothing configured, so the program asks for both places.
module -e "s|<Datafile>.*</Datafile>|<Datafile></Datafile>|" \
       -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnector.dll</DBConnector>|"
cp "$BIN/defaultxml/Bellyprint.xml" "$CMN/"
EXTERNAL="Please choose your database file! DBConnector: TestConnector"
FOLDER="Please choose the directory where you want to store pattern data for the current species!"
# A box with the toolkit's default caption has no title: its text is
# recorded, then the box is closed.
acknowledge() {
  poll grep -qxF -- "Message | $1" "$DIALOGS" || stop "no box \"$1\" in: $(cat "$DIALOGS")"
  said "Message" "$1"
  close_untitled "$1"
}
explained() {
  acknowledge "The following dialog asks you to select a file where the contents\nof the external database should be saved. Please choose a file which is appropriate to\nyour database module."
}
# Types a path into the chooser with that title until it closes (the first
# Return may only leave the chooser's "Recent" list); Delete drops what the
# chooser completes on its own. A chooser opens on its "Recent" list; when
# an earlier chooser of the process left its location field open, the focus
# is in that field although the list hides it, and GTK reports every key sent
# there on standard error (Ctrl+L only toggles the field). Alt+Home first
# shows the home folder: with the field, or with a list in which the leading
# "/" opens it.
# What the chooser completes shows in no state a test can see: the short
# pause lets it come before Delete.
type_path() { xdotool key alt+Home ctrl+a; xdotool type "$1"; sleep 0.3; xdotool key Delete Return; }
choose() {
  waitwin "$1" || stop "no chooser \"$1\""
  until_gone "$(winid "$1")" "chooser \"$1\"" type_path "$2"
}
start -s KM --cmndir "$CMN"
explained
answer "$EXTERNAL" Escape
refused "No database file was specified!"
grep -q "<File>USECOMMON</File>" "$CMN/KM.xml" && ! grep -q "<Datafile>." "$CMN/KM.xml" \
  && pass "cancelled: nothing written" || fail "cancel wrote settings: $(grep -E 'File|Datafile' "$CMN/KM.xml")"

# A drive-letter file of older settings is asked for anew, as a missing one.
for value in 'C:\\Daten\\tiere.txt' 'USECOMMON'; do
  module -e "s|<Datafile>.*</Datafile>|<Datafile></Datafile>|" \
         -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnector.dll</DBConnector>|" \
         -e "s|<File>USECOMMON</File>|<File>$value</File>|"
  printf '<Bellyprint>\n    <Database>\n        <File>D:/Daten/tiere.txt</File>\n    </Database>\n</Bellyprint>\n' \
    > "$CMN/Bellyprint.xml"
  start -s KM --cmndir "$CMN"
  explained
  answer "$EXTERNAL" Escape
  refused "No database file was specified!"
  grep -qE "Connected to [A-Za-z]:" "$LOG" && fail "connected to a drive-letter file" || pass "$value not handed to the connector"
done
cp "$BIN/defaultxml/Bellyprint.xml" "$CMN/"
module -e "s|<Datafile>.*</Datafile>|<Datafile></Datafile>|" \
       -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnector.dll</DBConnector>|"

# Inside the program's installation (where "C:\Program" pointed) is refused.
INVALID="You cannot store the database in the C:/Program Files folder. Please choose a directory in your home directory."
start -s KM --cmndir "$CMN"
explained && choose "$EXTERNAL" "$BIN/ext.txt"
answer "Invalid Directory"
said "Invalid Directory" "$INVALID"
refused "Invalid database directory chosen"
grep -q "<File>USECOMMON</File>" "$CMN/KM.xml" && pass "refused: nothing written" || fail "refused file written"

start -s KM --cmndir "$CMN"
explained && choose "$EXTERNAL" "$WORK/ext.txt"
answer "Create new or select existing database?" Escape
refused "ModuleData: Given file path in invalid"
said "Create new or select existing database?" "You have chosen to create a new or select an existing internal database (Or this is the first start of the species module). Do you want to create a new internal database (Yes) or load an already existing database (No)?"
grep -q "<File>$WORK/ext.txt</File>" "$CMN/KM.xml" && pass "external file written to the module file" \
  || fail "external file not written"
grep -q "Database" "$CMN/Bellyprint.xml" && fail "global file changed" || pass "global file untouched"

# The external file is known now; a new database must go into an empty
# folder outside the installation.
mkdir -p "$WORK/new"
start -s KM --cmndir "$CMN"
answer "Create new or select existing database?"
choose "$FOLDER" "$BIN/bitmaps"
answer "Invalid Directory"
choose "$FOLDER" "$WORK/data"
answer "Directory not empty!"
said "Directory not empty!" "The chosen directory is not empty. You must select an empty directory to create a new internal database!"
choose "$FOLDER" "$WORK/new"
answer "Create new?"
started
closed
grep -q "<Datafile>$WORK/new/KM.db</Datafile>" "$CMN/KM.xml" && [ -e "$WORK/new/KM.db" ] \
  && pass "new database in the chosen folder" || fail "new database: $(grep Datafile "$CMN/KM.xml")"

# An existing database chosen instead ("No"), opened without a lock for "ExclusiveLock" 0.
module -e "s|<Datafile>.*</Datafile>|<Datafile></Datafile>|" -e "s|<ExclusiveLock>1<|<ExclusiveLock>0<|" \
       -e "s|<DBConnector>.*</DBConnector>|<DBConnector>TestConnector.dll</DBConnector>|" \
       -e "s|<File>USECOMMON</File>|<File>$WORK/ext.txt</File>|"
start -s KM --cmndir "$CMN"
answer "Create new or select existing database?" alt+n
choose "Please choose the filename of the internal database you would like to load." "$WORK/new/KM.db"
started
lockfree "$WORK/new" && pass "no lock for ExclusiveLock 0" || fail "folder locked for ExclusiveLock 0"
closed
grep -q "<Datafile>$WORK/new/KM.db</Datafile>" "$CMN/KM.xml" && pass "existing database chosen" \
  || fail "existing database: $(grep Datafile "$CMN/KM.xml")"

# 7. The File menu's change of the internal database: refused, cancelled,
# then a new folder, which closes the program and is opened at the next start.
MULTIPLE="Multiple databases not recommended"
# F10 opens the File menu, or closes an open one: it goes again only while
# the menu is not open and the program waits for input. Home selects the
# menu's first item however often it comes.
menu_closed() { ! popup_open; }
changedb() {
  activate "Bellyprint [Module NewtModule]"
  send_until "File menu" popup_open -- key_to "Bellyprint [Module NewtModule]" F10
  send_until "the File menu's first item" menu_closed -- xdotool key Home Return
  waitwin "$MULTIPLE" || stop "no change of the database from the menu"
}
mkdir -p "$WORK/newer"
start -s KM --cmndir "$CMN"
started
changedb && answer "$MULTIPLE" alt+n
said "$MULTIPLE" "It is not recommended to have more than one internal database per species because of the possibility of mixing up several databases. Do you really want to change or create a new internal database?"
changedb && answer "$MULTIPLE" && answer "Create new or select existing database?" Escape
acknowledge "Operation cancelled"
grep -q "<Datafile>$WORK/new/KM.db</Datafile>" "$CMN/KM.xml" && pass "unchanged after the cancels" || fail "Datafile changed"
changedb && answer "$MULTIPLE" && answer "Create new or select existing database?"
choose "$FOLDER" "$WORK/newer"
acknowledge "Changes take effect after restarting Bellyprint. Programm will now close."
finish $pid "the change of the database"
[ "$code" = 0 ] && pass "closed after the change" || fail "exit code $code after the change"
grep -q "<Datafile>$WORK/newer/KM.db</Datafile>" "$CMN/KM.xml" && pass "new Datafile saved" \
  || fail "Datafile after the change: $(grep Datafile "$CMN/KM.xml")"
start -s KM --cmndir "$CMN"
answer "Create new?"
started
closed
grep -qF "Loaded StomachDB from $WORK/newer/KM.db" "$JOURNAL" && pass "next start opens the new database" \
  || fail "next start: $(grep "Loaded StomachDB" "$JOURNAL" | tail -1)"

# 8. The embedded interpreter imports the scripting module from beside the
# program's folder; a copy of the program's folder without that module ends
# the start-up with the import's error on standard output.
start -s KM --cmndir "$CMN" --with-python
started
[ "$(grep -A3 "Done loading general plugins." "$LOG" | cut -d' ' -f3-)" = "$(printf '%s\n' \
    'MESSAGE: [General] Done loading general plugins.' 'MESSAGE: [General] Initializing Python API...' \
    'MESSAGE: [General] Done Initializing Python API.' 'MESSAGE: [General] Starting up main window...')" ] \
  && pass "interpreter started after the general plugins" || fail "log: $(grep -A3 "Done loading general" "$LOG")"
closed
grep -qE "Traceback|Error|ERROR" "$WORK/out$runs.txt" && fail "output: $(cat "$WORK/out$runs.txt")" \
  || pass "no Python error on the output"
COPY="$WORK/copy/bin"
mkdir -p "$COPY" && ln -s "$BIN"/* "$COPY/" && rm "$COPY/Workbench" && cp "$BIN/Workbench" "$COPY/"
BIN="$COPY" start -s KM --cmndir "$CMN" --with-python
refused "Error in Python initialization"
grep -qxF "ModuleNotFoundError: No module named 'bellyprint'" "$WORK/out$runs.txt" \
  && pass "import error on the output" || fail "output: $(cat "$WORK/out$runs.txt")"
logged "MESSAGE: [General] Initializing Python API..."
grep -q "Done Initializing Python API." "$LOG" && fail "interpreter logged as started" || pass "interpreter not started"

# 9. A new user: the run script's preparation in a fresh home, then every
# species module starts with no question but the new pattern database.
FRESH="$WORK/fresh"
mkdir -p "$FRESH"
HOME="$FRESH" bash "$(dirname "$0")/../../../scripts/prepare.sh" "$BIN" || stop "preparation failed"
for species in KM:NewtModule SA:SalamanderModule RU:FireBellyModule GU:YellowBellyModule LZ:LizardModule; do
  code_=${species%%:*} title="Bellyprint [Module ${species#*:}]"
  runs=$((runs + 1)); : > "$DIALOGS"
  (cd "$WORK" && HOME="$FRESH" BP_DIALOG_RECORD="$DIALOGS" LD_PRELOAD="$RECORDER" exec "$BIN/Workbench" -s "$code_") \
    > "$WORK/out$runs.txt" 2>&1 &
  pid=$!
  answer "Create new?"
  waitwin "$title" || stop "$code_: no main window \"$title\""
  poll has_line "$FRESH/.Bellyprint/Bellyprint.log" "Done starting up general plugins." \
    || stop "$code_: the start-up did not end"
  pass "$code_: main window \"$title\""
  [ "$(cut -d'|' -f1 "$DIALOGS")" = "Create new? " ] && pass "$code_: asked only \"Create new?\"" \
    || fail "$code_: boxes: $(cat "$DIALOGS")"
  wmctrl -c "$title"
  finish $pid "$code_: closing the main window"
  [ "$code" = 0 ] && pass "$code_: closed with exit code 0" || fail "$code_: exit code $code"
  [ -s "$FRESH/BellyprintData/$code_/$code_.db" ] && pass "$code_: database in the data folder" \
    || fail "$code_: no database: $(ls -R "$FRESH/BellyprintData")"
done

toolkit_quiet "$WORK"/out*.txt

summary "$SUITE"
