// The record of channel starts that end-to-end tests read: a loaded WAV
// file, an Ogg file decoded into a channel and an Ogg stream each give one
// entry with its file, channel and frame; a stream's own start on its
// decoder thread adds no nameless entry, and nothing is kept while off.
#include <gtest/gtest.h>

#include "platform/host/audio.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

int64_t frameNow;
int64_t frameOf() { return frameNow; }

class StartRecordTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    ASSERT_EQ(OGGstartup(), 1);
    put("se.wav", TESTwavFile(1, 16, 44100, TESTpcmBytes(TESTrampPcm(4000, 1))));
    static const auto ogg = TESToggEncode(TESTrampPcm(30000, 2), 2, 44100);
    put("vo.ogg", ogg);
    put("bgm.ogg", ogg);
  }
  void TearDown() override {
    DSLrecordStarts(nullptr);
    OGGshutdown();
    SoundTest::TearDown();
  }
};

TEST_F(StartRecordTest, EachStartIsRecordedWithItsFileChannelAndFrame) {
  ASSERT_EQ(DSLloadTable(3, "se.wav"), 1);
  ASSERT_EQ(DSLplay(3, 0), 1);  // before recording: not kept
  frameNow = 7;
  DSLrecordStarts(&frameOf);
  ASSERT_EQ(DSLplay(3, 0), 1);  // loaded before, replayed now
  frameNow = 9;
  ASSERT_EQ(OGGopenStream(5, "vo.ogg"), 1);
  ASSERT_EQ(OGGdecodeToChannel(5), 1);
  OGGcloseStream(5);
  ASSERT_EQ(DSLplay(5, 0), 1);
  frameNow = 12;
  ASSERT_EQ(OGGopenStream(8, "bgm.ogg"), 1);
  ASSERT_EQ(OGGplayStream(8, "bgm.ogg", -1, -1, 100, 100), 1);
  pump(2048);
  const std::vector<SoundStart> got = DSLstarts();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].channel, 3);
  EXPECT_EQ(got[0].source, "se.wav");
  EXPECT_EQ(got[0].frame, 7);
  EXPECT_EQ(got[1].channel, 5);
  EXPECT_EQ(got[1].source, "vo.ogg");
  EXPECT_EQ(got[1].frame, 9);
  EXPECT_EQ(got[2].channel, 8);
  EXPECT_EQ(got[2].source, "bgm.ogg");
  EXPECT_EQ(got[2].frame, 12);

  // Off: nothing more; on again: a fresh record.
  DSLrecordStarts(nullptr);
  ASSERT_EQ(DSLplay(3, 0), 1);
  EXPECT_EQ(DSLstarts().size(), 3u);
  DSLrecordStarts(&frameOf);
  EXPECT_TRUE(DSLstarts().empty());
}

}  // namespace
