// Reads arbitrary bytes as a BMP and converts its rows into each surface
// depth the converters serve.
#include <cstdint>
#include <vector>

#include "platform/display/pictures.h"
#include "support/picture_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BmpInfo info;
  if (!BMPgetInfo(data, size, &info)) return 0;
  // The product is formed in 64 bits before it meets the limit of 4,194,304 pixels, which keeps
  // dst to 16 MiB at 32 bits per pixel.
  if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) > (1u << 22)) return 0;
  for (int bpp : {16, 24, 32}) {
    // Rows are packed without padding: a width of 5 at 24 bits gives 15 bytes, and dst has no
    // spare byte after the last row.
    const int pitch = info.width * (bpp / 8);
    std::vector<uint8_t> dst(static_cast<size_t>(pitch) * static_cast<size_t>(info.height));
    BMPdecode(data, info, dst.data(), bpp, pitch);
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x01020304u;
  std::vector<uint32_t> px;
  // Fifteen values for the 5 x 3 pictures; the unsigned product wraps, so i = 2 gives 1013904226.
  for (uint32_t i = 0; i < 15; ++i) px.push_back(i * 2654435761u);
  for (int bpp : {1, 4, 8}) {
    std::vector<uint32_t> idx;
    for (uint32_t v : px) idx.push_back(v & 0xFF);
    out.push_back(BMPTencode(5, 3, bpp, idx, palette));
  }
  for (int bpp : {16, 24, 32}) out.push_back(BMPTencode(5, 3, bpp, px));
}
