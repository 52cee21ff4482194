// Runs compiled code made from arbitrary bytes. The bytes choose rows of the
// command table, argument counts within each row's bounds, operand values,
// labels and blocks; the module is laid out as a compiled file that passes the
// loader's checks, attached to a slot and run for a few frames in a fresh
// headless engine on the virtual clock. Every handler thus sees hostile
// arguments in the state the commands before it left.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/host/launcher.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler/compiler.h"
#include "script/modules.h"
#include "script/script_op.h"
#include "script/vm/vm.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "support/app_fixture.h"
#include "support/files_fixture.h"
#include "support/picture_writer.h"
#include "support/script_image.h"

namespace {

constexpr int MaxOps = 1024;
constexpr int MaxFrames = 8;
// Commands one input may run: a jump back without a yield never ends its slice.
constexpr int CommandBudget = 4096;
// Arguments beyond this add nothing for a row without an upper bound.
constexpr int MaxOpenArgs = 12;
constexpr int LabelNames = 8;
// After the label names "L0"...: module and picture names that exist.
const char* const FixedStrings[] = {"main", "", "p", "p.png", "Graph\\p.png"};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool empty() const { return p_ == end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

int commandsLeft;

void budgeted(ArgFrame* frame) {
  if (commandsLeft <= 0) {
    ScriptsEnabled = 0;
    ExecStatus = ExecStopAll;
    return;
  }
  --commandsLeft;
  CommandTable[frame->index].exec(frame);
}

const int32_t Interesting[] = {0,    1,     -1,    2,      3,    7,    8,    15,  16,   31,   32,   63,   64,
                               100,  255,   256,   1000,   1499, 1500, 1501, 4096, 4999, 5000, 65535, 65536,
                               -2,   -256,  800,   600,    INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1,
                               0x7FFF, -0x8000, 0x10000000};

struct Module {
  std::string pool;
  std::vector<uint32_t> strings;  // pool offsets an operand may name
  std::vector<LabelEntry> labels;
  std::vector<BlockEntry> blocks;
  std::vector<ScriptOp> ops;
};

uint32_t addString(Module& m, const std::string& s) {
  const uint32_t at = static_cast<uint32_t>(m.pool.size());
  m.pool += s;
  m.pool.push_back(0);
  m.strings.push_back(at);
  return at;
}

ScriptOp operand(Reader& r, const Module& m) {
  switch (r.byte() % 8) {
    case 0: return SCRmakeOperand(OpInt, static_cast<uint32_t>(static_cast<int8_t>(r.byte())));
    case 1: return SCRmakeOperand(OpInt, r.u32());
    case 2:
      return SCRmakeOperand(OpInt, static_cast<uint32_t>(Interesting[r.byte() % std::size(Interesting)]));
    case 3: {
      const uint8_t k = r.byte();
      const int32_t reg = k & 0x80 ? Interesting[k % std::size(Interesting)] : static_cast<int16_t>(r.u16());
      return SCRmakeOperand(OpGlobalRef, static_cast<uint32_t>(reg));
    }
    case 4: return SCRmakeOperand(OpLocalRef, static_cast<uint32_t>(static_cast<int8_t>(r.byte())));
    case 5:
    case 6: return SCRmakeOperand(OpString, m.strings[r.byte() % m.strings.size()], OpFlagPoolString);
    default:
      return r.byte() & 1 ? SCRmakeOperand(OpString, ImageNone, OpFlagPoolString)
                          : SCRmakeOperand(OpInt, static_cast<uint32_t>(static_cast<int16_t>(r.u16())));
  }
}

void appendCommand(Reader& r, Module& m, int index) {
  const CommandRecord& row = CommandTable[index];
  const int low = row.minArgs < 0 ? 0 : row.minArgs;
  int high = row.maxArgs == CmdAnyArgs ? low + MaxOpenArgs : row.maxArgs;
  if (high > 255) high = 255;
  if (high < low) high = low;
  const int count = low + r.byte() % (high - low + 1);
  for (int i = 0; i < row.leftOperands + count; ++i) m.ops.push_back(operand(r, m));
  m.ops.push_back(SCRmakeCommand(static_cast<uint16_t>(index), count));
}

Module decode(const uint8_t* data, size_t size, int* frames) {
  Reader r(data, size);
  Module m;
  *frames = 1 + r.byte() % MaxFrames;
  const int labelCount = r.byte() % (LabelNames + 1);
  const int blockCount = r.byte() % 17;
  const int stringCount = r.byte() % 8;
  for (int i = 0; i < LabelNames; ++i) addString(m, "L" + std::to_string(i));
  for (const char* fixed : FixedStrings) addString(m, fixed);
  for (int i = 0; i < stringCount; ++i) {
    std::string s(r.byte() % 24, ' ');
    for (char& c : s) c = static_cast<char>(r.byte());
    addString(m, s);  // a zero byte inside only ends it early
  }
  // Positions are chosen now and placed once the op count is known.
  std::vector<uint8_t> labelAt, blockAt;
  for (int i = 0; i < labelCount; ++i) {
    labelAt.push_back(r.byte());
    m.labels.push_back({0, m.strings[static_cast<size_t>(i)], 2, 0});
  }
  static const uint16_t kinds[] = {1, 2, 4, 16, 32, 64};
  for (int i = 0; i < blockCount; ++i) {
    const uint8_t k = r.byte();
    m.blocks.push_back({static_cast<int16_t>(1 + (k >> 4) % 4), kinds[k % 6], 0});
    blockAt.push_back(r.byte());
  }
  // Any row: the machine passes over those without a handler, as over a
  // compiler-only token in a damaged file.
  while (!r.empty() && m.ops.size() < MaxOps) appendCommand(r, m, r.u16() % CommandCount);
  const uint32_t n = static_cast<uint32_t>(m.ops.size());
  auto place = [n](uint8_t b) { return b == 0xFF ? ImageNone : (b % (n + 1)) * static_cast<uint32_t>(sizeof(ScriptOp)); };
  for (size_t i = 0; i < m.labels.size(); ++i) m.labels[i].position = place(labelAt[i]);
  for (size_t i = 0; i < m.blocks.size(); ++i) m.blocks[i].position = place(blockAt[i]);
  return m;
}

// The compiled file, laid out by the compiler's own writer.
std::vector<uint8_t> layOut(const Module& m) {
  auto c = std::make_unique<CompilerContext>();
  c->pool.assign(m.pool.begin(), m.pool.end());
  c->labels = m.labels;
  c->blocks = m.blocks;
  c->ops = m.ops;
  uint32_t size = 0;
  uint8_t* built = SCRbuildImage(*c, &size);
  std::vector<uint8_t> image(built, built + (built ? size : 0));
  std::free(built);
  return image;
}

// A small picture in the game folder, so that loading commands find one.
void putPicture(const std::string& folder) {
  static const std::vector<uint8_t> png = [] {
    std::vector<uint32_t> px(16 * 12);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i) * 2654435761u;
    return PNGTfromPixels(16, 12, px, true);
  }();
  std::error_code ec;
  std::filesystem::create_directories(folder + "/Graph", ec);
  std::ofstream(folder + "/Graph/p.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

const std::string& gameFolder() {
  static const TempDir dir;  // removed at exit
  static const std::string path = dir.str();
  return path;
}

void discardLog(int, uint32_t, const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  // What one run wrote must not steer the next.
  std::error_code ec;
  std::filesystem::remove_all(gameFolder(), ec);
  std::filesystem::create_directories(gameFolder(), ec);
  putPicture(gameFolder());

  TESTresetEngine();
  HOSTsetLaunchBackend(LaunchBackend::Recording);  // never start a program or an opener
  HOSTrecordingLauncher().launches.clear();
  CALLsetRecording(false);
  TESTuseGameFolder(gameFolder());
  SYSsetDebugLogSink(discardLog);  // the log's formatting runs too
  TESTstartRunningEngine();

  int frames = 1;
  const Module m = decode(data, size, &frames);
  const std::vector<uint8_t> bytes = layOut(m);
  // A module the loader would refuse is a fault of this target, not a finding.
  if (!SCRcheckImage(bytes.data(), static_cast<uint32_t>(bytes.size()))) __builtin_trap();
  uint8_t* image = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(image, bytes.data(), bytes.size());
  const int slot = SCRnameSlot(0, "main.zjx");
  if (ScriptSlot* s = SCRslotRecord(slot)) {
    SCRattachImage(s, image, static_cast<uint32_t>(bytes.size()));
  } else {
    std::free(image);
  }

  commandsLeft = CommandBudget;
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].exec) SCRoverrideHandler(i, budgeted);
  if (SCRstartMain("main.zjx") == 1) {
    for (int f = 0; f < frames && ScriptsEnabled; ++f)
      if (SYSrunFrames(1)) break;
  }

  for (int i = 0; i < CommandCount; ++i) SCRoverrideHandler(i, nullptr);
  TESTendScript();
  if (MainWindow) WINdestroyMain();
  SYSsetDebugLogSink(nullptr);
  HostGameFolder.clear();
  FILEforgetFolders();
  HOSTuseRealClock();
  return 0;
}

namespace {

// Writes inputs in the encoding above.
struct SeedWriter {
  std::vector<uint8_t> bytes;
  // Four frames, labels "L0" and "L1" at the first op, an Else and an If2
  // block, no strings of its own.
  SeedWriter() : bytes{3, 2, 2, 0, 0, 0, 0x01, 0x13, 0x00, 0x02} {}
  void integer(int32_t v) {
    bytes.push_back(1);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void string(int i) { bytes.insert(bytes.end(), {5, static_cast<uint8_t>(i)}); }
  // A row with `wanted` arguments (within its bounds; -1: three over its
  // fewest), filled by `arg`.
  template <typename Arg>
  void command(int index, int wanted, Arg arg) {
    const CommandRecord& row = CommandTable[index];
    const int low = row.minArgs < 0 ? 0 : row.minArgs;
    const int high = std::max(low, row.maxArgs == CmdAnyArgs ? low + MaxOpenArgs : row.maxArgs);
    const int more = std::clamp(wanted < 0 ? low + 3 : wanted, low, high) - low;
    bytes.push_back(static_cast<uint8_t>(index));
    bytes.push_back(static_cast<uint8_t>(index >> 8));
    bytes.push_back(static_cast<uint8_t>(more));
    for (int a = 0; a < row.leftOperands + low + more; ++a) arg(a);
  }
  void command(const char* name, std::initializer_list<int32_t> args) {
    const int index = TESTcommand(name);
    if (index < 0) return;
    const std::vector<int32_t> v(args);
    command(index, static_cast<int>(v.size()), [&](int a) { integer(a < static_cast<int>(v.size()) ? v[a] : 0); });
  }
};

}  // namespace

// Seeds: cells 1 and 2 made, given a source of their own and shown, then
// every row with a handler, spread over a few seeds, with cell 1, small
// numbers and the picture's name for its arguments; and a loop through a
// label that only the command budget ends.
void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  constexpr int Spread = 8;
  constexpr int PictureName = LabelNames + 2;  // "p"
  constexpr int32_t Keep = INT32_MIN;           // 0x80000000: keep what is there
  const int32_t small[] = {1, 0, 64, 2, 32, 3};
  for (int k = 0; k < Spread; ++k) {
    SeedWriter w;
    w.command("CMake", {1});
    w.command("CMake", {2});
    w.command("CSrcC", {1, Keep, Keep, Keep, Keep, 64, 48});
    w.command("CShow", {1, 1});
    for (int i = k; i < CommandCount; i += Spread) {
      if (!CommandTable[i].exec) continue;
      w.command(i, -1, [&](int a) {
        if (a % 4 == 3)
          w.string(PictureName);
        else
          w.integer(small[a % std::size(small)]);
      });
    }
    out.push_back(w.bytes);
  }
  const int jump = TESTcommand("Jump");
  if (jump >= 0)
    out.push_back({1, 1, 0, 0, 0, static_cast<uint8_t>(jump), static_cast<uint8_t>(jump >> 8), 0, 5, 0});
}
