// The RegLoad fuzz target works in a folder of its own under the temporary
// folder and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/process.h"

namespace {

TEST(RegLoadFuzzTarget, LeavesNoFolderBehind) {
  TempDir tmp;
  const ProcessResult r = TESTrun(QARN_FUZZ_REGLOAD, {(tmp.path() / "no-corpus").string()}, {{"TMPDIR", tmp.str()}});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
