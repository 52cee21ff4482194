/*
 * Plays an Ogg Vorbis file held whole in memory, either streamed by a decoder thread or decoded in
 * one go into a sound channel. Opening loads the image and gives vorbisfile callbacks that read
 * from it; play() starts run(), which decodes into a byte queue and passes it to the stream buffer
 * in segments. While that thread lives, control calls queue commands through send() and wait for
 * the acknowledgement. A loop is a decoder seek plus a jump mark that moves along with the queued
 * bytes. The thread clears the decoder when it ends, so the file must be opened again to play
 * again.
 */
#include "platform/sound/ogg_player.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shared/appinfo.h"
#include "shared/debuglog.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/fileio.h"
#include "platform/files/scramble.h"
#include "platform/sound/dsl.h"

namespace {

constexpr uint32_t kSoundLog = 0x7000000;
// Reads that give nothing in a row before a damaged stream counts as ended.
constexpr int kMaxEmptyReads = 64;
// Largest sound decoded whole into a channel.
constexpr uint64_t kMaxDecodeBytes = 128u << 20;

// The order is fixed by ov_callbacks: read, seek, close, tell.
const ov_callbacks kCallbacks = {&OggPlayer::cbRead, &OggPlayer::cbSeek, &OggPlayer::cbClose, &OggPlayer::cbTell};

}  // namespace

OggPlayer::OggPlayer() = default;

OggPlayer::~OggPlayer() {
  close();
  // Destroying a std::thread that is still joinable ends the program.
  if (thread.joinable()) thread.join();
}

size_t OggPlayer::cbRead(void* ptr, size_t size, size_t count, void* source) {
  auto* p = static_cast<OggPlayer*>(source);
  if (!p || !p->image || p->readPos >= p->imageSize) return 0;
  const uint64_t want = static_cast<uint64_t>(size) * count;
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(want, p->imageSize - p->readPos));
  std::memcpy(ptr, p->image + p->readPos, n);
  p->readPos += n;
  // This is a byte count, which equals fread's item count only for a size of 1, the size
  // vorbisfile asks with.
  return n;
}

int OggPlayer::cbSeek(void* source, ogg_int64_t offset, int origin) {
  auto* p = static_cast<OggPlayer*>(source);
  if (!p || !p->image) return -1;
  // Negative offsets work through unsigned wraparound: with an image of 1000 bytes, SEEK_END and
  // -10 give 990. A position past the end is accepted here and reads as end of file in cbRead.
  const uint32_t off = static_cast<uint32_t>(offset);
  switch (origin) {
    case SEEK_SET:
      p->readPos = off;
      return 0;
    case SEEK_CUR:
      p->readPos += off;
      return 0;
    case SEEK_END:
      p->readPos = p->imageSize + off;
      return 0;
    default:
      return -1;
  }
}

// Leaves the image alone: the player owns it and frees it in close().
int OggPlayer::cbClose(void* source) { return source ? 0 : -1; }

long OggPlayer::cbTell(void* source) {
  auto* p = static_cast<OggPlayer*>(source);
  return p ? static_cast<long>(p->readPos) : -1;
}

int OggPlayer::setOwner(WindowHandle window, const char* caption) {
  MainWindow = window;
  AppInfoEntry* e = APPfind(0);
  if (e && caption && caption != e->text) {
    std::strncpy(e->text, caption, sizeof e->text - 1);
    e->text[sizeof e->text - 1] = 0;
  }
  return 1;
}

// The argument is ignored, here and in setStampMode; the file layer gets -1 whatever the caller
// passes.
int OggPlayer::setKeyMode(int) { return FILEsetKeyMode(-1); }
int OggPlayer::setStampMode(int) { return FILEsetStampMode(-1); }
int OggPlayer::fileExists(const char* name) { return name ? FILEexistsA(name, 1, 1) : 0; }

int OggPlayer::threadActive() {
  std::lock_guard<std::mutex> lock(cmdMutex_);
  return alive_ ? 1 : 0;
}

int OggPlayer::attachBuffer(StreamBufferBase* buffer) {
  if (state != 0 || threadActive()) return 0;
  streamBuffer = buffer;
  return 1;
}

int OggPlayer::setCallback(OggCallback cb, uint32_t ctx) {
  if (state != 0 || threadActive()) return 0;
  callback = cb;
  context = ctx;
  return 1;
}

int OggPlayer::openFile(const char* name, int) {
  if (image || !name) return 0;
  uint32_t size = 0;
  void* block = FILEload(name, 1, 1, 1, &size, 0, 0);
  if (!block) return 0;
  return openImage(block, size, name);
}

// Takes ownership of the block in every case: it is freed at once when an image is already open,
// and through close() when the decoder refuses it or the player is closed.
int OggPlayer::openImage(void* block, uint32_t size, const char* name) {
  if (image) {
    FILEfree(block);
    return 0;
  }
  image = static_cast<uint8_t*>(block);
  imageSize = size;
  readPos = startPos = 0;
  decodedBytes = 0;
  queue.assign(kQueueCapacity, 0);
  queued = 0;
  segmentBytes = kSegmentBytes;
  blockSample = 0;
  jumpOffset = jumpSample = -1;
  name_ = name ? name : "";
  if (ov_open_callbacks(this, &decoder, nullptr, 0, kCallbacks) < 0) {
    // A failed open has already released the decoder's own state.
    decoder = OggVorbis_File{};
    close();
    return 0;
  }
  decoderOpen = true;
  return 1;
}

int OggPlayer::close() {
  if (!image) return 0;
  stop();
  if (thread.joinable()) thread.join();
  FILEfree(image);
  image = nullptr;
  imageSize = 0;
  if (decoderOpen) ov_clear(&decoder);
  decoder = OggVorbis_File{};
  decoderOpen = false;
  return 1;
}

int OggPlayer::play() {
  if (state != 0 || threadActive() || !streamBuffer || !callback || !decoderOpen) return 0;
  // A thread that ended by itself is still joinable, and assigning a new one over it would end the
  // program.
  if (thread.joinable()) thread.join();
  readPos = startPos;
  decodedBytes = 0;
  queue.assign(kQueueCapacity, 0);
  queued = 0;
  blockSample = 0;
  jumpOffset = jumpSample = -1;
  bufferReady = 0;
  {
    std::lock_guard<std::mutex> lock(cmdMutex_);
    commands_.clear();
    // Set before the thread exists, so that a command sent right after play() is queued and not
    // skipped as if nothing were running.
    alive_ = true;
  }
  state = 1;
  try {
    thread = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(cmdMutex_);
    alive_ = false;
    state = 0;
    return 0;
  }
  return 1;
}

// Queues a command and blocks until the decoder thread has carried it out or has ended. The
// callback runs on that same thread, so it must not call stop, pause, seek or a loop setter: the
// thread would wait for its own acknowledgement.
int OggPlayer::send(uint32_t code, int32_t arg) {
  std::unique_lock<std::mutex> lock(cmdMutex_);
  if (!alive_) return 1;
  const uint64_t seq = nextSeq_++;
  commands_.push_back(Command{code, arg, seq});
  cmdCv_.notify_all();
  // The decoder may wait in the stream buffer's write for a segment to play,
  // which needs the audio device, not this thread: wake it.
  if (streamBuffer) streamBuffer->interruptWrite();
  cmdCv_.wait(lock, [&] { return acked_ >= seq || !alive_; });
  return 1;
}

// With wait set it sleeps until a command comes, which is how the decoder thread idles while
// paused.
bool OggPlayer::takeCommand(Command* c, bool wait) {
  std::unique_lock<std::mutex> lock(cmdMutex_);
  if (wait) cmdCv_.wait(lock, [this] { return !commands_.empty(); });
  if (commands_.empty()) return false;
  *c = commands_.front();
  commands_.pop_front();
  return true;
}

void OggPlayer::acknowledge(uint64_t seq) {
  {
    std::lock_guard<std::mutex> lock(cmdMutex_);
    acked_ = std::max(acked_, seq);
  }
  cmdCv_.notify_all();
}

int OggPlayer::stop() {
  if (threadActive()) send(OggCmdStop, 0);
  if (thread.joinable()) thread.join();
  return 1;
}

int OggPlayer::pause() {
  if (state == 1 && threadActive()) return send(OggCmdPause, 0);
  return 1;
}

int OggPlayer::resume() {
  if (state == 2 && threadActive()) return send(OggCmdResume, 0);
  return 1;
}

int32_t OggPlayer::tell() {
  // One read of the state, so both comparisons judge the same value.
  const int s = state;
  return s == 1 || s == 2 ? tellPos.load() : -1;
}

int OggPlayer::seek(int32_t frame) {
  const int s = state;
  if ((s == 1 || s == 2) && threadActive()) return send(OggCmdSeek, frame);
  return 0;
}

int OggPlayer::setVolume(int a, int b) { return streamBuffer ? streamBuffer->setVolume(a, b) : 0; }

int64_t OggPlayer::totalFrames() {
  if (!decoderOpen) return 0;
  const ogg_int64_t t = ov_pcm_total(&decoder, -1);
  // Positions are kept in 32 bits, so longer streams are capped; an error from vorbisfile counts
  // as length 0.
  return t < 0 ? 0 : std::min<int64_t>(t, INT32_MAX);
}

void OggPlayer::clampLoop() {
  if (loopStart >= 0 && loopEnd >= 0 && loopStart > loopEnd) loopEnd = loopStart;
  if (streamBuffer) streamBuffer->setRange(loopStart, loopEnd);
}

void OggPlayer::applyLoopStart(int32_t s) {
  // Any negative start is stored as -1, meaning no loop, while a negative end stands for the end
  // of the stream. In a stream of 8000 frames, an end of -1 or of 9000 both become 8000.
  loopStart = s < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(s, totalFrames()));
  clampLoop();
}

void OggPlayer::applyLoopEnd(int32_t e) {
  loopEnd = static_cast<int32_t>(e < 0 ? totalFrames() : std::min<int64_t>(e, totalFrames()));
  clampLoop();
}

int OggPlayer::setLoopStart(int32_t frame) {
  // The live thread is using the decoder, and clamping needs its length, so the change is made
  // over there.
  if (threadActive()) return send(OggCmdLoopStart, frame);
  applyLoopStart(frame);
  return 1;
}

int OggPlayer::setLoopEnd(int32_t frame) {
  if (threadActive()) return send(OggCmdLoopEnd, frame);
  applyLoopEnd(frame);
  return 1;
}

long OggPlayer::readPcm(char* out, int bytes) {
  if (!decoderOpen) return OV_EINVAL;
  int section = 0;
  // The arguments ask for little-endian, 2-byte, signed samples, matching the 16 bits given to the
  // stream buffer and to the channel format.
  return ov_read(&decoder, out, bytes, 0, 2, 1, &section);
}

void OggPlayer::callback_(int32_t code, int32_t value) {
  if (callback) callback(code, value, context);
}

// Ends playback for both ways out: flag 0 cuts the sound at once for a stop command, flag 1 comes
// from run() when the stream ends otherwise. The state is 0 before the callback runs.
void OggPlayer::finish(int flag) {
  if (flag == 0) streamBuffer->stop();
  streamBuffer->destroy();
  state = 0;
  callback_(2, 0);
}

void OggPlayer::doSeek(int32_t frame) {
  if (frame < 0) frame = 0;
  streamBuffer->stop();
  readPos = startPos;
  decodedBytes = 0;
  ov_pcm_seek(&decoder, frame);
  // run() measures the next read from here when it trims at the loop end; a stale value would cut
  // the wrong number of frames.
  previous = frame;
  seeked_ = true;
  tellPos = static_cast<int32_t>(std::min<int64_t>(ov_pcm_tell(&decoder), INT32_MAX));
  callback_(2, frame);
}

void OggPlayer::carryOut(const Command& c) {
  switch (c.code) {
    case OggCmdStop:
      finish(0);
      break;
    case OggCmdPause:
      streamBuffer->pause();
      state = 2;
      break;
    case OggCmdResume:
      streamBuffer->resume();
      state = 1;
      break;
    case OggCmdSeek:
      doSeek(c.arg);
      break;
    case OggCmdLoopStart:
      applyLoopStart(c.arg);
      break;
    case OggCmdLoopEnd:
      applyLoopEnd(c.arg);
      break;
    default:
      break;
  }
  acknowledge(c.seq);
}

// Writes one block; commands that arrive while it waits for a free segment are
// carried out in between. False when the stream stopped or the ring is gone.
bool OggPlayer::writeBlock(const uint8_t* data, uint32_t n, int32_t blockStart, int32_t jumpAt, int32_t jumpTo) {
  for (;;) {
    if (streamBuffer->write(data, n, blockStart, jumpAt, jumpTo)) return true;
    const bool interrupted = streamBuffer->takeInterrupt();
    // Cleared after the write, so that only a seek carried out during this wait makes the block
    // count as dropped.
    seeked_ = false;
    Command c;
    while (takeCommand(&c, false)) carryOut(c);
    while (state == 2 && takeCommand(&c, true)) carryOut(c);
    // A failed write without an interrupt means the ring is gone; with one, the same block is
    // tried again.
    if (state == 0 || !interrupted) return false;
    // A seek resets the ring, which would have dropped this block anyway.
    if (seeked_) return true;
  }
}

// The decoder thread. Each round reads some PCM, trims it at the loop or stream end, writes a
// segment once enough is queued, then takes a command.
void OggPlayer::run() {
  state = 1;
  callback_(2, 0);
  ov_pcm_seek_page(&decoder, 0);
  if (readPos >= imageSize) readPos = startPos;
  previous = 0;
  tellPos = 0;
  const vorbis_info* vi = ov_info(&decoder, -1);
  const int channels = vi && vi->channels > 0 ? vi->channels : 1;
  const int64_t rate = vi && vi->rate > 0 ? vi->rate : 1;
  const int32_t frameBytes = channels * 2;
  const int64_t bytesPerSecond = rate * frameBytes;
  const int64_t total = totalFrames();
  int64_t lastSecond = 0;
  bool ended = false, broken = false;
  int emptyReads = 0;
  int64_t sinceJump = 0;  // frames kept since the last loop jump

  // Ends the stream with everything queued so far.
  auto endHere = [&](int32_t keepBytes) {
    ended = true;
    jumpOffset = queued + keepBytes;
    jumpSample = -1;
  };

  for (;;) {
    if (ended && queued <= 0) break;
    if (!ended) {
      const int room = static_cast<int>(std::min<int64_t>(kReadBytes, kQueueCapacity - queued));
      // Only whole frames are asked for: with 6-byte frames, a room of 4096 bytes becomes 4092.
      long r = readPcm(reinterpret_cast<char*>(queue.data() + queued), room - room % frameBytes);
      // Noted before errors are turned into 0, because a damaged stretch gives a negative result
      // and is retried, while a true 0 is the end.
      const bool eof = r == 0;
      if (r < 0) r = 0;
      emptyReads = r == 0 ? emptyReads + 1 : 0;
      const int32_t frames = static_cast<int32_t>(r / frameBytes);
      const int64_t position = ov_pcm_tell(&decoder);
      tellPos = static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
      // An empty loop (end at or before start) runs from its start to the end
      // of the stream; when that is empty too there is no loop.
      bool looping = loopStart >= 0;
      int64_t end = loopEnd;
      if (looping && end <= loopStart) {
        end = total;
        if (end <= loopStart) looping = false;
      }
      const bool atEnd = eof || position >= end;
      int32_t keep = frames;
      if (atEnd && looping) {
        // Drops what was decoded past the loop end. With an end of 5000, a previous position of
        // 4900 and 512 frames read, 100 are kept.
        keep = static_cast<int32_t>(std::clamp<int64_t>(end - previous, 0, frames));
        // Without the first test, a loop that never yields a frame would seek for ever.
        if (sinceJump + keep == 0 || ov_pcm_seek(&decoder, loopStart) != 0) {
          // A loop that yields nothing, or a failed seek, ends the stream.
          endHere(keep * frameBytes);
        } else {
          jumpOffset = queued + keep * frameBytes;
          jumpSample = loopStart;
          previous = loopStart;
          // Cancels the addition of keep below, so the count starts at 0 after the jump.
          sinceJump = -keep;
        }
      } else if (atEnd) {
        endHere(frames * frameBytes);
        previous = static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
      } else {
        if (emptyReads >= kMaxEmptyReads) endHere(0);
        previous = static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
      }
      sinceJump += keep;
      queued += keep * frameBytes;
      decodedBytes += keep * frameBytes;
    }

    if (ended || queued >= static_cast<int32_t>(segmentBytes)) {
      // A full segment, or whatever is left once the stream has ended.
      const int32_t n = std::min<int32_t>(queued, static_cast<int32_t>(segmentBytes));
      if (n > 0) {
        if (!bufferReady) {
          StreamFormat sf{static_cast<uint32_t>(channels), 16, static_cast<uint32_t>(rate), segmentBytes};
          if (!streamBuffer->create(0, &sf)) {
            if (channels > 2)
              SYSdebugLog(0, kSoundLog, "Ogg stream of %d channels cannot play: [%s]\n", channels, name_.c_str());
            break;
          }
          streamBuffer->setLength(static_cast<int32_t>(total));
          streamBuffer->setLoop(-1, -1);
          bufferReady = 1;
        }
        const bool inBlock = jumpOffset >= 0 && jumpOffset < n;
        if (!writeBlock(queue.data(), static_cast<uint32_t>(n), blockSample, inBlock ? jumpOffset : -1,
                        inBlock ? jumpSample : -1)) {
          // Stopped while waiting, or the ring no longer plays.
          if (state != 0) broken = true;
          break;
        }
        queued -= n;
        blockSample += n / frameBytes;
        if (jumpOffset >= 0) {
          if (jumpOffset < n) {
            // The next block starts beyond the jump. With 4-byte frames, a jump to frame 1000 at
            // byte 400 of a 4096-byte block gives 1000 + 924 = 1924.
            blockSample = jumpSample + (n - jumpOffset) / frameBytes;
            jumpOffset = jumpSample = -1;
          } else {
            // The mark counts from the front of the queue, so it moves down with the data: 5000
            // becomes 904 after 4096 bytes are written.
            jumpOffset -= n;
          }
        }
        if (queued > 0) std::memmove(queue.data(), queue.data() + n, static_cast<size_t>(queued));
      }
    }

    const int64_t second = decodedBytes / bytesPerSecond;
    // Tests for a difference, not an increase, because a seek sets decodedBytes back to 0.
    if (second != lastSecond) {
      callback_(2, 0);
      lastSecond = second;
    }
    Command c;
    if (takeCommand(&c, false)) carryOut(c);
    while (state == 2 && takeCommand(&c, true)) carryOut(c);
    if (state == 0) break;
  }

  if (state != 0) {
    if (ended && !broken && bufferReady) {
      // (A stop taken between the silent blocks has already finished the stream.)
      std::fill(queue.begin(), queue.begin() + segmentBytes, 0);
      // Silence pushes the last real sound through the ring: with 8 segments, 9 silent ones are
      // written before the buffer is destroyed.
      for (int i = 0; i < streamBuffer->segmentCount() + 1; ++i)
        if (state == 0 || !writeBlock(queue.data(), segmentBytes, -1, -1, -1)) break;
    }
    finish(1);
    // Code 1 is sent only when the stream ended without a stop command.
    callback_(1, 0);
  }

  ov_clear(&decoder);
  decoder = OggVorbis_File{};
  decoderOpen = false;
  tellPos = -1;
  // Leftover commands are acknowledged and alive_ cleared under one lock, so a sender is either
  // released here or finds the thread gone. This comes after the decoder is cleared, because other
  // threads may use it directly once threadActive() gives 0.
  std::lock_guard<std::mutex> lock(cmdMutex_);
  for (const Command& c : commands_) acked_ = std::max(acked_, c.seq);
  commands_.clear();
  alive_ = false;
  cmdCv_.notify_all();
}

// Decodes the whole file on the caller's thread, so it refuses while the decoder thread runs. The
// decoder stays open afterwards.
int OggPlayer::decodeAll(int ch) {
  if (ch < 0 || ch >= SoundChannelCount || !decoderOpen || threadActive()) return 0;
  const vorbis_info* vi = ov_info(&decoder, -1);
  if (!vi || vi->channels <= 0 || vi->rate <= 0) return 0;
  const ogg_int64_t total = ov_pcm_total(&decoder, -1);
  if (total < 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(total) * static_cast<uint64_t>(vi->channels) * 2u;
  // The limit also keeps the casts below in range: 128 MiB of mono is 67108864 frames.
  if (bytes == 0 || bytes > kMaxDecodeBytes) return 0;
  SoundChannel& c = SoundChannelTable[ch];
  WAVEsetPcm(&c.format, vi->channels, 16, static_cast<uint32_t>(vi->rate));
  c.dataBytes = static_cast<uint32_t>(bytes);
  c.totalSamples = static_cast<int32_t>(total);
  c.logicalLoopStart = c.logicalLoopEnd = -1;
  c.loopStart = loopStart;
  c.loopEnd = loopEnd;
  // Only the channel number is passed, so the format, size and loop must be in the channel record
  // by now.
  if (!DSLcreateStream(ch)) {
    if (vi->channels > 2)
      SYSdebugLog(0, kSoundLog, "Ogg sound of %d channels cannot play: [%s]\n", vi->channels, name_.c_str());
    return 0;
  }
  DSLnoteSource(ch, name_.c_str());
  readPos = startPos;
  ov_pcm_seek_page(&decoder, 0);
  if (readPos >= imageSize) readPos = startPos;
  if (queue.size() < kQueueCapacity) queue.assign(kQueueCapacity, 0);
  uint32_t done = 0;
  const uint32_t limit = c.dataBytes;
  while (done < limit) {
    const long r = readPcm(reinterpret_cast<char*>(queue.data()), kReadBytes);
    // The end and a read error both stop the decoding here.
    if (r <= 0) break;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(r), limit - done);
    DSLwriteStream(ch, done, queue.data(), n);
    done += n;
  }
  decodedBytes = done;
  std::fill(queue.begin(), queue.end(), 0);
  // Fills the rest with silence when fewer bytes came out than the stream's length promised, so no
  // part of the channel buffer is left unwritten.
  while (done < limit) {
    const uint32_t n = std::min<uint32_t>(kQueueCapacity, limit - done);
    DSLwriteStream(ch, done, queue.data(), n);
    done += n;
  }
  return 1;
}
