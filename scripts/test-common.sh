# Sourced by scripts/test and scripts/test-threads: installs what is missing, sets the environment
# the tests run in and defines the build and test steps they share.
#
# Environment: PARALLEL sets the number of build and test jobs (default: the processors).
# ccache is used when it is installed.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/fetch-star-photos"
"$root/scripts/fetch-photo-library"
. "$root/scripts/env.sh"
export QT_QPA_PLATFORM=offscreen
jobs=${PARALLEL:-$(nproc)}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that another checkout of the same sources hits the cache;
  # the test programs' precompiled header is cached only with these sloppiness settings.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

# The sanitizer builds keep Debug's asserts and checks; -Og -g1 compiles faster than -O0 -g, runs the
# instrumented tests faster, and still gives file and line in every report's stack.
sanitizer_build=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1" -DTINGXI_BUILD_BENCH=OFF)

# build_fresh NAME TARGET CMAKE-OPTIONS...: a fresh build folder build/NAME, TARGET built.
build_fresh() {
  local build="$root/build/$1" target=$2
  shift 2
  rm -rf "$build"
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "$@"
  cmake --build "$build" --parallel "$jobs" --target "$target"
}

# run_tests NAME CTEST-OPTIONS...: the tests of build/NAME that the options select.
run_tests() {
  local build="$root/build/$1"
  shift
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300 "$@")
}
