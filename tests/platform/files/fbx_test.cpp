/*
 * Checks FBX expansion from two sides: hand-built streams whose result is known byte for byte, and
 * data that goes through FBXencode and back. FbxStreamBuilder writes single operations, FBXTwrap
 * puts a 16-byte header with the expanded size in front, and expand() runs the header read and the
 * decode together. Tests that need the consumed count or the corrupt flag fill an FbxDecodeState
 * and call FBXdecodeBlock directly, past the header.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files/fbx.h"
#include "support/fbx_encoder.h"

namespace {

// Sizes the output from the header, then trims it to the count FBXdecode reports, so a result that
// comes up short fails the comparison in the tests.
std::vector<uint8_t> expand(const std::vector<uint8_t>& wrapped, int* ok) {
  const uint32_t size = FBXgetSize(wrapped.data(), static_cast<uint32_t>(wrapped.size()));
  std::vector<uint8_t> out(size);
  uint32_t produced = 0;
  *ok = FBXdecode(out.data(), wrapped.data(), static_cast<uint32_t>(wrapped.size()), &produced);
  out.resize(produced);
  return out;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FbxDecode, WorkedExample) {
  // 0x39 holds four 2-bit codes, lowest bits first: 1, 2, 3, 0. Code 1 is a run whose operand 0x00
  // means two bytes, A and B. Code 2 is a copy, 0x00 0x22, that adds the other six. Code 3 with
  // 0xC0 is an end marker and drops the unused fourth code, so 0x03 is a new control byte for the
  // second marker.
  const std::vector<uint8_t> stream = {0x39, 0x00, 0x41, 0x42, 0x00, 0x22, 0xC0, 0x03, 0xC0};
  const std::vector<uint8_t> w = FBXTwrap(stream, 8);
  FbxDecodeState st{nullptr, 8, 0, w.data() + 16, 9, 0, false};
  std::vector<uint8_t> out(8);
  st.out = out.data();
  uint32_t consumed = 0;
  EXPECT_EQ(FBXdecodeBlock(&st, &consumed), 8u);
  EXPECT_EQ(consumed, 9u);
  EXPECT_FALSE(st.corrupt);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABABABAB");
}

TEST(FbxDecode, ForcedFormsAndTheirBoundaries) {
  // Each length takes its own form and expands back.
  for (uint32_t n : {1u, 2u, 257u, 258u, 16641u}) {
    std::vector<uint8_t> data(n);
    for (uint32_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    FbxStreamBuilder b;
    b.run(data.data(), n).endBlock();
    // One operand byte covers 2 to 257 (2 + 255); from 258 on there are two, up to 258 + 16383 =
    // 16641.
    const size_t operand = n == 1 ? 0 : n <= 257 ? 1 : 2;
    EXPECT_EQ(b.stream().size(), 1 + operand + n + 2 + 1) << n;  // control, operand, data, markers
    int ok = 0;
    EXPECT_EQ(expand(FBXTwrap(b.stream(), n), &ok), data) << n;
    EXPECT_EQ(ok, 1);
  }
  for (uint32_t len : {4u, 35u, 36u, 2083u}) {
    FbxStreamBuilder b;
    b.literal('x').literal('y').copy(2, len).endBlock();
    std::vector<uint8_t> want = {'x', 'y'};
    // Appending byte by byte gives the overlapping result: a copy of 4 at distance 2 after "xy"
    // reads bytes it has just written and ends as "xyxyxy".
    for (uint32_t i = 0; i < len; ++i) want.push_back(want[want.size() - 2]);
    const uint8_t control0 = b.stream()[0];
    // The copy is the third operation, so its code sits in bits 4 and 5 of the first control byte.
    EXPECT_EQ((control0 >> 4) & 3, len <= 35 ? 2 : 3) << len;
    int ok = 0;
    EXPECT_EQ(expand(FBXTwrap(b.stream(), static_cast<uint32_t>(want.size())), &ok), want) << len;
    EXPECT_EQ(ok, 1);
  }
}

TEST(FbxDecode, DistanceOneRepeatsTheLastByte) {
  FbxStreamBuilder b;
  b.literal('z').copy(1, 35).endBlock();
  int ok = 0;
  EXPECT_EQ(expand(FBXTwrap(b.stream(), 36), &ok), std::vector<uint8_t>(36, 'z'));
  EXPECT_EQ(ok, 1);
}

TEST(FbxDecode, EndMarkersSkipTheirBytesAndNoEffectKeepsTheCounter) {
  FbxStreamBuilder b;
  b.literal('a').endMarker({9, 9, 9}).noEffect().literal('b').endMarker({}).noEffect().endMarker({7});
  b.literal('c').endBlock();
  int ok = 0;
  EXPECT_EQ(expand(FBXTwrap(b.stream(), 3), &ok), bytesOf("abc"));
  EXPECT_EQ(ok, 1);
  // The last block reaches the size exactly and still has skip bytes to pass.
  FbxStreamBuilder c;
  c.literal('q').endMarker({1, 2}).endMarker({3, 4, 5});
  FbxDecodeState st{nullptr, 1, 0, c.stream().data(), static_cast<uint32_t>(c.stream().size()), 0, false};
  uint8_t out[1];
  st.out = out;
  uint32_t consumed = 0;
  EXPECT_EQ(FBXdecodeBlock(&st, &consumed), 1u);
  // The output is full after 'q', yet the block must still count both markers and their five skip
  // bytes as consumed.
  EXPECT_EQ(consumed, c.stream().size());
  EXPECT_FALSE(st.corrupt);
}

TEST(FbxDecode, SizeZeroReadsNothing) {
  const std::vector<uint8_t> w = FBXTwrap({}, 0);
  EXPECT_EQ(FBXgetSize(w.data(), 16), 0u);
  // Starts at a value the call must overwrite, so the zero below is known to come from FBXdecode.
  uint32_t produced = 99;
  EXPECT_EQ(FBXdecode(nullptr, w.data(), 16, &produced), 1);
  EXPECT_EQ(produced, 0u);
}

TEST(FbxDecode, CorruptStreamsGiveZero) {
  struct Case {
    const char* what;
    std::vector<uint8_t> wrapped;
  };
  std::vector<Case> cases;
  {
    FbxStreamBuilder b;
    b.literal('a').endBlock();
    std::vector<uint8_t> w = FBXTwrap(b.stream(), 1);
    w[0] = 'G';
    cases.push_back({"bad magic", w});
    // Puts the magic right again, so that the version is the one thing wrong in this case.
    w[0] = 'F';
    w[3] = 2;
    cases.push_back({"bad version", w});
  }
  cases.push_back({"short header", std::vector<uint8_t>{'F', 'B', 'X', 1, 0, 0}});
  {
    FbxStreamBuilder b;
    // One byte is out when the copy asks for distance 2.
    b.literal('a').copy(2, 4).endBlock();
    cases.push_back({"copy before the first byte", FBXTwrap(b.stream(), 5)});
  }
  {
    FbxStreamBuilder b;
    const uint8_t d[10] = {};
    b.run(d, 10).endBlock();
    cases.push_back({"last block overshoots", FBXTwrap(b.stream(), 6)});
  }
  {
    FbxStreamBuilder b;
    const uint8_t d[10] = {};
    b.run(d, 10).endBlock();
    std::vector<uint8_t> s = b.stream();
    // Leaves the control byte, the operand and four of the run's ten bytes.
    s.resize(6);
    cases.push_back({"stream ends inside a run", FBXTwrap(s, 10)});
  }
  {
    FbxStreamBuilder b;
    b.literal('a').endBlock();
    cases.push_back({"stream ends before the size is reached", FBXTwrap(b.stream(), 2)});
  }
  cases.push_back({"size no stream can give", FBXTwrap({0x00, 'a', 0xC0}, 641 * 3 + 1)});
  {
    FbxStreamBuilder b;
    b.literal('a').endMarker({1, 2, 3});
    std::vector<uint8_t> s = b.stream();
    s.resize(s.size() - 2);
    cases.push_back({"skip past the end", FBXTwrap(s, 1)});
  }
  for (const Case& c : cases) {
    // Larger than the sizes these cases declare (at most 1924), so a decoder that wrongly accepts
    // one still has room.
    std::vector<uint8_t> out(1 << 16, 0);
    EXPECT_EQ(FBXdecode(out.data(), c.wrapped.data(), static_cast<uint32_t>(c.wrapped.size())), 0) << c.what;
  }
}

TEST(FbxEncode, RoundTripsExactly) {
  std::mt19937 rng(3);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t block;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 65536});
  cases.push_back({"one byte", {42}, 65536});
  cases.push_back({"run", std::vector<uint8_t>(100000, 7), 65536});
  {
    std::vector<uint8_t> d(50000);
    for (auto& x : d) x = static_cast<uint8_t>(rng());
    cases.push_back({"random", d, 4096});
    std::vector<uint8_t> rep;
    // 40 repeats of 1500 bytes, encoded in blocks of 700: the previous repeat starts more than two
    // blocks back, so matches have to reach over block borders.
    for (int i = 0; i < 40; ++i) rep.insert(rep.end(), d.begin(), d.begin() + 1500);
    cases.push_back({"long matches across small blocks", rep, 700});
  }
  {
    // A picture: gradients, flat areas and noise, 24-bit rows.
    const int w = 160, h = 120;
    std::vector<uint8_t> pic(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pic[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = y < h / 2 ? 200 : static_cast<uint8_t>(rng() & 0x0F);
        p[2] = static_cast<uint8_t>((x / 8 + y / 8) & 1 ? 255 : 0);
      }
    cases.push_back({"picture", pic, 65536});
  }
  for (const Case& c : cases) {
    const std::vector<uint8_t> w = FBXencode(c.data.data(), c.data.size(), c.block);
    int ok = 0;
    EXPECT_EQ(expand(w, &ok), c.data) << c.what;
    EXPECT_EQ(ok, 1) << c.what;
    // Picks the constant run and the repeated data, which must shrink below a tenth; the others
    // need only round-trip.
    if (c.block < 1000 || c.data.size() == 100000) {
      EXPECT_LT(w.size(), c.data.size() / 10) << c.what;  // repeats became copies
    }
  }
}

}  // namespace
