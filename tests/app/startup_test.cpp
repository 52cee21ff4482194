// The order of start-up and shutdown, the failure codes and their clean-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "game/adventure/globaldata.h"
#include "game/adventure/snapshot_ring.h"
#include "game/adventure/syscmd.h"
#include "shared/calllog.h"
#include "app/entry.h"
#include "shared/environment.h"
#include "platform/display/display.h"
#include "app/runner.h"
#include "app/window.h"
#include "scene/text/text_settings.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "script/vm/vm.h"
#include "platform/host/audio.h"
#include "platform/files/files.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "shared/settings.h"
#include "support/engine_fixture.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"
#include "support/process.h"
#include "support/script_image.h"
#include "support/sound_fixture.h"

namespace {

// Every start loads Script/_system.zjs from the game folder: one that waits
// a frame at a time for ever.
class StartupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The script must never run out: the end of the main script destroys the window, and the
    // engine would then stop before the frame count a test asks for.
    writeMain(":start\nWait 1\nJump \"start\"\n");
  }
  // Replaces the start-up script. The compiled copies in ScrBin are removed first, so that a start
  // has to compile the new text and cannot pick up the result of an earlier one.
  void writeMain(const std::string& text) {
    std::filesystem::remove_all(dir_.path() / "ScrBin");
    std::filesystem::create_directories(dir_.path() / "Script");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before an engine start reads it.
    std::ofstream(dir_.path() / "Script" / "_system.zjs", std::ios::binary) << text;
  }
  // One complete start, run and shutdown through WinMain. The frame limit is what ends the loop,
  // and the instance lock is off so that a run neither waits on nor disturbs another copy on the
  // same machine.
  int runEngine(long frames) {
    QuitAfterFrames = frames;
    EntryOptions o;
    o.gameFolder = dir_.str();
    o.instanceLock = false;
    return WinMain(o);
  }
  // GoogleTest builds a new fixture object for each test, so scripts, archives and ring files do
  // not pass from one test to another. Several starts within one test do share the folder.
  TempDir dir_;
};

// With an add-on 5 and a system archive (holding one nested archive) beside
// the program: each mount starts at the running total of slots filled.
const std::vector<std::string> kMounts = {
    "FPKmount(QARN_AD9.fpk,0,0)", "FPKmount(QARN_AD8.fpk,0,0)", "FPKmount(QARN_AD7.fpk,0,0)",
    "FPKmount(QARN_AD6.fpk,0,0)", "FPKmount(QARN_AD5.fpk,0,0)", "FPKmount(QARN_AD4.fpk,0,1)",
    "FPKmount(QARN_AD3.fpk,0,1)", "FPKmount(QARN_AD2.fpk,0,1)", "FPKmount(QARN_AD1.fpk,0,1)",
    "FPKmount(QARN_Sys.fpk,1,1)", "FPKmount(QARN_Grp.fpk,1,3)", "FPKmount(QARN_Snd.fpk,1,3)",
    "FPKmount(QARN_Vo1.fpk,1,3)", "FPKmount(QARN_Bgm.fpk,1,3)",
};

// The start-up steps, in order and with their exact arguments. The filter in
// OrderOfMountsStartAndEnd keeps repeats over the whole run, shutdown included, so a step that is
// logged twice fails the comparison just as a missing one does. The mouse goes to 400,300, the
// middle of the 800 x 600 screen.
const std::vector<std::string> kStart = {
    "DSLcreate(2048)",
    "OGGstartup",
    "DXGLinit(800,600,32,0x300)",
    "DXGLsetFov(0.25)",
    "DXGLsetCamera(0.0,0.0,0.0,20.0,0.5235988,0.7853982,0.0)",
    "DRAWselectKernels",
    "ShowWindow",
    "INPinit",
    "warpMouse(400,300)",
    "MOVinit",
    "IMEattach",
    "imeDefaults",
    "SCRinit",
    "SCRstartMain(_system.zjs)",
    "RNDseedFast",
    "RNDmtSeedFromTime",
    "DXGLloadSurf(998,cur.fbx,0,-1)",
    "DXGLloadSurf(999,cur.fbx,0,-1)",
    "DXGLmakeSurf(997,800,600,0)",
    "SNDloadPcm(SEcmove,31)",
    "SNDloadPcm(SEok,30)",
    "SNDloadPcm(SEcancel,29)",
    "flushKeys",
};

// The shutdown steps in order, made by SYSend. The archives are unmounted after them, as the last
// call of WinMain.
const std::vector<std::string> kEnd = {"SCRterm", "IMEdetach", "MOVterm", "DXGLterm", "HideWindow",
                                       "OGGshutdown", "DSLrelease", "INPterm"};

// Returns up to n entries starting at the first one equal to from. The end is clipped to the list,
// so a match near the end gives a shorter result.
std::vector<std::string> slice(const std::vector<std::string>& all, const std::string& from, size_t n) {
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == from) return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                                        all.begin() + static_cast<long>(std::min(all.size(), i + n)));
  // No match gives an empty list, which fails a comparison with the expected calls instead of
  // passing unnoticed.
  return {};
}

TEST_F(StartupTest, OrderOfMountsStartAndEnd) {
  // The slot numbers in kMounts follow from these two archives. This one fills one slot, so the
  // mounts after it start at 1; the system archive and the one nested in it fill two more, so the
  // rest start at 3. Names with no file behind them add nothing.
  ASSERT_TRUE(FpkWriter().add("a.txt", "add-on").write((dir_.path() / "QARN_AD5.fpk").string()));
  FpkWriter inner;
  inner.add("b.txt", "nested");
  ASSERT_TRUE(FpkWriter().add("c.txt", "system").nest("IN.FPK", inner).write((dir_.path() / "QARN_Sys.fpk").string()));
  EXPECT_EQ(runEngine(3), ExitNormal);
  auto calls = TESTcalls();
  // Taken as a slice, not filtered, so the three key and stamp calls must follow each other with
  // nothing recorded in between.
  EXPECT_EQ(slice(calls, "FILEsetKeyMode(0)", 3),
            (std::vector<std::string>{"FILEsetKeyMode(0)", "FILEsetKey(0x5A3C96E1)", "FILEsetStampMode(2)"}));
  EXPECT_EQ(TESTcallsMatching({"FPKmount"}), kMounts);
  EXPECT_EQ(FpkSlotCount, 3);
  // Only the steps themselves, not what each step calls on its way.
  auto stepsOf = [&calls](const std::vector<std::string>& list) {
    // Walks the recorded calls, not the list, so the result keeps the order in which things really
    // happened.
    std::vector<std::string> steps;
    for (const auto& c : calls)
      if (std::find(list.begin(), list.end(), c) != list.end()) steps.push_back(c);
    return steps;
  };
  EXPECT_EQ(stepsOf(kStart), kStart);
  EXPECT_EQ(stepsOf(kEnd), kEnd);
  EXPECT_EQ(calls.back(), "FPKunmountAll");
  // Three frames ran, then the fourth saw the quit register.
  EXPECT_EQ(LogicalFrameCount, 3);
  EXPECT_EQ(EngineRunning, 0);
}

TEST_F(StartupTest, TheSoundDeviceBufferFollowsTheSetting) {
  HOSTsettings().audioFrames = 2048;
  EXPECT_EQ(runEngine(0), ExitNormal);
  EXPECT_EQ(HOSTaudioFrames(), 2048);
  // A second start in the same process with another size: the setting has to be taken at each
  // start, not kept from the first.
  HOSTsettings().audioFrames = 512;
  EXPECT_EQ(runEngine(0), ExitNormal);
  EXPECT_EQ(HOSTaudioFrames(), 512);
}

TEST_F(StartupTest, SavedSettingsAreTakenBeforeTheWindow) {
  EXPECT_EQ(runEngine(0), ExitNormal);
  EXPECT_EQ(SAVgetGlobalFlag(11), 1);
  EXPECT_EQ(RegisterFile[9], 1);
  EXPECT_EQ(TextSmoothOff, 0);
  EXPECT_EQ(RegisterFile[8], 0);
  EXPECT_EQ(GlobalSaveEnabled, 0);
  EXPECT_EQ(PlayModeFlags, 0x1000100u);  // the skip and automatic keys are live
  // This folder can be written, so the writable and the current folder are the same. With a
  // read-only game folder the writable one becomes Q:\USER.
  EXPECT_EQ(std::string(WritableFolder), "Q:\\GAME");
  EXPECT_EQ(std::string(CurrentFolder), "Q:\\GAME");
  EXPECT_EQ(AltFolder[0], 0);
}

TEST_F(StartupTest, FullScreenFlagChoosesTheDisplayFlags) {
  SAVsetGlobalFlag(21);
  EXPECT_EQ(runEngine(0), ExitNormal);
  // 0x304 is the windowed 0x300 with bit 4 added, the bit that the window tests look for in
  // DisplayDevice.flags after a switch to full screen.
  EXPECT_EQ(TESTcallsMatching({"DXGLinit"}), std::vector<std::string>{"DXGLinit(800,600,32,0x304)"});
  // Shutdown left full screen and kept the choice for the next start.
  EXPECT_EQ(FullScreenFlag, 0);
  EXPECT_EQ(SAVgetGlobalFlag(21), 1);
}

TEST_F(StartupTest, FailuresGiveTheirCodesAndCleanUp) {
  // Each row breaks one stage of the start. The last column tells whether the unmount must be the
  // final call: a missing game folder ends the start without it, while the later failures have to
  // undo the mounts.
  struct Case {
    const char* what;
    int code;
    bool unmounts;
  } cases[] = {{"DXGLinit", ExitNoEngine, true}, {"main script", ExitNoEngine, true},
               {"window", ExitNoWindow, true}, {"folder", ExitNoEnvironment, false}};
  for (const auto& c : cases) {
    TESTresetEngine();
    std::string what = c.what;
    EntryOptions o;
    o.gameFolder = dir_.str();
    o.instanceLock = false;
    if (what == "window") TESTvideo().failCreate_ = true;
    else if (what == "DXGLinit") DXGLhostModes().clear();  // no mode of the screen size
    else if (what == "folder") o.gameFolder = dir_.str() + "/missing";
    else if (what == "main script") writeMain("Wiat 1\n");  // does not compile
    else CALLsetResult(c.what, 0);
    EXPECT_EQ(WinMain(o), c.code) << what;
    auto calls = TESTcalls();
    EXPECT_EQ(!calls.empty() && calls.back() == "FPKunmountAll", c.unmounts) << what;
    // A start that failed must not go through the full shutdown, whatever stage it reached.
    EXPECT_TRUE(TESTcallsMatching({"SCRterm", "DXGLterm"}).empty()) << what;
    if (what == "main script") {
      // A script that fails to compile must leave no compiled file behind for a later start to
      // load.
      EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ScrBin" / "_system.zjx"));
    }
    // These two are put back by hand after each row, so that one row's failure does not carry over
    // to the next.
    TESTvideo().failCreate_ = false;
    DXGLhostModes() = {DXGLdefaultHostMode()};
  }
}

TEST_F(StartupTest, SecondCopyIsRefused) {
  TempDir runtime;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may overwrite the string that getenv pointed to. After
  // that, old is used just to tell whether the variable was set at all.
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
  // Another copy holds the lock.
  int fd = open((runtime.str() + "/TELVORA_GAMES_CLASS.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // flock ties the lock to the open file and not to the process, so this test can play the other
  // copy and hold the lock against a start in its own process.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  // The lock option keeps its default here, unlike in runEngine, which switches it off.
  EntryOptions o;
  o.gameFolder = dir_.str();
  EXPECT_EQ(WinMain(o), ExitAnotherCopy);
  EXPECT_TRUE(TESTcallsMatching({"FPKmount", "FPKunmountAll"}).empty());
  close(fd);
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

// The folder's permissions stand in through the access checks, so that this
// holds for root too.
TEST_F(StartupTest, ReadOnlyGameFolderWritesToTheUserFolder) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.str().c_str());
  // Refuses write access while the engine runs. It is lifted straight after the run, before any
  // check looks at the file system.
  TESTdenyAccess(W_OK);
  const int status = runEngine(3);
  TESTdenyAccess(0);
  EXPECT_EQ(status, ExitNormal);
  EXPECT_EQ(std::string(WritableFolder), "Q:\\USER");
  // The folder key is built from the canonical path, with symbolic links resolved, so the expected
  // name holds even when the temporary folder is reached through a link.
  const std::filesystem::path user =
      data.path() / "qarn" / HOSTuserFolderKey(std::filesystem::canonical(dir_.path()).string());
  EXPECT_EQ(HostUserFolder, user.string());
  // The compiled start-up script went to this game's user folder only.
  EXPECT_TRUE(std::filesystem::is_regular_file(user / "ScrBin" / "_system.zjx"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ScrBin"));
}

TEST_F(StartupTest, UnreadableGameFolderEndsTheStart) {
  // Reading and searching a folder are separate permissions, and the lack of either one must end
  // the start.
  for (int denied : {R_OK, X_OK}) {
    TESTdenyAccess(denied);
    testing::internal::CaptureStderr();
    const int status = runEngine(3);
    const std::string said = testing::internal::GetCapturedStderr();
    // Lifted before the checks, so that the existence test below sees the real folder.
    TESTdenyAccess(0);
    EXPECT_EQ(status, ExitNoEnvironment) << denied;
    EXPECT_EQ(SYSexitStatus(status), 17);
    EXPECT_NE(said.find("may not be read"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ScrBin"));
  }
}

TEST_F(StartupTest, ExitStatusMapping) {
  // Six codes with six different statuses. All of them are below 256, because a POSIX parent gets
  // just the low eight bits of an exit status.
  struct Case {
    int code, status;
  } cases[] = {{ExitNormal, 0}, {ExitAnotherCopy, 1}, {ExitComFailed, 16},
               {ExitNoEnvironment, 17}, {ExitNoWindow, 18}, {ExitNoEngine, 19}};
  for (const auto& c : cases) EXPECT_EQ(SYSexitStatus(c.code), c.status) << c.code;
}

// The farewell voice: the code's kind and variant, and a bounded wait.
TEST_F(StartupTest, ExitVoiceVariants) {
  // How the rows read: from 100 up, the last two digits are the kind and the rest the variant, so
  // 305 gives 5 and 3, and 1207 gives 7 and 12. Below 100 the code itself is the kind and value 27
  // the variant, with 1 turned into -1. A negative code loses its sign, and there a value of 1
  // becomes -3: -4 gives 4 and -3.
  struct Case {
    int32_t code, value27;
    const char* call;
  } cases[] = {
      {5, 0, "SNDplaySysVoice(7,5,0)"},     {5, 1, "SNDplaySysVoice(7,5,-1)"},
      {5, 3, "SNDplaySysVoice(7,5,3)"},     {-4, 1, "SNDplaySysVoice(7,4,-3)"},
      {-4, 2, "SNDplaySysVoice(7,4,2)"},    {305, 1, "SNDplaySysVoice(7,5,3)"},
      {1207, 0, "SNDplaySysVoice(7,7,12)"}, {99, 1, "SNDplaySysVoice(7,99,-1)"},
  };
  for (const auto& c : cases) {
    // Must come before the two settings below, since it puts the engine state back. After the loop
    // the same reset leaves no farewell code, and then no voice may play.
    TESTresetEngine();
    ExitVoiceCode = c.code;
    SAVsetGlobalValue(27, c.value27);
    SYSend(0);
    EXPECT_EQ(TESTcallsMatching({"SNDplaySysVoice"}), std::vector<std::string>{c.call}) << c.code;
  }
  TESTresetEngine();
  SYSend(0);
  EXPECT_TRUE(TESTcallsMatching({"SNDplaySysVoice"}).empty());
}

// The farewell voice plays on channel 7, and shutdown waits on that channel:
// nothing pumps the manual device, so this voice never ends.
TEST_F(StartupTest, ShutdownStopsWaitingForAVoiceThatNeverEnds) {
  HOSTsetAudioBackend(AudioBackend::Manual);
  std::filesystem::create_directories(dir_.path() / "Sound");
  // 4410 mono samples at 44100 Hz last a tenth of a second.
  const std::vector<uint8_t> wav = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100)));
  std::ofstream(dir_.path() / "Sound" / "vo_bye.WAV", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  TESTuseGameFolder(dir_.str());
  ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
  SoundAvailable = 1;
  SNDsetSysVoice(3, 2, 1, 1, "vo_bye");
  // Kind 3, variant 2, by the split into hundreds and remainder that the table above shows. It has
  // to match the voice registered on the line before.
  ExitVoiceCode = 203;
  uint64_t before = HOSTclock().nowMs();
  SYSend(0);
  uint64_t waited = HOSTclock().nowMs() - before;
  // The backend and folder settings outlive the fixture object, so they are put back before the
  // checks.
  HOSTsetAudioBackend(AudioBackend::Automatic);
  HostGameFolder.clear();
  FILEforgetFolders();
  // Shows that the voice was really given to the channel; without it the measured wait would prove
  // nothing about a voice that never ends.
  EXPECT_STREQ(PcmChannelTable[SysVoiceChannel].path, "Sound\\vo_bye.WAV");
  EXPECT_GE(waited, static_cast<uint64_t>(ExitVoiceWaitMs));
  // The 20 ms leave room for a wait that goes in steps and passes its limit by part of one.
  EXPECT_LT(waited, static_cast<uint64_t>(ExitVoiceWaitMs) + 20);
  // Giving up on the voice must not cut the shutdown short: its last step is still reached.
  EXPECT_EQ(TESTcalls().back(), "INPterm");
}

TEST_F(StartupTest, ShutdownPushesARingEntryWhenAsked) {
  TESTuseGameFolder(dir_.str());
  RegisterFile[23] = 0x10000;
  // Before any capture there is nothing to push.
  SYSend(0);
  EXPECT_EQ(SnapshotRing.top, 0);
  // Slot 0x10000's file shares name set 2 but never the ring's name.
  std::ofstream(dir_.path() / "00", std::ios::binary) << "slot";
  TESTresetEngine();
  TESTuseGameFolder(dir_.str());
  RegisterFile[23] = 0x10000;
  // A marker value set before the capture, looked for in the ring's copy further down.
  RegisterFile[7] = 41;
  ASSERT_EQ(SAVtakeSnapshot(), 1);
  SYSend(0);
  ASSERT_EQ(SnapshotRing.top, 1);
  EXPECT_EQ(RingPushLatch, 1);
  EXPECT_EQ(std::memcmp(SnapshotRing.blocks[0], SnapshotBlock, SnapshotBlockSize), 0);
  int32_t stored;
  // Registers are four bytes each, so register 7 starts 28 bytes into the register area. memcpy is
  // used because the block is plain bytes with no promised alignment.
  std::memcpy(&stored, SnapshotRing.blocks[0] + SnapshotRegistersAt + 4 * 7, 4);
  EXPECT_EQ(stored, 41);
  // The whole ring is written under its own name; the slot file stays.
  const std::filesystem::path ring = dir_.path() / "RING";
  ASSERT_TRUE(std::filesystem::exists(ring));
  // The size is the same fixed one with a single entry in the ring, so it does not tell how many
  // are filled.
  EXPECT_EQ(std::filesystem::file_size(ring), RingFileSize);
  EXPECT_EQ(TESTreadFile((dir_.path() / "00").string()), "slot");
  std::string bytes = TESTreadFile(ring.string());
  // Cleared so that the values checked after decoding must come from the file and not from the
  // push above.
  SnapshotRing.top = 0;
  RingPushLatch = 0;
  // A null result means success here. The decoder takes a pointer to writable bytes, hence the
  // private copy of the file in a string.
  ASSERT_EQ(SAVdecodeRing(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())), nullptr);
  EXPECT_EQ(SnapshotRing.top, 1);
  EXPECT_EQ(SnapshotRing.position, 1);
  EXPECT_EQ(RingPushLatch, 1);
  EXPECT_EQ(std::memcmp(SnapshotRing.blocks[0], SnapshotBlock, SnapshotBlockSize), 0);
}

}  // namespace
