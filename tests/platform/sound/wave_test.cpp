// The WAV reader: chunk walking, format checks and the data clamp.
#include <gtest/gtest.h>

#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

// Builds small WAV images in memory, hands them to WAVEparse and checks the result, the format
// fields and the place and length of the sample data. The helpers make the chunk bodies, and the
// support functions wrap them into RIFF images, where a chunk may declare a size other than its
// real one. The last fixture goes one step further and loads files through DSLloadTable, which
// needs the sound system created first. There the name's extension and the parse result decide
// whether a channel gets a sound.
std::vector<uint8_t> bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// Turns the 16-byte body into the 40-byte extensible form: the tag becomes 0xFFFE, low byte first,
// then come the extra size 22, 16 valid bits, speaker mask 3 and the 16-byte subtype that names
// the real encoding.
std::vector<uint8_t> extensibleFmt(const uint8_t* sub) {
  std::vector<uint8_t> v = TESTfmtBody(2, 16, 44100, false);
  v[0] = 0xFE;
  v[1] = 0xFF;
  v.insert(v.end(), {22, 0, 16, 0, 3, 0, 0, 0});
  v.insert(v.end(), sub, sub + 16);
  return v;
}

TEST(WaveParseTest, ImagesAndTheirResults) {
  const uint8_t notPcm[16] = {3};
  std::vector<uint8_t> badTag = TESTfmtBody(1, 16, 44100);
  // Changes the low byte of the tag, from 1 for PCM to 3 for IEEE float.
  badTag[0] = 3;
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int result;
    uint32_t dataBytes;
  };
  // A third value in a chunk is its declared size. "oversized data" declares 4000 but holds 30
  // bytes, which are clamped and then cut to whole 4-byte blocks, giving 28. The 5-byte LIST has
  // an odd length, after which RIFF pads to an even offset. The huge size 0xFFFFFFF8 plus an
  // 8-byte header wraps to 0 in 32 bits, so a walk that added them carelessly would not move on.
  const std::vector<Case> cases = {
      {"16-byte fmt", TESTwavImage({{"fmt ", TESTfmtBody(2, 16, 22050, false)}, {"data", bytes(40)}}), 1, 40},
      {"LIST between", TESTwavImage({{"fmt ", TESTfmtBody(1, 8, 11025)}, {"LIST", bytes(5)}, {"data", bytes(9)}}), 1, 9},
      {"fmt last", TESTwavImage({{"data", bytes(8)}, {"fmt ", TESTfmtBody(1, 16, 44100)}}), 0, 0},
      {"no data", TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 44100)}, {"LIST", bytes(4)}}), 0, 0},
      {"oversized data", TESTwavImage({{"fmt ", TESTfmtBody(2, 16, 44100)}, {"data", bytes(30), 4000}}), 1, 28},
      {"block align 3", TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 44100, true, 3)}, {"data", bytes(12)}}), 0, 0},
      {"block align 0", TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 44100, true, 0)}, {"data", bytes(12)}}), 0, 0},
      {"24 bits", TESTwavImage({{"fmt ", TESTfmtBody(1, 24, 44100)}, {"data", bytes(12)}}), 0, 0},
      {"3 channels", TESTwavImage({{"fmt ", TESTfmtBody(3, 16, 44100)}, {"data", bytes(12)}}), 0, 0},
      {"rate 500", TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 500)}, {"data", bytes(12)}}), 0, 0},
      {"float tag", TESTwavImage({{"fmt ", badTag}, {"data", bytes(12)}}), 0, 0},
      {"extensible PCM", TESTwavImage({{"fmt ", extensibleFmt(WaveSubtypePcm)}, {"data", bytes(8)}}), 1, 8},
      {"extensible float", TESTwavImage({{"fmt ", extensibleFmt(notPcm)}, {"data", bytes(8)}}), 0, 0},
      {"huge chunk size", TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 44100)}, {"JUNK", bytes(4), 0xFFFFFFF8}, {"data", bytes(4)}}), 0, 0},
      {"no WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, 0, 0},
  };
  for (const auto& c : cases) {
    WaveImageInfo info{};
    EXPECT_EQ(WAVEparse(c.image.data(), static_cast<uint32_t>(c.image.size()), &info), c.result) << c.what;
    // The length is compared only for accepted images; the 0 in the refused rows is a filler.
    if (c.result) {
      EXPECT_EQ(info.dataBytes, c.dataBytes) << c.what;
    }
  }
}

TEST(WaveParseTest, SixteenByteFmtGivesExtraSizeZero) {
  auto image = TESTwavImage({{"fmt ", TESTfmtBody(2, 16, 22050, false)}, {"data", bytes(8)}});
  WaveImageInfo info{};
  ASSERT_EQ(WAVEparse(image.data(), static_cast<uint32_t>(image.size()), &info), 1);
  EXPECT_EQ(info.format.tag, WaveFormatPcm);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.samplesPerSec, 22050u);
  EXPECT_EQ(info.format.avgBytesPerSec, 88200u);
  EXPECT_EQ(info.format.blockAlign, 4);
  EXPECT_EQ(info.format.bitsPerSample, 16);
  // The short fmt chunk has no extra size field. The bytes after it are the data chunk's header
  // and must not be taken for one.
  EXPECT_EQ(info.format.extraSize, 0);
  // RIFF header, fmt chunk header, fmt body and data chunk header: 44 bytes in all.
  EXPECT_EQ(info.dataOffset, 12u + 8u + 16u + 8u);
}

TEST(WaveParseTest, TruncatedImagesNeverReadPastTheirEnd) {
  const auto whole = TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 44100)}, {"data", bytes(64)}});
  for (size_t n = 0; n < whole.size(); ++n) {
    // Each prefix gets its own buffer of exactly n bytes, so reading too far leaves the allocation
    // instead of landing in the rest of the image.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    WaveImageInfo info{};
    if (WAVEparse(cut.data(), static_cast<uint32_t>(cut.size()), &info)) {
      // A cut inside the samples may still parse, but then the data has to end within the prefix
      // and, for mono 16-bit, hold whole 2-byte frames.
      EXPECT_LE(info.dataOffset + info.dataBytes, n);
      EXPECT_EQ(info.dataBytes % 2, 0u);
    }
  }
}

class WaveLoadTest : public SoundTest {};

TEST_F(WaveLoadTest, OnlyWavNamesAreLoaded) {
  static int window;
  ASSERT_EQ(DSLcreate(reinterpret_cast<WindowHandle>(&window), 0x800), 1);
  const auto image = TESTwavFile(1, 16, 44100, bytes(20));
  put("a.wav", image);
  put("b.WAV", image);
  put("c.snd", image);
  EXPECT_EQ(DSLloadTable(0, "a.wav"), 1);
  EXPECT_EQ(SoundChannelTable[0].dataBytes, 20u);
  EXPECT_EQ(DSLloadTable(1, "b.WAV"), 1);
  // Nothing is parsed, so no buffer is built from the last sound's fields.
  EXPECT_EQ(DSLloadTable(0, "c.snd"), 0);
  // Channel 0 held a.wav until the refused load, which therefore drops the old sound rather than
  // keeping it.
  EXPECT_EQ(SoundChannelTable[0].image, nullptr);
  EXPECT_EQ(DSLplay(0, 0), 0);
  // An empty data chunk gives no buffer.
  put("e.wav", TESTwavFile(1, 16, 44100, {}));
  EXPECT_EQ(DSLloadTable(2, "e.wav"), 0);
}

}  // namespace
