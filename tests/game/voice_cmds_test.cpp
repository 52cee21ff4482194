// The system voices and the character table through their commands: exact
// weighted picks for fixed random states, named, last and any-kind
// variants, and the table's rows with their cut names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "scene/text/speakers.h"
#include "shared/fast_random.h"
#include "sound_script_fixture.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

namespace {

class VoiceCmdTest : public SoundScriptTest {
 protected:
  ScriptRunResult run(const std::string& body, uint32_t randomState = 1) {
    const std::vector<uint8_t> wav = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100)));
    ScriptSources files = {{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n"}};
    for (const char* n : {"va", "vb", "vc", "vd", "SEv"}) files[std::string("Sound/") + n + ".WAV"] = std::string(wav.begin(), wav.end());
    ScriptRunOptions o;
    o.afterStart = [randomState] {
      openSound();
      FastRandomState = randomState;
    };
    const ScriptRunResult r = TESTrunScripts(files, o);
    EXPECT_TRUE(r.started) << r.logText();
    return r;
  }
};

// Kind 5: variants 1 and 2 weigh 1, variant 3 weighs 2, variant 4 takes no
// part in the draw, variant 6 has no file.
const std::string kVoices =
    "SysVoice 0\nSysVoice 1, 5, 1, 1, 1, \"va\"\nSysVoice 1, 5, 2, 1, 1, \"vb\"\nSysVoice 1, 5, 3, 2, 1, \"vc\"\n"
    "SysVoice 1, 5, 4, 9, 0, \"vd\"\nSysVoice 1, 5, 6, 9, 1, \"\"\nSysVoice 1, 0, 1, 1, 1, \"va\"\n"
    "SysVoice 1, 5, 16, 1, 1, \"va\"\n";

TEST_F(VoiceCmdTest, WeightedDrawsAreExact) {
  // A random state for each draw 0-3 of four; draws 2 and 3 both fall on
  // the double weight.
  const int32_t want[4] = {1, 2, 3, 3};
  bool seen[4] = {};
  for (uint32_t state = 1; state < 1000; ++state) {
    FastRandomState = state;
    const uint32_t draw = RNDfast(4);
    if (seen[draw]) continue;
    seen[draw] = true;
    const ScriptRunResult r = run(kVoices + "SysVoice 16, 7, 5, -1, 300\nSysVoice 17, 301, 0", state);
    EXPECT_EQ(r.reg(300), want[draw]) << "draw " << draw;
    EXPECT_EQ(r.reg(301), 1) << "draw " << draw;
    EXPECT_EQ(SysVoiceTable[5][0].lastChoice, want[draw]);
    EXPECT_EQ(SysVoiceTable[0][0].lastChoice, want[draw]);
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(VoiceCmdTest, NamedLastAndAnyKindVariants) {
  const ScriptRunResult r = run(kVoices +
                                "SysVoice 16, 7, 5, -2, 300\nSysVoice 16, 7, 5, -3, 301\n"  // nothing played yet
                                "SysVoice 16, 7, 5, 4, 302\n"                             // not drawn, but named
                                "SysVoice 16, 7, 5, -2, 303\n"
                                "SysVoice 16, 7, 5, 6, 304\nSysVoice 16, 7, 5, 16, 305\nSysVoice 16, 7, 0, 1, 306\n"
                                "SysVoice 1, 9, 2, 1, 1, \"vb\"\nSysVoice 16, 7, 9, -3, 307\n"  // kind 9 has no 4
                                "SysVoice 1, 9, 4, 1, 1, \"vc\"\nSysVoice 16, 3, 9, -3, 308\n"
                                "SysVoice 16, 7, 8, -1, 309\n@310 = 55\nSysVoice 16, 32, 5, 1, 310");
  EXPECT_EQ(r.reg(300), 0);
  EXPECT_EQ(r.reg(301), 0);
  EXPECT_EQ(r.reg(302), 4);
  EXPECT_EQ(r.reg(303), 4);
  EXPECT_EQ(r.reg(304), 0);  // no file
  EXPECT_EQ(r.reg(305), 0);  // variant 16 was never set
  EXPECT_EQ(r.reg(306), 0);  // kind 0
  EXPECT_EQ(r.reg(307), 0);
  EXPECT_EQ(r.reg(308), 4);
  EXPECT_STREQ(PcmChannelTable[3].path, "Sound\\vc.WAV");
  EXPECT_EQ(r.reg(309), 0);   // a kind with nothing to draw
  EXPECT_EQ(r.reg(310), 55);  // a channel outside 0-31
  EXPECT_EQ(SysVoiceTable[0][1].kind, 0);
}

// A voice whose class is silenced is still found, so it counts as played.
TEST_F(VoiceCmdTest, ASilencedClassStillCountsAsPlayed) {
  const ScriptRunResult r = run(kVoices + "@900 = 0\n@901 = 4\n@902 = 4\nConfig 1, 0, 900, 901, 902\n"
                                          "SysVoice 16, 7, 5, 1, 300\nSysVoice 17, 301, 0");
  EXPECT_EQ(r.reg(300), 1);
  EXPECT_EQ(r.reg(301), 0);
  EXPECT_EQ(PcmChannelTable[7].format, 3);
}

TEST_F(VoiceCmdTest, CharacterRowsAndTheirNames) {
  const std::string long40(40, 'n');
  // 30 single bytes, then a double-byte character that would end past 31.
  const std::string split = std::string(30, 'a') + "\x95\\";
  const ScriptRunResult r = run("VoiceInit \"x\", \"y\", 11, 12, 13, 14\n"
                                "VoiceChrSet 9, 300, 0x85, 1, 2, 3, 4, \"Aki\", \"" + long40 + "\", \"" + split +
                                "\", \"d\", \"e\", \"f\", \"g\", \"h\"\n"
                                "VoiceChrSet 128, 1, 1, 1, 1, 1, 1, \"z\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\n"
                                "VoiceChrGet 100, 9, 0\nVoiceChrGet 101, 9, 1\nVoiceChrGet 102, 9, 5\n"
                                "@103 = 7\nVoiceChrGet 103, 9, 6\nVoiceChrGet 103, 128, 0\n"
                                "VoiceChrGet 4992, 9, 16\n@4993 = 5\nVoiceChrGet 4993, 9, 16\nVoiceChrGet -1, 9, 0");
  EXPECT_EQ(VoiceSettings[0], 11);
  EXPECT_EQ(VoiceSettings[3], 14);
  EXPECT_EQ(r.reg(100), 300);
  EXPECT_EQ(r.reg(101), 0x85);
  EXPECT_EQ(r.reg(102), 4);
  EXPECT_EQ(r.reg(103), 7);
  EXPECT_EQ(std::strlen(VoiceCharNames[9][1]), 31u);
  EXPECT_EQ(std::string(VoiceCharNames[9][2]), std::string(30, 'a'));
  EXPECT_STREQ(VoiceCharNames[9][7], "h");
  EXPECT_EQ(r.reg(4992), 0x00696B41);  // "Aki"
  EXPECT_EQ(r.reg(4993), 5);
}

}  // namespace
