#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts Workbench, on the
# newt module unless the arguments name another one (-s SA). On a first start
# it prepares the data folder (BELLYPRINT_DATA, default ~/BellyprintData) and
# every module's settings (scripts/prepare.sh), so that Workbench only asks
# whether to create the new, empty pattern database. The arguments go to
# Workbench.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$BP_ROOT/scripts/bootstrap.sh"
bp_build "$BP_ROOT/build" Release -DBP_BUILD_TESTS=OFF -DBP_BUILD_BENCHMARKS=OFF

BIN="$BP_ROOT/build/bin"
bash "$BP_ROOT/scripts/prepare.sh" "$BIN"

# The program refuses a second module option: add the newt's only when the
# user names none.
default=(--setting KM)
for arg in "$@"; do
  case "$arg" in
    -s | -s?* | --setting | --setting=*) default=() ;;
  esac
done
exec "$BIN/Workbench" "${default[@]}" "$@"
