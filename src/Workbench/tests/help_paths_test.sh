#!/usr/bin/env bash
# Every manual the program and its plugins can open exists after the build:
# each "Help/..." path written in the sources is a PDF beside the program.
# Usage: help_paths_test.sh <source folder> <program folder>
set -u
SRC="$1"
BIN="$2"
failures=0
mapfile -t paths < <(grep -rhoE --include='*.cpp' --include='*.h' --exclude-dir=tests '"Help/[^"]+"' "$SRC" \
                       | tr -d '"' | sort -u)
# The walk must see the paths at all: the program, five species modules,
# two connectors and four analysis plugins open eleven distinct files or more.
[ ${#paths[@]} -ge 11 ] || { echo "FAIL: only ${#paths[@]} help paths found"; failures=$((failures + 1)); }
for path in "${paths[@]}"; do
  file="$BIN/$path"
  if [ -f "$file" ] && [ "$(head -c 5 "$file")" = "%PDF-" ] && [ "$(stat -c %s "$file")" -gt 1000 ]; then
    echo "ok: $path"
  else
    echo "FAIL: $path is no manual"; failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "help paths: all passed" || echo "help paths: $failures failed"
exit $((failures > 0))
