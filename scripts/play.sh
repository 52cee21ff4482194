#!/usr/bin/env bash
# Installs what is missing, builds the engine and plays the sample game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
GEN=()
command -v ninja >/dev/null 2>&1 && GEN=(-G Ninja)
cmake -S . -B build/release "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DQARN_TESTS=OFF -DQARN_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target qarn
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QARN_HEADLESS:-}" ]; then
  echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run from a desktop session" >&2
  exit 1
fi
exec build/release/qarn sample "$@"
