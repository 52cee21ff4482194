// A message-window record and the window and task cells' fields as a save
// would bring them back (any words at all), then a short text typed by
// MsgOut over several frames and a name plate drawn with arguments from
// the input, into a small surface with the fixture font.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/host/fonts.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/name_plates.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

constexpr int Surface = 5, WindowCell = 10, TaskCell = 20, Record = 3, TextRegister = 100;
constexpr size_t RecordBytes = sizeof(MessageWindow), CellWords = 16;
// The record, then 16 words (64 bytes) for the selector, the cells' fields and the name plate's
// arguments. The text takes the rest.
constexpr size_t HeaderBytes = RecordBytes + CellWords * 4;

// Runs once per process. The slot, size and style tables are filled before FNTcreateAll, which has
// to find them ready.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  HOSTfontsUsePrivate({"IPAGothic"});
  FaceSlotTable[0].enabled = 1;
  std::strcpy(FaceSlotTable[0].include[0], "IPAGothic");
  FontSizeTable[0] = FontSizeRec{12, 6, {400, 700}};
  FontStyleTable[0] = FontStyle{0, 0};
  FontStyleTable[1] = FontStyle{0, 0};
  FNTcreateAll();
  SURFmake(Surface, 64, 32, 0);
}

int32_t word(const uint8_t* h, size_t i) {
  int32_t v;
  std::memcpy(&v, h + 4 * i, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes || size > HeaderBytes + 512) return 0;
  setUp();
  const uint8_t* cw = data + RecordBytes;
  std::memcpy(&MessageWindowTable[Record], data, RecordBytes);
  const uint32_t sel = static_cast<uint32_t>(word(cw, 0));
  // Bit 0 makes sure the record names the window cell created below; otherwise its own bytes
  // decide, and they may name no cell.
  if (sel & 1) MessageWindowTable[Record].cellId = WindowCell;
  CellRecord* window = CELLcreate(WindowCell);
  CellRecord* task = CELLcreate(TaskCell);
  if (!window || !task) return 0;
  window->srcSurface = (sel & 2) ? word(cw, 1) : Surface;
  window->srcX = word(cw, 2);
  window->srcY = word(cw, 3);
  window->waitCounter = word(cw, 4);
  window->effectKind = (sel & 4) ? 18 : 0;
  window->colourKey = 0xFF000000u;
  task->msgWindow = (sel & 8) ? word(cw, 5) : Record;
  // The typing may start anywhere, even far beyond the end of the text, as a damaged save could
  // ask.
  task->textPosition = static_cast<uint32_t>(word(cw, 6));
  ActiveTextSmoothOff = (sel >> 4) & 1;
  SkipActive = (sel >> 5) & 1;

  // The text lies in the registers; the plate's names are taken from it too.
  const size_t textBytes = size - HeaderBytes;
  // 140 registers are 560 bytes and the text has at most 512, so at least 48 zero bytes follow it
  // and end the string.
  std::memset(&RegisterFile[TextRegister], 0, 4 * 140);
  std::memcpy(&RegisterFile[TextRegister], data + HeaderBytes, textBytes);
  const int character = static_cast<int>((sel >> 8) & 0x7F);
  for (int n = 0; n < VoiceCharNameCount; ++n) {
    const size_t from = std::min(textBytes, static_cast<size_t>(n) * 8);
    const size_t len = std::min<size_t>(VoiceCharNameBytes, textBytes - from);
    // Nothing else clears this table between inputs, so a shorter name would otherwise keep the
    // tail of an earlier one.
    std::memset(VoiceCharNames[character][n], 0, VoiceCharNameBytes);
    std::memcpy(VoiceCharNames[character][n], data + HeaderBytes + from, len);  // no terminator promised
  }

  CurrentTaskId = TaskCell;
  CurrentTask = task;
  for (int frame = 0; frame < 8; ++frame) {
    // One frame repeats the command as long as it answers ExecRepeat; any other status ends the
    // frame. The limits of 600 runs and 8 frames keep an input that never finishes from hanging
    // the target.
    for (int run = 0; run < 600; ++run) {
      ExecStatus = 0;
      SCRpush(SCRmakeOperand(OpInt, TextRegister));
      // One argument, found at the entry just pushed. Taking the index from the stack's count
      // keeps it right even if the stack was not empty before the push.
      ArgFrame f{0, 1, ValueStack.count - 1, 0, 0};
      EXEMsgOut(&f);
      ValueStack.count = 0;
      if (ExecStatus != ExecRepeat) break;
    }
    // Position 0 after a frame means there is no typing left to continue, so the remaining frames
    // are skipped.
    if (task->textPosition == 0) break;
  }
  CurrentMsgWindow = &MessageWindowTable[Record];
  CurrentMsgCell = MessageWindowTable[Record].cellId;
  // The plate is drawn outside any command, so the current window and its cell are set by hand
  // just above. Bit 31 swaps the character, otherwise limited to 0 to 127, for the raw word 9,
  // which may be any number.
  TXTdrawString(word(cw, 7), word(cw, 8), (sel & 0x80000000u) ? word(cw, 9) : character, word(cw, 10),
                word(cw, 11), word(cw, 12), word(cw, 13), word(cw, 14), word(cw, 15), static_cast<int32_t>(sel >> 16),
                word(cw, 9), word(cw, 10));

  // The pointers are cleared before their cells are deleted. The record is emptied too, so that
  // the next input finds neither.
  CurrentMsgWindow = nullptr;
  CurrentMsgCell = 0;
  CurrentTask = nullptr;
  SkipActive = 0;
  CELLdelete(TaskCell);
  CELLdelete(WindowCell);
  std::memset(&MessageWindowTable[Record], 0, RecordBytes);
  MSGresetTyping();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  // Builds an input in the order the target reads it, padding the words to 16. There is no end
  // mark, since all bytes after the header are text.
  auto seed = [&](const MessageWindow& w, std::vector<int32_t> cell, const std::string& text) {
    std::vector<uint8_t> s(HeaderBytes, 0);
    std::memcpy(s.data(), &w, RecordBytes);
    cell.resize(CellWords);
    std::memcpy(s.data() + RecordBytes, cell.data(), CellWords * 4);
    s.insert(s.end(), text.begin(), text.end());
    out.push_back(s);
  };
  MessageWindow typing{};
  typing.cellId = WindowCell;
  typing.charWait = 20;
  typing.pitch = typing.width = typing.height = typing.lineHeight = 12;
  typing.rubyPitch = 6;
  typing.textColour = 1;
  for (int f = 0; f < 2; ++f) {
    typing.platePitch[f] = typing.plateWidth[f] = 12;
    typing.faceClearW[f] = 40;
    typing.plateShadow[f] = 0x0201FF;
  }
  seed(typing, {1 | (3 << 8), 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x3000011, 2, 2, 0, 1, 2}, "\x82\xA0\x82\xA2#k\\#AB");
  MessageWindow atOnce = typing;
  atOnce.charWait = 0;
  atOnce.showRestAtOnce = 1;
  // The selector gives character 5, the effect kind 18 and, from its upper half, the value 1 for
  // the plate. Words 2 and 3 put the source at -30, 5.
  seed(atOnce, {1 | 4 | (5 << 8) | (1 << 16), 0, -30, 5, 0, 0, 0, 0, 1, 0, 0x1000000, -3, 4, -5, 1, 1},
       "\x96\xBC\x82\xA0\x82\xA2\x82\xA4 long text\x81");
  // Surface 1200, window index 40 and position 77777, against a text of only eight bytes.
  seed(typing, {2 | 8, 1200, 0, 0, 64, 40, 77777, 0, 7, 0, 0, 0, 0, 0, 0, 0}, "restored");
  MessageWindow free{};
  seed(free, {0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0}, "no window");
}
