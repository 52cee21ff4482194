// Test support for the file layer: a temporary game folder behind "Q:\GAME",
// no archives mounted, the start-up's scrambler key.
#pragma once
#include <string>
#include <vector>

#include "support/engine_fixture.h"

// Puts "Q:\GAME" over the host folder, with no archives mounted and the
// folder index forgotten.
void TESTuseGameFolder(const std::string& gameFolder);

class FilesTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Host path of a file below the game folder ('/' separators).
  std::string host(const std::string& relative) const { return game.str() + "/" + relative; }
  void put(const std::string& relative, const std::vector<uint8_t>& bytes);
  void put(const std::string& relative, const std::string& text);
  std::vector<uint8_t> read(const std::string& hostPath) const;
  TempDir game;
};
