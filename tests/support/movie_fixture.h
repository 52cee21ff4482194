// Test support for the movie player: small MPEG-1 program streams encoded
// here with libavcodec's mpeg1video and mp2 encoders and the "mpeg" muxer.
// Frame k is one flat colour, TESTmovieColour(k), unless the spec draws its
// own; the sound is a steady tone that may start late, end early or be mono,
// unless the spec makes its own. Encoding is bit-exact: the same spec always
// gives the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct TestMovieSpec {
  int width = 64, height = 48;
  int frames = 50;  // at 25 per second
  bool video = true;
  bool audio = true;  // 44100 Hz mp2
  int channels = 2;
  int soundFrames = -1;  // the tone's length in picture times; -1: as the pictures
  int soundDelayMs = 0;  // where the tone starts
  // Picture k as width x height pixels 0xRRGGBB, top row first.
  std::function<void(int k, std::vector<uint32_t>& rgb)> picture = {};
  // `count` interleaved frames of sound from frame `first` on.
  std::function<void(int64_t first, int count, int16_t* out)> sound = {};
  int qscale = 2;  // the pictures' fixed quantiser (2-31)
  int gop = 5;     // pictures from one key picture to the next
};

std::vector<uint8_t> TESTencodeMovie(const TestMovieSpec& spec = {});
// 0xRRGGBB of frame k; neighbouring frames differ by at least 22 in a channel.
uint32_t TESTmovieColour(int k);
// True when two 0xRRGGBB colours differ by at most `tolerance` per channel.
bool TESTcolourNear(uint32_t a, uint32_t b, int tolerance = 10);

