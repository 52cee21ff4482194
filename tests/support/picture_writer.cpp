/*
 * Encodes pictures into byte vectors and reads PNG files back as pixels. For PNG, sample rows are
 * packed to the bit depth first and then handed to libpng, whose output is appended to a vector;
 * pixel input is turned into such a spec and takes the same path. Bitmaps are laid out by hand,
 * header, palette and rows, without a library.
 */
#include "support/picture_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

// Called by libpng for output; the io pointer is the vector that writePng passed to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flushNothing(png_structp) {}

// Samples per pixel for a PNG colour type; a palette picture has one, the index.
int channels(int colourType) {
  switch (colourType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
  }
}

std::vector<uint8_t> packRow(const std::vector<uint32_t>& samples, int depth) {
  std::vector<uint8_t> out;
  if (depth == 16) {
    for (uint32_t v : samples) {
      // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    }
    return out;
  }
  if (depth == 8) {
    for (uint32_t v : samples) out.push_back(static_cast<uint8_t>(v));
    return out;
  }
  const int perByte = 8 / depth;
  // Rounded up to whole bytes: 5 samples of 2 bits need (5 + 3) / 4 = 2 bytes. Zeroed, because the
  // loop ORs the samples in.
  out.assign((samples.size() + perByte - 1) / perByte, 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The leftmost sample takes the highest bits. At depth 2, sample 0 is shifted by 6, sample 1
    // by 4 and sample 3 by 0.
    const int shift = 8 - depth * (static_cast<int>(i % perByte) + 1);
    out[i / perByte] |= static_cast<uint8_t>((samples[i] & ((1u << depth) - 1)) << shift);
  }
  return out;
}

// Kept out of the function that holds the jump buffer.
bool writePng(const PngTSpec& spec, std::vector<std::vector<uint8_t>>& packed, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here with a nonzero value, so this branch serves both a
  // failed allocation and a failed write.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
               spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (uint32_t c : spec.palette)
    pal.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  if (!spec.trnsAlpha.empty())
    png_set_tRNS(png, info, spec.trnsAlpha.data(), static_cast<int>(spec.trnsAlpha.size()), nullptr);
  // Gray pictures have one transparent gray value instead of a list of alphas, so it goes through
  // the colour argument.
  if (spec.grayTrns) {
    png_color_16 c{};
    c.gray = spec.trnsGray;
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  std::vector<png_bytep> rows;
  for (auto& r : packed) rows.push_back(r.data());
  png_set_rows(png, info, rows.data());
  // The identity transform writes the rows as they stand, which is why they had to be packed
  // beforehand.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void putU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  putU16(b, at, v & 0xFFFF);
  putU16(b, at + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> PNGTencode(const PngTSpec& spec) {
  std::vector<std::vector<uint8_t>> packed;
  const size_t perRow = static_cast<size_t>(spec.width) * channels(spec.colourType);
  for (int y = 0; y < spec.height; ++y) {
    std::vector<uint32_t> samples = y < static_cast<int>(spec.rows.size()) ? spec.rows[y] : std::vector<uint32_t>{};
    // Missing or short rows are filled up with zero samples and long ones cut, so libpng finds
    // full rows to read.
    samples.resize(perRow, 0);
    packed.push_back(packRow(samples, spec.bitDepth));
  }
  std::vector<uint8_t> out;
  // A failed write may leave some bytes behind; they are dropped, so failure gives an empty
  // vector.
  if (!writePng(spec, packed, &out)) out.clear();
  return out;
}

std::vector<uint8_t> PNGTfromPixels(int width, int height, const std::vector<uint32_t>& pixels, bool interlaced) {
  PngTSpec s;
  s.width = width;
  s.height = height;
  s.colourType = 6;
  s.interlaced = interlaced;
  for (int y = 0; y < height; ++y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // From 0xAARRGGBB to libpng's R, G, B, A: 0x80112233 becomes 0x11, 0x22, 0x33, 0x80.
      row.insert(row.end(), {p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24});
    }
    s.rows.push_back(row);
  }
  return PNGTencode(s);
}

// Rows are padded to a multiple of 4 bytes. Width 5 at 24 bits is 120 bits: (120 + 31) / 32 = 4
// words, so 16 bytes for 15 bytes of pixels.
uint32_t BMPTstride(int width, int bpp) { return ((static_cast<uint32_t>(width) * bpp + 31) / 32) * 4; }

std::vector<uint8_t> BMPTencode(int width, int height, int bpp, const std::vector<uint32_t>& pixels,
                                const std::vector<uint32_t>& palette) {
  const uint32_t stride = BMPTstride(width, bpp);
  // Space for 256 entries of 4 bytes is kept even at 1 and 4 bits, so the pixels then start at 54
  // + 1024 = 1078.
  const uint32_t paletteBytes = bpp <= 8 ? 1024 : 0;
  const uint32_t offset = 54 + paletteBytes;
  std::vector<uint8_t> b(offset + static_cast<size_t>(stride) * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  putU32(b, 2, static_cast<uint32_t>(b.size()));
  putU32(b, 10, offset);
  putU32(b, 14, 40);
  putU32(b, 18, static_cast<uint32_t>(width));
  putU32(b, 22, static_cast<uint32_t>(height));
  putU16(b, 26, 1);
  putU16(b, 28, static_cast<uint32_t>(bpp));
  putU32(b, 34, stride * static_cast<uint32_t>(height));
  for (size_t i = 0; i < palette.size() && i < 256 && paletteBytes; ++i) putU32(b, 54 + 4 * i, palette[i]);
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first, so picture row 0 goes to the end of
    // the data.
    uint8_t* row = b.data() + offset + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
      switch (bpp) {
        // Bits fill from the top: pixel 0 is bit 7 and pixel 7 is bit 0. At 4 bits, the even pixel
        // takes the high half.
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 16: row[2 * x] = static_cast<uint8_t>(v); row[2 * x + 1] = static_cast<uint8_t>(v >> 8); break;
        // On a little-endian host the low three bytes of 0xRRGGBB are B, G, R, the order a bitmap
        // stores.
        case 24: std::memcpy(row + 3 * x, &v, 3); break;
        case 32: std::memcpy(row + 4 * x, &v, 4); break;
        default: break;
      }
    }
  }
  return b;
}

std::vector<uint32_t> PNGTreadFile(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Bytes B, G, R, A read as 0xAARRGGBB in a little-endian 32-bit value.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 means tightly packed rows. On failure the caller's width and height are left
  // untouched.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return pixels;
}
