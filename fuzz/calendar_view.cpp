// The calendar view over fuzzed tables, schedule list 2 and saved records:
// a table that passes the save check, or one built from the input, then
// frames of 0xf0-0xf8 over small surfaces. No cell is reached through a
// stale record, no table is indexed out of range, every frame ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_input.h"
#include "game/simulation/calendar_view.h"
#include "game/simulation/commands.h"
#include "game/simulation/events.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/input/input.h"
#include "shared/fast_random.h"
#include "shared/registers.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int s : {CalIconSheet, CalIconMask, CalBackgroundSurface, CalHitMapSurface}) SURFmake(s, 16, 8, 0);
  DXGLfill(CalHitMapSurface, nullptr, 0xFF030201u);
  static const CellTile tiles[] = {{0, 0, 8, 8, 0, 0}, {8, 0, 8, 8, 4, 4}, {}};
  DXGLsetCellRects(CalIconSheet, tiles, 1);
}

}  // namespace

// Input: operations, each a selector byte then its data.
//   0: a pair entry: index byte, then 32 words (row 0 and 1, frame and duration)
//   1: a place entry: index byte, id word, 12 words
//   2: an event: row byte (0-63), place word, category word, icon room word
//   3: list 2: count byte, 16 row bytes
//   4: table counts: pair, place and event count bytes
//   5: a calendar table from the input (taken only when it passes the check)
//   6: EvtCtrl 0xf0
//   7: EvtCtrl 0xf1 with a phase word and a chosen word
//   8: EvtCtrl 0xf2 with a mode word, mouse words and the button words
//   9: EvtCtrl 0xf8 with four words
//  10: a cell of the view deleted (by a script)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  REGclearAll();
  EVTresetTables();
  EVTclearList(-1);
  std::memset(&CalendarCells, 0, sizeof CalendarCells);
  InputState = InputStateRec{};
  FuzzInput in{data, data + size};
  for (int ops = 0; in.more() && ops < 64; ++ops) {
    switch (in.byte() % 11) {
      case 0: {
        EvtPairEntry& e = EvtPairTable.entries[in.byte() % EvtPairCount];
        for (int r = 0; r < 2; ++r)
          for (EvtPairStep& s : e.rows[r]) s = {in.word() % 4, in.word() % 5};
        break;
      }
      case 1: {
        EvtPlaceEntry& e = EvtParamTable.entries[in.byte() % EvtPlaceCount];
        e.id = in.word() % 8;
        for (int32_t& v : e.values) v = in.word();
        break;
      }
      case 2: {
        EvtDefEntry& e = EvtDefTable.entries[in.byte() % 64];
        e.place = in.word() % 8;
        e.category = in.word() % 4;
        e.iconRoom = in.word();
        break;
      }
      case 3: {
        EvtSchedule.counts[2] = in.byte() % (EvtListEntries + 1);
        for (int32_t& r : EvtSchedule.rows[2]) r = in.byte() % 64;
        break;
      }
      case 4:
        EvtPairTable.count = in.byte() % (EvtPairCount + 1);
        EvtParamTable.count = in.byte() % (EvtPlaceCount + 1);
        EvtDefTable.count = in.byte() % 65;
        break;
      case 5: {
        CalendarCellTable t;
        std::memset(&t, 0, sizeof t);
        t.count = in.byte() % (CalendarCellMax + 2);
        for (int k = 0; k < t.count && k < CalendarCellMax; ++k) {
          int32_t* w = &t.records[k].kind;
          for (int i = 0; i < 11; ++i) w[i] = in.word();
        }
        if (!EVTcheckCalendarCells(t)) std::memcpy(&CalendarCells, &t, sizeof t);
        break;
      }
      case 6: FUZZrunCommand(EXEEvtCtrl, {0xf0}); break;
      case 7: {
        RegisterFile[600] = in.word();
        FUZZrunCommand(EXEEvtCtrl, {0xf1, 600, 0, 0, 0, in.word()});
        break;
      }
      case 8: {
        RegisterFile[610] = in.word();
        InputState.mouseX = in.word() % 64;
        InputState.mouseY = in.word() % 64;
        InputState.buttonsReleased = static_cast<uint32_t>(in.word());
        FUZZrunCommand(EXEEvtCtrl, {0xf2, 610, 611, 612, 613, in.word(), in.word()});
        break;
      }
      case 9: FUZZrunCommand(EXEEvtCtrl, {0xf8, in.word(), in.word(), in.word(), in.word()}); break;
      default: CELLdelete(CalendarCells.records[in.byte() % CalendarCellMax].cell); break;
    }
    if (EVTcheckCalendarCells(CalendarCells)) std::abort();
  }
  for (int k = 0; k < CalendarCellMax; ++k) CELLdelete(CalendarCells.records[k].cell);
  std::memset(&CalendarCells, 0, sizeof CalendarCells);
  REGclearAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  using Seed = FuzzSeed;
  Seed a;
  a.b(4).b(3).b(4).b(8);
  a.b(0).b(1);
  for (int k = 0; k < 32; ++k) a.w(k % 2 ? 0 : (k == 6 ? -3 : 1));
  for (int p = 0; p < 3; ++p) {
    a.b(1).b(static_cast<uint8_t>(p)).w(p + 1);
    for (int v : {10 * p, 5, 10, 30, 30, 0, 1, 3, 1, 2, 1, 1}) a.w(v);
  }
  for (int e = 1; e < 8; ++e) a.b(2).b(static_cast<uint8_t>(e)).w(1 + e % 4).w(1).w(3);
  a.b(3).b(7);
  for (int e = 0; e < 16; ++e) a.b(static_cast<uint8_t>(1 + e % 7));
  a.b(6);
  for (int f = 0; f < 6; ++f) a.b(7).w((0x200 << 16) | f).w(4).b(8).w(0x100).w(12).w(2).w(0x10).w(-1).w(-1);
  a.b(7).w(0x202 << 16).w(5).b(10).b(4).b(7).w(0x1000000).w(-1);
  a.b(9).w(630).w(620).w(4).w(0x20);
  out.push_back(a.bytes);
  Seed b;  // a table that passes the check, then frames over it
  b.b(5).b(6);
  for (int32_t kind : {0x1100, 0x1200, 0x1300, 0x1400, 0x2100, 0x210F}) {
    const int32_t cell = kind == 0x1100 ? 502 : kind == 0x1200 ? 503 : kind == 0x1300 ? 515 : kind == 0x1400 ? 516
                                                                                                          : 520 + (kind & 0xFF);
    b.w(kind).w(1023).w(16).w(kind == 0x1300 ? 128 : -1).w(cell).w(kind == 0x1400 ? 0x300 : 0x100).w(8).w(1).w(0).w(15).w(5);
  }
  b.b(7).w(0x300 << 16).w(-1).b(7).w(0x400 << 16).w(9).b(8).w(0).w(1).w(1).w(0).w(0).w(0);
  out.push_back(b.bytes);
}
