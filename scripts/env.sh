# Sourced by the build and test scripts: one place for the build settings.
BP_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$BP_ROOT"     # cache hits across clones in other folders
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/bellyprint-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
BP_JOBS="${BP_JOBS:-$(nproc)}"

# bp_build <build dir> <build type> [extra cmake args...]
bp_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$BP_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" -j "$BP_JOBS"
}
