/*
 * Writes a 25-picture silent movie, one second long, into a temporary game folder and opens it in
 * the given slot, saving the previous folder first so the destructor can return to it.
 */
#include "support/movie_play_fixture.h"

#include <filesystem>

#include "shared/environment.h"
#include "platform/movie/movie.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

TestPlayingMovie::TestPlayingMovie(int slot) : savedGame_(HostGameFolder) {
  std::filesystem::create_directories(game_.path() / "Movie");
  TESTwriteFile((game_.path() / "Movie" / "t.mpg").string(), TESTencodeMovie({64, 48, 25, true, false}));
  TESTuseGameFolder(game_.str());
  playing_ = MOVopen(slot, "t", -1, 0, 0, -1, -1, 1, 1, 1.0f, -1, -1) == 1 && MOVanyPlaying() == 1;
}

TestPlayingMovie::~TestPlayingMovie() {
  MOVterm();
  TESTuseGameFolder(savedGame_);
}
