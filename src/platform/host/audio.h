// Audio output: a device that pulls mixed sample frames from a render
// function. Back ends: the SDL2 audio device, a null device that consumes
// frames in real time (or in step with the virtual clock), and a manual pump
// that tests drive themselves.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct AudioSpec {
  int rate;      // frames per second
  int channels;  // 1 or 2
  int bits;      // 8 (unsigned) or 16 (signed, native byte order)
};

// Fills `frames` interleaved frames in the spec's format.
using AudioRenderFn = void (*)(void* context, uint8_t* out, int frames);

// An open device. Destroying it closes the device; once the destructor has
// returned the render function is never called again.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Frames the device pulls per call (0: no fixed size).
  virtual int bufferFrames() const { return 0; }
};

// The SDL device's buffer in frames: 512 (11.6 ms at 44100 Hz) keeps effects
// quick; a slow machine that crackles takes a larger one. Powers of two from
// 256 to 4096; anything else means the default.
inline constexpr int AudioDefaultFrames = 512;
inline constexpr int AudioMinFrames = 256;
inline constexpr int AudioMaxFrames = 4096;
// The buffer size the next SDL device asks for (the default until set).
void HOSTsetAudioFrames(int frames);
int HOSTaudioFrames();

enum class AudioBackend {
  Automatic,  // the null device when headless, else SDL2
  Sdl,
  Null,
  Manual,
  None,  // no device opens
};

void HOSTsetAudioBackend(AudioBackend backend);
AudioBackend HOSTaudioBackend();

// Opens the chosen back end; null when no device opens.
std::unique_ptr<AudioOutput> HOSTopenAudio(const AudioSpec& spec, AudioRenderFn render, void* context);

// Manual pump: renders `frames` frames through the open manual device and
// returns their bytes (empty when no manual device is open).
std::vector<uint8_t> HOSTpumpAudio(int frames);

// The null device on the virtual clock: renders what is due now, and from
// then on only these calls render, so the main loop decides when sound is
// consumed and a headless run repeats exactly. No effect on other devices.
void HOSTstepAudio();

// Back-end constructors (audio.cpp chooses among them).
std::unique_ptr<AudioOutput> HOSTopenSdlAudio(const AudioSpec& spec, AudioRenderFn render, void* context,
                                              int frames = AudioDefaultFrames);
std::unique_ptr<AudioOutput> HOSTopenNullAudio(const AudioSpec& spec, AudioRenderFn render, void* context);
