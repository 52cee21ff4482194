#!/usr/bin/env bash
# Makes ハルカ's voice lines, Sound/01_NNNNN.ogg (character 1, line NNNNN),
# from the table below, written in kana: espeak-ng speaks each line, sox
# trims the silence at both ends and resamples it to 22050 Hz mono, oggenc
# encodes it under a fixed stream serial. (The title's Sound/vo_welcome.ogg
# is made with the other sounds.) Needs espeak-ng, sox and vorbis-tools (oggenc); the
# build and the tests do not.
# Usage: tools/make-voices.sh [output folder]
set -euo pipefail

out=${1:-"$(dirname "$0")/../sample/Sound"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# File, then the line as spoken (the story's pages 1-5).
lines=(
  "01_00001|ようこそ、はるみちょうへ。あなたが、きょうからくる、てんこうせいだよね？"
  "01_00002|わたしは、はるか。このいっしゅうかん、まちをあんないするかかりなの。"
  "01_00003|わっ、ちゃいむ！ここが、あなたのへや。となりのいえのおとだね。"
  "01_00004|しゅんぶんのひまで、あといっしゅうかん。がっこうも、まちも、いっしょにみてまわろうね。"
  "01_00005|ねえ、あしたは、どうする？"
)

mkdir -p "$out"
for entry in "${lines[@]}"; do
  name=${entry%%|*}
  text=${entry#*|}
  espeak-ng -v ja -s 150 -p 70 -w "$tmp/$name.raw.wav" "$text"
  # Trim leading and trailing silence, 22050 Hz mono 16-bit, peak at -3 dB.
  sox "$tmp/$name.raw.wav" -r 22050 -c 1 -b 16 "$tmp/$name.wav" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse norm -3
  oggenc --quiet -q 3 -s 1 -o "$out/$name.ogg" "$tmp/$name.wav"
done
