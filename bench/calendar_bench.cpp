// The calendar's costs: one lunisolar date (over the days of 1962-2032 in
// turn), and one planner rebuild through EvtCtrl 0x40 with a schedule of the
// national holidays, in microseconds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "game/simulation/commands.h"
#include "game/simulation/events.h"
#include "script/vm/vm.h"

namespace {

void BM_CalLunarDate(benchmark::State& state) {
  double jd = 2437665.0;  // 1962-01-01
  LunarDate out{};
  for (auto _ : state) {
    CALlunarDate(jd, &out);
    benchmark::DoNotOptimize(out);
    jd = jd < 2463597.0 ? jd + 1.0 : 2437665.0;
  }
}
BENCHMARK(BM_CalLunarDate)->Unit(benchmark::kMicrosecond);

void evtCtrl(std::initializer_list<int32_t> args) {
  int n = 0;
  for (int32_t a : args) ValueStack.entries[n++] = SCRmakeOperand(OpInt, static_cast<uint32_t>(a));
  ArgFrame frame{0, n, 0, 0, 0};
  EXEEvtCtrl(&frame);
}

void BM_EvtCtrlRebuild(benchmark::State& state) {
  std::string holidays = "0x400030, 2005, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, Sunday, x\n";
  for (const char* md : {"1, 1", "2, 11", "4, 29", "5, 3", "5, 5", "11, 3", "11, 23", "12, 23"})
    holidays += std::string("0x800010, 2005, ") + md + ", 0, 0, 0, 0, 0, 0, 0, 0, h, x\n";
  for (const char* md : {"1, 10", "7, 18", "9, 19", "10, 10"})
    holidays += std::string("0x800012, 2005, ") + md + ", 1, 0, 0, 0, 0, 0, 0, 0, m, x\n";
  holidays += "0x800051, 2005, 3, 20, 0, 0, 0, 0, 0, 0, 0, 0, v, x\n0x800052, 2005, 9, 23, 0, 0, 0, 0, 0, 0, 0, 0, a, x\n"
              "0xA00050, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, s, x\n0xA00053, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, b, x\n";
  evtCtrl({0});
  CALparsePlan(&EventPlan, reinterpret_cast<const uint8_t*>(holidays.data()), holidays.size(), PlanFromFile);
  for (auto _ : state) evtCtrl({0x40, -1, 0, 1, 1, 0});  // window and today move on a day
  CALclose(&EventPlan);
}
BENCHMARK(BM_EvtCtrlRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
