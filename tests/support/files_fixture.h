// Test support for the file layer: a temporary game folder behind "Q:\GAME",
// no archives mounted, the start-up's scrambler key.
#pragma once
#include <string>
#include <vector>

#include "support/engine_fixture.h"

// Puts "Q:\GAME" over the host folder, with no archives mounted, the folder
// index forgotten and the environment's access checks real.
void TESTuseGameFolder(const std::string& gameFolder);

// Makes the environment's access checks deny the modes in `modes` (R_OK,
// W_OK, X_OK) for every folder, as permissions would for a user (root
// ignores them); 0 makes them real again.
void TESTdenyAccess(int modes);

// Sets (or, with null, unsets) an environment variable for its lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_;
};

class FilesTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Host path of a file below the game folder ('/' separators).
  std::string host(const std::string& relative) const { return game.str() + "/" + relative; }
  void put(const std::string& relative, const std::vector<uint8_t>& bytes);
  void put(const std::string& relative, const std::string& text);
  std::vector<uint8_t> read(const std::string& hostPath) const;
  // An engine file's bytes through FILEload, or "<code>" with the last error.
  static std::string load(const char* name);
  TempDir game;
};
