// SLGPrmCtrl over fuzzed sub-codes, arguments, register tables and register
// contents: fills, evaluation, results, selection and effects must stay
// inside the register file and the record table (ASan watches the writes),
// and registers are only written through the tables' own rules.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_input.h"
#include "game/simulation/commands.h"
#include "game/simulation/params.h"
#include "shared/fast_random.h"
#include "shared/registers.h"

// Input: operations, each an opcode byte then its data.
//   0: SLGPrmCtrl, a count byte (0-15) and that many words (the sub-code first)
//   1: register (word mod 5000) := word
//   2: a text fill: code byte, id word, sub-id word, length byte, bytes
//   3: the random state := word
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SLGclearAll();
  REGclearAll();
  FuzzInput in{data, data + size};
  for (int ops = 0; in.more() && ops < 256; ++ops) {
    switch (in.byte() % 4) {
      case 0: {
        std::vector<int32_t> args(in.byte() % 16);
        for (int32_t& a : args) a = in.word();
        if (!args.empty() && (args[0] & 0x100000)) args[0] &= 0xFF;  // mostly real sub-codes
        FUZZrunCommand(EXESLGPrmCtrl, args);
        break;
      }
      case 1: {
        const int32_t r = in.word(), v = in.word();
        RegisterFile[static_cast<uint32_t>(r) % RegisterCount] = v;
        break;
      }
      case 2: {
        static constexpr int Codes[4] = {0x10, 0x11, 0x12, 0x92};
        const int code = Codes[in.byte() % 4];
        const int32_t id = in.word(), sub = in.word();
        std::string text;
        for (int n = in.byte() * 8; n > 0 && in.more(); --n) text += static_cast<char>(in.byte());
        SLGfillText(code, id, sub, text.c_str());
        const int i = SLGfind(id, sub);
        if (i >= 0 && (std::strlen(SlgRecordTable[i].name) >= 64 || std::strlen(SlgRecordTable[i].caption) >= 256))
          std::abort();
        break;
      }
      default: FastRandomState = static_cast<uint32_t>(in.word()); break;
    }
    if (SlgRecordCount < 0 || SlgRecordCount > SlgRecordMax) std::abort();
  }
  SLGclearAll();
  REGclearAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  struct Seed {
    std::vector<uint8_t> bytes;
    void command(std::vector<int32_t> args) {
      bytes.push_back(0);
      bytes.push_back(static_cast<uint8_t>(args.size()));
      for (int32_t a : args)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * k)));
    }
    void set(int32_t r, int32_t v) {
      bytes.push_back(1);
      for (int32_t a : {r, v})
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * k)));
    }
  };
  Seed a;
  a.command({1, 500, 10, 20, 30, 11, 12, 40, 80});
  a.command({2, 90, 93, 94});
  a.command({3, 0, 160, 170});
  a.command({3, 1, 100, 110});
  a.command({3, 2, 120, 130, 140, 150});
  a.set(11, -1);
  a.set(90, 1);
  for (int id = 1; id <= 4; ++id) {
    a.command({0x13, id, 0, -1, id == 2 ? int32_t(0x8000000F) : 0x7, 0, 0, 0, id == 3 ? 16 : 0, 1});
    a.command({0x17, id, 0, 0, 0, 0, 9, 0, 0});
    a.command({0x19, id, 0, 0, 0, 100, 10000});
    a.command({0x18, id, 0, 10000, 5000});
    a.command({0x1e, id, 0, 20, -5, 3, 0, 0, 0, 0, 7});
    a.command({0x1f, id, 0, -3, 4, 0, 0, 0, 2, -3, -2});
  }
  a.set(170, 50);
  a.set(131, 1000);
  a.set(138, 500);
  a.command({0x31, 2, 1, 0, 1, 2, 1});
  a.command({0x50, 2, int32_t(0x8007FFFF)});
  a.command({0x40, 0, 0, 0, -1, 1});
  a.command({0x41, 4990, 100, 0, 0, -1});
  a.command({0x42, -1, 0, 1, 0});
  a.command({0x30, 1, 3, 1, 9, 1});
  a.command({0x32, 3});
  a.command({0x23, 4998, 1, 0});
  a.command({0x27, 4997, 0, 1});
  out.push_back(a.bytes);
  Seed b;  // tables pointing at the file's end and beyond
  b.command({1, 4999, 4999, 4999, 4999, 4999, 4999, 4990, 4997});
  b.command({2, 4998, 4999, 4999});
  b.command({3, 2, 4995, 4992, 4999, 4998});
  b.command({3, 7, -5, 0x7FFFFFFF});
  b.command({0x13, 0x7FFFFFFF, 0x7FFFFFFF, -1, int32_t(0xFFFFFFFF), -1, 0, -1, 64, -1});
  b.command({0x15, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, 5});
  b.command({0x16, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1});
  b.command({0x1f, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
             -0x7FFFFFFF - 1, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1});
  b.set(4999, -1);
  b.command({0x30, 2, 0, 32, 2, 1});
  b.command({0x50, 2, -1});
  b.command({0x41, -0x7FFFFFFF - 1, 0x7FFFFFFF, 0, 0, 0});
  b.command({0x42, 0x7FFFFFFF, 3, 0, 0x7FFFFFFF});
  b.command({0x20, 4999, 0, 0});
  out.push_back(b.bytes);
  Seed c;
  c.bytes = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 200};
  c.bytes.insert(c.bytes.end(), 1600, 'x');
  c.bytes.push_back(0x82);
  out.push_back(c.bytes);
}
