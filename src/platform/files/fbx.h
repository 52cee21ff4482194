// The compressed wrapper: a 16-byte header ("FBX", version 1, a type, the
// expanded size) and an LZ77-style stream of blocks. Only the expander lives
// in the engine. Every function is bounded by the stored size it is given.
#pragma once
#include <cstdint>

inline constexpr uint32_t FbxHeaderSize = 16;
// No stream can expand by more than this per stored byte (a long copy gives
// 2083 bytes for 3.25 stream bytes).
inline constexpr uint64_t FbxMaxRatio = 641;

// The running state of one expansion.
struct FbxDecodeState {
  uint8_t* out;          // first output byte
  uint32_t outSize;      // the expanded size: nothing is written at or past it
  uint32_t outPos;       // bytes produced so far
  const uint8_t* in;     // first stream byte (after the header)
  uint32_t inSize;       // stream bytes available
  uint32_t inPos;        // stream bytes used so far
  bool corrupt;          // set when the stream broke one of the limits
};

// True when the first bytes are the wrapper header (magic and version).
bool FBXisWrapper(const uint8_t* data, uint32_t storedSize);
// The expanded size from the header; 0 when the data is not a wrapper, is
// shorter than the header, or names a size no stream of its length can give.
uint32_t FBXgetSize(const uint8_t* data, uint32_t storedSize);
// Expands the whole stream into out, which must hold FBXgetSize bytes.
// Returns 1 and the bytes produced in *produced, or 0 on a bad header or a
// corrupt stream (out may then hold a partial expansion).
int FBXdecode(uint8_t* out, const uint8_t* data, uint32_t storedSize, uint32_t* produced = nullptr);
// Expands one block at st->inPos; returns the bytes it produced and the
// stream bytes it used in *consumed. Sets st->corrupt and stops at a limit.
uint32_t FBXdecodeBlock(FbxDecodeState* st, uint32_t* consumed);
// The forward, byte-at-a-time copy of a back-reference (overlaps repeat).
void FBXcopyMatch(uint8_t* destination, const uint8_t* source, uint32_t count);
