// EvtCtrl over fuzzed sub-codes, arguments, registers and tables: every
// write stays inside the register file (ASan watches it), the lists keep
// within their room, and the planner's dates stay valid dates.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "command_input.h"
#include "game/simulation/commands.h"
#include "game/simulation/events.h"
#include "shared/fast_random.h"
#include "shared/registers.h"

namespace {

constexpr int32_t Codes[] = {0,    1,    2,    3,    4,    0x10, 0x11, 0x12, 0x13, 0x15, 0x16, 0x17, 0x18,
                             0x19, 0x1c, 0x1d, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x30,
                             0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0xf0, 0xf1, 0xf2, 0xf8};
constexpr int CodeCount = static_cast<int>(sizeof Codes / sizeof Codes[0]);

bool validDate(const SysTime& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= CALdaysInMonth(d) &&
         d.dayOfWeek == CALdayNumber(d) % 7;
}

}  // namespace

// Input: operations, each an opcode byte then its data.
//   0: EvtCtrl: a code byte (an index into the sub-codes, or with bit 7 a
//      raw word), a count byte (0-31) and that many words
//   1: register (word mod 5000) := word
//   2: the random state := word
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  REGclearAll();
  EVTclearList(-1);
  // The reset opens the planner; once is enough, the tables clear each time.
  static bool opened = false;
  if (!opened) FUZZrunCommand(EXEEvtCtrl, {0});
  opened = true;
  EVTresetTables();
  // Each rebuild computes lunisolar dates (the cost of a run): a few per input.
  int rebuilds = 0;
  FuzzInput in{data, data + size};
  for (int ops = 0; in.more() && ops < 128; ++ops) {
    switch (in.byte() % 3) {
      case 0: {
        const uint8_t c = in.byte();
        std::vector<int32_t> args(1 + in.byte() % 32);
        args[0] = (c & 0x80) ? in.word() : Codes[c % CodeCount];
        for (size_t k = 1; k < args.size(); ++k) args[k] = in.word();
        if ((args[0] == 0 || args[0] == 0x40 || args[0] == 0x41) && ++rebuilds > 3) break;
        FUZZrunCommand(EXEEvtCtrl, args);
        break;
      }
      case 1: {
        const int32_t r = in.word(), v = in.word();
        RegisterFile[static_cast<uint32_t>(r) % RegisterCount] = v;
        break;
      }
      default: FastRandomState = static_cast<uint32_t>(in.word()); break;
    }
    if (EVTcheckSchedule(EvtSchedule)) std::abort();
    for (int l = 0; l < EvtListCount; ++l)
      if (EvtSchedule.counts[l] > EvtListCap) std::abort();
    if (EvtPairTable.count > EvtPairCount || EvtParamTable.count > EvtPlaceCount || EvtDefTable.count > EvtDefCount)
      std::abort();
    if (EventPlan.days && (!validDate(EventPlan.days[0].date) || !validDate(EventPlan.today.date))) std::abort();
  }
  if (!EventPlan.days) FUZZrunCommand(EXEEvtCtrl, {0});
  EVTclearList(-1);
  REGclearAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  struct Seed {
    std::vector<uint8_t> bytes;
    void push(int32_t a) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * k)));
    }
    void command(int code, std::vector<int32_t> args) {
      int index = 0;
      while (index < CodeCount && Codes[index] != code) ++index;
      bytes.push_back(0);
      bytes.push_back(static_cast<uint8_t>(index));
      bytes.push_back(static_cast<uint8_t>(args.size() + 1));
      for (int32_t a : args) push(a);
    }
    void set(int32_t r, int32_t v) {
      bytes.push_back(1);
      push(r);
      push(v);
    }
  };
  Seed a;
  a.command(1, {5, 0});
  a.command(2, {5, 1, 3, 10, -1, 5});
  a.command(3, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  for (int id = 1; id <= 4; ++id)
    a.command(4, {0, id, 100 + id, 2, id, 9, id % 2, 1, 3, 0, 60, 0, 1, 2, 3});
  a.set(101, 1);
  a.set(102, 0x7F01);
  a.set(104, 1);
  a.command(0x30, {200, 1});
  a.command(0x30, {-1, 1});
  a.command(0x18, {1, 2});
  a.command(0x1c, {1, 0, 3});
  a.command(0x1d, {1, 15, 4});
  a.command(0x16, {300, 301, 2});
  a.command(0x17, {300, 301, 3});
  a.command(0x21, {310, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 200});
  a.command(0x22, {1, 310, 320, -1, 322, -1, -1, 325, -1, -1, -1, 4999});
  a.command(0x23, {340, 341, 342, 343, 4999});
  a.command(0x24, {340, 4996, 4997, 4998, 4999});
  a.command(0x25, {2, 341, -1, -1, 343});
  a.command(0x26, {2, 350, 351, 352, 353});
  a.command(0x27, {360, 361});
  a.command(0x31, {});
  a.command(0x32, {362, 1});
  a.command(0x33, {1});
  a.set(400, 2006);
  a.set(401, 13);
  a.command(0x40, {400, int32_t(0x80000007), 40000, -40000, 0x7FFFFFFF});
  a.command(0x41, {400, 0x0F});
  a.command(0x42, {4990, 0x2FFF});
  a.command(0x42, {4998, int32_t(0x80000FFF)});
  a.command(0xf0, {1, 2, 3});
  a.command(0x1f, {});
  a.command(0x42, {400, 0x2FFF});
  out.push_back(a.bytes);
}
