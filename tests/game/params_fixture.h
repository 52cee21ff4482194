// A game state in registers for the parameter-record tests: the register
// tables point at fixed places, and records are made in C++.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "game/simulation/params.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"

namespace slgtest {

// Register places.
inline constexpr int M = 10, N = 11, P = 12, U = 20, X = 30, Roster = 40, Lineup = 80;
inline constexpr int Date = 90, Points = 93, S = 94;
inline constexpr int Out0 = 160, In0 = 170, Out1 = 100, In1 = 110, Out2 = 120, In2 = 130, Reserve = 140,
                     Extras = 150;

class ParamsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    freshState();
  }
  // Empty records and registers, the register tables set, today day 390.
  void freshState() {
    REGclearAll();
    SLGclearAll();
    const int32_t sys[8] = {0, M, U, X, N, P, Roster, Lineup};
    const int32_t ctx[8] = {Date, Points, S, 0, 0, 0, 0, 0};
    std::memcpy(SlgSysRegs, sys, sizeof sys);
    std::memcpy(SlgContextRegs, ctx, sizeof ctx);
    const int32_t slots[3][4] = {{Out0, In0, 0, 0}, {Out1, In1, 0, 0}, {Out2, In2, Reserve, Extras}};
    for (int s = 0; s < 3; ++s) std::memcpy(SlgSlots[s], slots[s], sizeof slots[s]);
    RegisterFile[N] = 1;
    RegisterFile[Date] = 1;  // year 1, month 1, day 0: day 390
    RegisterFile[Date + 1] = 1;
  }
  void TearDown() override {
    SLGclearAll();
    EngineTest::TearDown();
  }

 public:
  // A record that passes every condition: any mask -1 and a window around today.
  static SlgRecord& passing(int32_t id = 1, int32_t subId = 0) {
    const int i = SLGaddress(id, subId);
    SlgRecord& r = SlgRecordTable[i];
    r.A[0] = -1;
    r.firstDay = 0;
    r.lastDay = 3600;
    return r;
  }
  static int32_t& reg(int n) { return RegisterFile[n]; }
};

}  // namespace slgtest
