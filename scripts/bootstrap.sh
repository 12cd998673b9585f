#!/usr/bin/env bash
# Installs the Debian packages the suite needs, only those that are missing,
# so that a re-run on a ready machine costs well under a second.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev
  libopencv-dev libvigraimpex-dev
  libboost-dev libboost-program-options-dev libboost-filesystem-dev libboost-system-dev
  libboost-date-time-dev libboost-locale-dev libboost-thread-dev libboost-python-dev
  python3-dev python3-numpy python3-pytest
  libeigen3-dev nlohmann-json3-dev libtinyxml-dev
  unixodbc-dev unixodbc odbcinst libsqliteodbc odbc-postgresql postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick fonts-dejavu-core xdg-utils xdotool openbox wmctrl x11-utils
  groff
)

missing=()
while read -r name status; do
  [ "$status" = "installed" ] || missing+=("$name")
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
# dpkg-query prints nothing for packages it has never heard of
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u | sed '/^$/d')

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  # stale package lists: refresh once and retry
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
