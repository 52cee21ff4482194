// The PCM channel, music, class-volume and format-level commands.
#include "game/adventure/sound_cmds.h"

#include "platform/host/main_window.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"

namespace {

// Carries out the script's sound commands by turning their arguments into calls on the sound,
// music and movie modules. Each handler reads its arguments into locals that already hold
// defaults, then asks SCRreplayGuard and returns without acting if that says so. Fetching comes
// first because it also moves ArgCursor past the arguments, which is needed whether or not the
// command acts. The position queries answer through a register whose number the script passes.
constexpr size_t kNameBytes = SoundPathBytes;

// With n at 0 the array is not touched and may be null, but ArgCursor is still updated; commands
// without integers rely on that.
void fetch(ArgFrame* frame, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
}

// Channel, name, then n integers.
void fetchNamed(ArgFrame* frame, int32_t* channel, char* name, int32_t* v, int n) {
  // The nesting fixes the order: the channel is read first, and the frame that call returns is
  // used to read the name. The buffer must hold kNameBytes.
  SCRgetStr(SCRgetInt(frame, channel), name, kNameBytes);
  fetch(frame, v, n);
}

bool validChannel(int32_t ch) { return ch >= 0 && ch < PcmChannelCount; }

// The play position that a channel's format gives, -1 for none; false when
// the format has no player and nothing is stored.
bool positionOf(int32_t format, int ch, int32_t* out) {
  if (format == SoundFormatWAV) *out = DSLgetPosition(ch);
  else if (format == SoundFormatOgg) *out = OGGgetPos(ch);
  else if (format == SoundFormatNone) *out = -1;
  else return false;
  return true;
}

}  // namespace

// Shuts down movie, Ogg and DSL in that order and starts them again in reverse. SoundAvailable is
// cleared in between, so it stays 0 if DSLcreate fails; the Ogg and movie startups run either way.
void EXESndInit(ArgFrame* frame) {
  fetch(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  MOVterm();
  OGGshutdown();
  DSLrelease();
  SoundAvailable = 0;
  if (DSLcreate(MainWindow, 2048)) SoundAvailable = 1;
  OGGstartup();
  MOVinit();
}

// The script gives the channel before the name, while SNDplayPcm takes the name first.
void EXEPcmPlay(ArgFrame* frame) {
  int32_t ch = -1, v[4] = {-1, 0, 100, 100};
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, v, 4);
  if (SCRreplayGuard()) return;
  SNDplayPcm(name, ch, v[0], v[1], v[2], v[3]);
}

void EXEPcmLoad(ArgFrame* frame) {
  int32_t ch = -1;
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, nullptr, 0);
  if (SCRreplayGuard()) return;
  SNDloadPcm(name, ch);
}

// Reads the same arguments as EXEPcmPlay, name included, but passes them to SNDplayLoadedPcm.
void EXEPcmLPlay(ArgFrame* frame) {
  int32_t ch = -1, v[4] = {-1, 0, 100, 100};
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, v, 4);
  if (SCRreplayGuard()) return;
  SNDplayLoadedPcm(name, ch, v[0], v[1], v[2], v[3]);
}

// -1 every channel, -2 - n every channel but n; the music's channel among
// them stops as music.
void EXEPcmStop(ArgFrame* frame) {
  int32_t ch = 0;
  fetch(frame, &ch, 1);
  if (SCRreplayGuard()) return;
  // A channel given directly stops as PCM even if it is the music's; just the loop below tells the
  // two apart.
  if (ch >= 0) {
    SNDstopPcm(ch);
    return;
  }
  // For example, -2 spares channel 0 and -5 spares channel 3. The -1 case gives a value that no
  // channel matches, so all of them stop.
  const int32_t spared = ch == -1 ? -1 : -2 - ch;
  for (int c = 0; c < PcmChannelCount; ++c) {
    if (c == spared) continue;
    if (c == SNDmusicChannel()) SNDstopMusic(c);
    else SNDstopPcm(c);
  }
}

void EXEPcmVol(ArgFrame* frame) {
  int32_t v[4] = {-1, 100, 100, 0};
  fetch(frame, v, 4);
  if (SCRreplayGuard()) return;
  // The last value is passed as unsigned, so a negative one would arrive as a very large number.
  SNDsetPcmVolume(v[0], v[1], v[2], static_cast<uint32_t>(v[3]));
}

void EXEPcmGetPos(ArgFrame* frame) {
  int32_t v[2] = {-1, -1};
  fetch(frame, v, 2);
  // The channel is checked before it indexes PcmChannelTable. On a bad channel or a format without
  // a player the register keeps its old value, while a channel with no format stores -1.
  if (SCRreplayGuard() || !validChannel(v[0])) return;
  int32_t pos = 0;
  if (positionOf(PcmChannelTable[v[0]].format, v[0], &pos)) REGset(v[1], pos);
}

void EXEMLoad(ArgFrame* frame) {
  int32_t ch = -1, v[2] = {-2, -2};
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, v, 2);
  if (SCRreplayGuard()) return;
  // Loop points are set after the load, and only if it reports Ogg; for other formats the two
  // values are read and dropped.
  if (SNDloadMusic(name, ch) == SoundFormatOgg) OGGsetLoop(ch, v[0], v[1]);
}

void EXEMLPlay(ArgFrame* frame) {
  int32_t ch = -1, v[4] = {-1, 0, 100, 100};
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, v, 4);
  if (SCRreplayGuard()) return;
  SNDplayLoadedMusic(name, ch, v[0], v[1], v[2], v[3]);
}

void EXEMPlay(ArgFrame* frame) {
  int32_t ch = -1, v[4] = {-1, 0, 100, 100};
  char name[kNameBytes] = "";
  fetchNamed(frame, &ch, name, v, 4);
  if (SCRreplayGuard()) return;
  SNDplayMusic(name, ch, v[0], v[1], v[2], v[3]);
}

// Unlike EXEPcmStop, this gives negative channels no meaning of its own and passes them on.
void EXEMStop(ArgFrame* frame) {
  int32_t ch = 0;
  fetch(frame, &ch, 1);
  if (SCRreplayGuard()) return;
  SNDstopMusic(ch);
}

void EXEMVol(ArgFrame* frame) {
  int32_t v[4] = {-1, 100, 100, 0};
  fetch(frame, v, 4);
  if (SCRreplayGuard()) return;
  SNDsetMusicVolume(v[0], v[1], v[2], static_cast<uint32_t>(v[3]));
}

void EXEMGetPos(ArgFrame* frame) {
  int32_t v[2] = {-1, -1};
  fetch(frame, v, 2);
  if (SCRreplayGuard() || !validChannel(v[0])) return;
  int32_t pos = 0;
  // The format comes from the one MusicState, whichever channel the script names; the channel only
  // selects where the position is read.
  if (positionOf(MusicState.format, v[0], &pos)) REGset(v[1], pos);
}

// This and the voice and BGM commands below differ only in the setter that receives the two
// values.
void EXESeMVol(ArgFrame* frame) {
  int32_t v[2] = {100, 100};
  fetch(frame, v, 2);
  if (SCRreplayGuard()) return;
  SNDsetSeVolume(v[0], v[1]);
}

void EXEVoiceMVol(ArgFrame* frame) {
  int32_t v[2] = {100, 100};
  fetch(frame, v, 2);
  if (SCRreplayGuard()) return;
  SNDsetVoiceVolume(v[0], v[1]);
}

void EXEBgmMVol(ArgFrame* frame) {
  int32_t v[2] = {100, 100};
  fetch(frame, v, 2);
  if (SCRreplayGuard()) return;
  SNDsetBgmVolume(v[0], v[1]);
}

// The levels go through three registers, named by number.
void EXEConfig(ArgFrame* frame) {
  int32_t v[5] = {0, 0, -1, -1, -1};
  fetch(frame, v, 5);
  if (SCRreplayGuard()) return;
  // Hands over the register's address, or null for an invalid number, so that no pointer outside
  // RegisterFile is formed.
  auto at = [](int32_t reg) { return REGvalid(reg) ? &RegisterFile[reg] : nullptr; };
  SNDsetFormatLevels(v[0], v[1], at(v[2]), at(v[3]), at(v[4]));
}
