// Picture decoding: PNG of every colour type and depth, BMP of every
// converted depth, the twelve row converters, and malformed input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/pictures.h"
#include "support/picture_writer.h"

namespace {

// The bytes in an exactly sized heap block, so that a read past the end is
// seen by the address sanitizer.
struct Image {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size;
  // Empty input still gets a one-byte block while size stays 0, so the decoders are handed a real
  // pointer with a length of 0. The copy is skipped then, because data() of an empty vector may be
  // null.
  explicit Image(const std::vector<uint8_t>& v) : bytes(new uint8_t[v.size() ? v.size() : 1]), size(v.size()) {
    if (!v.empty()) std::memcpy(bytes.get(), v.data(), v.size());
  }
};

// Decodes a PNG into 0xAARRGGBB pixels; empty on failure.
std::vector<uint32_t> decodePng(const std::vector<uint8_t>& file, uint32_t* w = nullptr, uint32_t* h = nullptr) {
  Image img(file);
  uint32_t bpp = 0, width = 0, height = 0;
  // The header is read first because the caller of PNGdecode has to supply a destination of
  // exactly the picture's size.
  if (!PNGgetInfo(img.bytes.get(), img.size, &bpp, &width, &height)) return {};
  EXPECT_EQ(bpp, 32u);
  // The fill value makes a pixel that the decoder skipped stand out in the comparison.
  std::vector<uint32_t> px(static_cast<size_t>(width) * height, 0xDEADBEEFu);
  if (!PNGdecode(reinterpret_cast<uint8_t*>(px.data()), 4, static_cast<int>(width * 4), img.bytes.get(), img.size,
                 width, height))
    return {};
  // The sizes are handed back only after a full decode; on failure the caller's variables keep
  // their values.
  if (w) *w = width;
  if (h) *h = height;
  return px;
}

std::vector<uint32_t> decodeBmp32(const std::vector<uint8_t>& file) {
  Image img(file);
  BmpInfo info;
  if (!BMPgetInfo(img.bytes.get(), img.size, &info)) return {};
  std::vector<uint32_t> px(static_cast<size_t>(info.width) * info.height, 0xDEADBEEFu);
  // BMPdecode is not told the length of the file. It depends on BMPgetInfo having checked that the
  // palette and rows lie inside the block, so it may run only after that call succeeds.
  BMPdecode(img.bytes.get(), info, reinterpret_cast<uint8_t*>(px.data()), 32, info.width * 4);
  return px;
}

// An opaque grey pixel; v must be at most 255, or it would spill into the next channel.
uint32_t gray(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

TEST(PngDecode, EveryColourTypeAndDepth) {
  const std::vector<uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
  struct Case {
    std::string what;
    PngTSpec spec;
    std::vector<uint32_t> want;
  };
  std::vector<Case> cases;
  for (int depth : {1, 2, 4, 8}) {
    PngTSpec s;
    s.width = 4;
    s.colourType = 3;
    s.bitDepth = depth;
    // One bit can index only two entries, so the palette is cut to two and the highest index used
    // below is 1 instead of 3.
    s.palette.assign(pal.begin(), pal.begin() + (depth == 1 ? 2 : 4));
    s.trnsAlpha = {0, 128};  // entries 2 and 3 stay opaque
    const uint32_t top = depth == 1 ? 1 : 3;
    s.rows = {{0, 1, top, 0}};
    // Index 0 has alpha 0 but keeps its red, so colours are not multiplied by alpha. Index 1 has
    // alpha 128, 0x80. The third pixel is the opaque entry 3, or at depth 1 entry 1 once more.
    std::vector<uint32_t> want = {0x00FF0000u, 0x8000FF00u, depth == 1 ? 0x8000FF00u : 0xFF102030u, 0x00FF0000u};
    cases.push_back({"palette " + std::to_string(depth), s, want});
  }
  {
    PngTSpec s;
    s.width = 2;
    s.colourType = 2;
    s.rows = {{1, 2, 3, 250, 251, 252}};
    cases.push_back({"rgb", s, {0xFF010203u, 0xFFFAFBFCu}});
    s.colourType = 6;
    s.rows = {{1, 2, 3, 0, 250, 251, 252, 77}};
    cases.push_back({"rgba", s, {0x00010203u, 0x4DFAFBFCu}});
    s.colourType = 2;
    s.bitDepth = 16;
    // Samples of 16 bits keep their high byte without rounding: 0xFF01 gives 0xFF, and 0x00FF
    // gives 0x00, not 1.
    s.rows = {{0x1234, 0xABCD, 0xFF01, 0x00FF, 0x8080, 0x7F7F}};
    cases.push_back({"rgb 16", s, {0xFF12ABFFu, 0xFF00807Fu}});
    s.colourType = 4;
    s.bitDepth = 8;
    s.rows = {{9, 200, 255, 0}};
    cases.push_back({"gray alpha", s, {0xC8090909u, 0x00FFFFFFu}});
  }
  for (int depth : {1, 2, 4, 8, 16}) {
    PngTSpec s;
    s.width = 3;
    s.colourType = 0;
    s.bitDepth = depth;
    const uint32_t max = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    s.rows = {{0, max, depth == 16 ? 0x7F01u : 1u}};
    // Low depths are stretched to the full range by 255 / max: a sample of 1 becomes 255 at depth
    // 1, 85 at depth 2, 17 at depth 4 and 1 at depth 8. At 16 bits 0x7F01 keeps its high byte,
    // 0x7F.
    const uint32_t one = depth == 16 ? 0x7F : 255 / max;
    cases.push_back({"gray " + std::to_string(depth), s, {gray(0), gray(255), gray(one)}});
  }
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = PNGTencode(c.spec);
    ASSERT_FALSE(file.empty()) << c.what;
    EXPECT_EQ(decodePng(file), c.want) << c.what;
  }
}

TEST(PngDecode, InterlacedEqualsPlain) {
  // Interlacing works in 8 x 8 blocks over seven passes. A 1 x 1 picture leaves all but the first
  // pass empty, and 13 x 11 ends in partial blocks on both sides.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {13, 11}, {32, 9}}) {
    std::vector<uint32_t> px;
    // The multiplier is odd, so each pixel gets a different 32-bit value, and one put in the wrong
    // place cannot match by chance.
    for (int i = 0; i < w * h; ++i) px.push_back(static_cast<uint32_t>(i * 2654435761u));
    const auto plain = decodePng(PNGTfromPixels(w, h, px, false));
    const auto interlaced = decodePng(PNGTfromPixels(w, h, px, true));
    EXPECT_EQ(plain, px);
    EXPECT_EQ(interlaced, px) << w << "x" << h;
  }
}

TEST(PngDecode, RefusesDestinationsThatDoNotFit) {
  Image img(PNGTfromPixels(4, 3, std::vector<uint32_t>(12, 0xFF112233u)));
  // The buffer is far larger than the 12 pixels need, so the refusals below come from the
  // arguments and not from a lack of room.
  std::vector<uint32_t> px(64);
  auto* d = reinterpret_cast<uint8_t*>(px.data());
  EXPECT_EQ(PNGdecode(d, 4, 16, img.bytes.get(), img.size, 4, 3), 1);
  EXPECT_EQ(PNGdecode(d, 3, 16, img.bytes.get(), img.size, 4, 3), 0);
  EXPECT_EQ(PNGdecode(d, 4, 12, img.bytes.get(), img.size, 4, 3), 0);  // pitch below a row
  EXPECT_EQ(PNGdecode(d, 4, 0, img.bytes.get(), img.size, 4, 3), 0);
  // The size passed in must equal the header's exactly; a smaller one is refused, not used to
  // crop.
  EXPECT_EQ(PNGdecode(d, 4, 16, img.bytes.get(), img.size, 3, 3), 0);  // another size
  EXPECT_EQ(PNGdecode(d, 4, 16, img.bytes.get(), img.size, 4, 4), 0);
  EXPECT_EQ(PNGdecode(nullptr, 4, 16, img.bytes.get(), img.size, 4, 3), 0);
  EXPECT_EQ(PNGdecode(d, 4, 16, nullptr, 0, 4, 3), 0);
  EXPECT_EQ(PNGgetInfo(nullptr, 0, nullptr, nullptr, nullptr), 0);
}

// Rewrites the IHDR size and its CRC.
std::vector<uint8_t> withSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  auto be = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte type, so it
  // starts at 16, with the height at 20. Both are big-endian.
  be(16, w);
  be(20, h);
  // The CRC covers the type and the 13 data bytes, 17 in all from offset 12, and is stored right
  // after them at 29. It must be computed after both sizes are written, or the header would be
  // refused for its checksum and not its size.
  be(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

TEST(PngDecode, MalformedInputFailsCleanly) {
  std::vector<uint32_t> noise;
  for (uint32_t i = 0; i < 64; ++i) noise.push_back(i * 2654435761u);
  const std::vector<uint8_t> good = PNGTfromPixels(8, 8, noise);
  std::vector<uint8_t> badCrc = good;
  badCrc[good.size() - 20] ^= 0x40;  // inside the image data
  std::vector<uint8_t> badSig = good;
  badSig[1] = 'Q';
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Whether the header alone can be read. A truncated file and a bad CRC in the image data pass
    // PNGgetInfo and fail only in PNGdecode, so success of the first call does not promise the
    // second.
    bool infoReads;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), true},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), false},
      {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
      {"bad crc", badCrc, true},
      {"huge header", withSize(good, 1000000, 1000000), false},
      {"wide header", withSize(good, 16385, 1), false},
      {"width 0", withSize(good, 0, 8), false},
      {"bad signature", badSig, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    Image img(c.bytes);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(PNGgetInfo(img.bytes.get(), img.size, nullptr, &w, &h), c.infoReads ? 1 : 0) << c.what;
    std::vector<uint32_t> px(64);
    EXPECT_EQ(PNGdecode(reinterpret_cast<uint8_t*>(px.data()), 4, 32, img.bytes.get(), img.size, 8, 8), 0) << c.what;
  }
  // The limit itself is accepted.
  Image edge(withSize(good, 16384, 1));
  uint32_t w = 0;
  EXPECT_EQ(PNGgetInfo(edge.bytes.get(), edge.size, nullptr, &w, nullptr), 1);
  EXPECT_EQ(w, 16384u);
}

// Both decoders take at most 16 M pixels in all (each side up to 16384), and
// refuse a larger header before anything of the picture's size is made.
// A chunk that declares a huge length is refused before libpng allocates
// for it: an sPLT chunk once asked for its declared 1.9 GB with 163 bytes
// of file behind it.
TEST(PngDecode, ChunkLengthsDoNotChooseTheMemory) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The declared length is separate from the real data, so a chunk can claim more than it carries.
  // The CRC covers only the bytes that are there.
  auto chunk = [&png](const char* type, std::vector<uint8_t> data, uint32_t declared) {
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(declared >> (8 * i)));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  chunk("IHDR", {0, 0, 0, 5, 0, 0, 0, 9, 8, 2, 0, 0, 0}, 13);
  // It declares 1,936,946,035 bytes and brings six.
  chunk("sPLT", {'p', 0, 8, 1, 2, 3}, 0x73737373u);
  PNGlargestAllocation(true);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(PNGgetInfo(png.data(), png.size(), nullptr, &w, &h), 0);
  std::vector<uint8_t> dst(5 * 9 * 4);
  EXPECT_EQ(PNGdecode(dst.data(), 4, 20, png.data(), png.size(), 5, 9), 0);
  // The picture itself needs only 5 x 9 x 4 = 180 bytes, so an allocation near the declared length
  // would break this 16 MiB bound.
  EXPECT_LT(PNGlargestAllocation(false), size_t{16} << 20);
  // An ordinary picture still gets what it needs.
  const std::vector<uint8_t> plain = PNGTfromPixels(5, 9, std::vector<uint32_t>(45, 0xFF102030u));
  EXPECT_EQ(PNGgetInfo(plain.data(), plain.size(), nullptr, &w, &h), 1);
  EXPECT_GT(PNGlargestAllocation(false), 0u);
}

TEST(PictureBudget, BothDecodersLimitTheTotalPixels) {
  // The limit is 16,777,216 pixels, inclusive: 4096 x 4096 and 16384 x 1024 meet it exactly, while
  // 4097 x 4097 makes 16,785,409. The sides of the refused cases are each within 16384, so it is
  // the product that fails.
  struct Case {
    uint32_t w, h;
    bool accepted;
  } cases[] = {
      {16384, 16384, false}, {4097, 4097, false}, {16384, 1025, false}, {1025, 16384, false},
      {4096, 4096, true},    {16384, 1024, true}, {1024, 16384, true},  {1, 16384, true},
  };
  const std::vector<uint8_t> png = PNGTfromPixels(8, 8, std::vector<uint32_t>(64, 0xFF000000u));
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
    // The header is enough to size a PNG.
    Image img(withSize(png, c.w, c.h));
    uint32_t w = 0, h = 0;
    EXPECT_EQ(PNGgetInfo(img.bytes.get(), img.size, nullptr, &w, &h), c.accepted ? 1 : 0) << what;
    if (c.accepted) {
      EXPECT_EQ(w, c.w) << what;
      EXPECT_EQ(h, c.h) << what;
    }
    // A 54-byte header of 1 or 4 bits needs no rows to be accepted.
    for (int bpp : {1, 4}) {
      auto bmp = BMPTencode(1, 1, bpp, {0}, std::vector<uint32_t>(256, 0));
      bmp.resize(54);
      // Width and height lie at offsets 18 and 22 of a BMP, little-endian, unlike the PNG fields.
      for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<uint8_t>(c.w >> (8 * i));
        bmp[22 + i] = static_cast<uint8_t>(c.h >> (8 * i));
      }
      Image b(bmp);
      BmpInfo info{};
      EXPECT_EQ(BMPgetInfo(b.bytes.get(), b.size, &info), c.accepted ? 1 : 0) << what << " bmp " << bpp;
    }
  }
  // PNGdecode refuses an oversized header before it writes a row, even into
  // a destination that claims the size.
  Image big(withSize(png, 4097, 4097));
  // Room for two rows only, although the call claims 4097. The refusal has to come before any row
  // is written, and the unchanged fill proves that it does.
  std::vector<uint32_t> row(2 * 4097, 0x5A5A5A5Au);
  EXPECT_EQ(PNGdecode(reinterpret_cast<uint8_t*>(row.data()), 4, 4097 * 4, big.bytes.get(), big.size, 4097, 4097), 0);
  EXPECT_EQ(row, std::vector<uint32_t>(2 * 4097, 0x5A5A5A5Au));
}

std::vector<uint32_t> palette256() {
  std::vector<uint32_t> p(256);
  // Entry i has i as spare byte and blue, 255 - i as red and 0x80 as green, so entry 5 is
  // 0x05FA8005. A wrong index or swapped red and blue would show.
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint32_t>(i) << 24 | static_cast<uint32_t>(255 - i) << 16 | 0x80u << 8 | i;
  return p;
}

TEST(BmpDecode, EveryDepthOddWidthsBottomUp) {
  // BMP rows are padded to four bytes. At 24 bits a width of 5 takes 15 bytes and one of padding,
  // while a width of 8 takes 24 and none.
  for (int w : {1, 3, 5, 8}) {
    const int h = 3;
    std::vector<uint32_t> idx, v16, v24, v32, want8, want16, want24, want32;
    for (int i = 0; i < w * h; ++i) {
      // The step 37 is odd, so no value repeats within the at most 24 pixels, and rows in the
      // wrong order cannot compare equal. Pixel 1 gives 42, which makes r 10, g 30 and b 6.
      const uint32_t k = static_cast<uint32_t>(i * 37 + 5) & 0xFF;
      idx.push_back(k);
      want8.push_back(palette256()[k]);  // the spare byte becomes alpha
      const uint32_t r = k & 31, g = (k * 3) & 31, b = (k * 7) & 31;
      v16.push_back(0x8000u | r << 10 | g << 5 | b);  // the top bit is ignored
      // A nonzero 5-bit value gets its three low bits set, and 0 stays 0: 10 becomes 87 and 31
      // becomes 255. Repeating the high bits instead would turn 10 into 82.
      auto widen = [](uint32_t c) { return c << 3 | (c ? 7 : 0); };
      want16.push_back(widen(r) << 16 | widen(g) << 8 | widen(b));
      v24.push_back(k << 16 | (k ^ 0x5A) << 8 | (255 - k));
      want24.push_back(v24.back());  // alpha 0
      v32.push_back(k << 24 | v24.back());
      want32.push_back(v32.back());  // the fourth byte is kept
    }
    EXPECT_EQ(decodeBmp32(BMPTencode(w, h, 8, idx, palette256())), want8) << w;
    EXPECT_EQ(decodeBmp32(BMPTencode(w, h, 16, v16)), want16) << w;
    EXPECT_EQ(decodeBmp32(BMPTencode(w, h, 24, v24)), want24) << w;
    EXPECT_EQ(decodeBmp32(BMPTencode(w, h, 32, v32)), want32) << w;
  }
}

TEST(BmpDecode, SpareBytesZeroGiveAlphaZeroAndTheSignatureIsNotRead) {
  std::vector<uint32_t> pal(256, 0x00336699u);
  auto file = BMPTencode(2, 2, 8, {0, 1, 2, 3}, pal);
  // The two signature bytes are overwritten, yet the file must still decode.
  file[0] = 'X';
  file[1] = 'Y';
  EXPECT_EQ(decodeBmp32(file), std::vector<uint32_t>(4, 0x00336699u));
  // 16-bit channel widening: 31 -> 255, 1 -> 15, 0 -> 0.
  EXPECT_EQ(decodeBmp32(BMPTencode(1, 1, 16, {31u << 10 | 1u << 5})), (std::vector<uint32_t>{0x00FF0F00u}));
}

TEST(BmpDecode, MalformedHeadersAreRefused) {
  const auto good8 = BMPTencode(4, 4, 8, std::vector<uint32_t>(16, 1), palette256());
  const auto good24 = BMPTencode(5, 3, 24, std::vector<uint32_t>(15, 7));
  // The file is taken by value, so the good one stays intact and calls can be nested to change two
  // fields. The value is written little-endian.
  auto patch = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // The palette case keeps 1000 of its 1024 bytes. The rows case loses one byte, which at 5 pixels
  // of 24 bits is only padding, so the full padded size is required. The offset 0xFFFFFFF0 would
  // wrap around in 32 bits once the row bytes are added. In the last case each side is allowed,
  // but the product is not.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"header cut", std::vector<uint8_t>(good24.begin(), good24.begin() + 53)},
      {"palette cut", std::vector<uint8_t>(good8.begin(), good8.begin() + 54 + 1000)},
      {"rows cut", std::vector<uint8_t>(good24.begin(), good24.end() - 1)},
      {"width 0", patch(good24, 18, 0)},
      {"negative height", patch(good24, 22, static_cast<uint32_t>(-3))},
      {"negative width", patch(good24, 18, 0x80000000u)},
      {"offset past the end", patch(good24, 10, 0xFFFFFFF0u)},
      {"too wide", patch(good24, 18, 16385)},
      {"huge product", patch(patch(good24, 18, 16384), 22, 16384)},
  };
  for (const Case& c : cases) {
    Image img(c.bytes);
    BmpInfo info;
    EXPECT_EQ(BMPgetInfo(img.bytes.get(), img.size, &info), 0) << c.what;
  }
}

TEST(BmpDecode, OneAndFourBitsNeedOnlyTheHeaderAndConvertNothing) {
  for (int bpp : {1, 4}) {
    auto file = BMPTencode(9, 2, bpp, std::vector<uint32_t>(18, 1), std::vector<uint32_t>(256, 0xFFFFFFFFu));
    file.resize(54);  // no palette, no rows
    Image img(file);
    BmpInfo info;
    ASSERT_EQ(BMPgetInfo(img.bytes.get(), img.size, &info), 1) << bpp;
    EXPECT_EQ(info.width, 9);
    EXPECT_EQ(info.height, 2);
    // Accepting the header does not mean that pixels are delivered: the destination keeps whatever
    // it held, so a caller must not expect BMPdecode to have cleared it.
    std::vector<uint32_t> px(18, 0x12345678u);
    BMPdecode(img.bytes.get(), info, reinterpret_cast<uint8_t*>(px.data()), 32, 36);
    EXPECT_EQ(px, std::vector<uint32_t>(18, 0x12345678u));
  }
}

// The twelve converters over three pixels {R, G, B, spare}:
// (FF, 08, 00, 7F), (0F, F8, 81, 00), (00, 00, 07, FF); the 16-bit source
// holds the same colours at 5 bits, the last with only the ignored top bit.
TEST(RowConverters, AllTwelveOverOneTable) {
  // Entries are stored blue, green, red, spare. The first three are the three test colours and the
  // rest are zero.
  const uint8_t palette[1024] = {0x00, 0x08, 0xFF, 0x7F, 0x81, 0xF8, 0x0F, 0x00, 0x07, 0x00, 0x00, 0xFF};
  const std::vector<uint8_t> src8 = {0, 1, 2};
  // Little-endian words: 0x7C20 is red 31, green 1, blue 0; 0x07F0 is red 1, green 31, blue 16;
  // 0x8000 has only the top bit.
  const std::vector<uint8_t> src16 = {0x20, 0x7C, 0xF0, 0x07, 0x00, 0x80};
  const std::vector<uint8_t> src24 = {0x00, 0x08, 0xFF, 0x81, 0xF8, 0x0F, 0x07, 0x00, 0x00};
  const std::vector<uint8_t> src32 = {0x00, 0x08, 0xFF, 0x7F, 0x81, 0xF8, 0x0F, 0x00, 0x07, 0x00, 0x00, 0xFF};
  // Going down to 5 bits drops the low three: 0x81 gives 16 and 0x07 gives 0, so the third colour
  // turns black.
  const std::vector<uint8_t> to16 = {0x20, 0x7C, 0xF0, 0x07, 0x00, 0x00};
  const std::vector<uint8_t> to24 = {0x00, 0x08, 0xFF, 0x81, 0xF8, 0x0F, 0x07, 0x00, 0x00};
  // The widened values do not return to the 8-bit originals: 0x08 went to 1 and comes back as
  // 0x0F, and 0x81 comes back as 0x87.
  const std::vector<uint8_t> wide24 = {0x00, 0x0F, 0xFF, 0x87, 0xFF, 0x0F, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> wide32 = {0x00, 0x0F, 0xFF, 0x00, 0x87, 0xFF, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00};
  // A 24-bit source has no spare byte, so the fourth byte is written as 0. From 8 and 32 bits the
  // spare byte is carried over instead.
  const std::vector<uint8_t> to32a0 = {0x00, 0x08, 0xFF, 0x00, 0x81, 0xF8, 0x0F, 0x00, 0x07, 0x00, 0x00, 0x00};
  struct Case {
    int from, to;
    PixConv conv;
    const std::vector<uint8_t>* src;
    std::vector<uint8_t> want;
  } cases[] = {
      {8, 16, PIXconv8to16, &src8, to16},       {8, 24, PIXconv8to24, &src8, to24},
      {8, 32, PIXconv8to32, &src8, src32},      {16, 16, PIXconv16to16, &src16, src16},
      {16, 24, PIXconv16to24, &src16, wide24},  {16, 32, PIXconv16to32, &src16, wide32},
      {24, 16, PIXconv24to16, &src24, to16},    {24, 24, PIXconv24to24, &src24, to24},
      {24, 32, PIXconv24to32, &src24, to32a0},  {32, 16, PIXconv32to16, &src32, to16},
      {32, 24, PIXconv32to24, &src32, to24},    {32, 32, PIXconv32to32, &src32, src32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PIXpickConverter(c.from, c.to), c.conv) << c.from << "->" << c.to;
    // Two rows walked bottom-up (a negative source step), at odd and even
    // widths; the BMP tests check the row order with distinct rows.
    for (int width : {3, 1, 2}) {
      // The tables hold three pixels each, so a third of their size is the bytes per pixel.
      const size_t sp = c.src->size() / 3, dp = c.want.size() / 3;
      // Both steps exceed the widest row of 12 bytes, so each destination row is followed by fill
      // bytes that show an overrun.
      const ptrdiff_t stride = 16, pitch = 20;
      std::vector<uint8_t> src(2 * stride, 0xEE), dst(2 * pitch, 0xCC);
      std::memcpy(src.data() + stride, c.src->data(), sp * width);  // the top row
      std::memcpy(src.data(), c.src->data(), sp * width);
      // The source pointer starts at the second row in memory and steps back, as for a BMP, whose
      // first stored row is the bottom one.
      c.conv(src.data() + stride, width, 2, dst.data(), -stride, pitch, palette);
      for (int row = 0; row < 2; ++row) {
        const std::vector<uint8_t> got(dst.begin() + row * pitch, dst.begin() + row * pitch + dp * width);
        EXPECT_EQ(got, std::vector<uint8_t>(c.want.begin(), c.want.begin() + dp * width))
            << c.from << "->" << c.to << " width " << width << " row " << row;
        // Nothing beyond the row's pixels is written.
        EXPECT_EQ(dst[row * pitch + dp * width], 0xCC);
      }
    }
  }
  // Depths without a converter give null, so the result has to be checked before it is called.
  EXPECT_EQ(PIXpickConverter(4, 32), nullptr);
  EXPECT_EQ(PIXpickConverter(32, 8), nullptr);
}

}  // namespace
