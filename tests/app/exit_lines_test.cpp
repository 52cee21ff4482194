// Why a start failed, as the one stderr line of each failure says it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/entry.h"
#include "platform/display/display.h"
#include "platform/host/headless.h"
#include "support/engine_fixture.h"

namespace {

class ExitLinesTest : public EngineTest {
 protected:
  void writeMain(const std::string& text) {
    std::filesystem::create_directories(dir_.path() / "Script");
    std::ofstream(dir_.path() / "Script" / "_system.zjs", std::ios::binary) << text;
  }
  TempDir dir_;
};

TEST_F(ExitLinesTest, EachFailureNamesItsCause) {
  struct Case {
    const char* what;
    bool catchErrors;
    int code;
    const char* says;
  } cases[] = {
      {"window", true, ExitNoWindow, "qarn: the window could not be made\n"},
      {"display", true, ExitNoEngine, "qarn: the display could not start\n"},
      {"typo", true, ExitNoEngine, "qarn: the start-up script _system.zjs does not compile: "},
      // Without the sink the line cannot tell a missing script from a bad one.
      {"typo", false, ExitNoEngine, "qarn: the start-up script _system.zjs is missing or does not compile\n"},
      {"no script", true, ExitNoEngine, "qarn: there is no readable start-up script"},
  };
  for (const auto& c : cases) {
    TESTresetEngine();
    const std::string what = c.what;
    // Both folders go, so that neither a script nor a compiled form of it is left from the case
    // before.
    std::filesystem::remove_all(dir_.path() / "Script");
    std::filesystem::remove_all(dir_.path() / "ScrBin");
    // Cases other than "typo" get a valid script, so that the window and display failures are not
    // hidden by a compile error.
    writeMain(what == "typo" ? "Wiat 1\n" : ":start\nWait 1\nJump \"start\"\n");
    if (what == "no script") std::filesystem::remove_all(dir_.path() / "Script");
    if (what == "window") TESTvideo().failCreate_ = true;
    if (what == "display") DXGLhostModes().clear();
    EntryOptions o;
    o.gameFolder = dir_.str();
    // The cases are not about the single-copy lock, so another running copy must not decide their
    // result.
    o.instanceLock = false;
    o.catchCompileErrors = c.catchErrors;
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(o), c.code) << what;
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 matches only at the very start, so nothing may be
    // printed before the expected text.
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
    if (what == "typo" && c.catchErrors) {
      EXPECT_NE(err.find("[Wiat 1]"), std::string::npos) << err;
    }
    // These two are global; left changed, they would make the next cases fail for this one's
    // reason.
    TESTvideo().failCreate_ = false;
    DXGLhostModes() = {DXGLdefaultHostMode()};
  }
}

}  // namespace
