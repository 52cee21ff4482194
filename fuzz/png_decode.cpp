// Decodes arbitrary bytes as a PNG: the header, then the rows into a
// destination of the header's size when that is small enough to allocate.
#include <cstdint>
#include <vector>

#include "platform/display/pictures.h"
#include "support/picture_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t w = 0, h = 0;
  if (!PNGgetInfo(data, size, nullptr, &w, &h)) return 0;
  if (w == 0 || h == 0 || static_cast<uint64_t>(w) * h > (1u << 22)) return 0;
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 4);
  PNGdecode(dst.data(), 4, static_cast<int>(w * 4), data, size, w, h);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  std::vector<uint32_t> px;
  for (uint32_t i = 0; i < 35; ++i) px.push_back(i * 2654435761u);
  out.push_back(PNGTfromPixels(7, 5, px));
  out.push_back(PNGTfromPixels(7, 5, px, true));
  PngTSpec pal;
  pal.width = 5;
  pal.height = 2;
  pal.colourType = 3;
  pal.bitDepth = 2;
  pal.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  pal.trnsAlpha = {0, 99};
  pal.rows = {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}};
  out.push_back(PNGTencode(pal));
  PngTSpec grey;
  grey.width = 3;
  grey.height = 3;
  grey.colourType = 4;
  grey.bitDepth = 16;
  grey.rows = {{1, 2, 3, 4, 5, 6}, {0xFFFF, 0, 0x8000, 0x7FFF, 9, 9}};
  out.push_back(PNGTencode(grey));
}
