// Compiled files that break one rule each are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "support/compile_view.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pool "start\0start\0" (16), one label, two blocks, ten ops.
Bytes validImage() {
  CompileView v = TESTcompile(":start\nIf2 1\nJump \"start\"\nEndIf\n");
  EXPECT_TRUE(v.ok);
  uint32_t size = 0;
  uint8_t* image = SCRbuildImage(*v.context, &size);
  // The builder's block is released with free, so its bytes are first copied into a vector that a
  // case can also resize.
  Bytes out(image, image + size);
  std::free(image);
  return out;
}

// Goes through memcpy because an offset into a byte vector carries no alignment promise; the value
// comes out in the host's byte order.
uint32_t word(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void setWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(CompiledImageTest, MalformedFilesAreRefused) {
  const Bytes good = validImage();
  // The untouched image has to pass first: if it were refused, the cases below would be refused as
  // well and prove nothing.
  ASSERT_EQ(SCRcheckImage(good.data(), static_cast<uint32_t>(good.size())), 1);
  // From byte 8 on the header holds pairs of offset and size: pool, labels, blocks, ops. Here the
  // offsets come to 40, 56, 72 and 88, since the first three sections take 16 bytes each and lie
  // back to back.
  const uint32_t pool = word(good, 8), label = word(good, 16), block = word(good, 24), op = word(good, 32);
  const uint32_t opSize = word(good, 36);
  // One label takes 16 bytes and two blocks take 8 bytes each; the offsets poked into label and
  // block entries below rely on that.
  ASSERT_EQ(word(good, 20), 16u);
  ASSERT_EQ(word(good, 28), 16u);  // If2 and EndIf
  // The ops: int (block index), int 1, If2, ;, str, Jump, ;, ...
  const uint32_t strOp = op + 4 * 8;
  const uint32_t cmdOp = op + 5 * 8;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(39); }},
      {"magic", [](Bytes& b) { b[3] = '2'; }},
      {"signature", [](Bytes& b) { b[5] ^= 0x80; }},
      {"pool not at 40", [&](Bytes& b) { setWord(b, 8, 48); }},
      {"labels not behind the pool", [&](Bytes& b) { setWord(b, 16, label + 8); }},
      {"blocks not behind the labels", [&](Bytes& b) { setWord(b, 24, block - 8); }},
      {"ops not behind the blocks", [&](Bytes& b) { setWord(b, 32, op + 8); }},
      {"ops past the end", [&](Bytes& b) { setWord(b, 36, opSize + 8); }},
      {"truncated", [](Bytes& b) { b.resize(b.size() - 8); }},
      {"huge sizes wrap", [&](Bytes& b) {
         // 0xFFFFFFF8 still counts as a multiple of 8, and 40 plus it wraps to 32 in 32 bits. The
         // label offset then agrees with a sum done in 32 bits, so the size has to be checked
         // without the wrap.
         setWord(b, 12, 0xFFFFFFF8u);
         setWord(b, 16, 40u + 0xFFFFFFF8u);
       }},
      {"pool size not a multiple of 8", [&](Bytes& b) { setWord(b, 12, 12); setWord(b, 16, 52); setWord(b, 24, 68); setWord(b, 32, 84); }},
      {"label size not a multiple of 16", [&](Bytes& b) { setWord(b, 20, 8); setWord(b, 24, label + 8); setWord(b, 32, label + 8 + 16); }},
      {"op size not a multiple of 8", [&](Bytes& b) { setWord(b, 36, opSize - 4); }},
      {"pool without a final zero", [&](Bytes& b) { b[pool + 15] = 'x'; }},
      {"label name outside the pool", [&](Bytes& b) { setWord(b, label + 4, 16); }},
      {"label position misaligned", [&](Bytes& b) { setWord(b, label + 12, 4); }},
      {"label position past the code", [&](Bytes& b) { setWord(b, label + 12, opSize + 8); }},
      {"block position past the code", [&](Bytes& b) { setWord(b, block + 4, opSize + 8); }},
      {"block position misaligned", [&](Bytes& b) { setWord(b, block + 4, 1); }},
      {"block kind of two bits", [&](Bytes& b) { b[block + 2] = 3; }},
      {"block kind 8", [&](Bytes& b) { b[block + 2] = 8; }},
      {"string without its flag", [&](Bytes& b) { b[strOp] = 0; }},
      {"flag on an integer", [&](Bytes& b) { b[op] = 1; }},
      {"string outside the pool", [&](Bytes& b) { setWord(b, strOp + 4, 16); }},
      {"float operand", [&](Bytes& b) { b[op + 2] = 0x01; }},
      {"result marker", [&](Bytes& b) { b[op + 2] = 0x20; }},
      {"float register reference", [&](Bytes& b) { b[op + 2] = 0x11; }},
      {"command index 414", [&](Bytes& b) { setWord(b, cmdOp, (414u << 16) | 0x0108u); }},
  };
  for (const auto& c : cases) {
    // Starts from a fresh copy each time, so that the faults do not add up.
    Bytes b = good;
    c.spoil(b);
    EXPECT_EQ(SCRcheckImage(b.data(), static_cast<uint32_t>(b.size())), 0) << c.what;
  }
  // The legal extremes.
  Bytes b = good;
  // A position equal to the op size is accepted, while the table above refuses one that is 8
  // larger.
  setWord(b, label + 12, opSize);      // a label at the very end of the code
  setWord(b, label + 4, 0xFFFFFFFFu);  // no name
  // All ones is exempt from both the range rule and the multiple-of-8 rule that the table shows
  // for block positions.
  setWord(b, block + 4, 0xFFFFFFFFu);
  setWord(b, strOp + 4, 0xFFFFFFFFu);  // read as ""
  EXPECT_EQ(SCRcheckImage(b.data(), static_cast<uint32_t>(b.size())), 1);
}

}  // namespace
