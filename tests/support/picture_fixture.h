// Test support for picture loading: a game folder (files fixture) with an
// initialised headless display, the picture cache on injected memory
// figures, an empty scenario-file table and the loader thread off unless a
// test turns it on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/files_fixture.h"

class PictureTest : public FilesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes Graph/<name> below the game folder.
  void putPicture(const std::string& name, const std::vector<uint8_t>& bytes);
  // Mounts an archive with prefix "Graph\" holding the given entries.
  void mountPictures(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);
  // Registers scenario file `index` with an id and a name.
  static void setScenario(int index, uint32_t id, const char* name);
  // Lists a slot on the keep list at entry e.
  static void keepSlot(int e, int slot);
};

// Pixels 0xAARRGGBB of a small seeded picture.
std::vector<uint32_t> TESTpicturePixels(int width, int height, uint32_t seed, bool opaque = false);
