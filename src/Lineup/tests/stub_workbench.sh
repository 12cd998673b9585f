#!/bin/sh
# Stands in for Workbench in Lineup's window tests: writes the program name
# and its arguments, each ended by a NUL byte, into the file BP_STUB_RECORD
# names (renamed into place once complete).
: "${BP_STUB_RECORD:?}"
printf '%s\0' "$0" "$@" > "$BP_STUB_RECORD.part" && mv "$BP_STUB_RECORD.part" "$BP_STUB_RECORD"
