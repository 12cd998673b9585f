#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts Workbench on the newt
# module with a ready default data folder. Extra arguments go to Workbench.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$BP_ROOT/scripts/bootstrap.sh"
bp_build "$BP_ROOT/build" Release -DBP_BUILD_TESTS=OFF -DBP_BUILD_BENCHMARKS=OFF

WORKBENCH="$BP_ROOT/build/bin/Workbench"
if [ ! -x "$WORKBENCH" ]; then
  echo "Built the libraries and the newt module; the Workbench program is not there yet."
  exit 0
fi
exec "$WORKBENCH" --setting Newt "$@"
