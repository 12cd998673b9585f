# Sourced by the build and test scripts: one place for the build settings.
BP_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$BP_ROOT"     # cache hits across clones in other folders
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/bellyprint-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
BP_JOBS="${BP_JOBS:-$(nproc)}"

# bp_build <build dir> <build type> [extra cmake args...]
# Configures only a new folder or one configured with other arguments; the
# build itself reruns CMake when a CMake file changed.
bp_build() {
  local dir="$1" type="$2"
  shift 2
  local args=(-S "$BP_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@")
  local stamp="$dir/.bp-configured-with"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
    rm -f "$stamp"
    cmake "${args[@]}"
    printf '%s' "${args[*]}" > "$stamp"
  fi
  cmake --build "$dir" -j "$BP_JOBS"
}
