// The same three register loops in the engine's script machine and in Lua 5.4
// (locals, and values in a global table), as ns per loop iteration. Each case
// times a run of N iterations minus a run of the same code doing (almost)
// none, so start-up and the call into the machine drop out. A table of the
// medians and their ratios is printed when the program ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/registers.h"
#include "support/script_harness.h"
#include "support/script_image.h"

namespace {

// Lua runs the same loops over ten times faster, so it gets more iterations to
// make each case take a similar time.
constexpr int EngineN = 1000000;
constexpr int LuaN = 10000000;

enum Form { IfLabel, If2Block, TestAtTop, FormCount };
const char* const FormNames[FormCount] = {"If+label", "If2/Continue", "test-at-top"};
// The do-while form runs its body once even at a limit of 0, so its short run
// uses a limit of 1: one iteration.
constexpr int ShortIterations[FormCount] = {1, 0, 0};

enum Side { Engine, LuaLocals, LuaGlobal, SideCount };
const char* const SideNames[SideCount] = {"engine", "lua-locals", "lua-global"};

// Every run's figure of each case; the medians are printed as a table at
// exit, so that one slow repetition on a busy machine does not set a ratio.
struct Results {
  std::vector<double> ns[FormCount][SideCount];
  double median(int form, int side) const {
    std::vector<double> v = ns[form][side];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  ~Results() {
    bool any = false;
    for (int f = 0; f < FormCount; ++f) any |= !ns[f][Engine].empty();
    if (!any) return;
    std::printf("\nns per iteration (medians) and ratios (N = %d engine, %d Lua)\n", EngineN, LuaN);
    std::printf("%-14s %10s %10s %10s %14s %14s\n", "form", "engine", "lua-loc", "lua-glob", "engine/glob",
                "engine/loc");
    for (int f = 0; f < FormCount; ++f) {
      const double r[SideCount] = {median(f, Engine), median(f, LuaLocals), median(f, LuaGlobal)};
      if (r[Engine] <= 0) continue;
      std::printf("%-14s %10.2f %10.2f %10.2f %14.2f %14.2f\n", FormNames[f], r[Engine], r[LuaLocals],
                  r[LuaGlobal], r[LuaGlobal] > 0 ? r[Engine] / r[LuaGlobal] : 0.0,
                  r[LuaLocals] > 0 ? r[Engine] / r[LuaLocals] : 0.0);
    }
  }
} LastResults;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void report(benchmark::State& state, Form form, Side side, int n, double loopSeconds) {
  const double perIteration =
      loopSeconds * 1e9 / (static_cast<double>(state.iterations()) * (n - ShortIterations[form]));
  state.counters["ns_per_iteration"] = perIteration;
  LastResults.ns[form][side].push_back(perIteration);
}

// ---- engine ----

// One section per form and limit, each ending in DebugT, which the benchmark
// turns into a yield so that SCRrun returns there.
std::string engineSection(Form form, const std::string& name, int limit) {
  const std::string n = std::to_string(limit);
  std::string s = ":" + name + "\n@1 = 0\n@2 = 0\n";
  switch (form) {
    case IfLabel:
      s += ":" + name + "loop\n@2 = @2 + 3\n@1 = @1 + 1\nIf @1 < " + n + ", \"" + name + "loop\"\n";
      break;
    case If2Block:
      s += "If2 @1 < " + n + "\n  @2 = @2 + 3\n  @1 = @1 + 1\n  Continue\nEndIf\n";
      break;
    case TestAtTop:
      s += ":" + name + "loop\nIf @1 >= " + n + ", \"" + name + "done\"\n@2 = @2 + 3\n@1 = @1 + 1\nJump \"" + name +
           "loop\"\n:" + name + "done\n";
      break;
    default:
      break;
  }
  return s + "DebugT 0\n";
}

void yieldHandler(ArgFrame*) { ExecStatus = ExecYield; }

// Runs the main task's machine from a label to the yield after it.
bool runSection(uint32_t position) {
  uint32_t status = 0;
  SCRrun(position, &status);
  return (status & ExecYield) && !(status & ExecEndOfCode);
}

void BM_VsLua_Engine(benchmark::State& state, Form form) {
  const std::string source = ":main\n:idle\nWait 1000\nJump \"idle\"\n" + engineSection(form, "full", EngineN) +
                             engineSection(form, "short", ShortIterations[form]);
  ScriptRunOptions options;
  options.frames = 0;
  options.afterStart = [&] {
    SCRoverrideHandler(TESTcommand("DebugT"), yieldHandler);
    CurrentTaskId = MainTaskId;
    CurrentTask = CellTable[MainTaskId];
    CurrentModule = CurrentTask->taskModule;
    CallDepthTop = SCRtaskStack(MainTaskId);
    const uint32_t full = SCRfindLabel(CurrentModule, "full", 0);
    const uint32_t shortRun = SCRfindLabel(CurrentModule, "short", 0);
    if (full == 0 || shortRun == 0) {
      state.SkipWithError("labels not found");
      for (auto _ : state) {
      }
      return;
    }
    double loopSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      ok &= runSection(full);
      const auto t1 = std::chrono::steady_clock::now();
      ok &= REGget(2) == 3 * EngineN;
      ok &= runSection(shortRun);
      const auto t2 = std::chrono::steady_clock::now();
      const double loop = seconds(t0, t1) - seconds(t1, t2);
      state.SetIterationTime(loop > 0 ? loop : 0);
      loopSeconds += loop;
    }
    if (!ok) state.SkipWithError("the script did not run its loop to the end");
    report(state, form, Engine, EngineN, loopSeconds);
  };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", source}}, options);
  if (!r.started) state.SkipWithError(("the script did not start: " + r.logText()).c_str());
}

// ---- Lua ----

std::string luaChunk(Form form, Side side, int limit) {
  const std::string n = std::to_string(limit);
  // b: the counter (@1), a: the sum (@2).
  const bool locals = side == LuaLocals;
  const std::string init = locals ? "local a, b = 0, 0\n" : "R = {0, 0}\n";
  const std::string body = locals ? "a = a + 3\nb = b + 1\n" : "R[2] = R[2] + 3\nR[1] = R[1] + 1\n";
  const std::string counter = locals ? "b" : "R[1]";
  const std::string result = locals ? "return a\n" : "return R[2]\n";
  switch (form) {
    case IfLabel:
      return init + "::loop::\n" + body + "if " + counter + " < " + n + " then goto loop end\n" + result;
    case If2Block:
      return init + "while " + counter + " < " + n + " do\n" + body + "end\n" + result;
    case TestAtTop:
      return init + "::loop::\nif " + counter + " >= " + n + " then goto done end\n" + body +
             "goto loop\n::done::\n" + result;
    default:
      return result;
  }
}

// Calls the chunk under the reference; its result, or -1 on an error.
lua_Integer callChunk(lua_State* L, int ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
    lua_pop(L, 1);
    return -1;
  }
  const lua_Integer v = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return v;
}

int loadChunk(lua_State* L, const std::string& text) {
  if (luaL_loadstring(L, text.c_str()) != LUA_OK) {
    lua_pop(L, 1);
    return LUA_NOREF;
  }
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void BM_VsLua_Lua(benchmark::State& state, Form form, Side side) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const int full = loadChunk(L, luaChunk(form, side, LuaN));
  const int shortRun = loadChunk(L, luaChunk(form, side, ShortIterations[form]));
  if (full == LUA_NOREF || shortRun == LUA_NOREF) {
    state.SkipWithError("a chunk did not compile");
    for (auto _ : state) {
    }
    lua_close(L);
    return;
  }
  double loopSeconds = 0;
  bool ok = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    ok &= callChunk(L, full) == 3 * static_cast<lua_Integer>(LuaN);
    const auto t1 = std::chrono::steady_clock::now();
    ok &= callChunk(L, shortRun) == 3 * ShortIterations[form];
    const auto t2 = std::chrono::steady_clock::now();
    const double loop = seconds(t0, t1) - seconds(t1, t2);
    state.SetIterationTime(loop > 0 ? loop : 0);
    loopSeconds += loop;
  }
  if (!ok) state.SkipWithError("a chunk gave the wrong sum");
  report(state, form, side, LuaN, loopSeconds);
  lua_close(L);
}

void BM_VsLua_Engine_IfLabel(benchmark::State& s) { BM_VsLua_Engine(s, IfLabel); }
void BM_VsLua_Engine_If2Block(benchmark::State& s) { BM_VsLua_Engine(s, If2Block); }
void BM_VsLua_Engine_TestAtTop(benchmark::State& s) { BM_VsLua_Engine(s, TestAtTop); }
void BM_VsLua_LuaLocals_IfLabel(benchmark::State& s) { BM_VsLua_Lua(s, IfLabel, LuaLocals); }
void BM_VsLua_LuaLocals_If2Block(benchmark::State& s) { BM_VsLua_Lua(s, If2Block, LuaLocals); }
void BM_VsLua_LuaLocals_TestAtTop(benchmark::State& s) { BM_VsLua_Lua(s, TestAtTop, LuaLocals); }
void BM_VsLua_LuaGlobal_IfLabel(benchmark::State& s) { BM_VsLua_Lua(s, IfLabel, LuaGlobal); }
void BM_VsLua_LuaGlobal_If2Block(benchmark::State& s) { BM_VsLua_Lua(s, If2Block, LuaGlobal); }
void BM_VsLua_LuaGlobal_TestAtTop(benchmark::State& s) { BM_VsLua_Lua(s, TestAtTop, LuaGlobal); }

#define QARN_VS_LUA(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)
QARN_VS_LUA(BM_VsLua_Engine_IfLabel);
QARN_VS_LUA(BM_VsLua_LuaLocals_IfLabel);
QARN_VS_LUA(BM_VsLua_LuaGlobal_IfLabel);
QARN_VS_LUA(BM_VsLua_Engine_If2Block);
QARN_VS_LUA(BM_VsLua_LuaLocals_If2Block);
QARN_VS_LUA(BM_VsLua_LuaGlobal_If2Block);
QARN_VS_LUA(BM_VsLua_Engine_TestAtTop);
QARN_VS_LUA(BM_VsLua_LuaLocals_TestAtTop);
QARN_VS_LUA(BM_VsLua_LuaGlobal_TestAtTop);

}  // namespace
