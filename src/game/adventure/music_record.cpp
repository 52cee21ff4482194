// The music record of a page: which piece plays, in which format, with its
// registered file, so the snapshot can name it and a load can restart it.
#include <cstring>

#include "game/adventure/play_cmds.h"
#include "platform/display/scenario_files.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/music.h"

namespace {

bool isCurrent(const char* path, int32_t format) {
  return MusicState.format == format && SNDsameText(MusicState.path, path, SoundPathBytes);
}

}  // namespace

int32_t SNDplayPageSound(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  if (!name || !*name) return SoundFormatNone;
  const int32_t level = SoundClassTable.formatLevels[SoundClassBGM];
  char path[SoundPathBytes];
  int32_t f = SNDresolveSoundFile(name, level, path);
  if (f == SoundFormatNone) return SoundFormatNone;
  // A piece without a player is recorded one rank down unless it is the
  // music already; the rank is chosen by the format found, never both.
  if (level >= SoundFormatMID && f == SoundFormatMID) {
    if (!isCurrent(path, SoundFormatMID)) {
      SNDreplaceExtension(path, "DA");
      f = SoundFormatDA;
    }
  } else if (level >= SoundFormatDA && f == SoundFormatDA) {
    if (!isCurrent(path, SoundFormatDA)) {
      if (const char* ext = SNDextensionOf(path)) path[ext - 1 - path] = 0;
      f = SoundFormatNone;
    }
  }
  const ChannelReplayRecord r = {channel, loopStart, loopEnd, left, right};
  std::memcpy(MusicState.path, path, sizeof path);
  MusicState.format = f;
  MusicState.replay[f] = r;
  const int e = SNDmusicFileEntry();
  if (e < 0) MusicLink = {};
  else MusicLink = {static_cast<int32_t>(ScenarioFileIds[e]), f, r};
  return f;
}

void SNDstopPageSound() { MusicLink = {}; }

void EXEIMPlay(ArgFrame* frame) {
  int32_t ch = -1, v[4] = {-1, 0, 100, 100};
  char name[SoundPathBytes] = "";
  SCRgetStr(SCRgetInt(frame, &ch), name, sizeof name);
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SNDplayPageSound(name, ch, v[0], v[1], v[2], v[3]);
}

void EXEIMStop(ArgFrame* frame) {
  int32_t unused = 0;
  SCRgetInt(frame, &unused);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SNDstopPageSound();
}
