// Reads arbitrary bytes as a cursor, icon or animated cursor file.
#include <cstdint>
#include <vector>

#include "platform/input/cursor_file.h"
#include "support/cursor_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostCursor c;
  if (INPparseCursor(data, size, &c)) {
    // Whatever parses must describe itself consistently.
    for (const HostCursorFrame& f : c.frames)
      if (f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height) || f.hotX < 0 ||
          f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height)
        __builtin_trap();
    for (const HostCursorStep& s : c.steps)
      if (s.frame < 0 || static_cast<size_t>(s.frame) >= c.frames.size() || s.durationMs < 1) __builtin_trap();
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  std::vector<CurTImage> images;
  for (int bits : {1, 4, 8, 24, 32, 0}) {
    CurTImage im;
    im.width = 5;
    im.height = 3;
    im.bits = bits;
    im.hotX = 2;
    im.hotY = 1;
    for (uint32_t i = 0; i < 15; ++i) im.pixels.push_back(bits && bits <= 8 ? i % (1u << bits) : 0xFF000000u | i * 0x10203u);
    for (uint32_t i = 0; i < 16; ++i) im.palette.push_back(i * 0x050607u);
    im.mask = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    out.push_back(CURTencode({im}));
    images.push_back(im);
  }
  out.push_back(CURTencode(images, 1));
  AniTSpec ani;
  ani.frames = {CURTencode({images[4]}), CURTencode({images[2]})};
  ani.rates = {3, 5, 7};
  ani.sequence = {0, 1, 0};
  out.push_back(ANITencode(ani));
  AniTSpec plain;
  plain.frames = {CURTencode({images[5]})};
  out.push_back(ANITencode(plain));
}
