/*
 * Loads, plays, stops and re-levels sounds on numbered channels, and supplies the volume and start
 * helpers that the music code shares. A sound's name decides its class, SE or voice, and with it
 * the class volume and the format level allowed. One staged routine tries the resolved format,
 * falls to the next on failure and records the result in PcmChannelTable, which stopping and
 * volume changes rely on later. An Ogg sound is decoded whole into the channel's buffer, so it is
 * recorded and handled as WAV.
 */
#include "scene/sound/pcm_channels.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/dsl.h"
#include "platform/sound/ogg_module.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/music.h"
#include "scene/sound/sound_levels.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/calllog.h"

PcmChannelRec PcmChannelTable[PcmChannelCount];

namespace {

enum class PcmOp { Play, Load, PlayLoaded };

bool validChannel(int ch) { return ch >= 0 && ch < PcmChannelCount; }

// Any name that is not an SE name counts as voice, the empty one included.
int32_t classOf(const char* name) { return SNDisSeName(name) ? SoundClassSE : SoundClassVoice; }

// The front end's stages of one load or play; see SNDplayPcm.
int32_t runPcm(PcmOp op, const char* name, int ch, int loopStart, int loopEnd, int left, int right) {
  if (!validChannel(ch)) return SoundFormatNone;
  const char* n = name ? name : "";
  const int32_t cls = classOf(n);
  const int32_t level = SoundClassTable.formatLevels[cls];
  char w[SoundPathBytes];
  int32_t f = SNDresolveSoundFile(n, level, w);
  if (f == SoundFormatNone) return SoundFormatNone;
  const int32_t vl = SNDscaleVolume(SoundClassTable.volumes[cls][0], left);
  const int32_t vr = SNDscaleVolume(SoundClassTable.volumes[cls][1], right);
  // When no stage will run (level 0, say) the new sound is only recorded;
  // stopping the old one keeps the channel's record true, or a looping
  // effect could never be stopped by its new format.
  if (!SNDstageRuns(level, f)) SNDstopPcm(ch);
  bool done = false;
  if (level >= SoundFormatOgg && f == SoundFormatOgg) {
    if (op == PcmOp::PlayLoaded) {
      // Falls into the WAV stage, which skips loading for this operation; an earlier load must
      // have filled the same channel.
      f = SoundFormatWAV;  // the decoded sound sits in a plain buffer
    } else {
      SNDstopPcm(ch);
      bool ok = OGGopenStream(ch, w) == 1 && OGGdecodeToChannel(ch) == 1;
      // The stream is closed whether or not decoding worked, since playback needs just the buffer.
      OGGcloseStream(ch);
      if (ok && op == PcmOp::Play) {
        SNDapplyChannelVolume(ch, vl, vr);
        ok = DSLplay(ch, loopStart >= 0 ? 1 : 0) == 1;
      }
      // Set on both outcomes: on success the path keeps its Ogg name while the format says WAV, on
      // failure the WAV stage tries the renamed file.
      f = SoundFormatWAV;
      if (ok) done = true;
      else SNDreplaceExtension(w, "WAV");
    }
  }
  if (!done && level >= SoundFormatWAV && f == SoundFormatWAV) {
    SNDstopPcm(ch);
    bool ok = op == PcmOp::PlayLoaded || DSLloadTable(ch, w) == 1;
    if (ok && op != PcmOp::Load) ok = SNDstartChannel(ch, loopStart, loopEnd, vl, vr, loopStart >= 0);
    if (ok) {
      done = true;
    } else {
      SNDreplaceExtension(w, "MID");
      f = SoundFormatMID;
    }
  }
  // This stage and the next start nothing; they stop the channel and step the name down until the
  // format is none.
  if (!done && level >= SoundFormatMID && f == SoundFormatMID) {
    SNDstopPcm(ch);
    SNDreplaceExtension(w, "DA");
    f = SoundFormatDA;
  }
  if (!done && level >= SoundFormatDA && f == SoundFormatDA) {
    SNDstopPcm(ch);
    SNDreplaceExtension(w, "");
    f = SoundFormatNone;
  }
  PcmChannelRec& c = PcmChannelTable[ch];
  std::memcpy(c.path, w, sizeof c.path);
  c.format = f;
  // A load has no real loop points or volumes to record. A play keeps the volumes as given,
  // because SNDsetPcmVolume applies the class volume again.
  if (op == PcmOp::Load) c.replay[f].channel = ch;
  else c.replay[f] = {ch, loopStart, loopEnd, left, right};
  return f;
}

}  // namespace

// Both values are percentages: class volume 80 and volume 50 give 80 * 50 / 100 = 40.
int32_t SNDscaleVolume(int32_t classVolume, int32_t volume) { return ARIdiv(ARImul(classVolume, volume), 100); }

// The none format has no stage, and a level of 0 allows none.
bool SNDstageRuns(int32_t level, int32_t format) {
  return format >= SoundFormatDA && format <= SoundFormatOgg && level >= format;
}

// The louder side sets the volume and the difference the pan: vl 80 and vr 50 give volume 80 and
// pan -30. The subtraction is done in 64 bits so extreme values cannot overflow before the clamp.
void SNDapplyChannelVolume(int ch, int32_t vl, int32_t vr) {
  DSLsetVolume(ch, std::max(vl, vr));
  DSLsetPan(ch, static_cast<int>(std::clamp<int64_t>(int64_t{vr} - vl, -100, 100)));
}

// ch indexes the table directly, so callers must pass a valid channel.
bool SNDstartChannel(int ch, int32_t loopStart, int32_t loopEnd, int32_t vl, int32_t vr, bool loop) {
  SoundChannel& c = SoundChannelTable[ch];
  const uint32_t align = c.format.blockAlign;
  // A zero block size gives 0 samples instead of a division by zero; 176400 bytes in blocks of 4
  // give 44100.
  c.totalSamples = align ? static_cast<int32_t>(c.dataBytes / align) : 0;
  c.logicalLoopStart = -1;
  c.logicalLoopEnd = -1;
  c.loopStart = loopStart;
  c.loopEnd = loopEnd;
  SNDapplyChannelVolume(ch, vl, vr);
  return DSLplay(ch, loop ? 1 : 0) == 1;
}

int32_t SNDplayPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  CALLrecord("SNDplayPcm(%s,%d,%d,%d,%d,%d)", name ? name : "", channel, loopStart, loopEnd, left, right);
  return runPcm(PcmOp::Play, name, channel, loopStart, loopEnd, left, right);
}

int32_t SNDloadPcm(const char* name, int channel) {
  // The start-up's loads of the system effects are part of its recorded order.
  CALLrecord("SNDloadPcm(%s,%d)", name ? name : "", channel);
  return runPcm(PcmOp::Load, name, channel, 0, 0, 0, 0);
}

int32_t SNDplayLoadedPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  return runPcm(PcmOp::PlayLoaded, name, channel, loopStart, loopEnd, left, right);
}

int32_t SNDstopPcm(int channel) {
  CALLrecord("SNDstopPcm(%d)", channel);
  if (!validChannel(channel)) return SoundFormatNone;
  PcmChannelRec& c = PcmChannelTable[channel];
  int32_t f = c.format;
  // Goes by the recorded format, not the path's extension as the music does, because a decoded Ogg
  // plays as WAV under its Ogg name. Any other value becomes none, which keeps the index into
  // replay in range.
  if (f == SoundFormatOgg) OGGstopStream(channel);
  else if (f == SoundFormatWAV) DSLstop(channel);
  else f = SoundFormatNone;
  c.path[0] = 0;
  c.format = SoundFormatNone;
  c.replay[f] = {};
  return f;
}

const int32_t* SNDclassVolumes(const char* path) { return SoundClassTable.volumes[classOf(path)]; }

int32_t SNDsetPcmVolume(int channel, int left, int right, uint32_t mode) {
  if (!validChannel(channel)) return 1;
  PcmChannelRec& c = PcmChannelTable[channel];
  // The music's channel takes the BGM volumes whatever its path is called.
  const int32_t* pair = channel == SNDmusicChannel() ? SoundClassTable.volumes[SoundClassBGM] : SNDclassVolumes(c.path);
  const int32_t f = c.format >= 0 && c.format < SoundFormatCount ? c.format : SoundFormatNone;
  ChannelReplayRecord& live = c.replay[f];
  // Mode 1 scales the recorded volumes, so 100 keeps them and 50 halves them.
  if ((mode & 0xF) == 1) {
    left = SNDscaleVolume(live.left, left);
    right = SNDscaleVolume(live.right, right);
  }
  const int32_t vl = SNDscaleVolume(pair[0], left), vr = SNDscaleVolume(pair[1], right);
  if (f == SoundFormatWAV) SNDapplyChannelVolume(channel, vl, vr);
  else if (f == SoundFormatOgg) OGGsetVolume(channel, vl, vr);
  if (mode & 0x80000000u) {
    live.left = left;
    live.right = right;
  }
  return 1;
}

int32_t SNDisPlaying(int index) {
  // The mask has one bit for read pages and one for unread: with mask 1 a playing sound is
  // reported just while PageRead is false.
  if (!(SeKeyWaitMask & (PageRead ? 2u : 1u))) return 0;
  if (index >= VoiceSlotCount) return 0;
  for (int i = 0; i < VoiceSlotCount; ++i) {
    // A negative index asks about all the slots, and the first one playing answers.
    if (index >= 0 && i != index) continue;
    uint32_t status = 0;
    if (DSLgetStatus(SeKeyWaitValues[i], &status) && (status & SoundStatePlaying)) return 1;
  }
  return 0;
}
