// The sound commands through scripts over the manual audio pump: name
// resolution by class level, the PCM channel records, stops, volumes and
// positions, the music with its link, class volumes and format levels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "sound_script_fixture.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

namespace {

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// One second of a quiet WAV tone and of an Ogg ramp.
std::string wavFile() { return bytes(TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(44100, 100)))); }
std::string oggFile() { return bytes(TESToggEncode(TESTrampPcm(44100, 1), 1, 44100)); }

// What the channels did at the end of the last frame, before the harness
// closes the window and with it the device.
bool Sounding[PcmChannelCount];
int32_t Volumes[PcmChannelCount];

void probeChannels() {
  for (int ch = 0; ch < PcmChannelCount; ++ch) {
    uint32_t status = 0;
    Sounding[ch] = DSLgetStatus(ch, &status) && (status & SoundStatePlaying);
    Volumes[ch] = 1;
    MIXgetVolume(ch, &Volumes[ch]);
  }
}

bool playing(int ch) { return Sounding[ch]; }
int32_t volumeOf(int ch) { return Volumes[ch]; }

class SoundCmdTest : public SoundScriptTest {
 protected:

  // Runs `body` with the sound device open and the given files in the game
  // folder; afterFrame sees each frame.
  ScriptRunResult run(const std::string& body, ScriptSources files = {}, int frames = 1,
                      std::function<void(int)> afterFrame = nullptr, std::function<void()> afterStart = nullptr, bool idle = true) {
    files["_system.zjs"] = ":main\n" + body + (idle ? "\n:idle\nWait 1000\nJump \"idle\"\n" : "\n");
    ScriptRunOptions o;
    o.frames = frames;
    o.afterStart = [afterStart] {
      openSound();
      if (afterStart) afterStart();
    };
    o.afterFrame = [afterFrame, frames](int f) {
      if (afterFrame) afterFrame(f);
      if (f == frames - 1) probeChannels();
    };
    const ScriptRunResult r = TESTrunScripts(files, o);
    EXPECT_TRUE(r.started) << r.logText();
    return r;
  }
};

// Levels through Config 1 from registers 900-902 (voice, SE, BGM).
std::string levels(int voice, int se, int bgm) {
  return "@900 = " + std::to_string(voice) + "\n@901 = " + std::to_string(se) + "\n@902 = " + std::to_string(bgm) +
         "\nConfig 1, 0, 900, 901, 902\n";
}

TEST_F(SoundCmdTest, NamesResolveByClassLevelAndFiles) {
  struct Case {
    const char* what;
    std::string script;  // plays on channel 4
    ScriptSources files;
    int32_t format;
    const char* path;
    bool sounds;
  } cases[] = {
      {"SE name, WAV only", "PcmPlay 4, \"SEok\", -1, 0, 100, 100", {{"Sound/SEok.WAV", wavFile()}}, 3,
       "Sound\\SEok.WAV", true},
      {"voice .wav, only Ogg: decoded", "PcmPlay 4, \"vo.wav\", -1, 0, 100, 100", {{"Sound/vo.ogg", oggFile()}}, 3,
       "Sound\\vo.ogg", true},
      {"voice level 3, only Ogg: nothing", levels(3, 4, 4) + "PcmPlay 4, \"vo\", -1, 0, 100, 100",
       {{"Sound/vo.ogg", oggFile()}}, 0, "", false},
      {"voice level 0: recorded, silent", levels(0, 4, 4) + "PcmPlay 4, \"vo\", -1, 0, 100, 100",
       {{"Sound/vo.ogg", oggFile()}}, 4, "Sound\\vo.ogg", false},
      {"SE level 3 prefers WAV over Ogg", levels(4, 3, 4) + "PcmPlay 4, \"SEx\", -1, 0, 100, 100",
       {{"Sound/SEx.ogg", oggFile()}, {"Sound/SEx.WAV", wavFile()}}, 3, "Sound\\SEx.WAV", true},
      {"a folder is never tried under Sound", "PcmPlay 4, \"sub\\\\x\", -1, 0, 100, 100",
       {{"Sound/sub/x.WAV", wavFile()}}, 0, "", false},
      {"a folder name is tried as given", "PcmPlay 4, \"sub\\\\x\", -1, 0, 100, 100", {{"sub/x.WAV", wavFile()}},
       3, "sub\\x.WAV", true},
      {"MID falls to format 0, empty extension", "PcmPlay 4, \"mu\", -1, 0, 100, 100", {{"Sound/mu.MID", "MThd"}},
       0, "Sound\\mu.", false},
      {"another extension gives 0", "PcmPlay 4, \"note.txt\", -1, 0, 100, 100", {{"Sound/note.txt", "x"}}, 0, "",
       false},
      {"a broken WAV falls through", "PcmPlay 4, \"bad\", -1, 0, 100, 100", {{"Sound/bad.WAV", "RIFFjunk"}}, 0,
       "Sound\\bad.", false},
      {"double-byte name: extension after the pair", "PcmPlay 4, \"abc\x95\\\\.wav\", -1, 0, 100, 100",
       {{"Sound/abc\xE8\xA1\xA8.wav", wavFile()}}, 3, "Sound\\abc\x95\\.wav", true},
  };
  for (const auto& c : cases) {
    const ScriptRunResult r = run(c.script + "\nPcmGetPos 4, 300", c.files);
    EXPECT_EQ(PcmChannelTable[4].format, c.format) << c.what;
    EXPECT_STREQ(PcmChannelTable[4].path, c.path) << c.what;
    EXPECT_EQ(playing(4), c.sounds) << c.what;
    if (c.format != 0) {
      const ChannelReplayRecord want = {4, -1, 0, 100, 100};
      EXPECT_EQ(std::memcmp(&PcmChannelTable[4].replay[c.format], &want, sizeof want), 0) << c.what;
    }
    // A silent level-0 Ogg record reads -1 through the stream module.
    if (c.format == 0 || c.format == 4) {
      EXPECT_EQ(r.reg(300), -1) << c.what;
    }
  }
}

TEST_F(SoundCmdTest, LoadThenPlayLoadedAndPositionsByFormat) {
  const ScriptRunResult r =
      run("PcmLoad 6, \"SEok\"\n@301 = 1\nPcmLPlay 6, \"SEok\", -1, 0, 100, 100\nWait 1\nPcmGetPos 6, 300\n"
          "PcmLoad 8, \"vo\"\nPcmLPlay 8, \"vo\", -1, 0, 100, 100\nWait 1\nPcmGetPos 8, 302\n" +
              levels(1, 4, 4) + "PcmPlay 9, \"mu.MID\", -1, 0, 100, 100\n@303 = 77\nPcmGetPos 9, 303\nPcmGetPos 9, -1",
          {{"Sound/SEok.WAV", wavFile()}, {"Sound/vo.ogg", oggFile()}, {"Sound/mu.MID", "MThd"}}, 3,
          [](int f) {
            if (f == 0) HOSTpumpAudio(1000);
            if (f == 1) HOSTpumpAudio(500);
          });
  EXPECT_EQ(r.reg(300), 1000);  // WAV: the channel's play cursor
  EXPECT_EQ(r.reg(302), 500);   // an Ogg sound decoded into the channel
  EXPECT_EQ(PcmChannelTable[8].format, 3);
  EXPECT_EQ(PcmChannelTable[9].format, 2);  // MID at level 1: kept, no player
  EXPECT_EQ(r.reg(303), 77);
}

TEST_F(SoundCmdTest, StopsOneAllOrAllButOne) {
  auto playAll = [] {
    std::string s;
    for (int ch : {0, 1, 2, 5}) s += "PcmPlay " + std::to_string(ch) + ", \"SEok\", 0, 0, 100, 100\n";
    return s;
  };
  const ScriptSources files = {{"Sound/SEok.WAV", wavFile()}};
  struct Case {
    const char* stop;
    std::vector<bool> after;  // channels 0, 1, 2, 5
  } cases[] = {{"PcmStop 2", {true, true, false, true}},
               {"PcmStop -1", {false, false, false, false}},
               {"PcmStop -3", {false, true, false, false}}};
  for (const auto& c : cases) {
    run(playAll() + c.stop, files);
    const int chs[] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(playing(chs[i]), c.after[i]) << c.stop << " channel " << chs[i];
      EXPECT_EQ(PcmChannelTable[chs[i]].path[0] != 0, c.after[i]) << c.stop << " channel " << chs[i];
    }
  }
  // The music's channel among them stops as music.
  run("MPlay 5, \"bgm\", 0, 0, 100, 100\nPcmStop -1", {{"Sound/bgm.WAV", wavFile()}});
  EXPECT_FALSE(playing(5));
  EXPECT_EQ(MusicState.path[0], 0);
}

TEST_F(SoundCmdTest, RelativeVolumeAndItsReplayRecord) {
  const ScriptSources files = {{"Sound/SEok.WAV", wavFile()}};
  run("PcmPlay 3, \"SEok\", -1, 0, 80, 80\nPcmVol 3, 50, 50, 1", files);
  EXPECT_EQ(volumeOf(3), 40 * 100 - 10000);
  EXPECT_EQ(PcmChannelTable[3].replay[3].left, 80);
  run("PcmPlay 3, \"SEok\", -1, 0, 80, 80\nPcmVol 3, 50, 50, 0x80000001", files);
  EXPECT_EQ(volumeOf(3), 40 * 100 - 10000);
  EXPECT_EQ(PcmChannelTable[3].replay[3].left, 40);
  EXPECT_EQ(PcmChannelTable[3].replay[3].right, 40);
  // A class volume re-levels its sounds from their records; others stay.
  run("PcmPlay 3, \"SEok\", -1, 0, 80, 80\nPcmPlay 4, \"vo\", -1, 0, 100, 100\nSeMVol 50, 50", 
      {{"Sound/SEok.WAV", wavFile()}, {"Sound/vo.WAV", wavFile()}});
  EXPECT_EQ(volumeOf(3), 40 * 100 - 10000);
  EXPECT_EQ(volumeOf(4), 0);
}

// At level 0 a new sound is only recorded; the loop that played before must
// stop, or the new record's format would stop the wrong player.
TEST_F(SoundCmdTest, ALoopStopsAtLevelZero) {
  run("PcmPlay 3, \"SEloop\", 0, 0, 100, 100\n@500 = 1\n" + levels(4, 0, 4) +
          "PcmPlay 3, \"SEloop\", 0, 0, 100, 100\nPcmStop 3",
      {{"Sound/SEloop.ogg", oggFile()}});
  EXPECT_FALSE(playing(3));
  EXPECT_EQ(PcmChannelTable[3].format, 0);
}

TEST_F(SoundCmdTest, OutOfRangeNumbersDoNothing) {
  const ScriptRunResult r = run("PcmPlay 32, \"SEok\", -1, 0, 100, 100\nPcmPlay -5, \"SEok\", -1, 0, 100, 100\n"
                                "PcmLoad 40, \"SEok\"\nPcmVol 99, 1, 1, 0x80000000\n@10 = 5\nPcmGetPos 32, 10\n"
                                "MPlay 32, \"SEok\", 0, 0, 100, 100\nMGetPos 33, 10\nPcmGetPos 0, 5000",
                                {{"Sound/SEok.WAV", wavFile()}});
  EXPECT_EQ(r.reg(10), 5);
  EXPECT_EQ(MusicState.path[0], 0);
  for (const auto& c : PcmChannelTable) EXPECT_EQ(c.path[0], 0);
}

TEST_F(SoundCmdTest, MusicPlaysOnceAndStopsFromAnyChannel) {
  // A second MPlay of the current music keeps it going and only rewrites
  // the record.
  const ScriptRunResult r = run("MPlay 2, \"bgm\", 0, 0, 100, 100\nWait 1\nMPlay 2, \"bgm\", 0, 0, 90, 90\n"
                                "MGetPos 2, 300\nMStop 17\nMGetPos 2, 301",
                                {{"Sound/bgm.ogg", oggFile()}}, 2, [](int f) {
                                  if (f == 0) HOSTpumpAudio(4410);
                                });
  EXPECT_GE(r.reg(300), 4410);
  EXPECT_EQ(r.reg(301), -1);
  EXPECT_FALSE(playing(2));
  EXPECT_EQ(MusicState.format, 0);
}

TEST_F(SoundCmdTest, MusicVolumesFollowTheBgmClass) {
  run("MPlay 2, \"bgm\", 0, 0, 80, 80\nBgmMVol 50, 50", {{"Sound/bgm.WAV", wavFile()}});
  EXPECT_EQ(volumeOf(2), 40 * 100 - 10000);
  run("IFileSet 4, \"sound\\\\BGM\"\nMPlay 2, \"bgm\", 0, 0, 80, 80\nMVol 2, 50, 100, 0x80000001",
      {{"Sound/bgm.WAV", wavFile()}});
  EXPECT_EQ(volumeOf(2), 80 * 100 - 10000);  // the louder side; pan does the rest
  EXPECT_EQ(MusicState.replay[3].left, 40);
  EXPECT_EQ(MusicLink.replay.left, 40);
  EXPECT_EQ(MusicLink.replay.right, 80);
}

TEST_F(SoundCmdTest, MusicLinksToItsRegisteredFile) {
  struct Case {
    const char* registered;
    int32_t fileId;
  } cases[] = {{"sound\\\\BGM_title", 8}, {"Sound\\\\bgm_title.ogg", 8}, {"Sound\\\\bgm", 0}, {"bgm_title", 0}};
  for (const auto& c : cases) {
    run(std::string("IFileSet 3, \"other\"\nIFileSet 7, \"") + c.registered +
            "\"\nMPlay 2, \"bgm_title\", 5, 90, 70, 60",
        {{"Sound/bgm_title.ogg", oggFile()}});
    EXPECT_EQ(MusicLink.fileId, c.fileId) << c.registered;
    if (c.fileId) {
      const ChannelReplayRecord want = {2, 5, 90, 70, 60};
      EXPECT_EQ(MusicLink.format, 4) << c.registered;
      EXPECT_EQ(std::memcmp(&MusicLink.replay, &want, sizeof want), 0) << c.registered;
    }
  }
  // A load links the channel only; a stop clears the link.
  run("IFileSet 7, \"Sound\\\\bgm_title\"\nMLoad 3, \"bgm_title\"", {{"Sound/bgm_title.ogg", oggFile()}});
  EXPECT_EQ(MusicLink.fileId, 8);
  EXPECT_EQ(MusicLink.replay.channel, 3);
  EXPECT_EQ(MusicLink.replay.left, 0);
  run("IFileSet 7, \"Sound\\\\bgm_title\"\nMLoad 3, \"bgm_title\"\nMLPlay 3, \"bgm_title\", -1, 0, 100, 100\n"
      "MStop 0",
      {{"Sound/bgm_title.ogg", oggFile()}});
  EXPECT_EQ(MusicLink.fileId, 0);
}

TEST_F(SoundCmdTest, FormatLevelsReadAndReopenTheMusic) {
  const ScriptSources both = {{"Sound/bgm.ogg", oggFile()}, {"Sound/bgm.WAV", wavFile()}};
  // Operation 0 reads the levels.
  ScriptRunResult r = run(levels(2, 3, 1) + "Config 0, 0, 910, 911, 912", both);
  EXPECT_EQ(r.reg(910), 2);
  EXPECT_EQ(r.reg(911), 3);
  EXPECT_EQ(r.reg(912), 1);
  // A lower BGM level re-opens the music as WAV on its channel, and the
  // re-opened music is the one a stop finds.
  run("MPlay 6, \"bgm\", -1, 0, 100, 100\n" + levels(4, 4, 3), both);
  EXPECT_EQ(MusicState.format, 3);
  EXPECT_STREQ(MusicState.path, "Sound\\bgm.WAV");
  EXPECT_TRUE(playing(6));
  EXPECT_EQ(SNDmusicChannel(), 6);
  run("MPlay 6, \"bgm\", -1, 0, 100, 100\n" + levels(4, 4, 3) + "MStop 0", both);
  EXPECT_FALSE(playing(6));
  EXPECT_EQ(MusicState.path[0], 0);
  // Operation 3 changes the level and leaves the music as it is.
  run("MPlay 6, \"bgm\", -1, 0, 100, 100\n@902 = 3\nConfig 3, 0, -1, -1, 902", both);
  EXPECT_EQ(MusicState.format, 4);
  EXPECT_EQ(SoundClassTable.formatLevels[2], 3);
  // Then a level-0 play of other music stops the old one first.
  run("MPlay 6, \"bgm\", -1, 0, 100, 100\n@902 = 0\nConfig 3, 0, -1, -1, 902\nMPlay 7, \"bgm2\", -1, 0, 100, 100",
      {{"Sound/bgm.WAV", wavFile()}, {"Sound/bgm2.WAV", wavFile()}});
  EXPECT_FALSE(playing(6));
  EXPECT_STREQ(MusicState.path, "Sound\\bgm2.WAV");
}

// Operation 2 always restarts the looping effect of registers 40-49 and
// re-opens the music, even with the levels unchanged.
TEST_F(SoundCmdTest, OperationTwoRestartsTheLoopingEffect) {
  const std::string name = "@40 = 0x6F6F6C45\n@41 = 0x70\n";  // "Eloop": a voice-class name
  run(name + "@45 = 9\n@46 = 0\n@47 = 0\n@48 = 100\n@49 = 100\n" + levels(4, 4, 4) +
          "@900 = 4\nConfig 2, 0, 900, 900, 900",
      {{"Sound/Eloop.WAV", wavFile()}});
  EXPECT_TRUE(playing(9));
  EXPECT_STREQ(PcmChannelTable[9].path, "Sound\\Eloop.WAV");
  // A channel outside 0-31 in register 45 starts nothing.
  run(name + "@45 = 32\n@900 = 4\nConfig 2, 0, 900, 900, 900", {{"Sound/Eloop.WAV", wavFile()}});
  for (const auto& c : PcmChannelTable) EXPECT_EQ(c.path[0], 0);
}

// The device made again keeps every record; the effects of channels 29-31
// are not loaded again.
TEST_F(SoundCmdTest, SndInitKeepsTheRecords) {
  run("PcmLoad 29, \"SEcancel\"\nMPlay 2, \"bgm\", 0, 0, 100, 100\nSndInit\nPcmPlay 3, \"SEok\", -1, 0, 100, 100",
      {{"Sound/SEcancel.WAV", wavFile()}, {"Sound/SEok.WAV", wavFile()}, {"Sound/bgm.WAV", wavFile()}});
  EXPECT_TRUE(playing(3));
  EXPECT_FALSE(playing(2));
  EXPECT_STREQ(PcmChannelTable[29].path, "Sound\\SEcancel.WAV");
  EXPECT_EQ(MusicState.format, 3);
}

// While the running task re-displays a page the commands take their
// arguments and change nothing; the next line still runs.
TEST_F(SoundCmdTest, ARedisplayedPageSoundsNothing) {
  const ScriptRunResult r =
      run("PcmPlay 3, \"SEok\", -1, 0, 100, 100\nPcmLoad 4, \"SEok\"\nMPlay 2, \"SEok\", 0, 0, 100, 100\n"
          "SeMVol 10, 10\nBgmMVol 10, 10\n" + levels(1, 1, 1) +
          "SysVoice 1, 5, 1, 1, 1, \"SEok\"\nVoiceInit \"\", \"\", 1, 2, 3, 4\n"
          "VoiceChrSet 1, 2, 3, 4, 5, 6, 7, \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\"\n"
          "@300 = 1",
          {{"Sound/SEok.WAV", wavFile()}}, 1, nullptr, [] {
            PlayModeFlags |= 0x2;
            ReplayTask = 1500;
          },
          false);  // a re-display does not wait, so the script ends instead
  EXPECT_EQ(r.reg(300), 1);
  for (const auto& c : PcmChannelTable) EXPECT_EQ(c.path[0], 0);
  EXPECT_EQ(MusicState.path[0], 0);
  EXPECT_EQ(SoundClassTable.volumes[1][0], 100);
  EXPECT_EQ(SoundClassTable.volumes[2][0], 100);
  EXPECT_EQ(SoundClassTable.formatLevels[0], 4);
  EXPECT_EQ(SysVoiceTable[5][1].kind, 0);
  EXPECT_EQ(VoiceSettings[0], 0);
  EXPECT_EQ(VoiceCharIds[1], 0);
}

}  // namespace
