#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer binaries (clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60),
# several at a time, starting from its seeds and fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Inputs that crash, leak, hang or run out of memory are written under
# <build>/fuzz-run/<target>/findings/ and printed with their hex; the grown
# corpus stays in <build>/fuzz-run/<target>/corpus/ for the next run.
# Environment: QARN_FUZZ_BUILD (build folder, default build/fuzz),
# QARN_FUZZ_JOBS (targets run at once) and QARN_JOBS (build jobs), both by
# default the number of cores.
# Exit status: 0 clean, 3 when a target found something, else a failed build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${1:-60}
shift || true
BUILD=${QARN_FUZZ_BUILD:-build/fuzz}
PARALLEL=${QARN_FUZZ_JOBS:-$(nproc)}
BUILD_JOBS=${QARN_JOBS:-$(nproc)}
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ is needed for libFuzzer (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

names=()
if [ $# -gt 0 ]; then
  for n in "$@"; do
    n=${n#fuzz_}
    [ -f "fuzz/$n.cpp" ] || { echo "fuzz.sh: no target fuzz/$n.cpp" >&2; exit 1; }
    names+=("$n")
  done
else
  for f in fuzz/*.cpp; do
    n=$(basename "$f" .cpp); [ "$n" = replay_main ] && continue
    names+=("$n")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets"; exit 0; }

stage_start=0
stage() { stage_start=$(date +%s); echo "== $1"; }
stage_end() { echo "== $1 took $(( $(date +%s) - stage_start )) s"; }

stage "fuzz: build with clang"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQARN_FUZZ_CLANG=ON -DQARN_BENCH=OFF >/dev/null
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n" "fuzz_replay_$n"); done
cmake --build "$BUILD" -j"$BUILD_JOBS" --target "${targets[@]}"
stage_end "fuzz: build"

export QARN_HEADLESS=1 SDL_AUDIODRIVER=dummy
unset QARN_LOG QARN_FRAMES QARN_SCREENSHOT QARN_DUMP_REGISTERS QARN_CLOCK QARN_SEED
# UndefinedBehaviorSanitizer only reports unless told to stop; a report must
# end the run so that libFuzzer keeps the input.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"

RUN=$BUILD/fuzz-run
# One target: seeds and committed corpus into the scratch corpus, then a
# timed run. Its log and exit status go next to its findings.
fuzz_one() {
  local n=$1 dir=$RUN/$1
  rm -rf "$dir/findings" "$dir/log" "$dir/status"
  mkdir -p "$dir/corpus" "$dir/findings"
  "$BUILD/fuzz/fuzz_replay_$n" --write-seeds "$dir/corpus" >/dev/null
  [ -d "fuzz/corpus/$n" ] && cp -r "fuzz/corpus/$n"/. "$dir/corpus"/
  local rc=0
  # -timeout: a unit that hangs is a finding, not a stalled test run.
  "$BUILD/fuzz/fuzz_$n" -max_total_time="$SECONDS_EACH" -timeout=25 -report_slow_units=1000000 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/status"
}

stage "fuzz: run each target for $SECONDS_EACH s ($PARALLEL at a time)"
running=0
for n in "${names[@]}"; do
  fuzz_one "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

found=0
for n in "${names[@]}"; do
  dir=$RUN/$n
  rc=$(cat "$dir/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  inputs=$(ls "$dir/findings" 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' || true)
  if [ "$rc" = 0 ] && [ -z "$inputs" ]; then
    echo "fuzz_$n: ${runs:-?} runs, ${rate:-?} per second, nothing found"
    continue
  fi
  found=1
  echo "!! fuzz_$n: FINDING (exit status $rc) after ${runs:-?} runs; its log, $dir/log, ends:"
  tail -n 60 "$dir/log" | sed 's/^/   | /'
  for f in $inputs; do
    path=$dir/findings/$f
    echo "!! input $path ($(wc -c <"$path") bytes), hex:"
    od -An -tx1 -v "$path" | sed 's/^/   /'
  done
  echo "!! Fix the fault, then copy the input into fuzz/corpus/$n/ (for example"
  echo "!!   mkdir -p fuzz/corpus/$n && cp $dir/findings/<input> fuzz/corpus/$n/)"
  echo "!! so that every test run replays it (fuzz_replay.$n)."
done
stage_end "fuzz: run"
[ "$found" = 0 ] || exit 3
