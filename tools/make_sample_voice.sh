#!/usr/bin/env bash
# Makes the first scene's voice line and chime (run by hand; the output is
# committed): sample/Sound/01_00001.ogg, character 1's line 1 spoken by
# espeak-ng, and SE001.ogg, a two-tone chime. Needs espeak-ng and oggenc.
#   tools/make_sample_voice.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-sample/Sound}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

espeak-ng -v ja -s 150 -w "$TMP/line.wav" "きみは笑って、追いかけた。"
oggenc -Q -q 3 -o "$OUT/01_00001.ogg" "$TMP/line.wav"

# The chime: two sines a fifth apart, fading out over 0.8 s, 22050 Hz mono.
python3 - "$TMP/chime.wav" <<'PY'
import math, struct, sys, wave
rate, secs = 22050, 0.8
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * secs)):
        t = i / rate
        v = (math.sin(2 * math.pi * 880 * t) + 0.6 * math.sin(2 * math.pi * 1320 * t)) * math.exp(-5 * t) * 0.45
        frames += struct.pack("<h", int(max(-1, min(1, v)) * 32767))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 3 -o "$OUT/SE001.ogg" "$TMP/chime.wav"
