// A message-window record and the page, face and voice state as a save would
// bring them back (any words at all), then a short run of the commands
// written inside message text, each picked by name from the input with its
// arguments from the input (strings name registers holding input bytes),
// into a small window surface with the fixture font.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/input/message_keys.h"
#include "scene/text/faces.h"
#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/calllog.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "support/scene_fixture.h"

namespace {

// Every command of the family but the stand-picture ones.
const char* const Spellings[] = {
    "\\Shadow(", "\\ShadowR(", "\\FontCol(", "\\Col(",     "\\ColS(",     "\\ColF(",     "\\DifTbl(", "\\DifCur(",
    "\\Efc(",    "\\EfcR(",    "\\ms",       "\\msr",      "\\md",        "\\mdr",       "\\m",       "\\mr",
    "\\TextWait(", "\\R(",     "\\RA(",      "\\Name(",    "\\NameR(",    "\\NameGet(",  "\\$",       "\\xp",
    "\\xi",      "\\x",        "\\v",        "\\va",       "\\FaceInit(", "\\FaceConv(", "\\Face(",   "\\FaceMode(",
    "\\PageKind(", "\\Voice(", "\\SE(",      "\\n",        "\\e",         "\\eh",        "\\ea",      "\\p",
    "\\w",       "\\r",        "\\t",        "\\tk",       "\\WaitPos(",  "\\vw",
};
constexpr int SpellingCount = static_cast<int>(sizeof Spellings / sizeof Spellings[0]);
// An input picks a command by its byte modulo this count, so adding or removing a spelling makes
// saved inputs run other commands. The fixed number turns such a change into a build error first.
static_assert(SpellingCount == 46);

constexpr int Surface = 5, FaceSurface = 6, WindowCell = 10, FaceCell = 11, TaskCell = 20, Record = 2;
constexpr int TextRegister = 100, TextRegisterWords = 64;
constexpr size_t RecordBytes = sizeof(MessageWindow), StateWords = 24;
// The smallest input: the raw record, then 24 state words (96 bytes). The record's part follows
// sizeof(MessageWindow), so a change to that struct moves the place where everything after it is
// read.
constexpr size_t HeaderBytes = RecordBytes + StateWords * 4;
constexpr int MaxCommands = 24, MaxArgs = 40;

// Filled once by setUp and indexed like Spellings. A spelling with no row in CommandTable keeps a
// null handler, which the command loop skips.
ExecHandler Handlers[SpellingCount];
int Rows[SpellingCount];

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  CALLsetRecording(false);  // the stand-ins would log every call
  APPinstallHooks();
  // The whole name must match, opening bracket included, so a short spelling is not taken for a
  // longer one that begins with it. The inner loop runs on after a match, so the last row of a
  // name would win.
  for (int s = 0; s < SpellingCount; ++s)
    for (int i = 0; i < CommandCount; ++i)
      if (CommandTable[i].name && std::strcmp(CommandTable[i].name, Spellings[s]) == 0) {
        Rows[s] = i;
        Handlers[s] = SCRhandlerOf(i);
      }
  TESTuseFixtureFont();
  SURFmake(Surface, 64, 32, 0);
  SURFmake(FaceSurface, 32, 32, 0);
}

// Copied rather than cast, because the input promises no alignment. The caller must make sure that
// 4 * i + 4 bytes are there.
int32_t word(const uint8_t* h, size_t i) {
  int32_t v;
  std::memcpy(&v, h + 4 * i, sizeof v);
  return v;
}

// Called before an input, so that it does not start from an earlier one's values, and again after
// it, so that CurrentTask and CurrentMsgWindow do not keep pointing into a finished run.
void resetState() {
  std::memset(&MessageWindowTable[Record], 0, RecordBytes);
  std::memset(FaceModeTable, 0, sizeof FaceModeTable);
  std::memset(FaceConvTable, 0, sizeof FaceConvTable);
  std::memset(VoiceSettings, 0, sizeof VoiceSettings);
  std::memset(SeKeyWaitValues, 0, sizeof SeKeyWaitValues);
  std::memset(VoiceCharIds, 0, sizeof VoiceCharIds);
  std::memset(VoiceCharFlags, 0, sizeof VoiceCharFlags);
  std::memset(VoiceCharNames, 0, sizeof VoiceCharNames);
  std::memset(VoiceMask, 0, sizeof VoiceMask);
  // Only entries 0 to 63, because the input's own write into PageArgs is masked to that range.
  std::memset(PageArgs, 0, 64 * sizeof PageArgs[0]);
  VoiceMaskActive = 0;
  PageFace[0] = PageFace[1] = 0;
  PageTextState = 1;
  PageKind = ReplayPageGroup = 0;
  CurrentPage = -1;
  PlayModeFlags = 0;
  ReplayTask = -1;
  SkipActive = 0;
  ActiveTextSmoothOff = TextSmoothOff = 0;
  TextDrawOffset = TextDrawOffsetB = {0, 0};
  CurHideState = 0;
  std::memset(MsgHideState, 0, sizeof MsgHideState);
  MsgCursorCellCount = 0;
  CurrentMsgWindow = nullptr;
  CurrentMsgCell = 0;
  CurrentTask = nullptr;
  CurrentTaskId = 0;
  ValueStack.count = 0;
  // Done last, when CurrentTask is already null, so that it never points at a deleted cell.
  for (int c : {TaskCell, WindowCell, FaceCell}) CELLdelete(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes || size > HeaderBytes + 2048) return 0;
  setUp();
  resetState();
  std::memcpy(&MessageWindowTable[Record], data, RecordBytes);
  const uint8_t* st = data + RecordBytes;
  // The low bits choose between a usable value and a raw one, so that inputs can get past the
  // first lookups as well as hit broken references. With bit 1 clear, for example, the window
  // draws on Surface; with it set, on whatever number word 1 holds.
  const auto sel = static_cast<uint32_t>(word(st, 0));
  if (sel & 1) MessageWindowTable[Record].cellId = WindowCell;
  CellRecord* window = CELLcreate(WindowCell);
  CellRecord* face = CELLcreate(FaceCell);
  CellRecord* task = CELLcreate(TaskCell);
  // Leaving here keeps the state half filled; resetState at the start of the next input clears it.
  if (!window || !face || !task) return 0;
  window->srcSurface = (sel & 2) ? word(st, 1) : Surface;
  window->srcX = word(st, 2);
  window->srcY = word(st, 3);
  window->srcW = word(st, 4);
  window->srcH = word(st, 5);
  window->effectKind = (sel & 4) ? 18 : 0;
  window->colourKey = 0xFF000000u;
  task->msgWindow = (sel & 8) ? word(st, 6) : Record;
  task->waitCounter = word(st, 7);
  ActiveTextSmoothOff = (sel >> 4) & 1;
  TextSmoothOff = (sel >> 5) & 1;
  SkipActive = (sel >> 6) & 1;
  if (sel & 0x80) {
    PlayModeFlags |= 2;
    ReplayTask = TaskCell;
  }
  // Bits 11 and 27 keep their positions in PlayModeFlags. Bit 1 is set only in the branch above,
  // where ReplayTask gets an existing cell with it.
  PlayModeFlags |= sel & ((1u << 11) | (1u << 27));
  PageTextState = word(st, 8);
  PageFace[0] = word(st, 9);
  PageFace[1] = word(st, 10);
  PageKind = word(st, 11);
  ReplayPageGroup = word(st, 12);
  CurrentPage = word(st, 13);
  // Masking as unsigned keeps a negative word inside the range: -3 becomes index 61. The
  // FaceModeTable index below is held to 0 to 15 in the same way.
  PageArgs[static_cast<uint32_t>(word(st, 14)) & 63] = static_cast<uint32_t>(word(st, 15));
  FaceModeTable[static_cast<uint32_t>(word(st, 16)) & 15] = word(st, 17);
  for (int i = 0; i < 4; ++i) {
    VoiceSettings[i] = (sel & 0x100) ? word(st, 18) : TaskCell;
    // Added as unsigned because 0x7FFFFFFF + 1 would overflow a signed int, which is undefined and
    // would stop a sanitizer run in the harness itself. The sum wraps instead.
    SeKeyWaitValues[i] = static_cast<int32_t>(static_cast<uint32_t>(word(st, 19)) + static_cast<uint32_t>(i));
  }
  const auto character = static_cast<uint32_t>(word(st, 20)) & 0x7F;
  VoiceCharIds[character] = word(st, 21);
  VoiceCharFlags[character] = word(st, 22);
  MsgHideState[0] = static_cast<uint32_t>(word(st, 23)) & 3;
  if (sel & 0x200) {
    MsgCursorCells[0] = MsgCursorCell{FaceCell, static_cast<int32_t>(sel >> 16) & 3};
    MsgCursorCellCount = 1;
  }
  face->srcSurface = FaceSurface;

  // The command stream: a spelling byte, an argument count byte, then the
  // arguments as words; what it leaves unread becomes the text and names.
  const uint8_t* p = data + HeaderBytes;
  const uint8_t* end = data + size;
  struct Command {
    int spelling;
    std::vector<int32_t> args;
  };
  std::vector<Command> commands;
  while (end - p >= 2 && static_cast<int>(commands.size()) < MaxCommands) {
    Command c{p[0] % SpellingCount, {}};
    // The count byte gives 0 to 40 arguments, cut to the whole words that are left. A byte of 200
    // asks for 200 % 41 = 36, but with 10 bytes remaining only (10 - 2) / 4 = 2 are read.
    const int n = std::min<int>(p[1] % (MaxArgs + 1), static_cast<int>((end - p - 2) / 4));
    p += 2;
    for (int i = 0; i < n; ++i, p += 4) c.args.push_back(word(p, 0));
    commands.push_back(std::move(c));
    // 0xFF ends the commands only where a next spelling byte would stand. As the very first byte
    // it is still a spelling, 255 % 46 = 25, so a stream of two bytes or more holds at least one
    // command.
    if (p < end && *p == 0xFF) {
      ++p;
      break;
    }
  }
  // At most 256 bytes. The registers are zeroed first, so a shorter text is followed by zeros,
  // while one of full length has no terminator within these 64 registers.
  const size_t textBytes = std::min<size_t>(static_cast<size_t>(end - p), TextRegisterWords * 4);
  std::memset(&RegisterFile[TextRegister], 0, TextRegisterWords * 4);
  std::memcpy(&RegisterFile[TextRegister], p, textBytes);
  for (int n = 0; n < VoiceCharNameCount; ++n) {
    // The names overlap the text, each starting 8 bytes after the last. Clamping the start to
    // textBytes keeps the subtraction below from going under zero: with 10 bytes of text, name 1
    // gets two bytes and name 2 none.
    const size_t from = std::min(textBytes, static_cast<size_t>(n) * 8);
    const size_t len = std::min<size_t>(VoiceCharNameBytes, textBytes - from);
    std::memcpy(VoiceCharNames[character][n], p + from, len);  // no terminator promised
  }

  CurrentTaskId = TaskCell;
  CurrentTask = task;
  for (const Command& c : commands) {
    if (!Handlers[c.spelling]) continue;
    // The arguments must start at entry 0, where the frame below says they are; operands left by
    // the previous command would shift them.
    ValueStack.count = 0;
    for (int32_t a : c.args) SCRpush(SCRmakeOperand(OpInt, static_cast<uint32_t>(a)));
    ArgFrame f{0, ValueStack.count, 0, static_cast<uint16_t>(Rows[c.spelling]), 0};
    ExecStatus = 0;
    Handlers[c.spelling](&f);
    // A command may delete the task's own cell, after which the task pointer from above is stale.
    // The cell is therefore looked up by its number after each command, and the run ends if it is
    // gone.
    if (!CELLget(TaskCell)) break;
    CurrentTask = CELLget(TaskCell);
    // ExecStatus is zeroed before each command, so the bit comes from this one. Other status bits
    // are ignored, and a command that asks to be repeated is followed by the next one.
    if (ExecStatus & ExecTaskStopped) break;
  }
  resetState();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  // An unknown name falls back to 0, the first spelling, so a mistyped seed would still run but
  // with another command.
  auto index = [](const char* name) {
    for (int s = 0; s < SpellingCount; ++s)
      if (std::strcmp(Spellings[s], name) == 0) return static_cast<uint8_t>(s);
    return static_cast<uint8_t>(0);
  };
  // Writes the layout the target reads: record, state words, commands, 0xFF, text. Missing state
  // words are padded with zeros. A command must keep to 40 arguments and a seed to 24 commands, or
  // the reader would split the bytes differently.
  auto seed = [&](const MessageWindow& w, std::vector<int32_t> state,
                  const std::vector<std::pair<const char*, std::vector<int32_t>>>& commands, const std::string& text) {
    std::vector<uint8_t> s(HeaderBytes, 0);
    std::memcpy(s.data(), &w, RecordBytes);
    state.resize(StateWords);
    std::memcpy(s.data() + RecordBytes, state.data(), StateWords * 4);
    for (const auto& [name, args] : commands) {
      s.push_back(index(name));
      s.push_back(static_cast<uint8_t>(args.size()));
      for (int32_t a : args) {
        uint8_t b[4];
        std::memcpy(b, &a, 4);
        s.insert(s.end(), b, b + 4);
      }
    }
    s.push_back(0xFF);
    s.insert(s.end(), text.begin(), text.end());
    out.push_back(s);
  };
  MessageWindow w{};
  w.cellId = WindowCell;
  w.pitch = w.width = w.height = w.lineHeight = 12;
  w.rubyPitch = 6;
  w.textColour = 1;
  for (int f = 0; f < 2; ++f) {
    w.platePitch[f] = w.plateWidth[f] = 12;
    w.faceClearW[f] = w.faceClearH[f] = 20;
    w.faceSurface[f] = FaceSurface;
    w.faceCell[f] = FaceCell;
    w.faceWidth[f] = w.faceHeight[f] = 16;
    w.facesPerRow[f] = 2;
    w.namePlateMode[f] = 0xC0;
  }
  // Faces, plates, lines and clears on a page.
  seed(w, {1 | 4, 0, 0, 0, 64, 32, 0, 0, 1, 3, 1, 0, 0, -1, 0, 0, 0, 0x30000, 0, 20, 3, 5, 0x80, 0},
       {{"\\FaceConv(", {1, 2, 3, 0, -1, 4, 5}},
        {"\\Face(", {3, 1}},
        {"\\n", {}},
        {"\\R(", {TextRegister, TextRegister + 2}},
        {"\\e", {}},
        {"\\Name(", {0, 3}},
        {"\\ea", {}},
        {"\\$", {TextRegister}},
        {"\\p", {}},
        {"\\p", {}}},
      "\x82\xA0\x82\xA2\n#k\\#AB");
  // Waits, voices and moves, with numbers at their edges.
  seed(w, {1 | 0x100, 0, -30, 5, 200, 9999, 0, 0, 0, 0, 0, 99, -7, 0x7FFFFFFF, 63, 0xF01, 3, -1, 20, 30, 127, 4000, -1, 1},
       {{"\\t", {0x7FFFFFFF}},
        {"\\tk", {-5}},
        {"\\Voice(", {0, 127, 99999, 10}},
        {"\\Voice(", {7, -1, 1, 1}},
        {"\\SE(", {31, -1, 0}},
        {"\\vw", {WindowCell, -0x7FFFFFFF, 5, 0x7FFFFFFF}},
        {"\\WaitPos(", {0x707, -1, -1}},
        {"\\FaceMode(", {16, 1}},
        {"\\NameGet(", {7, 127, 4998, 3}},
        {"\\xi", {0x7FFFFFFF, 0x7FFFFFFF}},
        {"\\p", {}}},
      "\x81");
  // A re-display in a restored record that names no cell, window index out of the table.
  MessageWindow free{};
  free.faceSurface[1] = 1000;
  free.faceCell[1] = 1500;
  free.facesPerRow[1] = -1;
  // The selector 0x8A leaves bit 0 clear, so the record keeps cell 0. Bit 1 takes surface 1200
  // from word 1, bit 3 takes window index 77 from word 6, and bit 7 turns the replay on.
  seed(free, {0x80 | 8 | 2, 1200, 0, 0, 0, 0, 77, 0, 0x22, 200, -3, -1, 16, 5, 1, 2, 15, -1, 1501, -40, 0, 0, 0, 2},
       {{"\\Face(", {-1, -2147483647}}, {"\\e", {}}, {"\\n", {}}, {"\\Voice(", {0, 1, 1, 1}}, {"\\p", {}}, {"\\x", {}}},
       "plain");
}
