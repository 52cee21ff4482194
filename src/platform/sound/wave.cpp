/*
 * Builds PCM format headers and checks WAV images held in memory. WAVEparse() finds the format
 * chunk, then the data chunk behind it, copies the format into a zeroed record and accepts it only
 * if each field is in range. Nothing is allocated: the result is an offset and a size within the
 * caller's image.
 */
#include "platform/sound/wave.h"

#include <algorithm>
#include <cstring>

const uint8_t WaveSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The offset of the first chunk `id` at or after `from`, walking whole
// chunk headers; -1 when none.
int64_t findChunk(const uint8_t* image, uint64_t size, uint64_t from, const char* id, uint32_t* chunkSize) {
  // The offset is 64-bit so that a huge chunk size moves it past the end instead of wrapping
  // round. Each step is at least 8 bytes, so the walk ends even on zero-sized chunks.
  uint64_t off = from;
  while (off + 8 <= size) {
    const uint32_t n = le32(image + off + 4);
    if (DSLmemEqual(image + off, id, 4)) {
      *chunkSize = n;
      return static_cast<int64_t>(off);
    }
    off += 8 + static_cast<uint64_t>(n);
  }
  return -1;
}

}  // namespace

int DSLmemEqual(const void* a, const void* b, uint32_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0 ? 1 : 0;
}

void WAVEsetPcm(WaveFormat* f, int channels, int bits, uint32_t rate) {
  *f = WaveFormat{};
  f->channels = static_cast<uint16_t>(channels);
  f->bitsPerSample = static_cast<uint16_t>(bits);
  f->samplesPerSec = rate;
  f->blockAlign = static_cast<uint16_t>((channels * bits + 7) / 8);
  f->avgBytesPerSec = f->blockAlign * rate;
  // For one or two channels the extensible fields stay zero from the reset above.
  if (channels <= 2) {
    f->tag = WaveFormatPcm;
    return;
  }
  f->tag = WaveFormatExtensible;
  f->extraSize = 22;
  f->validBits = static_cast<uint16_t>(bits);
  f->channelMask = channels == 4 ? 0x33u : channels == 6 ? 0x3Fu : channels == 8 ? 0xFFu : 0u;
  std::memcpy(f->subFormat, WaveSubtypePcm, 16);
}

int WAVEparse(const uint8_t* image, uint32_t size, WaveImageInfo* out) {
  if (!image || size < 12 || !DSLmemEqual(image, "RIFF", 4) || !DSLmemEqual(image + 8, "WAVE", 4)) return 0;
  uint32_t fmtSize = 0, dataSize = 0;
  const int64_t fmt = findChunk(image, size, 12, "fmt ", &fmtSize);
  if (fmt < 0) return 0;
  const uint64_t afterFmt = static_cast<uint64_t>(fmt) + 8 + fmtSize;
  if (afterFmt + 8 > size) return 0;  // "fmt " must not be the last chunk
  const int64_t data = findChunk(image, size, afterFmt, "data", &dataSize);
  if (data < 0) return 0;

  WaveImageInfo info{};
  const uint64_t present = std::min<uint64_t>(fmtSize, size - static_cast<uint64_t>(fmt) - 8);
  if (present < 16) return 0;
  const uint8_t* body = image + fmt + 8;
  uint64_t take = 16;
  // A 16-byte body has no extra-size field. With one, at most 18 + 22 = 40 bytes are taken,
  // exactly the size of WaveFormat, so a larger claim cannot overrun the record.
  if (present >= 18) {
    const uint16_t extra = static_cast<uint16_t>(body[16] | body[17] << 8);
    take = 18 + std::min<uint16_t>(extra, 22);
  }
  take = std::min(take, present);
  std::memcpy(&info.format, body, static_cast<size_t>(take));

  const WaveFormat& f = info.format;
  // Below 40 bytes the subformat was not fully read, so the extensible tag alone is not enough.
  const bool pcm = f.tag == WaveFormatPcm ||
                   (f.tag == WaveFormatExtensible && take >= 40 && DSLmemEqual(f.subFormat, WaveSubtypePcm, 16));
  if (!pcm || (f.bitsPerSample != 8 && f.bitsPerSample != 16) || (f.channels != 1 && f.channels != 2)) return 0;
  if (f.blockAlign == 0 || f.blockAlign != f.channels * f.bitsPerSample / 8) return 0;
  if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000) return 0;

  info.dataOffset = static_cast<uint32_t>(data + 8);
  const uint64_t avail = size > info.dataOffset ? size - info.dataOffset : 0;
  uint64_t bytes = std::min<uint64_t>(dataSize, avail);
  // With 4-byte frames, 1003 bytes become 1000. An empty data chunk passes with 0 bytes.
  bytes -= bytes % f.blockAlign;
  info.dataBytes = static_cast<uint32_t>(bytes);
  // A null out makes the call a pure check.
  if (out) *out = info;
  return 1;
}
