#!/usr/bin/env bash
# Runs a Python script with the scripting module: installs what is missing,
# builds the module (Release, in build/) when needed and starts Debian's
# interpreter with the module's folder on its path. Arguments go to python3.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$BP_ROOT/scripts/bootstrap.sh"
log="$(mktemp)"
if ! { cmake -S "$BP_ROOT" -B "$BP_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DBP_BUILD_TESTS=OFF -DBP_BUILD_BENCHMARKS=OFF &&
       cmake --build "$BP_ROOT/build" -j "$BP_JOBS" --target bellyprint; } > "$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
export PYTHONPATH="$BP_ROOT/build/python${PYTHONPATH:+:$PYTHONPATH}"
exec /usr/bin/python3 "$@"
