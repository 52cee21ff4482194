// Decodes arbitrary bytes as a PNG: the header, then the rows into a
// destination of the header's size when that is small enough to allocate.
// Every chunk's CRC is made right first: libpng refuses a chunk whose CRC
// is wrong, so almost every mutation would stop there, short of decoding.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/display/pictures.h"
#include "support/picture_writer.h"

namespace {

uint32_t bigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the signature; a chunk that
// runs past the end is left as it is.
void mendCrcs(uint8_t* png, size_t size) {
  size_t at = 8;
  while (at + 12 <= size) {
    const uint32_t length = bigEndian(png + at);
    if (length > size - at - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png + at + 4, length + 4));
    uint8_t* out = png + at + 8 + length;
    out[0] = static_cast<uint8_t>(crc >> 24);
    out[1] = static_cast<uint8_t>(crc >> 16);
    out[2] = static_cast<uint8_t>(crc >> 8);
    out[3] = static_cast<uint8_t>(crc);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-size copy, so that a read past the end is still caught.
  std::vector<uint8_t> png(data, data + size);
  mendCrcs(png.data(), png.size());
  const uint8_t* bytes = size ? png.data() : data;
  uint32_t w = 0, h = 0;
  if (!PNGgetInfo(bytes, size, nullptr, &w, &h)) return 0;
  if (w == 0 || h == 0 || static_cast<uint64_t>(w) * h > (1u << 22)) return 0;
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 4);
  PNGdecode(dst.data(), 4, static_cast<int>(w * 4), bytes, size, w, h);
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
