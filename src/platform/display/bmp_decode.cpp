// display/: surfaces, picture decoding and loading, the picture cache, presentation and the camera.
// The bitmap reader: any image that is not a PNG is taken as an uncompressed,
// bottom-up Windows bitmap with a 40-byte information header; its rows go
// through one of the twelve row converters into the surface's depth.
#include <cstring>

#include "platform/display/pictures.h"

namespace {

// The 14-byte file header plus the 40-byte information header; the palette of an 8-bit picture is
// taken to start right after them.
constexpr size_t BmpHeaderSize = 54;
// 256 entries of four bytes.
constexpr size_t PaletteSize = 1024;

uint32_t readU32(const uint8_t* p) {
  // Built byte by byte, so the address needs no alignment and the host's byte order does not
  // matter. The casts come before the shifts because a top byte of 128 or more would not fit a
  // signed int after << 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void put16(uint8_t* d, uint32_t v) {
  d[0] = static_cast<uint8_t>(v);
  d[1] = static_cast<uint8_t>(v >> 8);
}

// A 5-bit channel widened to 8 bits: 31 -> 255, 1 -> 15, 0 -> 0.
uint8_t widen5(uint32_t c) { return static_cast<uint8_t>(c << 3 | (c ? 7u : 0u)); }

// Drops the low three bits of each channel and puts red in bits 10-14, green in 5-9 and blue in
// 0-4. Red 255, green 0, blue 8 gives 0x7C01. Blue is not masked, so it must be at most 255.
uint32_t pack555(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3; }

// Runs `pixel` over every pixel of every row; srcBytes and dstBytes are the
// pixel sizes.
template <int SrcBytes, int DstBytes, typename F>
void convert(const uint8_t* src, int width, int height, uint8_t* dst, ptrdiff_t srcStep, ptrdiff_t dstPitch, F pixel) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    for (int x = 0; x < width; ++x, s += SrcBytes, d += DstBytes) pixel(s, d);
    // Each row restarts from its own beginning, which skips the padding on both sides; a negative
    // step walks the source upwards.
    src += srcStep;
    dst += dstPitch;
  }
}

uint32_t paletteEntry(const uint8_t* palette, uint8_t index) { return readU32(palette + 4u * index); }

}  // namespace

void PIXconv8to16(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch,
                  const uint8_t* pal) {
  convert<1, 2>(src, w, h, dst, step, pitch, [pal](const uint8_t* s, uint8_t* d) {
    const uint32_t e = paletteEntry(pal, s[0]);
    // A palette entry reads as blue in the low byte, then green, then red. The shifts give the
    // same 5-5-5 layout as pack555.
    put16(d, (e & 0xF80000) >> 9 | (e & 0xF800) >> 6 | (e & 0xF8) >> 3);
  });
}

void PIXconv8to24(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch,
                  const uint8_t* pal) {
  // Palette bytes are already in the blue, green, red order of the target, so the first three are
  // copied and the fourth is dropped.
  convert<1, 3>(src, w, h, dst, step, pitch,
                [pal](const uint8_t* s, uint8_t* d) { std::memcpy(d, pal + 4u * s[0], 3); });
}

void PIXconv8to32(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch,
                  const uint8_t* pal) {
  // The entry's fourth byte is carried over as it stands, while the 16- and 24-bit sources write 0
  // there.
  convert<1, 4>(src, w, h, dst, step, pitch,
                [pal](const uint8_t* s, uint8_t* d) { std::memcpy(d, pal + 4u * s[0], 4); });
}

void PIXconv16to16(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  // Only the pixel bytes are copied, not the stride, so padding in the destination rows stays
  // untouched.
  for (int y = 0; y < h; ++y, src += step, dst += pitch) std::memcpy(dst, src, static_cast<size_t>(w) * 2);
}

void PIXconv16to24(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  convert<2, 3>(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d) {
    const uint32_t v = readU16(s);
    // The lowest five bits are blue and bit 15 is ignored. 0x7C01 becomes the bytes 15, 0, 255.
    d[0] = widen5(v & 31);
    d[1] = widen5(v >> 5 & 31);
    d[2] = widen5(v >> 10 & 31);
  });
}

void PIXconv16to32(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  convert<2, 4>(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d) {
    const uint32_t v = readU16(s);
    d[0] = widen5(v & 31);
    d[1] = widen5(v >> 5 & 31);
    d[2] = widen5(v >> 10 & 31);
    d[3] = 0;
  });
}

void PIXconv24to16(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  // Source bytes run blue, green, red, hence the reversed order of the arguments.
  convert<3, 2>(src, w, h, dst, step, pitch,
                [](const uint8_t* s, uint8_t* d) { put16(d, pack555(s[2], s[1], s[0])); });
}

void PIXconv24to24(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  for (int y = 0; y < h; ++y, src += step, dst += pitch) std::memcpy(dst, src, static_cast<size_t>(w) * 3);
}

void PIXconv24to32(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  convert<3, 4>(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d) {
    std::memcpy(d, s, 3);
    d[3] = 0;
  });
}

void PIXconv32to16(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  // As with 24-bit pixels, but stepping four bytes; the fourth is not read.
  convert<4, 2>(src, w, h, dst, step, pitch,
                [](const uint8_t* s, uint8_t* d) { put16(d, pack555(s[2], s[1], s[0])); });
}

void PIXconv32to24(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  convert<4, 3>(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, 3); });
}

void PIXconv32to32(const uint8_t* src, int w, int h, uint8_t* dst, ptrdiff_t step, ptrdiff_t pitch, const uint8_t*) {
  // Copies the fourth byte of each pixel too.
  for (int y = 0; y < h; ++y, src += step, dst += pitch) std::memcpy(dst, src, static_cast<size_t>(w) * 4);
}

PixConv PIXpickConverter(int sourceBpp, int targetBpp) {
  // Rows follow the source depth and columns the target depth, in the order of the indexes set by
  // the switches below. A new depth needs its place in both.
  static const PixConv table[4][3] = {
      {PIXconv8to16, PIXconv8to24, PIXconv8to32},
      {PIXconv16to16, PIXconv16to24, PIXconv16to32},
      {PIXconv24to16, PIXconv24to24, PIXconv24to32},
      {PIXconv32to16, PIXconv32to24, PIXconv32to32},
  };
  int s, t;
  switch (sourceBpp) {
    case 8: s = 0; break;
    case 16: s = 1; break;
    case 24: s = 2; break;
    case 32: s = 3; break;
    // An unsupported depth on either side gives null, which BMPdecode checks before calling.
    default: return nullptr;
  }
  switch (targetBpp) {
    case 16: t = 0; break;
    case 24: t = 1; break;
    case 32: t = 2; break;
    default: return nullptr;
  }
  return table[s][t];
}

// Returns 1 and fills *info only when every check passes; on failure *info keeps its old contents.
int BMPgetInfo(const uint8_t* image, size_t size, BmpInfo* info) {
  if (!image || size < BmpHeaderSize || !info) return 0;
  BmpInfo b{};
  b.dataOffset = readU32(image + 10);
  b.width = static_cast<int32_t>(readU32(image + 18));
  b.height = static_cast<int32_t>(readU32(image + 22));
  b.bitsPerPixel = readU16(image + 28);
  // A top-down bitmap (negative height) is refused with the other sizes below 1.
  if (b.width < 1 || b.height < 1) return 0;
  // 1- and 4-bit pictures need no rows in the file, so only this keeps a
  // 54-byte header from sizing a huge surface.
  if (!PICsizeAllowed(static_cast<uint64_t>(b.width), static_cast<uint64_t>(b.height))) return 0;
  // Widened before multiplying, so the row size of a very wide picture cannot wrap.
  const uint64_t w = static_cast<uint64_t>(b.width);
  // Stored rows are padded to a multiple of four bytes: a 24-bit row of 5 pixels has 15 bytes and
  // a stride of (15 + 3) & ~3 = 16. Rows of 32-bit pixels are multiples already.
  switch (b.bitsPerPixel) {
    case 8: b.stride = (w + 3) & ~3ull; break;
    case 16: b.stride = (2 * w + 3) & ~3ull; break;
    case 24: b.stride = (3 * w + 3) & ~3ull; break;
    case 32: b.stride = 4 * w; break;
    default: b.stride = 0; break;  // converts nothing; the header is enough
  }
  if (b.stride != 0) {
    // A pixel can index any of the 256 entries, so the whole palette must be present whatever the
    // header says about colours used.
    if (b.bitsPerPixel == 8 && size < BmpHeaderSize + PaletteSize) return 0;
    // The sum is 64-bit so that a large offset cannot wrap past the size check. The last row must
    // be there with its padding.
    const uint64_t end = static_cast<uint64_t>(b.dataOffset) + b.stride * static_cast<uint64_t>(b.height);
    if (end > size) return 0;
  }
  *info = b;
  return 1;
}

// Takes no image size, so `info` must come from a successful BMPgetInfo on the same image. The
// destination needs `height` rows at `pitch`. Unsupported depths leave it unchanged.
void BMPdecode(const uint8_t* image, const BmpInfo& info, uint8_t* destination, int targetBpp, int pitch) {
  if (!image || !destination || info.stride == 0) return;
  PixConv conv = PIXpickConverter(info.bitsPerPixel, targetBpp);
  if (!conv) return;
  // The top row is stored last, so reading starts there and steps back by the stride. With offset
  // 54, stride 16 and height 3 the rows are read at 86, 70 and 54.
  const uint8_t* bottomRow = image + info.dataOffset + info.stride * static_cast<uint64_t>(info.height - 1);
  conv(bottomRow, info.width, info.height, destination, -static_cast<ptrdiff_t>(info.stride), pitch,
       image + BmpHeaderSize);
}
