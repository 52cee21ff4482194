/*
 * Runs the single piece of music and sets the volumes and format levels of the sound classes.
 * Load, play-loaded and play share one staged routine, which tries the resolved format, steps down
 * to the next on failure and then records in MusicState what it reached. MusicLink follows that
 * record when the file is registered. The volume and level setters write SoundClassTable first and
 * then adjust running sounds from the recorded volumes, which are kept unscaled so that a class
 * volume is applied just once.
 */
#include "scene/sound/music.h"

#include <cstring>

#include "platform/display/scenario_files.h"
#include "platform/files/fileio.h"
#include "platform/sound/dsl.h"
#include "platform/sound/ogg_module.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sound_levels.h"
#include "shared/calllog.h"
#include "shared/registers.h"
#include "shared/sjis.h"

MusicStateRec MusicState;
MusicLinkRecord MusicLink;

int SNDmusicFileEntry() {
  const char* path = MusicState.path;
  const char* ext = SNDextensionOf(path);
  // ext points just past the dot: for "bgm01.ogg" n is 5, so a registered "BGM01.WAV" matches too
  // and the entry is found whichever format plays. Without an extension the whole path is
  // compared.
  const size_t n = ext ? static_cast<size_t>(ext - 1 - path) : std::strlen(path);
  for (int e = 0; e < ScenarioFileCount; ++e)
    if (ScenarioFileIds[e] != 0 && SNDsameText(ScenarioFileNames[e], path, n)) return e;
  return -1;
}

namespace {

enum class MusicOp { Load, PlayLoaded, Play };

int32_t bgmVolume(int side, int32_t volume) {
  return SNDscaleVolume(SoundClassTable.volumes[SoundClassBGM][side], volume);
}

// A format outside the table reads as none, so the result can index the replay records.
int32_t liveFormat() {
  const int32_t f = MusicState.format;
  return f >= 0 && f < SoundFormatCount ? f : SoundFormatNone;
}

// The music's player stops by its path's extension; the state stays.
int32_t haltByExtension() {
  // The path decides here, not MusicState.format. Formats other than Ogg and WAV have no player to
  // stop, but are still returned so the caller can clear their record.
  const int32_t f = SNDformatOfExtension(SNDextensionOf(MusicState.path));
  if (f == SoundFormatOgg) OGGstopStream(MusicState.replay[SoundFormatOgg].channel);
  else if (f == SoundFormatWAV) DSLstop(MusicState.replay[SoundFormatWAV].channel);
  return f;
}

bool isCurrent(const char* path, int32_t format) {
  return MusicState.format == format && SNDsameText(MusicState.path, path, SoundPathBytes);
}

// Reads the path through SNDmusicFileEntry, so MusicState.path must be stored first. A load sets
// just the channel, as its loop points and volumes are placeholders; an unregistered file clears
// the link.
void link(MusicOp op, int32_t f, const ChannelReplayRecord& r) {
  const int e = SNDmusicFileEntry();
  if (e < 0) {
    MusicLink = {};
    return;
  }
  MusicLink.fileId = static_cast<int32_t>(ScenarioFileIds[e]);
  MusicLink.format = f;
  if (op == MusicOp::Load) MusicLink.replay.channel = r.channel;
  else MusicLink.replay = r;
}

// w and f change together as stages fail. If a WAV cannot be loaded, w gets the extension MID and
// f becomes MID; the last loop then takes it through DA down to none, which is recorded and
// returned.
int32_t runMusic(MusicOp op, const char* name, int ch, int loopStart, int loopEnd, int left, int right) {
  if (ch < 0 || ch >= PcmChannelCount) return SoundFormatNone;
  const int32_t level = SoundClassTable.formatLevels[SoundClassBGM];
  char w[SoundPathBytes];
  int32_t f = SNDresolveSoundFile(name, level, w);
  if (f == SoundFormatNone) return SoundFormatNone;
  const int32_t vl = bgmVolume(0, left), vr = bgmVolume(1, right);
  // With no stage to run the old music would play on under the new record.
  if (!SNDstageRuns(level, f) && !isCurrent(w, f)) SNDstopMusic(ch);
  // A load opens without playing, a play of loaded music plays without opening, and a play does
  // both.
  const bool play = op != MusicOp::Load, fresh = op != MusicOp::PlayLoaded;
  bool done = false;
  // Each stage: the same file in the same format goes on as it is (a play
  // that loads), else the old music stops and this format is tried.
  auto unchanged = [&](int32_t format) { return op == MusicOp::Play && isCurrent(w, format); };
  if (level >= SoundFormatOgg && f == SoundFormatOgg) {
    if (unchanged(f)) {
      done = true;
    } else {
      // Stopping also clears the path, the format and the link, which are written again after the
      // stages.
      SNDstopMusic(ch);
      bool ok = !fresh || OGGopenStream(ch, w) == 1;
      if (ok && play) ok = OGGplayStream(ch, w, loopStart, loopEnd, vl, vr) == 1;
      if (ok) {
        done = true;
      } else {
        SNDreplaceExtension(w, "WAV");
        f = SoundFormatWAV;
      }
    }
  }
  if (!done && level >= SoundFormatWAV && f == SoundFormatWAV) {
    if (unchanged(f)) {
      done = true;
    } else {
      SNDstopMusic(ch);
      bool ok = !fresh || DSLloadTable(ch, w) == 1;
      // A negative loopStart means play once; zero or more loops.
      if (ok && play) ok = SNDstartChannel(ch, loopStart, loopEnd, vl, vr, loopStart >= 0);
      if (ok) {
        done = true;
      } else {
        SNDreplaceExtension(w, "MID");
        f = SoundFormatMID;
      }
    }
  }
  static const char* const kNext[] = {"", "", "DA"};
  // These two formats are not started here: unless the same music is already current, each stage
  // stops the old music and passes the name one format down. kNext is indexed by the stage being
  // left, so its first entry is not reached.
  for (int32_t stage = SoundFormatMID; stage >= SoundFormatDA && !done; --stage) {
    if (level < stage || f != stage) continue;
    if (unchanged(f)) {
      done = true;
    } else {
      SNDstopMusic(ch);
      SNDreplaceExtension(w, kNext[stage]);
      f = stage - 1;
    }
  }
  // The outcome is recorded even when no stage succeeded, and before link, which searches by this
  // path.
  std::memcpy(MusicState.path, w, sizeof w);
  MusicState.format = f;
  // The volumes stay as given, before class scaling. With a class volume of 50 and left 80 the
  // player gets 40 but the record keeps 80, so a later class change starts from 80.
  const ChannelReplayRecord r = {ch, loopStart, loopEnd, left, right};
  if (play) MusicState.replay[f] = r;
  else MusicState.replay[f].channel = ch;
  link(op, f, r);
  return f;
}

// The looping effect that registers 40-49 name starts again under the new
// SE level.
void restartLoopEffect() {
  char name[20] = {};
  std::memcpy(name, REGbytes(40), sizeof name - 1);
  // At most 19 bytes are copied from the registers, and the cut keeps a two-byte character from
  // being split at the end.
  name[SJIScutLength(name, sizeof name, sizeof name - 1)] = 0;
  const int32_t ch = RegisterFile[45];
  if (ch < 0 || ch >= PcmChannelCount) return;
  const int32_t f = SNDformatOfExtension(SNDextensionOf(name));
  if (f == SoundFormatOgg) OGGstopStream(ch);
  else if (f == SoundFormatWAV) DSLstop(ch);
  // The effect has been stopped by now, so an SE level of 0 leaves it silent.
  if (SoundClassTable.formatLevels[SoundClassSE] != 0)
    SNDplayPcm(name, ch, RegisterFile[46], RegisterFile[47], RegisterFile[48], RegisterFile[49]);
}

// Opens the music again in the format the new BGM level allows, with its
// live record, which then belongs to the format opened.
void reopenMusic() {
  if (!MusicState.path[0]) return;
  // Copied by value, since the record is later stored under another format.
  const ChannelReplayRecord live = MusicState.replay[liveFormat()];
  // SNDstopMusic would not do here: it blanks the path that is copied next and clears MusicLink.
  haltByExtension();
  char copy[SoundPathBytes];
  std::memcpy(copy, MusicState.path, sizeof copy);
  const int32_t level = SoundClassTable.formatLevels[SoundClassBGM];
  const int32_t vl = bgmVolume(0, live.left), vr = bgmVolume(1, live.right);
  const int ch = live.channel;
  int32_t f = SoundFormatNone;
  // The conditions run in order, and the first that fails moves on to the WAV branch, which puts
  // its own extension on the copy.
  if (level >= SoundFormatOgg && SNDreplaceExtension(copy, "ogg") && OGGfileExists(copy) &&
      OGGopenStream(ch, copy) == 1 && OGGplayStream(ch, copy, live.loopStart, live.loopEnd, vl, vr) == 1) {
    f = SoundFormatOgg;
  } else if (level >= SoundFormatWAV && SNDreplaceExtension(copy, "WAV") && FILEexistsA(copy, 1, 1) &&
             DSLloadTable(ch, copy) == 1 && SNDstartChannel(ch, 0, 0, vl, vr, true)) {
    f = SoundFormatWAV;
  } else {
    SNDreplaceExtension(copy, "");
  }
  std::memcpy(MusicState.path, copy, sizeof copy);
  MusicState.format = f;
  // When nothing could be opened the record goes under the none format, where liveFormat finds it
  // at the next level change, with its channel and volumes intact.
  MusicState.replay[f] = live;
}

}  // namespace

int SNDmusicChannel() {
  const int32_t f = liveFormat();
  return f >= SoundFormatDA ? MusicState.replay[f].channel : -1;
}

int32_t SNDloadMusic(const char* name, int channel) { return runMusic(MusicOp::Load, name, channel, 0, 0, 0, 0); }

int32_t SNDplayLoadedMusic(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  return runMusic(MusicOp::PlayLoaded, name, channel, loopStart, loopEnd, left, right);
}

int32_t SNDplayMusic(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  if (!name) return SoundFormatNone;
  return runMusic(MusicOp::Play, name, channel, loopStart, loopEnd, left, right);
}

int32_t SNDstopMusic(int) {
  // Must come before the path is blanked, because the path tells which player to stop.
  const int32_t f = haltByExtension();
  MusicState.path[0] = 0;
  MusicState.format = SoundFormatNone;
  MusicState.replay[f] = {};
  MusicLink = {};
  return f;
}

int32_t SNDsetMusicVolume(int channel, int left, int right, uint32_t mode) {
  const int32_t* pair =
      channel == SNDmusicChannel() ? SoundClassTable.volumes[SoundClassBGM] : SNDclassVolumes(MusicState.path);
  const int32_t f = liveFormat();
  ChannelReplayRecord& live = MusicState.replay[f];
  // Mode 1 takes the arguments as percentages of the recorded volumes: recorded 80 and left 50
  // give 40, which a class volume of 50 then brings to 20.
  if ((mode & 0xF) == 1) {
    left = SNDscaleVolume(live.left, left);
    right = SNDscaleVolume(live.right, right);
  }
  const int32_t vl = SNDscaleVolume(pair[0], left), vr = SNDscaleVolume(pair[1], right);
  if (f == SoundFormatWAV) SNDapplyChannelVolume(MusicState.replay[f].channel, vl, vr);
  else if (f == SoundFormatOgg) OGGsetVolume(MusicState.replay[f].channel, vl, vr);
  // What is stored is the volume before class scaling, 40 in that example. Without bit 31 the
  // change reaches the player but not the record.
  if (mode & 0x80000000u) {
    live.left = left;
    live.right = right;
    if (MusicLink.fileId != 0) {
      MusicLink.replay.left = left;
      MusicLink.replay.right = right;
    }
  }
  return 1;
}

namespace {
int32_t setPcmClass(int cls, int left, int right) {
  SoundClassTable.volumes[cls][0] = left;
  SoundClassTable.volumes[cls][1] = right;
  const int music = SNDmusicChannel();
  for (int ch = 0; ch < PcmChannelCount; ++ch) {
    const char* path = PcmChannelTable[ch].path;
    // The equality picks SE names for the SE class and all others for voice. 100 percent in mode 1
    // reapplies each channel's recorded volumes under the new class volume and leaves the record
    // alone. The music's channel is skipped, as it follows the BGM volume.
    if (path[0] && ch != music && (SNDisSeName(path) == (cls == SoundClassSE))) SNDsetPcmVolume(ch, 100, 100, 1);
  }
  return 1;
}
}  // namespace

int32_t SNDsetSeVolume(int left, int right) {
  CALLrecord("SNDsetSeVolume(%d,%d)", left, right);
  return setPcmClass(SoundClassSE, left, right);
}
int32_t SNDsetVoiceVolume(int left, int right) {
  CALLrecord("SNDsetVoiceVolume(%d,%d)", left, right);
  return setPcmClass(SoundClassVoice, left, right);
}

int32_t SNDsetBgmVolume(int left, int right) {
  CALLrecord("SNDsetBgmVolume(%d,%d)", left, right);
  SoundClassTable.volumes[SoundClassBGM][0] = left;
  SoundClassTable.volumes[SoundClassBGM][1] = right;
  if (MusicState.path[0]) SNDsetMusicVolume(SNDmusicChannel(), 100, 100, 1);
  return 1;
}

void SNDsetFormatLevels(int op, int, int32_t* voice, int32_t* se, int32_t* bgm) {
  int32_t* levels = SoundClassTable.formatLevels;
  // The order must match the class indices of formatLevels.
  int32_t* const given[3] = {voice, se, bgm};
  if (op == 0) {
    for (int c = 0; c < 3; ++c)
      if (given[c]) *given[c] = levels[c];
    return;
  }
  int32_t oldSe = levels[SoundClassSE], oldBgm = levels[SoundClassBGM];
  if (op == 2) {
    // -1 differs from any level of 0 or more, which forces both restarts below.
    oldSe = oldBgm = -1;
  } else if (op == 3) {
    // Stored before the old value is taken, so the comparison at the end sees no change and the
    // music is left alone.
    if (bgm) levels[SoundClassBGM] = *bgm;
    oldBgm = levels[SoundClassBGM];
  }
  for (int c = 0; c < 3; ++c)
    if (given[c]) levels[c] = *given[c];
  // Both restarts read the levels from the table, so they must follow the store.
  if (levels[SoundClassSE] != oldSe) restartLoopEffect();
  if (levels[SoundClassBGM] != oldBgm) reopenMusic();
}
