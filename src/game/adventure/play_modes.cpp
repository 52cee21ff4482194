// The play-mode rule and the commands that read and change the play modes
// and the mode word of every page.
#include "game/adventure/commands.h"
#include "game/adventure/pages.h"
#include "game/adventure/play_cmds.h"
#include "shared/calllog.h"
#include "shared/registers.h"

namespace {

constexpr uint32_t kModeOn = 0x8;
constexpr uint32_t kSkipRequested = 1u << 10, kSkipInForce = 1u << 11;
constexpr uint32_t kAutoRequested = 1u << 26, kAutoInForce = 1u << 27;

}  // namespace

void PAGEsetPlayMode(uint32_t bits, int op) {
  CALLrecord("PAGEsetPlayMode(0x%X,%d)", bits, op);
  uint32_t f = PlayModeFlags;
  if (op == 1) f |= bits;
  else if (op == 2) f &= ~bits;
  else f = bits;
  // A request puts its mode in force; dropping it ends the mode. The switch-on
  // mark stays until the key-mode reset clears it.
  if (f & kAutoRequested) f |= kAutoInForce | kModeOn;
  else f &= ~kAutoInForce;
  if (f & kSkipRequested) f |= kSkipInForce | kModeOn;
  else f &= ~kSkipInForce;
  PlayModeFlags = f;
}

void EXEISkipGet(ArgFrame* frame) {
  int32_t reg = -1;
  ADVfetchInts(frame, &reg, 1);
  if (SCRreplayGuard()) return;
  REGset(reg, static_cast<int32_t>(PlayModeFlags));
}

void EXEISkipSet(ArgFrame* frame) {
  int32_t v[2] = {0, 0};  // bits, operation
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  PAGEsetPlayMode(static_cast<uint32_t>(v[0]), v[1]);
}

void EXEIGblPageMode(ArgFrame* frame) {
  int32_t word = 0;
  ADVfetchInts(frame, &word, 1);
  if (SCRreplayGuard()) return;
  PageModeWord = static_cast<uint32_t>(word);
}
