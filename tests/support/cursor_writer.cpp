/*
 * Builds cursor, icon and animated cursor files in memory, with numbers in little-endian order.
 * CURTencode encodes all images first, because the directory in front of them needs each size and
 * offset. ANITencode takes such finished files as frames and nests chunks from the inside out, so
 * a chunk's size is known when its header is written.
 */
#include "support/cursor_writer.h"

#include <cstring>
#include <string>

#include "support/picture_writer.h"

namespace {

void put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Exactly four characters are read, which is why a shorter name such as "seq " carries a trailing
// space.
void putTag(std::vector<uint8_t>& o, const char* t) { o.insert(o.end(), t, t + 4); }
// The size field holds the unpadded length, while odd data gets a zero byte to keep the next chunk
// on an even offset: 5 bytes of data store size 5 and take 8 + 5 + 1 = 14 bytes.
void putChunk(std::vector<uint8_t>& o, const char* t, const std::vector<uint8_t>& data) {
  putTag(o, t);
  put32(o, static_cast<uint32_t>(data.size()));
  o.insert(o.end(), data.begin(), data.end());
  if (data.size() & 1) o.push_back(0);
}

std::vector<uint8_t> dib(const CurTImage& im) {
  std::vector<uint8_t> o;
  const int w = im.width, h = im.height, bits = im.bits;
  const bool palettised = bits <= 8;
  const uint32_t colours = !palettised ? 0 : (im.colours ? im.colours : 1u << bits);
  put32(o, 40);
  put32(o, static_cast<uint32_t>(w));
  // Cursor and icon DIBs give twice the height, counting the colour rows and the mask rows
  // together. It stays doubled even when the mask is left out.
  put32(o, static_cast<uint32_t>(h * 2));
  put16(o, 1);
  put16(o, static_cast<uint32_t>(bits));
  for (int i = 0; i < 4; ++i) put32(o, 0);  // compression, image size, resolution
  put32(o, im.colours);
  put32(o, 0);
  // Entries beyond the given palette are written as black, so a short palette still fills the
  // table.
  for (uint32_t i = 0; i < colours; ++i) put32(o, i < im.palette.size() ? im.palette[i] & 0xFFFFFFu : 0);
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  const size_t xorStride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // DIB rows are stored bottom first, while the pixels arrive top first.
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(xorStride, 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = im.pixels.at(static_cast<size_t>(y) * w + x);
      if (palettised) {
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // Indexes must fit the depth, since nothing masks them.
        const int shift = 8 - bits - (x * bits) % 8;
        row[static_cast<size_t>(x) * bits / 8] |= static_cast<uint8_t>(v << shift);
      } else {
        for (int b = 0; b < bits / 8; ++b) row[static_cast<size_t>(x) * (bits / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
      }
    }
    o.insert(o.end(), row.begin(), row.end());
  }
  if (bits != 32 || im.withMask) {
    for (int y = h - 1; y >= 0; --y) {
      std::vector<uint8_t> row(andStride, 0);
      for (int x = 0; x < w; ++x)
        if (!im.mask.empty() && im.mask.at(static_cast<size_t>(y) * w + x))
          row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      o.insert(o.end(), row.begin(), row.end());
    }
  }
  return o;
}

}  // namespace

std::vector<uint8_t> CURTencode(const std::vector<CurTImage>& images, int type) {
  std::vector<std::vector<uint8_t>> data;
  for (const CurTImage& im : images) data.push_back(im.bits == 0 ? PNGTfromPixels(im.width, im.height, im.pixels) : dib(im));
  std::vector<uint8_t> o;
  put16(o, 0);
  put16(o, static_cast<uint32_t>(type));
  put16(o, static_cast<uint32_t>(images.size()));
  // Data starts after the 6-byte header and 16 bytes per directory entry, so with two images the
  // first one lies at 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const CurTImage& im = images[i];
    const int dw = im.dirWidth ? im.dirWidth : im.width, dh = im.dirHeight ? im.dirHeight : im.height;
    o.push_back(static_cast<uint8_t>(dw >= 256 ? 0 : dw));
    o.push_back(static_cast<uint8_t>(dh >= 256 ? 0 : dh));
    o.push_back(0);
    o.push_back(0);
    // These two fields hold the hotspot in a cursor, but planes and bit depth in an icon, where a
    // PNG counts as 32 bits.
    put16(o, static_cast<uint32_t>(type == 2 ? im.hotX : 1));
    put16(o, static_cast<uint32_t>(type == 2 ? im.hotY : (im.bits ? im.bits : 32)));
    put32(o, static_cast<uint32_t>(data[i].size()));
    put32(o, offset);
    offset += static_cast<uint32_t>(data[i].size());
  }
  for (const auto& d : data) o.insert(o.end(), d.begin(), d.end());
  return o;
}

std::vector<uint8_t> ANITencode(const AniTSpec& spec) {
  std::vector<uint8_t> body;
  putTag(body, "ACON");
  const uint32_t frames = spec.framesField >= 0 ? static_cast<uint32_t>(spec.framesField)
                                                 : static_cast<uint32_t>(spec.frames.size());
  // Without a sequence, the step count follows the header's frame count, including one overridden
  // by framesField.
  const uint32_t steps = !spec.sequence.empty() ? static_cast<uint32_t>(spec.sequence.size()) : frames;
  std::vector<uint8_t> anih;
  put32(anih, 36);
  put32(anih, frames);
  put32(anih, steps);
  for (int i = 0; i < 4; ++i) put32(anih, 0);  // width, height, bits, planes
  put32(anih, spec.displayRate);
  put32(anih, spec.flags | (spec.sequence.empty() ? 0u : 2u));
  putChunk(body, "anih", anih);
  if (!spec.rates.empty()) {
    std::vector<uint8_t> r;
    for (uint32_t v : spec.rates) put32(r, v);
    putChunk(body, "rate", r);
  }
  if (!spec.sequence.empty()) {
    std::vector<uint8_t> s;
    for (uint32_t v : spec.sequence) put32(s, v);
    putChunk(body, "seq ", s);
  }
  std::vector<uint8_t> list;
  putTag(list, "fram");
  for (const auto& f : spec.frames) putChunk(list, "icon", f);
  putChunk(body, "LIST", list);
  std::vector<uint8_t> o;
  putChunk(o, "RIFF", body);
  return o;
}
