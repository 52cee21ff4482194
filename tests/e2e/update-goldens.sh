#!/usr/bin/env bash
# Rewrites the end-to-end goldens (tests/e2e/golden/*.png and FONT.sha256)
# from the tests of e2e_tests and the e2e part of x11_tests, and prints
# which of them changed. Usage: tests/e2e/update-goldens.sh [build folder]
# (default build/dev; the suites must be built there).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/dev}
export QARN_UPDATE_GOLDENS=1
"$build/tests/e2e_tests"
if [ -x "$build/tests/x11_tests" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    "$build/tests/x11_tests" --gtest_filter='E2E*'
fi
echo "update-goldens: the goldens that changed:"
git -C "$root" status --short -- tests/e2e/golden
