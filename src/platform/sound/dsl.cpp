// sound/: the software mixer, sound channels, WAV and Ogg Vorbis streams.
#include "platform/sound/dsl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "platform/files/fileio.h"
#include "platform/host/audio.h"
#include "platform/sound/mixer.h"

std::atomic<int32_t> SoundAvailable{0};
SoundChannel SoundChannelTable[SoundChannelCount];

namespace {

constexpr uint32_t kSoundLog = 0x7000000;

struct Layer {
  WindowHandle owner = nullptr;
  WaveFormat primary{};
  std::unique_ptr<AudioOutput> output;
};

Layer& layer() {
  static Layer l;
  return l;
}

bool validCh(int ch) { return ch >= 0 && ch < SoundChannelCount; }
// With no device open this is false for every channel, so the calls guarded by it return their
// failure value before they touch the table or the mixer.
bool ready(int ch) { return SoundAvailable && validCh(ch); }

void message(const char* text) { SYSdebugLog(0, kSoundLog, "%s", text); }

// The start record: off (a null frame source) a start costs one atomic
// load; the sources are kept always (a load's cost), so that a sound loaded
// before recording began is named when it starts.
struct StartRecord {
  std::atomic<int64_t (*)()> frameOf{nullptr};
  std::mutex lock;  // stream starts come from decoder threads
  std::string sources[SoundChannelCount];
  std::vector<SoundStart> starts;
};
StartRecord& startRecord() {
  static StartRecord r;
  return r;
}

// The name is kept even while no recording runs. An empty one marks a sound without a known
// source, which noteStart then leaves out.
void noteSource(int ch, const char* source) {
  StartRecord& r = startRecord();
  if (!validCh(ch)) return;
  std::lock_guard<std::mutex> hold(r.lock);
  r.sources[ch] = source ? source : "";
}

// A null source falls back on the name kept by noteSource, while an empty string names nothing and
// records nothing. The frame source runs with r.lock held, so it must not call back into the start
// record: the mutex is not recursive.
void noteStart(int ch, const char* source) {
  StartRecord& r = startRecord();
  int64_t (*frameOf)() = r.frameOf.load();
  if (!frameOf || !validCh(ch)) return;
  std::lock_guard<std::mutex> hold(r.lock);
  const std::string name = source ? source : r.sources[ch];
  if (!name.empty()) r.starts.push_back({ch, name, frameOf()});
}

void clearChannel(SoundChannel& c) {
  std::memset(c.name, 0, sizeof c.name);
  c.buffer = 0;
  c.image = nullptr;
  c.dataBytes = 0;
  c.state = 0;
  c.dataOffset = 0;
  c.format = WaveFormat{};
  c.totalSamples = 0;
  c.position = 0;
  c.logicalLoopStart = 0;
  c.logicalLoopEnd = 0;
  c.lastCursor = 0;
  c.loopStart = 0;
  c.loopEnd = 0;
}

// What remains of the loop-point teardown: the mixer's loop point goes; the
// buffer is stopped unless it stopped by itself.
void teardown(int ch, bool stopBuffer) {
  // Only the mixer's copy of the loop point is cleared. The channel's own loopStart and loopEnd
  // stay, and DSLplay hands them over again at the next start.
  MIXsetLoopPoint(ch, 0, 0);
  if (stopBuffer) MIXstopBuffer(ch);
  SoundChannelTable[ch].state &= ~SoundStatePlaying;
}

// The play-position monitor, run by the mixer at the end of every block.
void monitor(const MixChannelReport* reports) {
  for (int i = 0; i < SoundChannelCount; ++i) {
    SoundChannel& c = SoundChannelTable[i];
    const MixChannelReport& r = reports[i];
    // Both sides must agree. A sound that ended by itself is reported as not playing while its
    // flag is still set until DSLgetStatus or a stop clears it, so its position stays as it was.
    if (!(c.state & SoundStatePlaying) || !r.playing) continue;
    const int64_t frames = r.frames;
    // After a loop jump the count starts again at the landing frame. The mixer zeroes the wraps at
    // the jump, so the sum below covers only what was played since.
    if (r.jumped) {
      c.position = static_cast<int32_t>(r.landing);
      c.lastCursor = static_cast<int32_t>(r.landing);
    }
    const int32_t cursor = static_cast<int32_t>(r.cursor);
    // A wrap makes the cursor difference negative and the added length corrects it: with 1000
    // frames, a last cursor of 990, a cursor of 10 and one wrap, the position grows by 10 - 990 +
    // 1000 = 20.
    int64_t pos = static_cast<int64_t>(c.position) + (cursor - c.lastCursor) + static_cast<int64_t>(r.wraps) * frames;
    c.lastCursor = cursor;
    const int32_t total = c.totalSamples;
    if (total > 0) pos %= total;
    int32_t p = static_cast<int32_t>(pos);
    const int32_t le = c.logicalLoopEnd, ls = c.logicalLoopStart;
    // The logical loop folds the position back once, keeping the overshoot: with a loop from 200
    // to 1000, position 1010 becomes 210. When both ends are 0, as clearChannel leaves them, this
    // changes nothing.
    if (le >= 0 && p >= le) p = static_cast<int32_t>(static_cast<int64_t>(p) - le + ls);
    c.position = p;
  }
}

struct PrimaryFormat {
  uint32_t flag;
  int rate, channels, bits;
};
constexpr PrimaryFormat kPrimaryFormats[] = {
    {0x1, 11025, 1, 8},      {0x2, 11025, 2, 8},      {0x4, 11025, 1, 16},     {0x8, 11025, 2, 16},
    {0x10, 22050, 1, 8},     {0x20, 22050, 2, 8},     {0x40, 22050, 1, 16},    {0x80, 22050, 2, 16},
    {0x100, 44100, 1, 8},    {0x200, 44100, 2, 8},    {0x400, 44100, 1, 16},   {0x800, 44100, 2, 16},
    {0x1000, 48000, 1, 8},   {0x2000, 48000, 2, 8},   {0x4000, 48000, 1, 16},  {0x8000, 48000, 2, 16},
    {0x10000, 96000, 1, 8},  {0x20000, 96000, 2, 8},  {0x40000, 96000, 1, 16}, {0x80000, 96000, 2, 16},
};

// Makes the channel's mixer buffer from its dataBytes and format, filled from
// `initial` when given (else silent).
int makeBuffer(int ch, const void* initial) {
  SoundChannel& c = SoundChannelTable[ch];
  const WaveFormat& f = c.format;
  // The extensible tag alone does not tell the sample type, so its sub-format must be compared
  // too; anything but PCM is refused.
  const bool pcm = f.tag == WaveFormatPcm ||
                   (f.tag == WaveFormatExtensible && DSLmemEqual(f.subFormat, WaveSubtypePcm, 16));
  if (!pcm ||
      !MIXcreateFilledBuffer(ch, f.channels, f.bitsPerSample, static_cast<int>(f.samplesPerSec), c.dataBytes, initial))
    return 0;
  c.buffer = 1;
  return 1;
}

// Releases the old buffer of a channel about to be refilled.
void releaseBuffer(int ch) {
  SoundChannel& c = SoundChannelTable[ch];
  if (c.state & SoundStatePlaying) teardown(ch, true);
  MIXfreeBuffer(ch);
  c.buffer = 0;
}

}  // namespace

// Opens the device in a fixed order: the old device goes first, the table is cleared, the mixer
// learns the output format, and only then does the device open and begin to call MIXrender. A null
// window returns before any of this and leaves an open device running; an unknown format flag is
// found only after the old device is gone.
int DSLcreate(WindowHandle window, int formatFlag) {
  CALLrecord("DSLcreate(%d)", formatFlag);
  Layer& l = layer();
  if (!window) {
    message("DSLcreate : Windows Handle error\n");
    return 0;
  }
  l.owner = window;
  if (l.output) DSLrelease();
  l.primary = WaveFormat{};
  const PrimaryFormat* pf = nullptr;
  // The flag must equal one entry exactly, so 0 or a combination of several flags finds no format.
  for (const auto& f : kPrimaryFormats)
    if (f.flag == static_cast<uint32_t>(formatFlag)) pf = &f;
  if (!pf) {
    message("DSLcreate : SetFormat play format error\n");
    return 0;
  }
  WAVEsetPcm(&l.primary, pf->channels, pf->bits, static_cast<uint32_t>(pf->rate));
  for (auto& c : SoundChannelTable) clearChannel(c);
  // The mixer gets the same rate, channels and bits as the device below, because MIXrender derives
  // the size of each output frame from them.
  MIXstart(pf->rate, pf->channels, pf->bits);
  MIXsetBlockHook(&monitor);
  l.output = HOSTopenAudio(AudioSpec{pf->rate, pf->channels, pf->bits}, &MIXrender, nullptr);
  if (!l.output) {
    MIXstop();
    message("DSLcreate : DirectSoundCreate error\n");
    return 0;
  }
  SoundAvailable = 1;
  return 1;
}

// SoundAvailable is cleared last because DSLfreeAll does nothing when both the flag and the output
// are gone, and the output has already been reset by then.
void DSLrelease() {
  CALLrecord("DSLrelease");
  Layer& l = layer();
  if (SoundAvailable || l.output) {
    DSLstopAll();
    // Closing the device ends the audio thread before any buffer goes.
    l.output.reset();
    DSLfreeAll();
    MIXstop();
  }
  SoundAvailable = 0;
}

int DSLstopAll() {
  if (!SoundAvailable && !layer().output) return 0;
  for (int i = 0; i < SoundChannelCount; ++i)
    if (SoundChannelTable[i].state & SoundStatePlaying) teardown(i, true);
  return 1;
}

// Only the buffers go. Name, format and loop fields stay in the table until the channel is
// refilled or DSLcreate clears it.
int DSLfreeAll() {
  if (!SoundAvailable && !layer().output) return 0;
  DSLstopAll();
  for (int i = 0; i < SoundChannelCount; ++i) {
    MIXfreeBuffer(i);
    SoundChannelTable[i].buffer = 0;
  }
  return 1;
}

// On success the file image stays allocated in c.image, since dataOffset points into it; the
// caller has to free it, as DSLloadTable does. On failure the image is freed here and the pointer
// is null. No device is needed for this step.
int DSLreadWave(int ch) {
  if (!validCh(ch)) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  if (!c.name[0]) return 0;
  uint32_t size = 0;
  c.image = static_cast<uint8_t*>(FILEload(c.name, 1, 1, 1, &size, 0, 0));
  if (!c.image) {
    SYSdebugLog(0, kSoundLog, "Sound Load Error:[%s]\n", c.name);
    return 0;
  }
  const char* dot = std::strrchr(c.name, '.');
  WaveImageInfo info;
  // The text after the last dot must be \"wav\" in either case before the image is parsed, so a
  // name without a dot fails.
  if (!dot || strcasecmp(dot + 1, "wav") != 0 || !WAVEparse(c.image, size, &info)) {
    FILEfree(c.image);
    c.image = nullptr;
    return 0;
  }
  c.format = info.format;
  c.dataOffset = info.dataOffset;
  c.dataBytes = info.dataBytes;
  return 1;
}

// The old buffer is released before the new file is read, so a failed load leaves the channel
// without sound instead of with the previous one.
int DSLloadTable(int ch, const char* name) {
  if (!ready(ch) || !name) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  releaseBuffer(ch);
  // The caller may pass the channel's own name to load the same file again; copying a string onto
  // itself with strncpy is undefined, so that copy is skipped. Longer names are cut to 259
  // characters and the terminating zero.
  if (name != c.name) {
    std::strncpy(c.name, name, sizeof c.name - 1);
    c.name[sizeof c.name - 1] = 0;
  }
  noteSource(ch, c.name);
  if (!DSLreadWave(ch)) return 0;
  // The sound is copied into its buffer before the mixer sees it, so a long
  // sound never holds up the render thread.
  if (!makeBuffer(ch, c.image + c.dataOffset)) {
    FILEfree(c.image);
    c.image = nullptr;
    message("DSLloadTable : CreateSoundBuffer  error\n");
    return 0;
  }
  FILEfree(c.image);
  c.image = nullptr;
  return 1;
}

// The caller fills in the channel's format and dataBytes beforehand; they give the size of the
// silent buffer that DSLwriteStream then fills. The name and the recorded source are emptied, so
// DSLplay on this channel records no start unless DSLnoteSource names one afterwards.
int DSLcreateStream(int ch) {
  if (!ready(ch)) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  releaseBuffer(ch);
  c.name[0] = 0;
  noteSource(ch, "");
  if (!makeBuffer(ch, nullptr)) {
    message("DSLloadTable : CreateSoundBuffer  error\n");
    return 0;
  }
  return 1;
}

// The result is either the full count or 0, never a part, and data that reaches the buffer's end
// goes on at its start.
uint32_t DSLwriteStream(int ch, uint32_t offset, const void* data, uint32_t count) {
  if (!validCh(ch)) return 0;
  return MIXwrite(ch, offset, data, count);
}

// Bit 0 of the flags asks for looping over the whole sound. The loop point is set separately, in
// frames: for a sound of 1000 frames a loop end of 1000 is accepted and 1001 refused.
int DSLplay(int ch, uint32_t flags) {
  if (!ready(ch) || !MIXhasBuffer(ch)) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  const int32_t loopEnd = c.loopEnd;
  // A loop end beyond the sound is refused, as its notification would be.
  if (!MIXsetLoopPoint(ch, c.loopStart, loopEnd > 0 ? loopEnd : 0)) {
    MIXstopBuffer(ch);
    return 0;
  }
  // These are reset before MIXplay because the audio thread may render a block, and run the
  // monitor, as soon as the mixer is started.
  c.lastCursor = 0;
  c.position = 0;
  if (!MIXplay(ch, flags & 1)) {
    message("DSLloadTable : play  error\n");
    return 0;
  }
  c.state |= SoundStatePlaying;
  noteStart(ch, nullptr);
  return 1;
}

void DSLrecordStarts(int64_t (*frameOf)()) {
  StartRecord& r = startRecord();
  std::lock_guard<std::mutex> hold(r.lock);
  // The record is emptied only on the change from off to on. Exchanging one frame source for
  // another keeps it, and stopping leaves it readable through DSLstarts.
  if (frameOf && !r.frameOf.load()) r.starts.clear();
  r.frameOf = frameOf;
}

std::vector<SoundStart> DSLstarts() {
  StartRecord& r = startRecord();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.starts;
}

void DSLnoteSource(int ch, const char* source) { noteSource(ch, source); }
// Null becomes an empty string here, because noteStart would take null as a request for the
// channel's stored source.
void DSLnoteStreamStart(int ch, const char* source) { noteStart(ch, source ? source : ""); }

int DSLstop(int ch) {
  if (!ready(ch)) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  if (c.state & SoundStatePlaying) {
    teardown(ch, true);
    // MIXplay goes on from wherever the cursor stands, so it is moved back for the next start to
    // begin at the first frame.
    MIXsetCursor(ch, 0);
  }
  return 1;
}

// The mixer can end a sound without telling the channel table, so this call also brings the
// playing flag up to date. It returns 1 for a stopped sound too; the caller has to look at the
// status, which is 0 then and on failure.
int DSLgetStatus(int ch, uint32_t* status) {
  if (status) *status = 0;
  if (!ready(ch) || !MIXhasBuffer(ch)) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  if (MIXisPlaying(ch)) {
    c.state |= SoundStatePlaying;
    if (status) *status |= SoundStatePlaying;
    return 1;
  }
  teardown(ch, false);
  return 1;
}

int DSLsetVolume(int ch, int percent) {
  if (!ready(ch)) return 0;
  const int v = std::clamp(percent, 0, 100);
  // Maps percent linearly to hundredths of a decibel: 100 gives 0, which is full volume, 50 gives
  // -5000, or -50 dB, and 0 gives -10000.
  if (!MIXsetVolume(ch, 100 * v - 10000)) {
    message("DSLsetVolume : SetVolume  error\n");
    return 0;
  }
  return 1;
}

int DSLsetPan(int ch, int pan) {
  if (!ready(ch)) return 0;
  const int p = std::clamp(pan, -100, 100);
  // -100 to 100 becomes -10000 to 10000 hundredths of a decibel, taken off the side opposite to
  // the pan.
  if (!MIXsetPan(ch, 100 * p)) {
    message("DSLsetPan : SetPan  error\n");
    return 0;
  }
  return 1;
}

// Gives the mixer's cursor inside the buffer, not the running position kept by the monitor; -1
// also means that the channel is not playing.
int32_t DSLgetPosition(int ch) {
  if (!ready(ch)) return -1;
  return static_cast<int32_t>(MIXplayingFrame(ch));
}
