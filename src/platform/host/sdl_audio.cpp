// The SDL2 audio device. SDL converts to the hardware's format itself, so the
// mixer always renders in the engine's primary format.
#include <SDL.h>

#include <cstdio>

#include "platform/host/audio.h"

namespace {

class SdlAudio final : public AudioOutput {
 public:
  SdlAudio(AudioRenderFn render, void* context, int frameBytes)
      : render_(render), context_(context), frameBytes_(frameBytes) {}
  ~SdlAudio() override {
    // Closing waits for a running callback.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  int bufferFrames() const override { return frames_; }
  bool open(const AudioSpec& spec, int frames) {
    SDL_AudioSpec want{}, have{};
    want.freq = spec.rate;
    want.format = spec.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(spec.channels);
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      std::fprintf(stderr, "qarn: no audio device (%s)\n", SDL_GetError());
      return false;
    }
    // No changes are allowed, so SDL buffers to the size asked for whatever
    // the hardware's period.
    frames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    const int frames = len / a->frameBytes_;
    if (frames > 0) a->render_(a->context_, stream, frames);
  }
  AudioRenderFn render_;
  void* context_;
  int frameBytes_;
  int frames_ = 0;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

namespace {
bool validFrames(int frames) {
  return frames >= AudioMinFrames && frames <= AudioMaxFrames && (frames & (frames - 1)) == 0;
}
}  // namespace

std::unique_ptr<AudioOutput> HOSTopenSdlAudio(const AudioSpec& spec, AudioRenderFn render, void* context, int frames) {
  if (!validFrames(frames)) frames = AudioDefaultFrames;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "qarn: no audio (%s)\n", SDL_GetError());
    return nullptr;
  }
  auto out = std::make_unique<SdlAudio>(render, context, spec.channels * spec.bits / 8);
  if (!out->open(spec, frames)) return nullptr;  // the destructor quits the subsystem
  return out;
}
