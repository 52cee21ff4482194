// Test support for the sound layer: WAV images, Ogg Vorbis files encoded here
// with libvorbisenc, and a reference decode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>


// A RIFF/WAVE image. Chunks are written in the order given.
struct WavChunk {
  std::string id;
  std::vector<uint8_t> body;
  int64_t sizeField = -1;  // the size written in the header; -1: body size
};
std::vector<uint8_t> TESTwavImage(const std::vector<WavChunk>& chunks);
// A 16-byte "fmt " body (or 18 with extra size 0 when `withExtra`).
std::vector<uint8_t> TESTfmtBody(int channels, int bits, uint32_t rate, bool withExtra = true, int blockAlign = -1);
// A whole PCM WAV file of the given samples (bytes as they go into "data").
std::vector<uint8_t> TESTwavFile(int channels, int bits, uint32_t rate, const std::vector<uint8_t>& data);
// 16-bit samples as little-endian bytes.
std::vector<uint8_t> TESTpcmBytes(const std::vector<int16_t>& samples);

// Encodes interleaved 16-bit PCM as Ogg Vorbis (quality 0.4) under the stream
// serial `serial`, with `comments` ("KEY=value") in its comment header; empty
// on failure. The same input always gives the same bytes.
std::vector<uint8_t> TESToggEncode(const std::vector<int16_t>& pcm, int channels, int rate, int serial = 12345,
                                   const std::vector<std::string>& comments = {});
// A counting pattern: frame i of channel c holds a slow ramp that the codec
// keeps recognisable.
std::vector<int16_t> TESTrampPcm(int frames, int channels);
// Decodes a whole Ogg Vorbis image linearly with libvorbisfile (16-bit).
std::vector<int16_t> TESToggDecode(const std::vector<uint8_t>& ogg, int* channels = nullptr);

