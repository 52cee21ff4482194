// The sound tests' fixture: the manual audio pump over a temporary game folder.
#pragma once
#include <cstdint>
#include <vector>

#include "support/files_fixture.h"
#include "support/sound_fixture.h"

class SoundTest : public FilesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Renders frames through the manual pump as 16-bit samples.
  std::vector<int16_t> pump(int frames);
};
