// An Ogg Vorbis player: the whole file in memory, opened with libvorbisfile
// over memory callbacks, streamed from a decoder thread of its own into a
// stream buffer with sample-exact loop points, or decoded whole into a
// channel. The main thread steers the decoder thread through a command queue;
// every command is acknowledged.
#pragma once
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/stream_buffer.h"

class Video;
using WindowHandle = Video*;

// Progress callback: code 2 (value 0, or the new frame after a seek), code 1
// after the stream has played to its end.
using OggCallback = int32_t (*)(int32_t code, int32_t value, uint32_t context);

// Decoder-thread commands.
inline constexpr uint32_t OggCmdStop = 0x8000;
inline constexpr uint32_t OggCmdPause = 0x8001;
inline constexpr uint32_t OggCmdResume = 0x8002;
inline constexpr uint32_t OggCmdSeek = 0x8003;
inline constexpr uint32_t OggCmdLoopStart = 0x8004;
inline constexpr uint32_t OggCmdLoopEnd = 0x8005;

class OggPlayerBase {
 public:
  virtual ~OggPlayerBase() = default;
  virtual int setOwner(WindowHandle window, const char* caption) = 0;
  virtual void setFolders(const char* programFolder, const char* altFolder, int flag) = 0;
  virtual int setKeyMode(int mode) = 0;
  virtual uint32_t setKey(uint32_t key) = 0;
  virtual int setStampMode(int mode) = 0;
  virtual uint32_t setStamp(uint32_t value) = 0;
  virtual int reserved7(int, int) = 0;
  virtual void reserved8(int) = 0;
  virtual int fileExists(const char* name) = 0;
  virtual int attachBuffer(StreamBufferBase* buffer) = 0;
  virtual int setCallback(OggCallback callback, uint32_t context) = 0;
  virtual int openFile(const char* name, int unused = 0) = 0;
  virtual int close() = 0;
  virtual int getState() = 0;
  virtual int play() = 0;
  virtual int stop() = 0;
  virtual int pause() = 0;
  virtual int resume() = 0;
  virtual int32_t tell() = 0;
  virtual int seek(int32_t frame) = 0;
  virtual int setVolume(int volumeA, int volumeB) = 0;
  virtual int setLoopStart(int32_t frame) = 0;
  virtual int setLoopEnd(int32_t frame) = 0;
  virtual int decodeAll(int channel) = 0;
};

class OggPlayer : public OggPlayerBase {
 public:
  static constexpr uint32_t kQueueCapacity = 262144;
  static constexpr uint32_t kSegmentBytes = 65536;
  static constexpr int kReadBytes = 8192;

  OggPlayer();
  ~OggPlayer() override;
  OggPlayer(const OggPlayer&) = delete;
  OggPlayer& operator=(const OggPlayer&) = delete;

  int setOwner(WindowHandle window, const char* caption) override;
  void setFolders(const char*, const char*, int) override {}
  int setKeyMode(int mode) override;
  uint32_t setKey(uint32_t key) override { return key; }
  int setStampMode(int mode) override;
  uint32_t setStamp(uint32_t value) override { return value; }
  int reserved7(int, int) override { return 0; }
  void reserved8(int) override {}
  int fileExists(const char* name) override;
  int attachBuffer(StreamBufferBase* buffer) override;
  int setCallback(OggCallback callback, uint32_t context) override;
  int openFile(const char* name, int unused = 0) override;
  int close() override;
  int getState() override { return state; }
  int play() override;
  int stop() override;
  int pause() override;
  int resume() override;
  int32_t tell() override;
  int seek(int32_t frame) override;
  int setVolume(int volumeA, int volumeB) override;
  int setLoopStart(int32_t frame) override;
  int setLoopEnd(int32_t frame) override;
  int decodeAll(int channel) override;

  // Opens an image already in memory (a heap block this player then owns and
  // frees with FILEfree); openFile's work after the load.
  int openImage(void* image, uint32_t size, const char* name);
  // One decoder read of up to `bytes` bytes of 16-bit PCM; ov_read's result.
  long readPcm(char* out, int bytes);
  // 1 while the decoder thread runs.
  int threadActive();
  int32_t loopStartFrame() const { return loopStart; }
  int32_t loopEndFrame() const { return loopEnd; }
  uint32_t readPosition() const { return readPos; }
  uint32_t imageBytes() const { return imageSize; }

  // The memory callbacks (the data source is the player).
  static size_t cbRead(void* ptr, size_t size, size_t count, void* source);
  static int cbSeek(void* source, ogg_int64_t offset, int origin);
  static int cbClose(void* source);
  static long cbTell(void* source);

  int32_t index = -1;

 private:
  struct Command {
    uint32_t code;
    int32_t arg;
    uint64_t seq;
  };

  int send(uint32_t code, int32_t arg);
  bool takeCommand(Command* c, bool wait);
  void acknowledge(uint64_t seq);
  void carryOut(const Command& c);
  void finish(int flag);
  void doSeek(int32_t frame);
  void applyLoopStart(int32_t s);
  void applyLoopEnd(int32_t e);
  void clampLoop();
  int64_t totalFrames();
  void callback_(int32_t code, int32_t value);
  void run();
  bool writeBlock(const uint8_t* data, uint32_t n, int32_t blockStart, int32_t jumpAt, int32_t jumpTo);

  uint8_t* image = nullptr;
  uint32_t imageSize = 0;
  uint32_t readPos = 0;
  uint32_t startPos = 0;
  int64_t decodedBytes = 0;
  std::thread thread;
  std::atomic<int32_t> state{0};
  OggCallback callback = nullptr;
  uint32_t context = 0;
  StreamBufferBase* streamBuffer = nullptr;
  uint32_t bufferReady = 0;
  std::vector<uint8_t> queue;
  int32_t queued = 0;
  uint32_t segmentBytes = kSegmentBytes;
  int32_t blockSample = 0;
  int32_t loopStart = -1;
  int32_t loopEnd = -1;
  int32_t jumpOffset = -1;
  int32_t jumpSample = -1;
  int32_t previous = 0;
  OggVorbis_File decoder{};
  bool decoderOpen = false;
  bool seeked_ = false;
  std::string name_;
  std::atomic<int32_t> tellPos{-1};

  std::mutex cmdMutex_;
  std::condition_variable cmdCv_;
  std::deque<Command> commands_;
  uint64_t nextSeq_ = 1, acked_ = 0;
  bool alive_ = false;
};
