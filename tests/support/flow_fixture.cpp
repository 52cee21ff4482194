/*
 * Runs scripts in a fresh engine and records what they show and log. SetUp resets the script state
 * and installs a log sink; a test then calls startMain once and runFrames to advance, and reads
 * the results from boxes and log.
 */
#include "support/flow_fixture.h"

#include <cstring>

#include "platform/app/appinfo.h"
#include "platform/app/debuglog.h"
#include "platform/app/window.h"
#include "platform/host/cp932.h"
#include "platform/host/host.h"
#include "script/registers.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"

void FlowTest::SetUp() {
  TESTresetScript();
  SYSmarkMainThread();
  HOSTheadlessBoxesShown().clear();
  std::memset(JumpReservations, 0, sizeof JumpReservations);
  std::memset(CurrentFileName, 0, sizeof CurrentFileName);
  SwitchValue = 0;
  SYSsetDebugLogSink([this](int, uint32_t, const std::string& text) {
    // Lines that begin with "MessageBox" are left out of log.
    if (text.rfind("MessageBox", 0) != 0) log.push_back(text);
  });
}

void FlowTest::TearDown() {
  // The sink captures this fixture, so it must be gone before the fixture is destroyed.
  SYSsetDebugLogSink(nullptr);
  TESTendScript();
}

int FlowTest::startMain(const ScriptAsm& a) {
  mainSlot = a.install("_system.zjs");
  EXPECT_EQ(SCRstartMain("_system.zjs"), 1);
  return mainSlot;
}

int FlowTest::runFrames(int n) {
  for (int i = 1; i <= n; ++i)
    if (SCRrunTasks() != 0) return i;
  return 0;
}

std::vector<std::string> FlowTest::boxes() const {
  std::vector<std::string> out;
  for (const HeadlessBox& b : HOSTheadlessBoxesShown()) {
    EXPECT_EQ(b.caption, HOSTtoUtf8(APPtitle()));
    out.push_back(b.text);
  }
  return out;
}

std::string FlowTest::regText(int r) {
  const char* p = reinterpret_cast<const char*>(REGbytes(r));
  // The length is capped at the bytes left from r, so an unterminated string can't read past the
  // registers.
  return p ? std::string(p, strnlen(p, REGbytesLeft(r))) : std::string();
}

void TESTidle(ScriptAsm& a) { a.label("idle").cmd("Wait", {TInt(1000)}).cmd("Jump", {a.s("idle")}); }
