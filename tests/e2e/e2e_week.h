// The week's screen clicked through as a player would, for runs that reach
// it without a frame script of their own: on each day's map the pointer
// goes onto the first pin and clicks it once its place picture has grown;
// at the activity menu it clicks 勉強. Called after every frame (as
// E2Eoptions::everyFrame); its events go in for the next frame.
#pragma once
#include <cstdint>

struct E2EweekPlayer {
  int days = 0;  // day maps seen
  void operator()(int64_t frame);

 private:
  int32_t waitSeen = 0;
  int since = 0;
};
