#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# an optimised build with assertions and -Werror, then an AddressSanitizer +
# UndefinedBehaviorSanitizer build. With clang present, the fuzz targets are
# also built as libFuzzer binaries and run once over their seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc)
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

if command -v clang++ >/dev/null 2>&1 && ls fuzz/*.cpp 2>/dev/null | grep -qv replay_main; then
  stage "fuzz: build with clang"
  CC=clang CXX=clang++ cmake -S . -B build/test-fuzz "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQARN_FUZZ_CLANG=ON -DQARN_BENCH=OFF >/dev/null
  targets=()
  for f in fuzz/*.cpp; do
    n=$(basename "$f" .cpp); [ "$n" = replay_main ] && continue
    targets+=("fuzz_$n" "fuzz_replay_$n")
  done
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build build/test-fuzz -j"$JOBS" --target "${targets[@]}"
    stage_end "fuzz: build"
    stage "fuzz: run each target over its seeds"
    for f in fuzz/*.cpp; do
      n=$(basename "$f" .cpp); [ "$n" = replay_main ] && continue
      seeds=build/test-fuzz/seeds/$n
      rm -rf "$seeds"; mkdir -p "$seeds"
      build/test-fuzz/fuzz/fuzz_replay_"$n" --write-seeds "$seeds"
      [ -d "fuzz/corpus/$n" ] && cp -r "fuzz/corpus/$n"/. "$seeds"/
      build/test-fuzz/fuzz/fuzz_"$n" -runs=0 "$seeds"
    done
    stage_end "fuzz: run"
  fi
fi
# The picture loader's thread handshake, under ThreadSanitizer.
stage "thread: configure and build"
cmake -S . -B build/test-tsan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQARN_SANITIZE=thread -DQARN_BENCH=OFF >/dev/null
cmake --build build/test-tsan -j"$JOBS" --target platform_tests
stage_end "thread: build"
stage "thread: loader tests"
TSAN_OPTIONS="halt_on_error=1" build/test-tsan/tests/platform_tests \
  --gtest_filter='LoaderThread*:PictureLoad*:PictureBlend*'
stage_end "thread: loader tests"
echo "== all test passes finished"
