/*
 * Plays one movie on a thread of its own, which takes commands from a queue and, between them,
 * decodes ahead, feeds the mixer, picks the pictures that are due and blends them into one frame.
 * `mutex_` guards the commands, the clock and the completion flags, while the slot's mutex guards
 * the finished frame. Once the thread has started, streams are touched by it alone, so other
 * callers reach them through commands. The clock follows the mixer's played frames while sound is
 * queued and the engine clock otherwise, and it is rebased at each change so that time does not
 * jump.
 */
#include "platform/movie/player.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "shared/pacing.h"
#include "platform/sound/dsl.h"
#include "platform/sound/mixer.h"
#include "shared/arith.h"

namespace {

// The usual number of pictures decoded ahead for each stream.
constexpr size_t kPictureQueue = 6;
// Sound may lie far behind the pictures in the stream; the picture queue
// grows to this (and the byte budget) while the sound queue is short.
constexpr size_t kPictureQueueMax = 120;
constexpr auto kIdleWait = std::chrono::milliseconds(4);
// Sound this near its place against the clock (100 ns) starts as it is.
constexpr int64_t kSoundSlack = 50000;

}  // namespace

MoviePlayer::MoviePlayer(int slot, std::mutex& slotLock, std::unique_ptr<MovieSource> primary)
    : slot_(slot), slotLock_(slotLock) {
  // These are read before `primary` is moved into the stream list below.
  hasVideo_ = primary->hasVideo();
  ownWidth_ = primary->videoWidth();
  ownHeight_ = primary->videoHeight();
  width_ = ownWidth_;
  height_ = ownHeight_;
  if (SoundAvailable && primary->hasAudio()) {
    rate_ = MIXoutputRate();
    if (primary->enableAudio(rate_) && MIXmovieOpen(slot_, rate_, 2)) {
      audioActive_ = true;
      // The mixer stream is held until a Run command, so no sound plays before the movie starts.
      MIXmoviePause(slot_, 1);
    }
  }
  Stream s;
  s.source = std::move(primary);
  streams_.push_back(std::move(s));
  // Started last, because the thread uses the members set above from its first round.
  thread_ = std::thread([this] { loop(); });
}

MoviePlayer::~MoviePlayer() {
  Command c{Command::Quit};
  // Commands posted earlier are still applied, since Quit waits its turn in the queue. The join
  // must come before the pictures and the mixer stream are released, as the thread uses both.
  post(std::move(c));
  if (thread_.joinable()) thread_.join();
  for (auto& s : streams_) MovieSource::freePicture(s.current);
  if (audioActive_) MIXmovieClose(slot_);
}

void MoviePlayer::post(Command c) {
  // Stamped when posted, not when applied. On the engine clock, a pause posted at 1000 ms and
  // taken at 1030 ms therefore holds the position of 1000 ms.
  c.ms = TIMERnowMs(&ClockState);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(std::move(c));
  }
  wake_.notify_one();
}

void MoviePlayer::setSize(int width, int height) {
  Command c{Command::Size};
  c.width = width;
  c.height = height;
  post(std::move(c));
}

void MoviePlayer::addSource(std::unique_ptr<MovieSource> source, MovieRectF rect, float alpha) {
  Command c{Command::Source};
  c.source = std::move(source);
  c.rect = rect;
  c.alpha = alpha;
  post(std::move(c));
}

void MoviePlayer::setGain(int32_t volume, int32_t balance) {
  Command c{Command::Gain};
  c.volume = volume;
  c.balance = balance;
  post(std::move(c));
}

void MoviePlayer::run() { post(Command{Command::Run}); }
void MoviePlayer::pause() { post(Command{Command::Pause}); }
void MoviePlayer::stop() { post(Command{Command::Stop}); }

void MoviePlayer::seek(int64_t position) {
  Command c{Command::Seek};
  c.value = position;
  post(std::move(c));
}

int64_t MoviePlayer::position() {
  // Commands still waiting may move the clock; let the thread take them.
  std::unique_lock<std::mutex> lock(mutex_);
  // Commands are applied with `mutex_` held, so an empty queue seen under the lock means that the
  // last one has taken full effect.
  done_.wait(lock, [this] { return commands_.empty(); });
  return std::max<int64_t>(0, clockLocked());
}

bool MoviePlayer::takeComplete() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reports each completion once. A waiting command holds the report back, because it may be a
  // seek that undoes the end.
  if (!complete_ || reported_ || !commands_.empty()) return false;
  reported_ = true;
  return true;
}

void MoviePlayer::sync() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Takes a numbered ticket. The thread notes the latest ticket before a round and answers it when
  // that round finds nothing to do, so a request made in the middle of a round waits for another
  // one.
  const uint64_t want = ++syncWanted_;
  wake_.notify_one();
  done_.wait(lock, [&] { return syncDone_ >= want; });
}

int64_t MoviePlayer::clockLocked() const { return clockAt(TIMERnowMs(&ClockState)); }

int64_t MoviePlayer::clockAt(int32_t now) const {
  // Stopped or paused, the position is the stored base, which is why rebasing has to happen before
  // those flags change.
  if (!running_ || paused_) return basePos_;
  if (audioClock_) {
    const int64_t played = MIXmoviePlayed(slot_) - basePlayed_;
    // At 44100 Hz, 22050 frames played since the base add 5000000 units, half a second.
    return basePos_ + played * MovieUnitsPerSecond / (rate_ > 0 ? rate_ : 1);
  }
  const int32_t ms = ARIdiff(static_cast<uint32_t>(now), static_cast<uint32_t>(baseMs_));
  return basePos_ + static_cast<int64_t>(ms) * (MovieUnitsPerSecond / 1000);
}

void MoviePlayer::rebaseLocked(int32_t ms) {
  // The position must be worked out from the old bases before they are replaced. Afterwards the
  // clock source can be switched without moving the time.
  basePos_ = clockAt(ms);
  baseMs_ = ms;
  basePlayed_ = audioActive_ ? MIXmoviePlayed(slot_) : 0;
}

void MoviePlayer::apply(Command& c) {
  switch (c.kind) {
    case Command::Run:
      if (!running_ || paused_) {
        // The clock was standing, so this keeps the position and moves the time base to now; the
        // pause itself is not counted.
        rebaseLocked(c.ms);
        running_ = true;
        paused_ = false;
        if (audioActive_) MIXmoviePause(slot_, 0);
      }
      break;
    case Command::Pause:
      if (running_ && !paused_) {
        rebaseLocked(c.ms);
        paused_ = true;
        if (audioActive_) MIXmoviePause(slot_, 1);
      }
      break;
    case Command::Stop:
      // The position is kept, so a later Run continues from here unless a seek comes first.
      rebaseLocked(c.ms);
      running_ = false;
      paused_ = false;
      if (audioActive_) MIXmoviePause(slot_, 1);
      break;
    case Command::Seek: {
      const int64_t to = std::max<int64_t>(0, c.value);
      for (auto& s : streams_) s.source->seek(to);
      if (audioActive_) {
        // Closing and reopening the mixer stream throws away sound queued from the old position.
        // It comes back paused unless the movie is running.
        MIXmovieClose(slot_);
        audioActive_ = MIXmovieOpen(slot_, rate_, 2) != 0;
        if (audioActive_ && (!running_ || paused_)) MIXmoviePause(slot_, 1);
      }
      audioClock_ = false;  // until sound is queued again
      basePos_ = to;
      baseMs_ = c.ms;
      basePlayed_ = 0;
      complete_ = reported_ = false;
      break;
    }
    case Command::Size:
      width_ = c.width < 0 ? ownWidth_ : c.width;
      height_ = c.height < 0 ? ownHeight_ : c.height;
      // Makes the loop do a round even while paused or stopped, so the picture on show is redrawn
      // at the new size.
      recompose_ = true;
      break;
    case Command::Source: {
      Stream s;
      s.source = std::move(c.source);
      s.rect = c.rect;
      s.alpha = c.alpha;
      // The new stream starts with its own first picture but follows the shared clock, so one
      // added late runs through its overdue pictures.
      streams_.push_back(std::move(s));
      break;
    }
    case Command::Gain:
      if (audioActive_) MIXmovieSetGain(slot_, c.volume, c.balance);
      break;
    case Command::Quit: break;
  }
}

void MoviePlayer::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!commands_.empty()) {
      Command c = std::move(commands_.front());
      commands_.pop_front();
      if (c.kind == Command::Quit) return;
      apply(c);
    }
    done_.notify_all();
    const uint64_t syncSeen = syncWanted_;
    const bool active = running_ && !paused_ && !complete_;
    bool progress = false;
    if (active || recompose_) {
      // The lock is let go while decoding, so callers can post commands during a long round.
      lock.unlock();
      progress = work();
      lock.lock();
    }
    // Sleeps after a round without progress and with no command waiting; any progress leads
    // straight to another round.
    if (!progress && commands_.empty()) {
      syncDone_ = syncSeen;
      done_.notify_all();
      auto woken = [&] { return !commands_.empty() || syncWanted_ != syncSeen || recompose_; };
      // Running, the thread looks at the clock every few milliseconds.
      if (active) wake_.wait_for(lock, kIdleWait, woken);
      else wake_.wait(lock, woken);
    }
  }
}

int64_t MoviePlayer::queuedBytes() const {
  int64_t n = 0;
  for (const auto& st : streams_) n += st.source->queuedBytes();
  return n;
}

// Moves pending sound into the mixer's stream; true when any went.
bool MoviePlayer::feedSound(MovieSource& main) {
  // Counted in frames, so 11025 at 44100 Hz. Sound beyond this stays in the source's own queue.
  const int audioCap = rate_ / 4;  // a quarter second ahead
  int64_t queued = MIXmovieQueued(slot_);
  if (main.audio.empty() || queued >= audioCap) return false;
  bool progress = false;
  if (queued == 0) {
    // Nothing of the sound is playing: what comes next starts at its own
    // time against the clock, after silence when early, cut when late.
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t ms = TIMERnowMs(&ClockState);
    // Positive when the sound is early, negative when it is late.
    const int64_t gap = main.audioPosition - clockAt(ms);
    if (gap < -kSoundSlack) {
      // At 44100 Hz, sound that is 1000000 units late loses 4410 frames.
      main.dropAudio(static_cast<size_t>(-gap * rate_ / MovieUnitsPerSecond));
      progress = true;
      if (main.audio.empty()) return true;
    }
    const int64_t silence = gap > kSoundSlack ? gap * rate_ / MovieUnitsPerSecond : 0;
    if (silence > audioCap) return progress;  // not yet: the engine clock runs on
    // Must come before `audioClock_` is set: the position is taken from the clock used so far and
    // the mixer's played count is noted as the new base.
    rebaseLocked(ms);
    audioClock_ = true;
    if (silence > 0) {
      // The silence is pushed as sound, so the played count runs through it and the clock keeps
      // moving. Each frame takes two samples.
      const std::vector<int16_t> zero(static_cast<size_t>(silence) * 2, 0);
      if (MIXmoviePush(slot_, zero.data(), static_cast<int>(silence)) <= 0) {
        rebaseLocked(ms);
        audioActive_ = audioClock_ = false;
        main.audio.clear();
        return true;
      }
      queued = silence;
    }
  }
  const int64_t room = audioCap - queued;
  const int64_t have = static_cast<int64_t>(main.audio.size() / 2);
  if (room <= 0) return true;
  const int took = MIXmoviePush(slot_, main.audio.data(), static_cast<int>(std::min(room, have)));
  if (took > 0) {
    // The mixer may take fewer frames than offered; the rest stay queued for a later round.
    main.dropAudio(static_cast<size_t>(took));
  } else {
    // The device went away under us: drop the sound, keep the time.
    std::lock_guard<std::mutex> lock(mutex_);
    // Done while `audioClock_` is still set, so the last position comes from the mixer before the
    // engine clock takes over.
    rebaseLocked(TIMERnowMs(&ClockState));
    audioActive_ = audioClock_ = false;
    main.audio.clear();
  }
  return true;
}

bool MoviePlayer::work() {
  bool progress = false;
  MovieSource& main = *streams_[0].source;
  const int audioCap = rate_ / 4;

  // Decode ahead, within the slot's byte budget (one picture at least, so
  // that any movie moves).
  const int64_t soundAhead = audioActive_ ? static_cast<int64_t>(main.audio.size() / 2) + MIXmovieQueued(slot_) : 0;
  int64_t bytes = queuedBytes();
  for (size_t i = 0; i < streams_.size(); ++i) {
    MovieSource& s = *streams_[i].source;
    const bool wantSound = i == 0 && audioActive_;
    auto more = [&] {
      if (s.atEnd()) return false;
      // The budget does not apply to a stream with nothing queued, so a picture larger than the
      // whole budget can still be decoded.
      if ((!s.pictures.empty() || !s.audio.empty()) && bytes + s.largestPicture() > MovieQueueBudget) return false;
      const size_t sound = s.audio.size() / 2;
      if (s.pictures.size() < kPictureQueue && (s.hasVideo() || !wantSound)) return true;
      if (!wantSound || sound >= static_cast<size_t>(audioCap)) return false;
      if (!s.hasVideo()) return true;
      // More than six pictures are allowed when sound is short. At 44100 Hz that means under 5512
      // frames ahead, counting those in the mixer.
      return soundAhead < audioCap / 2 && sound < static_cast<size_t>(audioCap / 2) &&
             s.pictures.size() < kPictureQueueMax;
    };
    while (more()) {
      const int64_t before = s.queuedBytes();
      s.readMore();
      progress = true;
      // The first stream alone feeds the mixer, so sound from the others is dropped before the
      // bytes are counted.
      if (i != 0) s.audio.clear();
      bytes += s.queuedBytes() - before;
    }
  }
  if (bytes > peakQueued_.load()) peakQueued_.store(bytes);

  if (audioActive_ && feedSound(main)) progress = true;

  int64_t now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // No sound playing (run dry, damaged, not begun yet, or ended before the
    // pictures): the engine clock carries on from where the sound left it.
    if (audioClock_ && (!audioActive_ || MIXmovieQueued(slot_) == 0)) {
      // The position is taken while the mixer clock is still selected; clearing the flag first
      // would measure from an old engine time.
      rebaseLocked(TIMERnowMs(&ClockState));
      audioClock_ = false;
    }
    // Read once, so that every stream is compared with the same moment.
    now = clockLocked();
  }

  // The newest due picture of each stream.
  bool changed = recompose_;
  recompose_ = false;
  for (auto& st : streams_) {
    auto& q = st.source->pictures;
    // Overdue pictures are passed over: with pictures at 0, 400000 and 800000 and the clock at
    // 900000, the third is kept. Its frame reference moves to `current`, so it is popped without
    // being freed.
    while (!q.empty() && q.front().position <= now) {
      MovieSource::freePicture(st.current);
      st.current = q.front();
      q.pop_front();
      changed = true;
    }
  }
  if (changed) {
    compose();
    progress = true;
  }

  // The movie ends when the first stream has no input, pictures or sound left and the mixer has
  // run dry; the other streams do not prolong it. The last picture was composed above, so it is
  // ready before the end can be reported.
  if (main.atEnd() && main.pictures.empty() && main.audio.empty() &&
      (!audioActive_ || MIXmovieQueued(slot_) == 0)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!complete_) {
      complete_ = true;
      progress = true;
    }
  }
  return progress;
}

void MoviePlayer::compose() {
  const int w = width_, h = height_;
  // Leaving here, or when the scaling below fails, keeps the previous frame as it was.
  if (w <= 0 || h <= 0 || w > MovieMaxPictureSide || h > MovieMaxPictureSide || !hasVideo_ ||
      !streams_[0].current.frame)
    return;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  compose_.resize(n);
  if (!streams_[0].source->scale(streams_[0].current.frame, compose_.data(), w, h)) return;
  for (size_t i = 1; i < streams_.size(); ++i) {
    Stream& st = streams_[i];
    if (!st.current.frame) continue;
    // Each edge is converted by itself and the size is their difference, so overlays that share an
    // edge meet without a gap. For w = 640, edges 0.25 and 0.75 give columns 160 to 479.
    const int l = ARIftoi(static_cast<double>(st.rect.left) * w);
    const int t = ARIftoi(static_cast<double>(st.rect.top) * h);
    const int r = ARIftoi(static_cast<double>(st.rect.right) * w);
    const int b = ARIftoi(static_cast<double>(st.rect.bottom) * h);
    const int sw = r - l, sh = b - t;
    if (sw <= 0 || sh <= 0 || sw > MovieMaxPictureSide || sh > MovieMaxPictureSide) continue;
    scratch_.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
    if (!st.source->scale(st.current.frame, scratch_.data(), sw, sh)) continue;
    // The scripts give 1 / the slot value: +infinity for 0 blends fully.
    const float alpha = st.alpha > 1.0f ? 1.0f : st.alpha > 0.0f ? st.alpha : 0.0f;
    // Ranges from 0 to 256, not 255, so that full alpha gives the source value exactly after the
    // shift by 8.
    const int a = ARIftoi(static_cast<double>(alpha) * 256.0);
    // The overlay was scaled to its full size; just the part inside the picture is blended.
    for (int y = std::max(0, t); y < std::min(h, b); ++y) {
      uint32_t* dst = &compose_[static_cast<size_t>(y) * static_cast<size_t>(w)];
      const uint32_t* src = &scratch_[static_cast<size_t>(y - t) * static_cast<size_t>(sw)];
      for (int x = std::max(0, l); x < std::min(w, r); ++x) {
        const uint32_t s = src[x - l], d = dst[x];
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8) {
          const int sc = static_cast<int>((s >> k) & 0xFF), dc = static_cast<int>((d >> k) & 0xFF);
          // With source 200, destination 100 and a = 128, the channel becomes 100 + (12800 >> 8) =
          // 150. All four bytes of the pixel are blended alike.
          out |= static_cast<uint32_t>(dc + (((sc - dc) * a) >> 8)) << k;
        }
        dst[x] = out;
      }
    }
  }
  // Held for the swap alone, so a drawer holding the slot lock delays the hand-over and not the
  // blending.
  std::lock_guard<std::mutex> lock(slotLock_);
  // The old buffer comes back for reuse by the next picture. A frame that was not collected in
  // time is simply replaced by the newer one.
  frame.pixels.swap(compose_);
  frame.width = w;
  frame.height = h;
  frame.fresh = true;
}
