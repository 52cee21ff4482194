// Test fixture writers for cursor files: cursors and icons of DIB images
// (1, 4, 8, 24 or 32 bits with an AND mask) or PNG images, and animated
// cursors (RIFF "ACON") made of such files.
#pragma once
#include <cstdint>
#include <vector>

struct CurTImage {
  int width = 1, height = 1;
  int hotX = 0, hotY = 0;
  int bits = 32;  // 1, 4, 8, 24, 32; 0 stores a PNG
  // Top row first: palette indexes for 8 bits and below, else 0xAARRGGBB.
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette;  // 0x00RRGGBB, for 8 bits and below
  uint32_t colours = 0;           // palette entries stored and named; 0: all the depth allows
  std::vector<uint8_t> mask;      // per pixel, 1 = AND bit set; empty: all clear
  bool withMask = true;           // 32 bits only: leave the mask out
  // The directory's size bytes (0 = the image's, 256 stored as 0).
  int dirWidth = 0, dirHeight = 0;
};
// A cursor (type 2) or icon (type 1) file of the images, in order.
std::vector<uint8_t> CURTencode(const std::vector<CurTImage>& images, int type = 2);

struct AniTSpec {
  std::vector<std::vector<uint8_t>> frames;  // cursor or icon files
  uint32_t displayRate = 6;                  // jiffies (1/60 s)
  std::vector<uint32_t> rates;               // per step; empty: no "rate" chunk
  std::vector<uint32_t> sequence;            // frame per step; empty: no "seq " chunk
  uint32_t flags = 1;                        // 1 frames are icon files, 2 sequenced (set with a sequence)
  int framesField = -1;                      // anih's frame count; -1: the number of frames
};
std::vector<uint8_t> ANITencode(const AniTSpec& spec);
