// Loads through scripts: a page saved in one run and loaded in the next over
// the same game folder, where the main task restarts, the ring's loads, and
// every refused save leaving the game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/adventure/cell_menu.h"
#include "game/adventure/cursor.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/page_index.h"
#include "game/adventure/pages.h"
#include "game/adventure/restore.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "game/simulation/calendar_cells.h"
#include "game/simulation/calendar_view.h"
#include "game/simulation/event_schedule.h"
#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "platform/host/audio.h"
#include "platform/sound/ogg_module.h"
#include "scene/effects/snapshots.h"
#include "scene/effects/chips.h"
#include "scene/sound/music.h"
#include "scene/stand/stand.h"
#include "scene/text/message_window.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/appinfo.h"
#include "shared/registers.h"
#include "sound_script_fixture.h"
#include "support/engine_fixture.h"
#include "support/page_info_writer.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

namespace {

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& v) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}
// The start-up's scrambler settings, as the harness does not run it.
void startUpScrambler() {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(0);
}

std::vector<uint8_t> pixelsOf(int slot) {
  const SurfRec* r = SURFget(slot);
  if (!r) return {};
  const uint8_t* p = DXGLlock(slot, 1);
  std::vector<uint8_t> out;
  for (int y = 0; y < r->height; ++y) out.insert(out.end(), p + y * r->pitch, p + y * r->pitch + r->width * 4);
  DXGLlock(slot, 0);
  return out;
}

// The scene a page is saved from: a picture, a blend onto it, a colour
// filter, a pair whose partner is keep entry 0, a cell with a script and
// effect parameters,
// music, the page statements (7, then 8 continuing it) and a call target.
// What every run's start-up sets: the registry, the keep lists, the index.
const char* const StartUp =
    "IFileSet 10, \"_system.zjs\"\nIFileSet 11, \"other.zjs\"\n"
    "IFileSet 1, \"Graph\\\\bg.bmp\"\nIFileSet 2, \"Graph\\\\over.bmp\"\nIFileSet 3, \"Graph\\\\alpha.bmp\"\nIFileSet 4, \"Sound\\\\bgm\"\n"
    "ISurfSet 22\nISurfSet 20\nISurfSet 21\nIChrSet 5\nIPageInit\n";

// The scene a page is saved from: a picture, a blend onto it, a colour
// filter, a pair whose partner is keep entry 0, a cell with a script and
// effect parameters,
// music, the page statements (7, then 8 continuing it) and a call target.
const std::string SceneScript = std::string(":main\n") + StartUp +
    "LoadPic 20, \"bg.bmp\"\nLoadPicAdd 20, 1, 1, \"over.bmp\"\n"
    "SMake 21, 8, 8\nLoadPic 22, \"bg.bmp\"\nColFilter 22, 22, 128, 17\nLoadPicAddA 21, 22, 2, 0, \"over.bmp\", \"alpha.bmp\"\n"
    "CMake 5, 20, 0, 0, 4, 4, 10, 20\nCExtDraw 5, 3\nCExtPrm 5, 0, 77, 0\nCAnime 5, \"task\"\n"
    "MPlay 2, \"bgm\", 0, 0, 80, 80\n"
    "@0 = 11\n@1999 = 12\n@2000 = 13\n"
    ":page\n"
    "IPageStart 7\n"
    "Wait 1\n"
    "@500 = @500 + 1\n"
    "IPageStart 8, 1\n"
    "Wait 1\n"
    "@501 = @501 + 1\n"
    "ISave 0\n"
    "@999 = 1\n"
    ":idle\nWait 1000\nJump \"idle\"\n"
    ":task\n@3000 = @3000 + 1\nWait 1\nJump \"task\"\n"
    ":after\n@700 = @700 + 1\nReturn\n";

ScriptSources sceneFiles() {
  std::vector<uint32_t> bg(64), over(16), alpha(16, 0x808080u);
  for (size_t i = 0; i < bg.size(); ++i) bg[i] = 0x102030u + static_cast<uint32_t>(i) * 0x030201u;
  for (size_t i = 0; i < over.size(); ++i) over[i] = 0x80FF0000u | static_cast<uint32_t>(i) * 0x10u;
  return {{"_system.zjs", SceneScript},
          {"other.zjs", ":main\nWait 1000\n:after2\n@701 = 1\nReturn\n"},
          {"Graph/bg.bmp", bytes(BMPTencode(8, 8, 24, bg))},
          {"Graph/over.bmp", bytes(BMPTencode(4, 4, 32, over))},
          {"Graph/alpha.bmp", bytes(BMPTencode(4, 4, 24, alpha))},
          {"Sound/bgm.ogg", bytes(TESToggEncode(TESTrampPcm(44100, 1), 1, 44100))}};
}

// The offset of a page's statement in the main module, as the page start
// stores it.
int32_t pageOffset(uint32_t page) {
  const ScriptSlot* s = SCRslotRecord(CellTable[MainTaskId]->taskModule);
  return static_cast<int32_t>(PAGEstartOp(s, page) * static_cast<int64_t>(sizeof(ScriptOp)));
}

// What the page starts would have recorded: the page, its offset, and a
// history that ends with the group up to the page (7, then 8), earlier
// pages of no registered module before it.
void startPage(uint32_t page, int historyCount) {
  CurrentPage = static_cast<int32_t>(page);
  PageStartOffset = pageOffset(page);
  HistoryCount = historyCount;
  for (int i = 0; i < historyCount; ++i) {
    const auto fromEnd = static_cast<uint32_t>(historyCount - 1 - i);
    PageHistory[i] = fromEnd <= page - 7 ? page - fromEnd : static_cast<uint32_t>(i + 1);
  }
}

std::vector<uint32_t> liveHistory() { return {PageHistory, PageHistory + std::max(HistoryCount, 0)}; }

// Whether every entry of `want` occurs in `calls`, in that order.
bool inOrder(const std::vector<std::string>& calls, const std::vector<std::string>& want) {
  size_t k = 0;
  for (const std::string& c : calls)
    if (k < want.size() && c == want[k]) ++k;
  return k == want.size();
}

struct SurfLog {
  uint32_t counts[3];
  uint32_t ids[12];
  SurfRestoreRecord ops[12];
};
SurfLog liveLog() {
  SurfLog l;
  std::memcpy(l.counts, SurfRestoreCounts, sizeof l.counts);
  std::memcpy(l.ids, SurfRestoreFileIds, sizeof l.ids);
  std::memcpy(l.ops, SurfRestoreLog, sizeof l.ops);
  return l;
}

// The event lists and the calendar screen's records, with bytes in every
// field (and past the count) that the block's checks accept.
void fillEventsAndCalendar() {
  for (int l = 0; l < EvtListCount; ++l) {
    EvtSchedule.counts[l] = 3 + l;
    for (int e = 0; e < EvtListEntries; ++e) {
      EvtSchedule.rows[l][e] = l * EvtListEntries + e;
      EvtSchedule.values[l][e] = -7 * (l + 1) * (e + 1);
    }
    for (int c = 0; c < EvtCategoryCount; ++c) EvtSchedule.counters[l][c] = 0x01010101 * (c + 1) + l;
  }
  std::memset(&CalendarCells, 0x5A, sizeof CalendarCells);
  CalendarCells.count = 2;
  CalendarCells.records[0] = {CalKindBackground, 5, 1, -1, CalBackgroundCell, CalShown, 3, 1, 0, 0, 9};
  CalendarCells.records[1] = {CalKindIcon + 2, 1023, 16, 128, CalIconCell + 2, CalLeaving, 8, 0, 1, 1, 0};
}
std::vector<uint8_t> eventsAndCalendar() {
  std::vector<uint8_t> v(sizeof EvtSchedule + sizeof CalendarCells);
  std::memcpy(v.data(), &EvtSchedule, sizeof EvtSchedule);
  std::memcpy(v.data() + sizeof EvtSchedule, &CalendarCells, sizeof CalendarCells);
  return v;
}

struct Saved {
  uint32_t pageOffsets[9];  // the index's, for index files of later builds
  std::vector<uint8_t> events;  // the event lists and the calendar records
  MenuStateRecord menu;
  SurfLog log;
  std::vector<uint8_t> surfaces[3];
  MessageWindow window;
};

class LoadTest : public SoundScriptTest {
 protected:
  // The first run: the scene, its page saved into slot 0 once frame
  // `saveFrame` has passed the page's statement.
  Saved saveScene(const TempDir& game, uint32_t page, int historyCount = 3) {
    const int saveFrame = page == 7 ? 0 : 1;
    startUpScrambler();
    Saved saved{};
    ScriptRunOptions o;
    o.gameFolder = game.str();
    o.frames = 3;
    o.afterStart = [] { openSound(); };
    o.afterFrame = [&](int f) {
      if (f != saveFrame) return;
      startPage(page, historyCount);
      std::memcpy(saved.pageOffsets, PageCodeOffsets, sizeof saved.pageOffsets);
      std::memcpy(&RegisterFile[40], "SEloop", 7);
      for (int i = 0; i < 5; ++i) RegisterFile[45 + i] = 3 + i;
      std::strcpy(CursorName, "Cursor\\arrow.cur");
      MessageWindowTable[2].penX = 33;
      saved.window = MessageWindowTable[2];
      CellTable[5]->textPosition = 9;
      // Two long moves on registers: slot 0's keys reach a looping one, so
      // the load ends its step; slot 1's end first and its step goes on.
      STANDsetBinding(0, 0, 4100);
      for (int k : {2, 3, 4}) StandKeyTable[k] = StandKey{0x2011, k == 3 ? StandLoops : 0u, {}};
      const int32_t keys0[8] = {2, 3, -1, -1, -1, -1, -1, -1}, keys1[8] = {4, -1, -1, -1, -1, -1, -1, -1};
      const int32_t durations[8] = {100, 100, 0, 0, 0, 0, 0, 0};
      for (int i = 0; i < StandSlotCount; ++i) STANDstop(i);
      STANDstart(0, keys0, durations);
      STANDstart(0, keys1, durations);
      fillEventsAndCalendar();
      saved.events = eventsAndCalendar();
      // A menu open at the page: two items on cell 5, one pinned.
      MenuState = {};
      MenuState.itemCells[0] = MenuState.itemCells[1] = 5;
      MenuState.itemValues[0] = 1;
      MenuState.itemValues[1] = 2;
      MenuState.itemStatus[0] = MenuItemDefined;
      MenuState.itemStatus[1] = MenuItemDefined | MenuItemPinned;
      MenuState.activeCells[0] = 5;
      MenuState.activeCount = 1;
      saved.menu = MenuState;
      SAVtakeSnapshot();
      saved.log = liveLog();
      for (int i = 0; i < 3; ++i) saved.surfaces[i] = pixelsOf(20 + i);
    };
    const ScriptRunResult r = TESTrunScripts(sceneFiles(), o);
    EXPECT_EQ(r.reg(999), 1) << r.logText();
    EXPECT_TRUE(std::filesystem::exists(game.path() / "Save" / "QARN_s00.dat"));
    return saved;
  }

  // The second run: `body` in its own main file, then `check` once the
  // frame after the request has run.
  ScriptRunResult load(const TempDir& game, const std::string& body, const std::function<void()>& check,
                       int frames = 2, const ScriptSources& extra = {},
                       const std::function<void()>& afterStart = nullptr) {
    startUpScrambler();
    ScriptSources files = sceneFiles();
    files["load.zjs"] = std::string(":main\n") + StartUp + "@2000 = 77\n@0 = 5\n" + body +
                        "\nWait 1\n@998 = 1\n:idle2\nWait 1000\nJump \"idle2\"\n:after3\n@702 = 1\nReturn\n";
    for (const auto& [name, text] : extra) files[name] = text;
    ScriptRunOptions o;
    o.gameFolder = game.str();
    o.main = "load.zjs";
    o.frames = frames;
    o.afterStart = [&] {
      openSound();
      if (afterStart) afterStart();
    };
    o.afterFrame = [&](int f) {
      if (f == 1 && check) check();
    };
    return TESTrunScripts(files, o);
  }
};

TEST_F(LoadTest, ASavedPageComesBackInTheNextRun) {
  TempDir game;
  const Saved saved = saveScene(game, 7);
  int pauses = -1;
  int32_t cellX = 0, params0 = 0, owner = -1, chips = -1, step0 = -1, step1 = -1;
  uint32_t textPosition = 1, stand0 = 0, stand1 = 0;
  std::vector<uint32_t> history;
  bool taskListed = false;
  std::vector<uint8_t> surfaces[3], events;
  MenuStateRecord menu{};
  MenuRunWords menuRun{};
  SurfLog log{};
  std::vector<std::string> calls;
  std::string music;
  int musicChannel = -1;
  int32_t musicAt = -1, musicPumped = -1;
  MessageWindow window{};
  const ScriptRunResult r = load(game, "ILoad 0", [&] {
    pauses = DXGLloaderPauses();
    events = eventsAndCalendar();
    menu = MenuState;
    menuRun = MenuRun;
    log = liveLog();
    for (int i = 0; i < 3; ++i) surfaces[i] = pixelsOf(20 + i);
    if (const CellRecord* c = CELLget(5)) {
      cellX = c->x;
      params0 = ExtParamTable[c->effectRecord].params[0];
      owner = static_cast<int32_t>(ExtParamTable[c->effectRecord].owner);
      taskListed = CELLtaskIndex(5) >= 0;
      textPosition = c->textPosition;
    }
    chips = ChipTable.liveCount;
    stand0 = StandSlotTable[0].slotFlags;
    stand1 = StandSlotTable[1].slotFlags;
    step0 = StandSlotTable[0].step;
    step1 = StandSlotTable[1].step;
    history = liveHistory();
    window = MessageWindowTable[2];
    music = MusicState.path;
    musicChannel = SNDmusicChannel();
    musicAt = OGGgetPos(musicChannel);
    HOSTpumpAudio(4410);
    musicPumped = OGGgetPos(musicChannel);
    calls = TESTcallsMatching({"SNDplayPcm", "INPloadCursor", "INPupdateCursor", "STANDupdate"});
  }, 3, {}, [] {
    // Nothing of the first run's lists is left for the load to find, and
    // the flow the load replaces has a menu running with item 1 armed.
    EvtSchedule = {};
    CalendarCells = {};
    MenuState = {};
    MenuRun = {1, 1};
  });
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(0), 11) << r.logText();
  EXPECT_EQ(r.reg(1999), 12);
  EXPECT_EQ(r.reg(2000), 77);  // above the saved registers
  EXPECT_EQ(r.reg(998), 0);    // the load replaced the flow
  EXPECT_EQ(r.reg(500), 1);    // the page ran on from its statement
  EXPECT_GE(r.reg(3000), 1);   // the cell's script runs again
  EXPECT_EQ(cellX, 10);
  EXPECT_EQ(params0, 77);
  EXPECT_EQ(owner, 5);
  EXPECT_TRUE(taskListed);
  EXPECT_EQ(textPosition, 0u);
  EXPECT_EQ(chips, 0);  // no emitter was saved
  EXPECT_NE(stand0 & StandActive, 0u);
  EXPECT_NE(stand1 & StandActive, 0u);
  EXPECT_EQ(step0, 1);  // the load ended the step before the looping key
  EXPECT_EQ(step1, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(saved.surfaces[i].empty()) << i;
    EXPECT_EQ(surfaces[i], saved.surfaces[i]) << "surface " << 20 + i;
  }
  // The replays log themselves: the log is the saved one again, once over.
  EXPECT_EQ(std::memcmp(&log, &saved.log, sizeof log), 0);
  EXPECT_EQ(saved.log.counts[2], 2u);
  EXPECT_EQ(saved.log.ids[1], 0xFFFFFFFFu);  // the filter
  EXPECT_EQ(saved.log.ops[9].word4, 0u);  // the pair's partner is entry 0
  EXPECT_EQ(pauses, 0);
  // The page's menu comes back, its run to begin again.
  EXPECT_EQ(std::memcmp(&menu, &saved.menu, sizeof menu), 0);
  EXPECT_EQ(menuRun.started, 0);
  EXPECT_EQ(menuRun.armed, -1);
  ASSERT_EQ(saved.events.size(), 4760u);
  EXPECT_EQ(events, saved.events);
  // Lowered by the page, which records itself again when it restarts: the
  // history as it was when the page began.
  EXPECT_EQ(history, (std::vector<uint32_t>{1, 2, 7}));
  EXPECT_EQ(std::memcmp(&window, &saved.window, sizeof window), 0);
  EXPECT_NE(music.find("bgm"), std::string::npos) << music;
  // Restarted from its start on its own channel, which plays.
  EXPECT_EQ(musicChannel, 2);
  EXPECT_EQ(musicAt, 0);
  EXPECT_EQ(musicPumped, 4410);
  const std::vector<std::string> expected = {"SNDplayPcm(SEloop,3,4,5,6,7)",
                                             "INPloadCursor(Cursor\\arrow.cur)", "INPupdateCursor(1)",
                                             "STANDupdate(0,-1)"};
  EXPECT_TRUE(inOrder(calls, expected)) << ::testing::PrintToString(calls);
  EXPECT_EQ(SlotTimeTable[0].month, 1);
  EXPECT_TRUE(r.boxes.empty());
}

// Where the main task goes on after a load: a continuation page restarts at
// its group's first page; a call after the load runs first and returns to
// the page, in the file named or the one the command ran in; a missing
// label keeps the page.
TEST_F(LoadTest, TheMainTaskRestartsAtItsPageOrTheCallAfterTheLoad) {
  struct Case {
    const char* what;
    uint32_t page;
    const char* request;
    int32_t page7Passes;  // @500 once the page ran on
    int marker;           // the register the call sets, or 0
    bool box;
    int history = 3;
    // Once the restarted page began (the page's first wait holds page 8
    // off); the lowering keeps a page that is not found again (in another
    // module) from counting twice.
    std::vector<uint32_t> historyAfter = {1, 2, 7};
    bool pageSevenElsewhere = false;  // an index that puts page 7 into another module
  } cases[] = {
      {"a group does not reach into another module", 8, "ILoad 0", 1, 0, false, 3, {1, 7, 8}, true},
      {"page 7", 7, "ILoad 0", 1, 0, false},
      {"an empty history stays empty", 7, "ILoad 0", 1, 0, false, 0, {7}},
      {"page 8 continues page 7", 8, "ILoad 0", 2, 0, false, 3, {1, 7}},
      {"call in the main file", 7, "ILoadCall 0, \"_system\", \"after\"", 1, 700, false},
      {"call in another file", 7, "ILoadCall 0, \"other.zjs\", \"after2\"", 1, 701, false},
      {"call in the file of the command", 7, "ILoadCall 0, \"\", \"after3\"", 1, 702, false},
      {"a missing label keeps the page", 7, "ILoadCall 0, \"\", \"nowhere\"", 1, 0, true},
  };
  for (const Case& c : cases) {
    TempDir game;
    const Saved saved = saveScene(game, c.page, c.history);
    ScriptSources index;
    if (c.pageSevenElsewhere)
      index["ScrBin/PageInfo"] =
          bytes(PAGETencode({{7, 12, saved.pageOffsets[7], 0}, {8, 11, saved.pageOffsets[8], 1}}));
    std::string callFile = "x";
    std::vector<uint32_t> history;
    const ScriptRunResult r = load(game, c.request, [&] {
      callFile = LoadCallFile;
      history = liveHistory();
    }, 4, index);
    EXPECT_EQ(history, c.historyAfter) << c.what;
    EXPECT_EQ(r.reg(0), 11) << c.what << "\n" << r.logText();
    EXPECT_EQ(r.reg(500), c.page7Passes) << c.what;
    EXPECT_EQ(r.reg(998), 0) << c.what;
    for (int m : {700, 701, 702}) EXPECT_EQ(r.reg(m), m == c.marker ? 1 : 0) << c.what << " @" << m;
    EXPECT_EQ(callFile, "") << c.what;
    EXPECT_EQ(r.boxes.size(), c.box ? 1u : 0u) << c.what;
  }
}

// A damaged, foreign or stale save is refused with a log line and a box,
// and the game goes on as it was: its registers, its cell and surface, no
// restore step run; only the slot's month changes.
TEST_F(LoadTest, RefusedSaves) {
  TempDir game;
  saveScene(game, 7);
  const auto file = game.path() / "Save" / "QARN_s00.dat";
  const std::vector<uint8_t> good = readFile(file);
  ASSERT_EQ(good.size(), SlotFileSize);
  // The stored file with its block changed and its checksum made to agree.
  const auto patched = [&](const std::function<void(uint8_t*)>& change) {
    startUpScrambler();
    std::vector<uint8_t> v = good;
    uint32_t size = SlotFileSize;
    EXPECT_EQ(FILEunscramble(v.data(), &size, 0), 1);
    change(v.data() + SlotFileBlockAt);
    uint32_t sum = 0;
    for (size_t i = SlotFileBlockAt; i < SlotFilePlainSize; i += 4) {
      uint32_t w;
      std::memcpy(&w, v.data() + i, 4);
      sum += w;
    }
    std::memcpy(v.data(), &sum, 4);
    FILEsetStamp(0);
    EXPECT_EQ(FILEscramble(v.data(), &size, 0, SlotFileSize), 1);
    return v;
  };
  const auto put = [](size_t at, int32_t value) {
    return [at, value](uint8_t* b) { std::memcpy(b + at, &value, 4); };
  };
  const int32_t stackDepth50 = SnapshotCallDepthsAt + 4 * OutsideListStack;
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good, flipped = good, older(good.begin(), good.end() - 4000);
  longer.push_back(0);
  flipped[777] ^= 0x10;
  const size_t cell0 = SnapshotCellsAt;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
    ScriptSources sources;
  } cases[] = {
      {"truncated", shorter, "wrong size", {}},
      {"extended", longer, "wrong size", {}},
      {"one flipped byte", flipped, "wrong checksum", {}},
      {"wrong magic", patched([](uint8_t*) {}), "wrong magic", {}},
      {"an earlier block size", older, "wrong size", {}},
      {"a cell position past its module",
       patched(put(cell0 + 192, 0x100000)), "a cell position lies outside its module", {}},
      {"a page frame naming a module that is gone",
       patched([](uint8_t* b) {
         int32_t depth;
         std::memcpy(&depth, b + SnapshotCallDepthsAt + 4 * OutsideListStack, 4);
         std::strcpy(reinterpret_cast<char*>(b + SnapshotCallStacksAt +
                                             (OutsideListStack * CallStackDepth + depth - 1) * sizeof(SnapCallFrame)),
                     "gone.zjs");
       }),
       "the page's module does not load", {}},
      {"a stale page index offset", good, "the page lies outside its module",
       {{"ScrBin/PageInfo", bytes(PAGETencode({{7, 11, 0x7FFF8, 0}}))}}},
      {"a page the index does not hold", patched(put(SnapshotCurrentPageAt, 9)), "the page lies outside its module", {}},
      {"history count", patched(put(SnapshotHistoryCountAt, 8001)), "history count", {}},
      {"page kind", patched(put(SnapshotPageKindAt, 16)), "page kind", {}},
      {"current page", patched(put(SnapshotCurrentPageAt, 24000)), "current page", {}},
      {"call depth", patched(put(SnapshotCallDepthsAt, 33)), "call depth", {}},
      {"page frame", patched(put(stackDepth50, 0)), "page frame missing", {}},
      {"cursor name", patched([](uint8_t* b) { std::memset(b + SnapshotCursorNameAt, 'a', SnapshotNameSize); }),
       "cursor name", {}},
      {"cell effect kind", patched(put(cell0 + 100, 49)), "cell effect kind", {}},
      {"surface log count", patched(put(SnapshotSurfCountsAt, 5)), "surface log count", {}},
      {"hide list count", patched(put(SnapshotHideCountAt, 33)), "hide list count", {}},
      {"menu active count", patched(put(SnapshotMenuActiveCountAt, 17)), "menu active count", {}},
      {"a calendar record of kind 0x1500", patched(put(SnapshotCalendarAt, 0x1500)),
       "a calendar record of an unknown kind", {}},
      {"a calendar record on cell 600", patched(put(SnapshotCalendarAt + 16, 600)),
       "a calendar record names a cell not of its kind", {}},
  };
  for (const Case& c : cases) {
    writeFile(file, c.bytes);
    // Name set 1 with another magic reads the same file as foreign.
    const std::string body = std::string(std::string(c.what) == "wrong magic"
                                             ? "IFNameSet 1, \"Save\", \"QARN_s\", \"dat\", \"OTHERMAG\"\n"
                                             : "") +
                             "SMake 30, 4, 4\nCMake 6, 30\nILoad 0";
    bool cell = false, surface = false;
    std::vector<std::string> calls;
    SysTime slotTime{};
    const ScriptRunResult r = load(
        game, body,
        [&] {
          cell = CELLget(6) != nullptr;
          surface = SURFget(30) != nullptr;
          calls = TESTcallsMatching({"STANDupdate(0", "STANDreset", "INPloadCursor", "SNDplayPcm"});
          slotTime = SlotTimeTable[0];
        },
        2, c.sources);
    EXPECT_NE(r.logText().find(std::string("SAVload: slot 0x0 refused (") + c.reason + ")"), std::string::npos)
        << c.what << "\n" << r.logText();
    EXPECT_EQ(r.reg(998), 1) << c.what;  // the game went on
    EXPECT_EQ(r.reg(0), 5) << c.what;
    EXPECT_TRUE(cell && surface) << c.what;
    EXPECT_TRUE(calls.empty()) << c.what << ::testing::PrintToString(calls);
    EXPECT_EQ(slotTime.month, 0) << c.what;
    ASSERT_EQ(r.boxes.size(), 1u) << c.what;
    EXPECT_EQ(r.boxes[0].text, "Cannot load save data 'Save\\QARN_s00.dat'") << c.what;
    EXPECT_EQ(r.boxes[0].caption, APPtitle()) << c.what;
    std::filesystem::remove(game.path() / "ScrBin" / "PageInfo");
  }
  // A missing file is refused without a box.
  std::filesystem::remove(file);
  const ScriptRunResult r = load(game, "ILoad 0", nullptr);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(r.reg(998), 1);
  EXPECT_NE(r.logText().find("SAVload: slot 0x0 refused (missing)"), std::string::npos) << r.logText();
}

// Ring entries by number from the newest: loading entry 2 of 4 moves the
// ring's position behind it and holds the latch, so the restarted page
// cannot push and the next page's push replaces the two newer entries. A
// slot load empties the ring.
TEST_F(LoadTest, RingLoadsAndSlotLoadsEmptyingTheRing) {
  TempDir game;
  saveScene(game, 7);
  const std::vector<uint8_t> block(SnapshotBlock, SnapshotBlock + SnapshotBlockSize);
  const auto fillRing = [&] {
    for (int i = 0; i < 4; ++i) {
      std::memcpy(SnapshotRing.blocks[i], block.data(), SnapshotBlockSize);
      const int32_t marker = 100 + i;
      std::memcpy(SnapshotRing.blocks[i] + SnapshotRegistersAt, &marker, 4);
    }
    SnapshotRing.top = SnapshotRing.position = 4;
    RingPushLatch = 1;
  };
  int32_t position = 0, top = 0, latch = 0, pushed = 0, next = 0, topAfter = 0;
  ScriptRunResult r = load(
      game, "ILoad 8388610",
      [&] {
        position = SnapshotRing.position;
        top = SnapshotRing.top;
        latch = RingPushLatch;
        pushed = SAVpushRing();
        // The next page that is no continuation re-arms it.
        RingPushLatch = 0;
        next = SAVpushRing();
        topAfter = SnapshotRing.top;
      },
      2, {}, fillRing);
  EXPECT_EQ(r.reg(0), 101) << r.logText();  // entry 2 from the newest of 4 is block 1
  EXPECT_EQ(r.reg(998), 0);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(latch, 1);  // -1 from the load, 1 from the restarted page
  EXPECT_EQ(pushed, -1);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(topAfter, 3);
  EXPECT_EQ(SlotTimeTable[0].month, 0);  // a ring load leaves the slot times

  // Entry 4 of 4 does not exist: refused without a box.
  r = load(game, "ILoad 8388612", [&] { top = SnapshotRing.top; }, 2, {}, fillRing);
  EXPECT_EQ(r.reg(998), 1);
  EXPECT_EQ(top, 4);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_NE(r.logText().find("SAVload: slot 0x800004 refused (no such ring entry)"), std::string::npos);

  r = load(
      game, "ILoad 0",
      [&] {
        position = SnapshotRing.position;
        top = SnapshotRing.top;
        latch = RingPushLatch;
      },
      2, {}, fillRing);
  EXPECT_EQ(r.reg(0), 11) << r.logText();
  EXPECT_EQ(position, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(latch, 0);
}

// The request words: a negative slot only raises bit 25, a slot with bits
// 24-30 starts nothing, ILoad forgets a call that ILoadCall set.
TEST_F(LoadTest, LoadRequestWords) {
  struct Case {
    const char* body;
    uint32_t mask;
    const char* callLabel;
  } cases[] = {
      {"ILoad -5", 1u << 25, ""},
      {"ILoad 0x1000005", 0, ""},
      {"ILoadCall 0x40000000, \"f\", \"l\"", 0, "l"},
      {"ILoadCall 3, \"f\", \"l\"\nILoad 0x800001", 0x1800001, ""},
      {"ILoadCall 3, \"f\", \"l\"", 0x1000003, "l"},
  };
  // A label of 128 double-byte characters keeps 127 of them: 254 bytes.
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += "\x82\xA0";
  {
    std::string label = "x";
    ScriptRunOptions o;
    o.afterFrame = [&](int) { label = LoadCallLabel; };
    TESTrunScripts({{"_system.zjs", ":main\nILoadCall 3, \"f\", \"" + wide + "\"\nWait 1000\n"}}, o);
    EXPECT_EQ(label, wide.substr(0, 254));
  }
  for (const Case& c : cases) {
    uint32_t mask = 7;
    std::string label = "x";
    ScriptRunOptions o;
    o.afterStart = [] { ForcedJumpMask = 0; };
    o.afterFrame = [&](int) {
      mask = ForcedJumpMask;
      label = LoadCallLabel;
    };
    // The request is read before the next frame's tasks: one frame sees it.
    const ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(":main\n") + c.body + "\nWait 1000\n"}}, o);
    EXPECT_EQ(mask, c.mask) << c.body << "\n" << r.logText();
    EXPECT_EQ(label, c.callLabel) << c.body;
  }
}

// ILoadReg: saved registers and the thumbnail of a slot file or ring entry,
// both register ranges clipped; a bad slot changes nothing.
TEST_F(LoadTest, SlotRegistersAndThumbnailWithoutALoad) {
  TempDir game;
  saveScene(game, 7);
  std::vector<uint8_t> thumbnail(SnapshotBlock + SnapshotThumbnailOffset,
                                 SnapshotBlock + SnapshotThumbnailOffset + SnapBufferSize);
  thumbnail[5] ^= 0xFF;  // the ring entry's own, to tell them apart
  std::vector<uint8_t> ring(SnapshotBlock, SnapshotBlock + SnapshotBlockSize);
  std::memcpy(ring.data() + SnapshotThumbnailOffset, thumbnail.data(), SnapBufferSize);
  const int32_t ringReg0 = 55;
  std::memcpy(ring.data() + SnapshotRegistersAt, &ringReg0, 4);
  std::vector<uint8_t> fileThumb(SnapshotBlock + SnapshotThumbnailOffset,
                                 SnapshotBlock + SnapshotThumbnailOffset + SnapBufferSize);
  std::vector<uint8_t> afterFile, afterRing;
  SysTime slot5{};
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n@300 = 9\n@4999 = 9\n@400 = 9\n"
                       "ILoadReg 100, 0, 0, 3\nILoadReg 4998, 0, 1998, 5\nILoadReg -1, 0, 1998, 3\n"
                       "ILoadReg 300, 5, 0, 1\nILoadReg 400, -1, 0, 1\nWait 1\n"
                       "ILoadReg 200, 8388608, 0, 1\nWait 1000\n"},
       {"Save/QARN_s00.dat", TESTreadHostFile((game.path() / "Save" / "QARN_s00.dat").string())}},
      [&] {
        ScriptRunOptions o;
        o.frames = 2;
        o.afterStart = [&] {
          startUpScrambler();
          SlotTimeTable[5].month = 3;
          std::memcpy(SnapshotRing.blocks[0], ring.data(), SnapshotBlockSize);
          SnapshotRing.top = SnapshotRing.position = 1;
        };
        o.afterFrame = [&](int f) {
          (f == 0 ? afterFile : afterRing).assign(SnapBuffer2, SnapBuffer2 + SnapBufferSize);
          slot5 = SlotTimeTable[5];
        };
        return o;
      }());
  EXPECT_EQ(r.reg(100), 11) << r.logText();
  EXPECT_EQ(r.reg(101), 0);
  EXPECT_EQ(r.reg(4998), 0);
  EXPECT_EQ(r.reg(4999), 12);  // saved 1999; 2000 and on are not saved
  EXPECT_EQ(r.reg(0), 12);  // from -1: only what lands in both ranges, saved 1999
  EXPECT_EQ(r.reg(1), 0);
  EXPECT_EQ(r.reg(300), 9);  // slot 5 has no file
  EXPECT_EQ(r.reg(400), 9);  // a negative slot reads nothing
  EXPECT_EQ(slot5.month, 3);
  EXPECT_EQ(afterFile, fileThumb);
  EXPECT_EQ(r.reg(200), 55);
  EXPECT_EQ(afterRing, thumbnail);
}


// A stand move on cell 5, saved into the ring midway and loaded once the
// binding names a cell that is gone: the restored slot finds cell 5 again
// through its restored binding and goes on where the move was, each frame
// as the unbroken move had it.
TEST_F(LoadTest, AStandMoveSavedMidwayGoesOnOverTheRestoredCell) {
  constexpr int Slot = 0, SaveFrame = 4, LoadFrame = 13;
  std::vector<std::pair<int32_t, int32_t>> unbroken(41, {-1, -1});  // cell 5's x and y by counter
  int32_t savedCounter = -1, counter = -1, x = 0, y = 0;
  StandSlotStateRec target{};
  ScriptRunOptions o;
  o.frames = LoadFrame + 1;
  o.afterStart = [] {
    openSound();
    for (int i = 0; i < StandSlotCount; ++i) STANDstop(i);
  };
  o.afterFrame = [&](int f) {
    const StandSlot& s = StandSlotTable[Slot];
    if (f == 0) {
      STANDsetBinding(1, 0x10, 5);
      StandKeyTable[5] = StandKey{0x1010, 0, {100, 0, 50, -40, 100, 3}};
      const int32_t keys[8] = {5, -1, -1, -1, -1, -1, -1, -1}, durations[8] = {40};
      ASSERT_EQ(STANDstart(1, keys, durations), 1);
    } else if (f < LoadFrame && s.counter >= 0 && s.counter <= 40) {
      unbroken[static_cast<size_t>(s.counter)] = {CELLget(5)->x, CELLget(5)->y};
    }
    if (f == SaveFrame) {
      startPage(7, 1);
      SAVtakeSnapshot();
      RingPushLatch = 0;
      ASSERT_EQ(SAVpushRing(), 0);  // the ring's first entry
      savedCounter = s.counter;
    }
    if (f == LoadFrame - 1) {
      STANDsetBinding(1, 0x10, 6);  // no such cell: the slot idles
      STANDsetAllDirty();
      ForcedJumpMask = ForcedLoadRequest | 0x800000;  // as ILoad 0x800000 asks
      LoadCallFile[0] = LoadCallLabel[0] = 0;
    }
    if (f == LoadFrame) {
      counter = s.counter;
      target = StandSlotState[Slot];
      if (const CellRecord* c = CELLget(5)) {
        x = c->x;
        y = c->y;
      }
    }
  };
  const ScriptRunResult r = TESTrunScripts(sceneFiles(), o);
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_GT(savedCounter, 0);
  // The restore's own step and the frame's.
  EXPECT_EQ(counter, savedCounter + 2) << r.logText();
  EXPECT_EQ(target.kind, 0x10);
  EXPECT_EQ(target.index, 5);
  EXPECT_EQ(target.valid, 1);
  ASSERT_GE(counter, 0);
  ASSERT_LT(counter, 41);
  EXPECT_NE(unbroken[static_cast<size_t>(counter)].first, -1);
  EXPECT_EQ(x, unbroken[static_cast<size_t>(counter)].first);
  EXPECT_EQ(y, unbroken[static_cast<size_t>(counter)].second);
  EXPECT_NE(unbroken[static_cast<size_t>(counter)], unbroken[static_cast<size_t>(savedCounter)]);  // it moves
}

}  // namespace
