// Test fixture writers for pictures: PNG through libpng's write API (any
// colour type, depth, palette, transparency chunk, interlacing) and
// uncompressed Windows bitmaps of 1 to 32 bits; and a reader for the golden
// images that screenshots are compared with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PngTSpec {
  int width = 1, height = 1;
  int bitDepth = 8;
  int colourType = 6;  // PNG_COLOR_TYPE_*: 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
  bool interlaced = false;
  // Samples per row in libpng's order (R, G, B, A / gray / index), one value
  // each, packed to the bit depth by the writer; 16-bit samples are 0-65535.
  std::vector<std::vector<uint32_t>> rows;
  std::vector<uint32_t> palette;  // 0xRRGGBB entries
  std::vector<uint8_t> trnsAlpha;  // palette alpha values
  bool grayTrns = false;
  uint16_t trnsGray = 0;
};
std::vector<uint8_t> PNGTencode(const PngTSpec& spec);
// An 8-bit RGBA PNG of B, G, R, A pixels (0xAARRGGBB), top row first.
std::vector<uint8_t> PNGTfromPixels(int width, int height, const std::vector<uint32_t>& pixels,
                                    bool interlaced = false);

// A BMP of `bpp` bits: pixels top row first as the row format's values (8:
// palette index, 16: X1R5G5B5, 24: 0xRRGGBB, 32: 0xXXRRGGBB; 1 and 4: index).
// palette: 256 entries 0xXXRRGGBB (spare byte highest), for 8 bits and below.
std::vector<uint8_t> BMPTencode(int width, int height, int bpp, const std::vector<uint32_t>& pixels,
                                const std::vector<uint32_t>& palette = {});
// The stored row length of a BMP row.
uint32_t BMPTstride(int width, int bpp);

// The pixels (0xAARRGGBB, top row first) and size of a PNG file, or empty.
std::vector<uint32_t> PNGTreadFile(const std::string& path, int* width, int* height);
