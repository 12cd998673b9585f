#!/usr/bin/env bash
# Installs what is missing, builds every test and runs them all with CTest;
# GUI tests run each under its own Xvfb server.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$BP_ROOT/scripts/bootstrap.sh"
BUILD_DIR="${BP_TEST_BUILD_DIR:-$BP_ROOT/build-test}"
bp_build "$BUILD_DIR" Release -DBP_BUILD_TESTS=ON -DBP_BUILD_BENCHMARKS=ON

# A clean, private desktop environment for the GUI tests.
scratch="$(mktemp -d)"
unprivileged_home=""
trap 'rm -rf "$scratch" ${unprivileged_home:+"$unprivileged_home"}' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime" "$scratch/home"
chmod 700 "$scratch/runtime"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export HOME="$scratch/home"
export LSAN_OPTIONS="suppressions=$BP_ROOT/tests/lsan.supp:${LSAN_OPTIONS:-}"

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$BP_JOBS" "$@" || status=$?

# Cases with folders and files their owner may not write to skip as root,
# who writes anywhere. As root they run once more as a system user of their
# own, in scratch folders it owns. It keeps only the right to read and
# search every folder (the build tree may lie in /root): writing still
# follows its own permissions.
UNPRIVILEGED_CASES=(
  "common_tests AtomicFileTest.AFailureLeavesTheOldFileAndSaysWhichFile:AtomicFileTest.AFileTheUserMayNotWriteIsNotReplaced"
  "stomachdb_tests StomachDBFile.FailedSavesLeaveTheOldFile:AnimalsTest.FailedWritesStoreNothing"
  "pixelcore_tests PixelCoreFiles.FailedWritesReturnFalse"
  "flatstore_tests FlatstoreTest.AFailedSaveKeepsTheOldTableAndIsReported gui"
)
unprivileged_run() {
  local user=bellyprint-test
  if ! id -u "$user" >/dev/null 2>&1; then
    # Another run may create it at the same moment.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null \
      || id -u "$user" >/dev/null 2>&1 || { echo "FAIL: cannot create the user $user"; status=1; return; }
  fi
  # Its own folder below the system's temporary one: access() checks, as
  # libX11 makes them, do not use the right to search other folders.
  local home
  home="$(mktemp -d)"
  unprivileged_home="$home"
  mkdir -p "$home/config" "$home/data" "$home/runtime" "$home/tmp" "$home/home"
  chmod 700 "$home/runtime"
  chown -R "$user:$(id -gn "$user")" "$home"
  local as=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups
            --inh-caps=+dac_read_search --ambient-caps=+dac_read_search --
            env HOME="$home/home" TMPDIR="$home/tmp" XDG_CONFIG_HOME="$home/config"
                XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime")
  local entry binary filter kind out
  for entry in "${UNPRIVILEGED_CASES[@]}"; do
    read -r binary filter kind <<< "$entry"
    local run=("$BUILD_DIR/tests/$binary")
    # A display of its own, away from the numbers the other GUI tests take.
    [ "$kind" = gui ] && run=(xvfb-run -a -n $((200 + RANDOM % 300)) -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}")
    local cases=$(($(tr -cd ':' <<< "$filter" | wc -c) + 1))
    if out="$("${as[@]}" "${run[@]}" --gtest_filter="$filter" 2>&1)" \
       && [ "$(grep -c '^\[       OK \]' <<< "$out")" -eq "$cases" ]; then
      echo "unprivileged: $binary $filter passed"
    else
      echo "$out"
      echo "FAIL: unprivileged: $binary $filter"
      status=1
    fi
  done
}
[ "$(id -u)" -ne 0 ] || unprivileged_run

# sanitized_run <tree suffix> <cmake option> <target and label>: a second
# tree with a sanitizer that builds and runs only the tests so marked.
sanitized_run() {
  local dir="${BUILD_DIR}-$1"
  cmake -S "$BP_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-D$2=ON" -DBP_BUILD_TESTS=ON -DBP_BUILD_BENCHMARKS=OFF
  cmake --build "$dir" -j "$BP_JOBS" --target "$3_tests"
  ctest --test-dir "$dir" --output-on-failure -j "$BP_JOBS" -L "$3" || status=$?
}

# The headless tests of code that handles outside input once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${BP_SKIP_SANITIZE:-0}" != 1 ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  sanitized_run asan BP_SANITIZE sanitize
fi

# The small tests of code that threads share once more under
# ThreadSanitizer.
if [ "${BP_SKIP_TSAN:-0}" != 1 ]; then
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$BP_ROOT/tests/tsan.supp:${TSAN_OPTIONS:-}"
  sanitized_run tsan BP_TSAN tsan
fi
exit $status
