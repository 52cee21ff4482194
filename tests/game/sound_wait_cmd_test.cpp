// SEKWaitSet through scripts: the key-wait mask by every arithmetic code, the
// four channels (not given: -1), and the voice-sound test that reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_fixture.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/speakers.h"
#include "sound_script_fixture.h"
#include "support/sound_fixture.h"

namespace {

using SoundWaitCmdTest = SoundScriptTest;

// Each case starts from a mask of 6. Codes 0 to 4 set, or, clear, and, and xor: 6 with bit 2
// cleared is 4, and 6 xor 5 is 3. Codes 16 to 20 add, subtract, multiply, divide and take the
// remainder, with a zero divisor giving 0; 34 and 35 multiply and divide too. Code 5 writes the
// mask to the register named, and 99 leaves the mask alone.
TEST_F(SoundWaitCmdTest, TheMaskByEveryCode) {
  struct Case {
    int32_t code, value;
    uint32_t mask;
    int32_t reg300;
  } cases[] = {
      {0, 1, 1, 0},   {1, 1, 7, 0},   {2, 2, 4, 0},    {3, 3, 2, 0},    {4, 5, 3, 0},
      {16, 3, 9, 0},  {17, 7, 0xFFFFFFFF, 0},          {18, 3, 18, 0},  {34, -1, 0xFFFFFFFA, 0},
      {19, -4, 0xFFFFFFFF, 0},        {19, 0, 0, 0},   {20, 4, 2, 0},   {20, 0, 0, 0},
      {35, 4, 1, 0},  {35, 0, 0, 0},  {5, 300, 6, 6},  {99, 5000, 6, 0}, {99, -1, 6, 0},
  };
  for (const Case& c : cases) {
    const std::string what = "code " + std::to_string(c.code) + ", " + std::to_string(c.value);
    uint32_t mask = 0;
    const ScriptRunResult r = TESTrunPlayScript(
        "SEKWaitSet " + std::to_string(c.code) + ", " + std::to_string(c.value) + ", 20",
        [] {
          SeKeyWaitMask = 6;
          // A leftover channel in the second slot, which must turn into -1 because the command
          // names only channel 20.
          SeKeyWaitValues[1] = 9;
        },
        [&] { mask = SeKeyWaitMask; });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(mask, c.mask) << what;
    EXPECT_EQ(r.reg(300), c.reg300) << what;
    // Every code sets the channels.
    EXPECT_EQ(SeKeyWaitValues[0], 20) << what;
    EXPECT_EQ(SeKeyWaitValues[1], -1) << what;
  }
}

// The tone sounds on channel 20 throughout, so the answer depends on whether 20 is among the four
// channels and whether the mask fits an unread page.
TEST_F(SoundWaitCmdTest, TheChannelsNamedAreTheOnesTested) {
  const auto wav = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(44100, 100)));
  struct Case {
    std::string set;
    int32_t playing;  // SNDisPlaying(-1) on an unread page
    std::vector<int32_t> values;
  };
  const std::vector<Case> cases = {
      {"SEKWaitSet 0, 1, 20", 1, {20, -1, -1, -1}},
      {"SEKWaitSet 0, 1, 21, 22, 23, 20", 1, {21, 22, 23, 20}},
      {"SEKWaitSet 0, 1, 21, 22", 0, {21, 22, -1, -1}},
      {"SEKWaitSet 0, 1", 0, {-1, -1, -1, -1}},
      {"SEKWaitSet 0, 2, 20", 0, {20, -1, -1, -1}},  // read pages only
  };
  for (const Case& c : cases) {
    int32_t playing = -1;
    ScriptRunOptions o;
    o.afterStart = [] {
      openSound();
      TESTresetPageWords();
      PageRead = 0;
    };
    // Asked after the frame, while the script sits in its long wait and the device is still open.
    o.afterFrame = [&](int) { playing = SNDisPlaying(-1); };
    const ScriptRunResult r = TESTrunScripts(
        {{"_system.zjs", ":main\nPcmPlay 20, \"tone\", -1, 0, 100, 100\n" + c.set + "\nWait 1000\n"},
         {"Sound/tone.WAV", std::string(wav.begin(), wav.end())}},
        o);
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(playing, c.playing) << c.set;
    EXPECT_EQ(std::vector<int32_t>(SeKeyWaitValues, SeKeyWaitValues + VoiceSlotCount), c.values) << c.set;
  }
}

}  // namespace
