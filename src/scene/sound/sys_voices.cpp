/*
 * Holds the table of system voices, picks one and plays it through SNDplayPcm. SNDsetSysVoice
 * fills entries, SNDplaySysVoice turns a request into a variant number, and only a play that
 * succeeds is written to the lastChoice fields that later repeat requests read. SNDclearSysVoices
 * wipes those choices together with the voices.
 */
#include "scene/sound/sys_voices.h"

#include <cstring>

#include "platform/sound/dsl.h"
#include "scene/sound/pcm_channels.h"
#include "shared/calllog.h"
#include "shared/fast_random.h"
#include "shared/sjis.h"

SysVoiceEntry SysVoiceTable[SysVoiceKindCount][SysVoiceVariantCount];

namespace {

bool eligible(const SysVoiceEntry& e) {
  return e.kind >= 1 && e.variant >= 1 && e.weight > 0 && (e.flags & 1) && e.file[0];
}

// A weighted draw over the kind's eligible variants; 0 when there is none.
int32_t drawVariant(int kind) {
  const SysVoiceEntry* row = SysVoiceTable[kind];
  uint32_t sum = 0;
  for (int v = 0; v < SysVoiceVariantCount; ++v)
    if (eligible(row[v])) sum += static_cast<uint32_t>(row[v].weight);
  if (sum == 0) return 0;
  // The draw falls through the weights in row order: with weights 10 and 30, a draw of 9 takes the
  // first and 10 the second.
  int64_t r = RNDfast(sum);
  for (int v = 0; v < SysVoiceVariantCount; ++v) {
    if (!eligible(row[v])) continue;
    r -= row[v].weight;
    if (r < 0) return v;
  }
  return 0;
}

}  // namespace

void SNDclearSysVoices() { std::memset(SysVoiceTable, 0, sizeof SysVoiceTable); }

void SNDsetSysVoice(int kind, int variant, int weight, int flags, const char* file) {
  if (kind <= 0 || kind >= SysVoiceKindCount || variant <= 0 || variant >= SysVoiceVariantCount) return;
  SysVoiceEntry& e = SysVoiceTable[kind][variant];
  e.kind = kind;
  e.variant = variant;
  e.weight = weight;
  e.flags = flags;
  const char* f = file ? file : "";
  const size_t n = SJIScutLength(f, std::strlen(f), sizeof e.file - 1);
  std::memset(e.file, 0, sizeof e.file);
  std::memcpy(e.file, f, n);
}

int32_t SNDplaySysVoice(int channel, int kind, int variant) {
  // The farewell voice's choice is part of the shutdown's recorded order.
  CALLrecord("SNDplaySysVoice(%d,%d,%d)", channel, kind, variant);
  if (kind < 1 || kind >= SysVoiceKindCount) return 0;
  // A request of -3 brings over only a variant number: after kind 5 variant 3, asking it of kind 2
  // plays kind 2 variant 3.
  int32_t v = variant;
  if (variant == -1) v = drawVariant(kind);
  else if (variant == -2) v = SysVoiceTable[kind][0].lastChoice;
  else if (variant == -3) v = SysVoiceTable[0][0].lastChoice;
  // A variant asked for directly needs only a file name; its weight and flag bit 0 count in the
  // random draw alone.
  if (v < 1 || v >= SysVoiceVariantCount || !SysVoiceTable[kind][v].file[0]) return 0;
  if (SNDplayPcm(SysVoiceTable[kind][v].file, channel, -1, -1, 100, 100) == 0) return 0;
  SysVoiceTable[0][0].lastChoice = v;
  SysVoiceTable[kind][0].lastChoice = v;
  return v;
}

int32_t SNDisSysVoicePlaying() {
  uint32_t status = 0;
  return DSLgetStatus(SysVoiceChannel, &status) && (status & SoundStatePlaying) ? 1 : 0;
}
