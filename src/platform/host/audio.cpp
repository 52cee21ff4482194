// host/: the layer in place of the desktop interfaces, over SDL2 or headless.
#include "platform/host/audio.h"

#include <atomic>
#include <mutex>

#include "platform/host/host.h"
#include "shared/clock.h"
#include "shared/settings.h"

namespace {

std::atomic<AudioBackend> chosen{AudioBackend::Automatic};
std::atomic<int> deviceFrames{AudioDefaultFrames};

class ManualAudio;
std::mutex pumpMutex;
ManualAudio* openPump = nullptr;

class ManualAudio final : public AudioOutput {
 public:
  ManualAudio(const AudioSpec& spec, AudioRenderFn render, void* context)
      : frameBytes_(spec.channels * spec.bits / 8), render_(render), context_(context) {}
  ~ManualAudio() override {
    std::lock_guard<std::mutex> lock(pumpMutex);
    if (openPump == this) openPump = nullptr;
  }
  std::vector<uint8_t> pump(int frames) {
    std::vector<uint8_t> out(static_cast<size_t>(frames) * static_cast<size_t>(frameBytes_));
    if (frames > 0) render_(context_, out.data(), frames);
    return out;
  }

 private:
  int frameBytes_;
  AudioRenderFn render_;
  void* context_;
};

bool validSpec(const AudioSpec& s) {
  return s.rate >= 1000 && s.rate <= 192000 && (s.channels == 1 || s.channels == 2) && (s.bits == 8 || s.bits == 16);
}

}  // namespace

void HOSTsetAudioBackend(AudioBackend backend) { chosen = backend; }
AudioBackend HOSTaudioBackend() { return chosen; }

void HOSTsetAudioFrames(int frames) { deviceFrames = frames; }
int HOSTaudioFrames() { return deviceFrames; }

std::unique_ptr<AudioOutput> HOSTopenAudio(const AudioSpec& spec, AudioRenderFn render, void* context) {
  if (!validSpec(spec) || !render) return nullptr;
  AudioBackend b = chosen;
  // On the virtual clock nobody listens in real time, and a sound card's
  // own pace would make the run differ from one time to the next (a movie's
  // sound is its clock): such runs, windowed or not, get the null device.
  if (b == AudioBackend::Automatic)
    b = HOSTsettings().headless || HOSTisHeadless() || HOSTclock().isVirtual() ? AudioBackend::Null
                                                                               : AudioBackend::Sdl;
  switch (b) {
    case AudioBackend::Sdl:
      return HOSTopenSdlAudio(spec, render, context, deviceFrames);
    case AudioBackend::Null:
      return HOSTopenNullAudio(spec, render, context);
    case AudioBackend::Manual: {
      std::lock_guard<std::mutex> lock(pumpMutex);
      if (openPump) return nullptr;  // one device at a time
      auto out = std::make_unique<ManualAudio>(spec, render, context);
      openPump = out.get();
      return out;
    }
    default:
      return nullptr;
  }
}

std::vector<uint8_t> HOSTpumpAudio(int frames) {
  std::lock_guard<std::mutex> lock(pumpMutex);
  if (!openPump) return {};
  return openPump->pump(frames);
}
