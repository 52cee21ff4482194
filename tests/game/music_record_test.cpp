// The page's music record through scripts: the format and path that IMPlay
// records by the BGM level and the current music, its registered link, and
// IMStop, which drops only the link.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/snapshot_block.h"
#include "platform/display/scenario_files.h"
#include "platform/sound/sound_class.h"
#include "play_fixture.h"
#include "scene/sound/music.h"
#include "sound_script_fixture.h"
#include "support/sound_fixture.h"

namespace {

// Copies byte for byte through the iterators, so the zero bytes inside a sound file survive in the
// string that ScriptSources carries.
std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string wavFile() { return bytes(TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100)))); }
std::string oggFile() { return bytes(TESToggEncode(TESTrampPcm(4410, 1), 1, 44100)); }

// Entry 1 names m2 (id 7); entry 2 has no id; entry 3 names M1 (id 42).
void registerFiles() {
  // An id is left unset for entry 2, whose name is the exact match for m1.ogg. The first case
  // still expects id 42, so the lookup must pass over an entry without an id and match M1.OGG
  // regardless of case.
  ScenarioFileIds[1] = 7;
  std::strcpy(ScenarioFileNames[1], "Sound\\m2.WAV");
  std::strcpy(ScenarioFileNames[2], "Sound\\m1.ogg");
  ScenarioFileIds[3] = 42;
  std::strcpy(ScenarioFileNames[3], "Sound\\M1.OGG");
}

// Stands in for music recorded earlier. It sets only the path and format, leaving the replay
// records and the link as they are.
void currentMusic(const char* path, int32_t format) {
  std::strcpy(MusicState.path, path);
  MusicState.format = format;
}

// The public using-declaration lets runMusic, a free function, call the fixture's openSound.
class MusicRecordTest : public SoundScriptTest {
 public:
  using SoundScriptTest::openSound;
};

// Copies taken while the engine is running, so the tests can compare them after the run. The block
// must be at least as large as MusicLinkRecord, because the comparisons read that many bytes from
// it.
struct Recorded {
  MusicStateRec state;
  MusicLinkRecord link;
  uint8_t block[28];
};

// Runs the script as the body of main and returns the state after the last frame, since each frame
// overwrites the previous copy.
Recorded runMusic(const std::string& script, int level, const ScriptSources& files,
                  const std::function<void()>& setup = nullptr) {
  Recorded out{};
  ScriptRunOptions o;
  o.afterStart = [&] {
    // The Ogg module tells whether an Ogg file is one.
    MusicRecordTest::openSound();
    registerFiles();
    SoundClassTable.formatLevels[SoundClassBGM] = level;
    // Runs last, so a case can replace anything prepared above before the script's first command.
    if (setup) setup();
  };
  o.afterFrame = [&](int) {
    out.state = MusicState;
    out.link = MusicLink;
    // As the next page start captures it.
    SAVtakeSnapshot();
    std::memcpy(out.block, SnapshotBlock + SnapshotMusicAt, sizeof out.block);
  };
  ScriptSources sources = files;
  sources["_system.zjs"] = ":main\n" + script + "\n";
  const ScriptRunResult r = TESTrunScripts(sources, o);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(r.started) << r.logText();
  return out;
}

TEST_F(MusicRecordTest, FormatPathAndLinkByLevelAndCurrentMusic) {
  const ScriptSources all = {{"Sound/m1.ogg", oggFile()},   {"Sound/m2.WAV", wavFile()},
                             {"Sound/m3.MID", "MThd"},      {"Sound/m4.txt", "text"},
                             {"Sound/m5.DA", "track"}};
  const ScriptSources oggOnly = {{"Sound/m1.ogg", oggFile()}};
  // The files member is a reference, so the source maps above must outlive the table. A fileId of
  // 0 means that no link is expected.
  struct Case {
    const char* what;
    std::string name;
    int level;
    const ScriptSources& files;
    std::function<void()> setup;
    int32_t format;
    const char* path;
    int32_t fileId;
  };
  // A path that no case plays: finding it unchanged afterwards proves that IMPlay recorded
  // nothing.
  const auto was = [] { currentMusic("Sound\\old.ogg", 4); };
  const std::vector<Case> cases = {
      {"ogg", "m1", 4, all, nullptr, 4, "Sound\\m1.ogg", 42},
      {"WAV", "m2", 4, all, nullptr, 3, "Sound\\m2.WAV", 7},
      {"WAV at level 3", "m2", 3, all, nullptr, 3, "Sound\\m2.WAV", 7},
      {"MID, not the music: DA", "m3", 4, all, nullptr, 1, "Sound\\m3.DA", 0},
      {"MID at level 2", "m3", 2, all, nullptr, 1, "Sound\\m3.DA", 0},
      {"MID, the music: kept", "m3", 4, all, [] { currentMusic("Sound\\M3.mid", 2); }, 2, "Sound\\m3.MID", 0},
      {"MID, the music in another format", "m3", 4, all, [] { currentMusic("Sound\\m3.MID", 3); }, 1,
       "Sound\\m3.DA", 0},
      {"MID at level 0: no rule", "m3", 0, all, nullptr, 2, "Sound\\m3.MID", 0},
      {"DA, not the music: no extension", "m5.DA", 4, all, nullptr, 0, "Sound\\m5", 0},
      {"DA, the music: kept", "m5.DA", 4, all, [] { currentMusic("Sound\\m5.da", 1); }, 1, "Sound\\m5.DA", 0},
      {"level 3, only Ogg: nothing", "m1", 3, oggOnly, was, 4, "Sound\\old.ogg", 0},
      {"MID at level 1: nothing", "m3", 1, all, was, 4, "Sound\\old.ogg", 0},
      {"another extension: nothing", "m4.txt", 4, all, was, 4, "Sound\\old.ogg", 0},
      {"no name: nothing", "", 4, all, was, 4, "Sound\\old.ogg", 0},
  };
  for (const Case& c : cases) {
    const Recorded r = runMusic("IMPlay 3, \"" + c.name + "\", 10, 20, 80, 90", c.level, c.files, c.setup);
    EXPECT_EQ(r.state.format, c.format) << c.what;
    EXPECT_STREQ(r.state.path, c.path) << c.what;
    EXPECT_EQ(r.link.fileId, c.fileId) << c.what;
    const bool recorded = std::strcmp(c.path, "Sound\\old.ogg") != 0;
    // The arguments of IMPlay without the name: 3, then 10, 20, 80, 90. The state keeps one such
    // record per format, so an Ogg play is looked up in replay[4].
    const ChannelReplayRecord replay = {3, 10, 20, 80, 90};
    if (recorded) {
      EXPECT_EQ(std::memcmp(&r.state.replay[c.format], &replay, sizeof replay), 0) << c.what;
    }
    // Without a file id the whole link must be zero, format and replay included, even where the
    // path was recorded.
    const MusicLinkRecord want = c.fileId ? MusicLinkRecord{c.fileId, c.format, replay} : MusicLinkRecord{};
    EXPECT_EQ(std::memcmp(&r.link, &want, sizeof want), 0) << c.what;
    EXPECT_EQ(std::memcmp(r.block, &want, sizeof want), 0) << c.what << ": the snapshot's music";
  }
}

TEST_F(MusicRecordTest, StoppingDropsOnlyTheLink) {
  // A MID that is the music keeps its format after a stop, which leaves the path.
  const Recorded r = runMusic("IMPlay 3, \"m1\", 10, 20, 80, 90\nIMStop 0", 4, {{"Sound/m1.ogg", oggFile()}});
  EXPECT_STREQ(r.state.path, "Sound\\m1.ogg");
  EXPECT_EQ(r.state.format, 4);
  const MusicLinkRecord none{};
  EXPECT_EQ(std::memcmp(&r.link, &none, sizeof none), 0);
  // The second IMPlay shows what the stop left behind. The path still matches m3.MID with format
  // 2, so the format stays 2; a cleared path would give format 1 and m3.DA. Its arguments replace
  // the first play's in replay[2].
  const Recorded mid = runMusic("IMPlay 2, \"m3\", 0, 0, 100, 100\nIMStop 0\nIMPlay 3, \"m3\", 1, 2, 3, 4", 4,
                                {{"Sound/m3.MID", "MThd"}}, [] { currentMusic("Sound\\m3.MID", 2); });
  EXPECT_EQ(mid.state.format, 2);
  EXPECT_STREQ(mid.state.path, "Sound\\m3.MID");
  const ChannelReplayRecord last = {3, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(&mid.state.replay[2], &last, sizeof last), 0);
}

TEST_F(MusicRecordTest, ARedisplayRecordsNothing) {
  const Recorded r = runMusic("IMPlay 3, \"m1\", 10, 20, 80, 90\nIMStop 0", 4, {{"Sound/m1.ogg", oggFile()}}, [] {
    currentMusic("Sound\\old.ogg", 4);
    // Id 9 belongs to no registered file, so finding it afterwards shows that IMPlay did not write
    // 42 and IMStop did not clear the link.
    MusicLink = {9, 4, {1, 2, 3, 4, 5}};
    TESTreplayInMain(false);
  });
  EXPECT_STREQ(r.state.path, "Sound\\old.ogg");
  EXPECT_EQ(r.link.fileId, 9);
}

}  // namespace
