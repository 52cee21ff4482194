// A game folder packed into the engine's archives by the tests' writers, as
// a game would ship: QARN_Sys.fpk (the scripts compiled, and Dat),
// QARN_Grp.fpk (Graph, every other picture wrapped), QARN_Snd.fpk (effects
// and system sounds), QARN_Vo1.fpk (voices, named NN_NNNNN), QARN_Bgm.fpk
// (music, named bgm_*), with every other entry scrambled. The packed files
// are removed from the folder; README.txt files, Movie, Cursor and Save
// stay as they are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False, with the reason, when a file cannot be read, compiled or packed.
bool E2EpackSample(const std::string& folder, std::string* error);

// Writes QARN_AD1.fpk, whose one picture Graph/<picture>.png (width x height
// pixels 0xAARRGGBB) stands over the base archives' one.
bool E2EaddOn(const std::string& folder, const std::string& picture, int width, int height,
              const std::vector<uint32_t>& pixels);
