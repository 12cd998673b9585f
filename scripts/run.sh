#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts Workbench on the newt
# module. On a first start it prepares the data folder (BELLYPRINT_DATA,
# default ~/BellyprintData) and the module's settings, so that Workbench
# only asks whether to create the new, empty pattern database. Extra
# arguments go to Workbench.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$BP_ROOT/scripts/bootstrap.sh"
bp_build "$BP_ROOT/build" Release -DBP_BUILD_TESTS=OFF -DBP_BUILD_BENCHMARKS=OFF

BIN="$BP_ROOT/build/bin"
DATA="${BELLYPRINT_DATA:-$HOME/BellyprintData}"
CMN="$HOME/.Bellyprint/CmnData"
mkdir -p "$DATA/KM" "$CMN"
if [ ! -f "$CMN/KM.xml" ]; then
  sed -e "s|<Datafile></Datafile>|<Datafile>$DATA/KM/KM.db</Datafile>|" \
      -e "s|<File>USECOMMON</File>|<File>$DATA/KM/animals.txt</File>|" \
      "$BIN/defaultxml/KM.xml" > "$CMN/KM.xml"
fi
exec "$BIN/Workbench" --setting KM "$@"
