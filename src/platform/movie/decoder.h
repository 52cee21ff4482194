// One movie source: MPEG-1 program or elementary streams (and MPEG audio)
// demuxed and decoded with libavformat / libavcodec through our own I/O
// callbacks over a file-layer handle or a block in memory. Only the formats
// and codecs of MPEG-1 playback are accepted, and pictures are bounded.
// Not thread-safe: one thread owns a source at a time.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct FileHandle;
struct AVFrame;

inline constexpr int MovieMaxPictureSide = 4096;
inline constexpr int64_t MovieUnitsPerSecond = 10000000;  // positions in 100 ns

// A decoded picture waiting to be shown: a reference to the decoder's frame.
struct MoviePicture {
  AVFrame* frame = nullptr;
  int64_t position = 0;  // 100 ns units from the start of the movie
};

class MovieSource {
 public:
  MovieSource();
  ~MovieSource();
  MovieSource(const MovieSource&) = delete;
  MovieSource& operator=(const MovieSource&) = delete;

  // Opens over a file or archive entry (the handle is owned from here on,
  // whatever the result) or over a block that outlives the source.
  bool openFile(FileHandle* handle);
  bool openMemory(const uint8_t* data, size_t size);

  bool hasVideo() const;
  bool hasAudio() const;
  int videoWidth() const;
  int videoHeight() const;

  // Decodes audio too, resampled to `rate` Hz, stereo, 16-bit. False when
  // there is no audio stream or its decoder cannot open. A frame whose
  // layout, format or rate changes mid-stream rebuilds the resampler; one
  // that cannot be converted is dropped.
  bool enableAudio(int rate);
  bool audioEnabled() const;

  // Reads one packet and decodes what it gives: pictures are appended to
  // `pictures`, audio frames to `audio` (interleaved stereo). At the end of
  // the input (or an unreadable part) the decoders are drained and false is
  // returned from then on. Timestamps that jump back (clips joined end to
  // end) or far ahead (damage) are made to continue where the stream was.
  bool readMore();
  bool atEnd() const;

  // Moves to `position` (100 ns): decoders flushed, queued output dropped,
  // and output before the position skipped (the picture at or just before it
  // is kept).
  bool seek(int64_t position);

  // Scales a picture into a BGRA buffer of width x height; false when it
  // cannot.
  bool scale(const AVFrame* frame, uint32_t* out, int width, int height);

  // Bytes held by `pictures` and `audio`, and by the largest picture so far.
  int64_t queuedBytes() const;
  int64_t largestPicture() const;
  // Removes `frames` frames from the front of `audio`, moving audioPosition.
  void dropAudio(size_t frames);

  std::deque<MoviePicture> pictures;
  std::vector<int16_t> audio;
  // Where the first frame of `audio` sits (100 ns), valid while audio is set.
  int64_t audioPosition = 0;

  static void freePicture(MoviePicture& p);
  void clearOutput();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool openWith(void* opaque);
};
