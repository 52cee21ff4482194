// MovieS: the scripts' front end of the movie player.
#include <limits>

#include "game/adventure/system_cmds.h"
#include "platform/movie/movie.h"
#include "shared/registers.h"

namespace {

// The stream's alpha; a slot value of 0 gives +infinity, which the player
// clamps where it blends.
float reciprocal(int32_t v) { return v == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(v); }

}  // namespace

void EXEMovieS(ArgFrame* frame) {
  int32_t code = -1, slot = -1, a[7] = {0, 0, 0, 0, 0, 0, 0};  // a4-a10
  char name[260] = "";
  SCRgetStr(SCRgetInt(SCRgetInt(frame, &code), &slot), name, sizeof name);
  for (int32_t& v : a) SCRgetInt(frame, &v);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || slot < 0 || slot >= MovieSlotCount) return;
  const MovieSlot& m = MovieSlotTable[slot];
  switch (code) {
    case 0: MOVopen(slot, name, a[0], a[1], a[2], a[3], a[4], static_cast<uint32_t>(a[5]), a[6], reciprocal(a[6]), -1, -1); break;
    case 1: MOVstop(slot); MOVclose(slot); break;
    case 2: MOVsetRect(slot, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case 3: MOVsetValue(slot, a[0]); break;
    case 4: MOVpause(slot, a[0]); break;
    case 16: MOVopenSub(slot, name, a[0], a[1], a[2], a[3], a[4], static_cast<uint32_t>(a[5]), a[6], reciprocal(a[6])); break;
    case 32: MOVshow(slot, -1, -1); break;
    case 128: REGset(a[0], m.running); break;
    case 129: REGset(a[0], m.loop); break;
    case 130: REGset(a[0], m.paused); break;
    default: break;
  }
}
