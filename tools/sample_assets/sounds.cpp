// The effects, the ambient loop, the system sounds and the music: all
// synthesised here with fixed seeds. The menu tones and the music are Ogg
// Vorbis under a fixed stream serial; the message effects and the ambient
// loop are WAV, so that both sound readers run in the game.
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "support/sound_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMusicRate = 44100;
constexpr int kSerial = 1;  // every Ogg stream's serial, so a re-run is comparable

// A deterministic noise source (xorshift32), -1 to 1.
struct Noise {
  uint32_t s;
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s / 2147483648.0 - 1.0;
  }
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A quarter-sine fade in over `in` seconds and out over the last `out`.
double fade(double t, double length, double in, double out) {
  double g = 1;
  if (in > 0 && t < in) g *= std::sin(t / in * kPi / 2);
  if (out > 0 && t > length - out) g *= std::sin(std::max(0.0, length - t) / out * kPi / 2);
  return g;
}

std::vector<int16_t> toPcm(const std::vector<double>& v) {
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(v[i], -1.0, 1.0) * 32767));
  return out;
}

bool writeWav(const std::string& path, int rate, const std::vector<double>& mono) {
  return ASSETSwriteFile(path, TESTwavFile(1, 16, static_cast<uint32_t>(rate), TESTpcmBytes(toPcm(mono))));
}

bool writeOgg(const std::string& path, int channels, int rate, const std::vector<double>& pcm,
              const std::vector<std::string>& comments = {}) {
  return ASSETSwriteFile(path, TESToggEncode(toPcm(pcm), channels, rate, kSerial, comments));
}

// ---- The menu tones: sine blips at 44100 Hz, mono.

struct Blip {
  double hz, seconds, fadeOut;
};

std::vector<double> blips(std::initializer_list<Blip> parts, double level) {
  std::vector<double> v;
  for (const Blip& b : parts) {
    const int n = static_cast<int>(b.seconds * kMusicRate);
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kMusicRate;
      v.push_back(level * fade(t, b.seconds, 0.005, b.fadeOut) * std::sin(2 * kPi * b.hz * t));
    }
  }
  return v;
}

bool systemSounds(const std::string& dir) {
  // The focus moving: a short high blip. A choice: two rising notes.
  // Cancel: two falling notes.
  return writeOgg(dir + "/SEcmove.ogg", 1, kMusicRate, blips({{1320, 0.05, 0.03}}, 0.35)) &&
         writeOgg(dir + "/SEok.ogg", 1, kMusicRate, blips({{880, 0.07, 0.02}, {1320, 0.12, 0.08}}, 0.4)) &&
         writeOgg(dir + "/SEcancel.ogg", 1, kMusicRate, blips({{660, 0.07, 0.02}, {440, 0.12, 0.08}}, 0.4));
}

// ---- The music: an arpeggio plucked over a pad, one chord a bar, written
// into a ring so that the notes ringing past the end sound again at the
// start and the loop has no seam.

struct Tune {
  const char* name;
  double barSeconds;
  int stepsPerBar;
  std::vector<std::vector<int>> bars;  // each bar: the arpeggio's notes (MIDI), then walked in order
  int padOctave;                       // the pad plays the bar's first two notes this many octaves down
  double pluckDecay;                   // seconds for a plucked note to fall by 1/e
};

void addPluck(std::vector<double>& ring, size_t start, double hz, double level, double decay, double pan) {
  const size_t frames = ring.size() / 2;
  const int n = static_cast<int>(decay * 5 * kMusicRate);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kMusicRate;
    const double env = (1 - std::exp(-t / 0.004)) * std::exp(-t / decay);
    const double w = 2 * kPi * hz * t;
    const double v = level * env * (std::sin(w) + 0.3 * std::sin(2 * w) * std::exp(-t / 0.3) + 0.1 * std::sin(3 * w));
    const size_t at = (start + static_cast<size_t>(i)) % frames;
    ring[at * 2] += v * (1 - pan);
    ring[at * 2 + 1] += v * pan;
  }
}

void addPad(std::vector<double>& ring, size_t start, double seconds, const std::vector<double>& hz, double level) {
  const size_t frames = ring.size() / 2;
  const double length = seconds + 0.6;  // overlapping the next bar's swell
  const int n = static_cast<int>(length * kMusicRate);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kMusicRate;
    const double env = fade(t, length, 0.5, 0.8);
    double l = 0, r = 0;
    for (double f : hz) {
      // Two slightly detuned voices, one each side, for width.
      l += std::sin(2 * kPi * f * 0.998 * t);
      r += std::sin(2 * kPi * f * 1.002 * t + 0.7);
    }
    const size_t at = (start + static_cast<size_t>(i)) % frames;
    ring[at * 2] += level * env * l;
    ring[at * 2 + 1] += level * env * r;
  }
}

std::vector<double> renderTune(const Tune& tune) {
  const size_t barFrames = static_cast<size_t>(tune.barSeconds * kMusicRate);
  const size_t stepFrames = barFrames / static_cast<size_t>(tune.stepsPerBar);
  std::vector<double> ring(barFrames * tune.bars.size() * 2, 0.0);
  for (size_t b = 0; b < tune.bars.size(); ++b) {
    const std::vector<int>& notes = tune.bars[b];
    const double down = std::pow(2.0, -tune.padOctave);
    addPad(ring, b * barFrames, tune.barSeconds, {midiHz(notes[0]) * down, midiHz(notes[1]) * down}, 0.05);
    for (int s = 0; s < tune.stepsPerBar; ++s) {
      const int note = notes[static_cast<size_t>(s) % notes.size()];
      const double accent = s == 0 ? 0.16 : 0.12;
      addPluck(ring, b * barFrames + static_cast<size_t>(s) * stepFrames, midiHz(note), accent, tune.pluckDecay,
               s % 2 ? 0.35 : 0.65);
    }
  }
  double peak = 0;
  for (double v : ring) peak = std::max(peak, std::abs(v));
  for (double& v : ring) v *= 0.6 / peak;
  return ring;
}

// Note numbers: 57 A3, 60 C4, 64 E4, 69 A4 ...
const Tune kTunes[] = {
    // The title: A minor, calm, eight bars of 1.5 s.
    {"bgm_title", 1.5, 6,
     {{57, 60, 64, 69, 64, 60}, {53, 57, 60, 65, 60, 57}, {48, 55, 60, 64, 60, 55}, {55, 59, 62, 67, 62, 59},
      {57, 60, 64, 72, 64, 60}, {53, 57, 60, 69, 60, 57}, {55, 59, 62, 71, 67, 62}, {52, 56, 59, 64, 68, 71}},
     1, 0.5},
    // The town: C major, walking, eight bars of 1.25 s.
    {"bgm_town", 1.25, 8,
     {{60, 64, 67, 72}, {55, 59, 62, 67}, {57, 60, 64, 69}, {52, 55, 59, 64}, {53, 57, 60, 65}, {60, 64, 67, 72},
      {53, 57, 62, 65}, {55, 59, 62, 67, 71, 74, 71, 67}},
     1, 0.35},
    // The evening: sevenths, slow, eight bars of 2 s.
    {"bgm_evening", 2.0, 4,
     {{53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 52, 55, 59}, {46, 50, 53, 57}, {45, 48, 52, 55},
      {43, 47, 50, 53}, {48, 52, 55, 59}},
     1, 0.9},
};

bool music(const std::string& dir) {
  for (const Tune& tune : kTunes) {
    const std::vector<double> pcm = renderTune(tune);
    const size_t frames = pcm.size() / 2;
    // The loop spans the whole piece; the points are also recorded in the
    // file's comments for tools that read them there.
    if (!writeOgg(dir + "/" + tune.name + ".ogg", 2, kMusicRate, pcm,
                  {"TITLE=" + std::string(tune.name), "LOOPSTART=0", "LOOPLENGTH=" + std::to_string(frames)}))
      return false;
  }
  return true;
}

// ---- The message effects and the ambient loop: 22050 Hz mono WAV.

constexpr int kSeRate = 22050;

std::vector<double> silence(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * kSeRate), 0.0); }

// A struck tone of inharmonic partials {ratio, level, decay seconds}.
struct Partial {
  double ratio, level, decay;
};
void addStrike(std::vector<double>& v, double at, double hz, const std::vector<Partial>& partials, double level) {
  const size_t start = static_cast<size_t>(at * kSeRate);
  for (size_t i = start; i < v.size(); ++i) {
    const double t = static_cast<double>(i - start) / kSeRate;
    double s = 0;
    for (const Partial& p : partials) s += p.level * std::exp(-t / p.decay) * std::sin(2 * kPi * hz * p.ratio * t);
    v[i] += level * (1 - std::exp(-t / 0.002)) * s;
  }
}

void normalise(std::vector<double>& v, double peakLevel) {
  double peak = 0;
  for (double x : v) peak = std::max(peak, std::abs(x));
  if (peak > 0)
    for (double& x : v) x *= peakLevel / peak;
}

// A door chime: two notes, ding then dong, with a little bell colour.
std::vector<double> doorChime() {
  std::vector<double> v = silence(1.6);
  const std::vector<Partial> p = {{1, 1, 0.6}, {2, 0.25, 0.3}, {3.01, 0.08, 0.15}};
  addStrike(v, 0.0, midiHz(76), p, 0.5);
  addStrike(v, 0.45, midiHz(72), p, 0.5);
  normalise(v, 0.6);
  return v;
}

// Four footsteps on a pavement: a low thump and a short gritty scrape each.
std::vector<double> footsteps() {
  std::vector<double> v = silence(2.0);
  Noise noise{0x5EED0002u};
  for (int step = 0; step < 4; ++step) {
    const size_t start = static_cast<size_t>((0.1 + step * 0.46) * kSeRate);
    const double level = step % 2 ? 0.85 : 1.0;
    double low = 0, band = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.16 * kSeRate); ++i) {
      const double t = static_cast<double>(i) / kSeRate;
      const double n = noise.next();
      low += (n - low) * 0.08;    // one-pole low pass: the heel
      band += (n - band) * 0.45;  // brighter: the grit
      const double thump = std::sin(2 * kPi * 90 * t) * std::exp(-t / 0.025);
      v[start + i] += level * (0.6 * thump + 1.6 * low * std::exp(-t / 0.03) + 0.25 * (band - low) * std::exp(-t / 0.05));
    }
  }
  normalise(v, 0.55);
  return v;
}

// A page turned: a swish of noise that brightens and fades, with crackles.
std::vector<double> pageTurn() {
  std::vector<double> v = silence(0.45);
  Noise noise{0x5EED0003u};
  double low = 0, prev = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / kSeRate;
    const double n = noise.next();
    const double cutoff = 0.05 + 0.5 * std::sin(std::min(t / 0.4, 1.0) * kPi);
    low += (n - low) * cutoff;
    const double high = low - prev;  // the swish is the band between
    prev = low;
    const double env = std::sin(std::min(t / 0.42, 1.0) * kPi) * (0.6 + 0.4 * std::sin(t * 2 * kPi * 9));
    double crackle = 0;
    if (noise.next() > 0.985) crackle = noise.next();
    v[i] = env * (high + 0.3 * low) + 0.4 * crackle * env;
  }
  normalise(v, 0.5);
  return v;
}

// A sparkle: quick rising high pings with a shimmer.
std::vector<double> sparkle() {
  std::vector<double> v = silence(1.0);
  const std::vector<Partial> p = {{1, 1, 0.25}, {2.76, 0.2, 0.08}};
  const int notes[] = {84, 88, 91, 96, 100};
  for (int k = 0; k < 5; ++k) addStrike(v, k * 0.06, midiHz(notes[k]), p, 0.3);
  for (size_t i = 0; i < v.size(); ++i) v[i] *= 0.8 + 0.2 * std::sin(static_cast<double>(i) / kSeRate * 2 * kPi * 14);
  normalise(v, 0.5);
  return v;
}

// A bell: one strike with a church bell's partials, ringing long.
std::vector<double> bell() {
  std::vector<double> v = silence(2.8);
  addStrike(v, 0.0, 392,
            {{0.5, 0.5, 1.4}, {1, 1, 0.9}, {1.19, 0.5, 0.7}, {1.5, 0.35, 0.5}, {2, 0.3, 0.4}, {2.52, 0.2, 0.25},
             {3.01, 0.1, 0.15}},
            0.4);
  normalise(v, 0.6);
  return v;
}

// An evening at the station: soft wind and a few insects, six seconds that
// loop end to start: the wind's swells divide the length, and the noise's
// tail is crossfaded into its head.
std::vector<double> eveningAmbience() {
  const size_t frames = static_cast<size_t>(6.0 * kSeRate), overlap = static_cast<size_t>(0.5 * kSeRate);
  std::vector<double> wind(frames + overlap);
  Noise noise{0x5EED0006u};
  double a = 0, b = 0;
  for (double& x : wind) {
    const double n = noise.next();
    a += (n - a) * 0.03;
    b += (a - b) * 0.03;
    x = b;
  }
  std::vector<double> v(frames);
  for (size_t i = 0; i < frames; ++i) {
    double w = wind[i];
    if (i < overlap) {
      const double k = static_cast<double>(i) / overlap;
      w = w * k + wind[frames + i] * (1 - k);
    }
    const double t = static_cast<double>(i) / kSeRate;
    v[i] = 6 * w * (0.7 + 0.3 * std::sin(2 * kPi * t / 3.0));
  }
  // Insects: short trills of a high tone, placed on the ring.
  const double chirps[][2] = {{0.8, 4300}, {1.1, 4300}, {2.9, 4700}, {4.2, 4300}, {4.5, 4300}, {5.6, 4700}};
  for (const auto& c : chirps) {
    const size_t start = static_cast<size_t>(c[0] * kSeRate);
    for (size_t i = 0; i < static_cast<size_t>(0.18 * kSeRate); ++i) {
      const double t = static_cast<double>(i) / kSeRate;
      const double trill = 0.5 + 0.5 * std::sin(2 * kPi * 40 * t);
      v[(start + i) % frames] += 0.04 * fade(t, 0.18, 0.02, 0.06) * trill * std::sin(2 * kPi * c[1] * t);
    }
  }
  normalise(v, 0.4);
  return v;
}

}  // namespace

bool ASSETSsounds(const std::string& root) {
  const std::string dir = root + "/Sound";
  return systemSounds(dir) && music(dir) && writeWav(dir + "/SE001.wav", kSeRate, doorChime()) &&
         writeWav(dir + "/SE002.wav", kSeRate, footsteps()) && writeWav(dir + "/SE003.wav", kSeRate, pageTurn()) &&
         writeWav(dir + "/SE004.wav", kSeRate, sparkle()) && writeWav(dir + "/SE005.wav", kSeRate, bell()) &&
         writeWav(dir + "/amb_evening.wav", kSeRate, eveningAmbience());
}
