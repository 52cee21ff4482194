// Test support: a movie playing from a temporary game folder, for the tests
// of the parts that react to playing movies.
#pragma once

#include <string>

#include "support/engine_fixture.h"
#include "support/movie_fixture.h"

// A generated movie playing in `slot` (bound to no cell) from a temporary
// game folder; the destructor closes every slot and puts the folders back.
class TestPlayingMovie {
 public:
  explicit TestPlayingMovie(int slot = 0);
  ~TestPlayingMovie();
  bool playing() const { return playing_; }

 private:
  TempDir game_;
  std::string savedGame_;
  bool playing_ = false;
};
