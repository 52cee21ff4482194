#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and benchmarks need.
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-vlgothic
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libpixman-1-dev liblua5.4-dev
  xvfb xauth xdg-utils libx11-dev libxtst-dev
  # SDL's X11 message box draws with core X fonts: Kanji (JIS X 0208.1983)
  # and half-width kana (JIS X 0201) for the quit confirmation and MsgBox.
  xfonts-kaname xfonts-intl-japanese
  libgtest-dev libbenchmark-dev libicu-dev nettle-dev
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
