#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# an optimised build with assertions and -Werror, then an AddressSanitizer +
# UndefinedBehaviorSanitizer build. With clang present, the fuzz targets are
# also built as libFuzzer binaries and each runs for QARN_FUZZ_SECONDS
# (default 15) through scripts/fuzz.sh. Last, the threaded parts run under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${QARN_JOBS:-$(nproc)}
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)

stage_start=0
stage() { stage_start=$(date +%s); echo "== $1"; }
stage_end() { echo "== $1 took $(( $(date +%s) - stage_start )) s"; }

stage "install dependencies"
bash scripts/install-deps.sh
stage_end "install dependencies"

stage "layers: no include reaches a higher layer"
bash scripts/check-layers.sh
stage_end "layers"

# Configure only: the benchmarks must not need the test suite.
stage "options: benchmarks without tests configure"
cmake -S . -B build/test-options "${GEN[@]}" -DQARN_TESTS=OFF -DQARN_BENCH=ON >/dev/null
stage_end "options"

export QARN_HEADLESS=1           # no test may need a display unless it starts its own
export SDL_AUDIODRIVER=dummy
unset QARN_LOG QARN_FRAMES QARN_SCREENSHOT QARN_DUMP_REGISTERS QARN_CLOCK QARN_SEED

run_pass() {
  local name=$1 dir=$2; shift 2
  stage "$name: configure and build"
  cmake -S . -B "$dir" "${GEN[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$JOBS"
  stage_end "$name: build"
  stage "$name: test"
  (cd "$dir" && ctest -j"$JOBS" --output-on-failure --timeout 600)
  stage_end "$name: test"
}

run_pass "release" build/test-release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DQARN_WERROR=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
run_pass "sanitize" build/test-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -D_GLIBCXX_ASSERTIONS" -DQARN_SANITIZE=address,undefined \
  -DQARN_BENCH=OFF

# With clang, every fuzz target also runs under libFuzzer for a short while.
# A finding fails the test command: in CI at once, elsewhere after the
# remaining passes.
fuzz_findings=0
if command -v clang++ >/dev/null 2>&1 && ls fuzz/*.cpp 2>/dev/null | grep -qv replay_main; then
  rc=0
  QARN_FUZZ_BUILD=build/test-fuzz QARN_FUZZ_JOBS="$JOBS" bash scripts/fuzz.sh "${QARN_FUZZ_SECONDS:-15}" || rc=$?
  if [ "$rc" = 3 ]; then
    fuzz_findings=1
    if [ "${CI:-}" = true ]; then
      echo "== fuzz: a target found a fault (inputs and hex above)"
      exit 1
    fi
  elif [ "$rc" != 0 ]; then
    exit "$rc"
  fi
fi

# The threads of sound, movies, launches and the picture loader and cache,
# under ThreadSanitizer; the surface commands drive the cache from scripts.
stage "thread: configure and build"
cmake -S . -B build/test-tsan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQARN_SANITIZE=thread -DQARN_BENCH=OFF >/dev/null
cmake --build build/test-tsan -j"$JOBS" --target platform_tests scene_tests game_tests
stage_end "thread: build"
stage "thread: sound, movie, launch, picture loader and cache tests"
sound='Dsl*:Ogg*:StreamBuffer*:Wave*:*RealTimeSound*'
movie='Movie*'
launch='Launch*'
pictures='LoaderThread*:PictureLoad*:PictureBlend*:PictureCache*'
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
build/test-tsan/tests/platform_tests --gtest_filter="$sound:$movie:$launch:$pictures:*Cache*"
build/test-tsan/tests/scene_tests --gtest_filter='SurfaceCommands*:*Cache*'
build/test-tsan/tests/game_tests --gtest_filter='KeepListsLoader*'
stage_end "thread: tests"
if [ "$fuzz_findings" = 1 ]; then
  echo "== all test passes finished, but a fuzz target found a fault (see above)"
  exit 3
fi
echo "== all test passes finished"
