/*
 * Unpacks wrapped data: a header holding the unpacked size, then blocks of literal runs and
 * back-references. FBXdecode checks the header and calls FBXdecodeBlock until that size is
 * reached, with FbxDecodeState carrying both positions and the corrupt flag from block to block.
 * Input and output bounds are checked before each operation, so malformed data ends in a failure.
 */
#include "platform/files/fbx.h"

#include <cstring>

namespace {

inline uint32_t loadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool FBXisWrapper(const uint8_t* data, uint32_t storedSize) {
  return data && storedSize >= FbxHeaderSize && data[0] == 'F' && data[1] == 'B' && data[2] == 'X' && data[3] == 1;
}

uint32_t FBXgetSize(const uint8_t* data, uint32_t storedSize) {
  if (!FBXisWrapper(data, storedSize)) return 0;
  const uint32_t size = loadLe32(data + 12);
  // Bounds the claimed size by the packed length, so a small file cannot demand a huge buffer. The
  // subtraction cannot wrap after the header check.
  if (static_cast<uint64_t>(size) > FbxMaxRatio * (storedSize - FbxHeaderSize)) return 0;
  return size;
}

void FBXcopyMatch(uint8_t* destination, const uint8_t* source, uint32_t count) {
  if (static_cast<uint32_t>(destination - source) >= count) {
    std::memcpy(destination, source, count);
    return;
  }
  // Overlapping ranges must go forward byte by byte, since later bytes repeat ones just written:
  // distance 1 and count 5 after "A" gives five more.
  for (uint32_t i = 0; i < count; ++i) destination[i] = source[i];
}

uint32_t FBXdecodeBlock(FbxDecodeState* st, uint32_t* consumed) {
  const uint8_t* in = st->in;
  const uint32_t inSize = st->inSize;
  uint8_t* out = st->out;
  const uint32_t outSize = st->outSize;
  uint32_t ip = st->inPos, op = st->outPos;
  const uint32_t startIn = ip, startOut = op;
  bool bad = false;

  auto literals = [&](uint32_t n) {
    if (n > inSize - ip || n > outSize - op) return false;
    std::memcpy(out + op, in + ip, n);
    ip += n;
    op += n;
    return true;
  };
  auto copy = [&](uint32_t distance, uint32_t n) {
    // `op` counts from the start of the whole output, so a match may reach back into earlier
    // blocks.
    if (distance > op || n > outSize - op) return false;
    FBXcopyMatch(out + op, out + op - distance, n);
    op += n;
    return true;
  };

  if (ip >= inSize) {
    bad = true;
  } else {
    uint32_t control = in[ip++];
    int opIndex = 0;
    int ends = 0;
    for (;;) {
      // A control byte holds four 2-bit operations, lowest bits first.
      const uint32_t code = control & 3u;
      bool marker = false;
      bool produced = true;  // literal and copy operations reset the end counter
      if (code == 0) {
        if (!literals(1)) { bad = true; break; }
      } else if (code == 1) {
        if (ip >= inSize) { bad = true; break; }
        const uint32_t n = static_cast<uint32_t>(in[ip++]) + 2;
        if (!literals(n)) { bad = true; break; }
      } else if (code == 2) {
        if (inSize - ip < 2) { bad = true; break; }
        const uint32_t w = static_cast<uint32_t>(in[ip]) << 8 | in[ip + 1];
        ip += 2;
        // The upper 11 bits give a distance of 1 to 2048, the lower 5 a length of 4 to 35. For
        // example, 0x0043 means distance 3, length 7.
        if (!copy((w >> 5) + 1, (w & 31u) + 4)) { bad = true; break; }
      } else {
        if (ip >= inSize) { bad = true; break; }
        const uint32_t x = in[ip++];
        switch (x >> 6) {
          case 0: {
            if (ip >= inSize) { bad = true; break; }
            const uint32_t n = (x & 63u) * 256u + in[ip++] + 258u;
            if (!literals(n)) bad = true;
            break;
          }
          case 1: {
            if (inSize - ip < 2) { bad = true; break; }
            const uint32_t w = static_cast<uint32_t>(in[ip]) << 8 | in[ip + 1];
            ip += 2;
            if (!copy((w >> 5) + 1, (x & 63u) * 32u + (w & 31u) + 36u)) bad = true;
            break;
          }
          case 2: produced = false; break;  // no effect; the end counter stays
          default: {
            const uint32_t skip = x & 63u;
            if (skip > inSize - ip) { bad = true; break; }
            ip += skip;
            produced = false;
            marker = true;
          }
        }
        // The breaks inside the switch leave only the switch; this one leaves the block.
        if (bad) break;
      }
      if (produced) ends = 0;
      if (marker) {
        // Two markers with no output between them end the block. After a single one the rest of
        // the control byte is dropped and a new one read.
        if (++ends == 2) break;
        if (ip >= inSize) { bad = true; break; }
        control = in[ip++];
        opIndex = 0;
        continue;
      }
      if (++opIndex < 4) {
        control >>= 2;
      } else {
        if (ip >= inSize) { bad = true; break; }
        control = in[ip++];
        opIndex = 0;
      }
    }
  }
  st->inPos = ip;
  st->outPos = op;
  if (bad) st->corrupt = true;
  if (consumed) *consumed = ip - startIn;
  return op - startOut;
}

// `out` must hold the size that FBXgetSize reports, and may be partly written on failure. A size
// of 0 succeeds without reading a block.
int FBXdecode(uint8_t* out, const uint8_t* data, uint32_t storedSize, uint32_t* produced) {
  if (produced) *produced = 0;
  if (!FBXisWrapper(data, storedSize)) return 0;
  const uint32_t size = loadLe32(data + 12);
  if (size != FBXgetSize(data, storedSize)) return 0;
  FbxDecodeState st{out, size, 0, data + FbxHeaderSize, storedSize - FbxHeaderSize, 0, false};
  while (st.outPos < size) {
    // Every call consumes input or sets `corrupt`, so the loop ends even if a block yields no
    // output.
    FBXdecodeBlock(&st, nullptr);
    if (st.corrupt) return 0;
  }
  if (produced) *produced = st.outPos;
  return 1;
}
