// Writes the sample game's assets into a game folder (sample/ when run from
// the repository root), deterministically, so that a re-run reproduces the
// committed files:
//   make_sample_assets [folder]
#include <cstdio>
#include <filesystem>
#include <string>

#include "sample_assets/canvas.h"

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "sample";
  std::error_code error;
  for (const char* folder : {"Graph", "Sound", "Movie", "Dat"}) std::filesystem::create_directories(root + "/" + folder, error);
  bool (*const scenes[])(const std::string&) = {ASSETStitle,  ASSETSstory,  ASSETSsaveload, ASSETSweek,
                                                 ASSETSending, ASSETSextras, ASSETSsounds,   ASSETSmovie};
  for (auto* scene : scenes)
    if (!scene(root)) return 1;
  return 0;
}
