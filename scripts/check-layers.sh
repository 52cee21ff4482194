#!/usr/bin/env bash
# Fails when a file includes a header of a higher layer. The layers, lowest
# first: shared (base) < platform < compositor < script < scene < game < app.
# Sources under src/<layer>/ and tests under tests/<layer>/ are checked, but
# for the suites that run scripts or drive the window procedure, which link
# the whole engine; one line is printed per offending include.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    shared) echo 0 ;; platform) echo 1 ;; compositor) echo 2 ;; script) echo 3 ;;
    scene) echo 4 ;; game) echo 5 ;; app) echo 6 ;; *) echo -1 ;;
  esac
}

bad=0
while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in tests/platform/input/* | tests/script/* | tests/scene/* | tests/game/* | tests/app/*) continue ;; esac
  rest=${hit#*:}
  line=${rest%%:*}
  header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")
  top=${file#*/}
  own=$(rank "${top%%/*}")
  theirs=$(rank "${header%%/*}")
  [ "$own" -lt 0 ] || [ "$theirs" -lt 0 ] && continue
  if [ "$theirs" -gt "$own" ]; then
    echo "$file:$line: includes \"$header\" from a higher layer"
    bad=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' src tests --include='*.cpp' --include='*.h' || true)

if [ "$bad" -ne 0 ]; then
  echo "check-layers: upward includes found" >&2
  exit 1
fi
echo "check-layers: every include points to its own layer or a lower one"
