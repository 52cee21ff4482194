#!/usr/bin/env bash
# Makes the sample game's sounds in sample/Sound/: three menu tones, the title
# music (a loop), the spoken welcome line, and the first scene's voice line
# (character 1's line 1) and chime, all Ogg Vorbis. Needs sox, espeak-ng,
# python3 and vorbis-tools (oggenc); the build and the tests do not.
# Usage: tools/make_sample_sounds.sh [output folder]
set -euo pipefail

out=${1:-"$(dirname "$0")/../sample/Sound"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tone() {  # name, then sox synth arguments
  local name=$1
  shift
  sox -n -r 44100 -c 1 -b 16 "$tmp/$name.wav" "$@"
}

# The focus moving: a short high blip. A choice: two rising notes.
# Cancel: two falling notes.
tone SEcmove synth 0.05 sine 1320 fade q 0.005 0.05 0.03 vol 0.35
tone ok1 synth 0.07 sine 880 fade q 0.005 0.07 0.02 vol 0.4
tone ok2 synth 0.12 sine 1320 fade q 0.005 0.12 0.08 vol 0.4
sox "$tmp/ok1.wav" "$tmp/ok2.wav" "$tmp/SEok.wav"
tone no1 synth 0.07 sine 660 fade q 0.005 0.07 0.02 vol 0.4
tone no2 synth 0.12 sine 440 fade q 0.005 0.12 0.08 vol 0.4
sox "$tmp/no1.wav" "$tmp/no2.wav" "$tmp/SEcancel.wav"

# The title music: four bars of a slow arpeggio over a soft pad, eight
# seconds that loop end to start without a gap.
notes=(A3 C4 E4 A4 F3 A3 C4 F4 C3 E3 G3 C4 G3 B3 D4 G4)
pads=("A2 E3" "F2 C3" "C3 G3" "G2 D3")
bars=()
for bar in 0 1 2 3; do
  steps=()
  for i in 0 1 2 3; do
    n=${notes[$((bar * 4 + i))]}
    tone "n$bar$i" synth 0.5 pluck "$n" fade q 0.01 0.5 0.3 vol 0.3
    steps+=("$tmp/n$bar$i.wav")
  done
  sox "${steps[@]}" "$tmp/arp$bar.wav"
  read -r lo hi <<<"${pads[$bar]}"
  tone "pad$bar" synth 2 sine "$lo" sine "$hi" remix 1,2 fade q 0.2 2 0.2 vol 0.15
  sox -m "$tmp/arp$bar.wav" "$tmp/pad$bar.wav" "$tmp/bar$bar.wav"
  bars+=("$tmp/bar$bar.wav")
done
sox "${bars[@]}" -c 2 "$tmp/bgm_title.wav"

# The welcome line, spoken.
espeak-ng -v ja -s 140 -w "$tmp/voice.wav" "ようこそ"
sox "$tmp/voice.wav" -r 44100 -c 1 -b 16 "$tmp/vo_welcome.wav" norm -3

# The first scene's line, and its chime: two sines a fifth apart, fading out
# over 0.8 s, 22050 Hz mono.
espeak-ng -v ja -s 150 -w "$tmp/01_00001.wav" "きみは笑って、追いかけた。"
python3 - "$tmp/SE001.wav" <<'PY'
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

mkdir -p "$out"
for name in 01_00001 SE001; do
  oggenc --quiet -q 3 -o "$out/$name.ogg" "$tmp/$name.wav"
done
for name in SEcmove SEok SEcancel bgm_title vo_welcome; do
  # A fixed stream serial keeps a regenerated file comparable.
  oggenc --quiet -q 3 -s 1 -o "$out/$name.ogg" "$tmp/$name.wav"
done
