// Wave formats and the WAV reader of the DirectSound layer.
#pragma once
#include <cstdint>

inline constexpr uint16_t WaveFormatPcm = 1;
inline constexpr uint16_t WaveFormatExtensible = 0xFFFE;

// WAVEFORMATEX followed by the WAVE_FORMAT_EXTENSIBLE part (40 bytes).
struct WaveFormat {
  uint16_t tag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;
  uint16_t validBits;
  uint32_t channelMask;
  uint8_t subFormat[16];
};
static_assert(sizeof(WaveFormat) == 40);

// KSDATAFORMAT_SUBTYPE_PCM.
extern const uint8_t WaveSubtypePcm[16];

// Fills a 16-bit PCM format; more than two channels take the extensible tag
// (masks 0x33, 0x3F and 0xFF for 4, 6 and 8 channels; 0 for other counts).
void WAVEsetPcm(WaveFormat* format, int channels, int bits, uint32_t rate);

struct WaveImageInfo {
  WaveFormat format;
  uint32_t dataOffset;
  uint32_t dataBytes;
};

// Parses a RIFF/WAVE image: the first "fmt " chunk (not the last chunk), then
// the first "data" chunk after it. The data size is clamped to the bytes
// present and rounded down to whole frames; the format must be PCM (or
// extensible PCM), 8 or 16 bits, 1 or 2 channels, block align = channels x
// bits / 8, 1000-192000 Hz. 1 when usable, else 0.
int WAVEparse(const uint8_t* image, uint32_t size, WaveImageInfo* out);

// 1 when the n bytes are equal or n is 0.
int DSLmemEqual(const void* a, const void* b, uint32_t n);
