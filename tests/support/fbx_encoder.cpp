/*
 * Compresses bytes into literal runs and back-references, each announced by a two-bit code, with
 * four codes to a control byte. FbxStreamBuilder writes single operations, and FBXencode chooses
 * them by searching hash chains for earlier matches. Unmatched bytes wait as pending literals and
 * must be flushed before a copy or a block end, or the output would lose the data's order.
 * FBXTwrap adds the 16-byte header.
 */
#include "support/fbx_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The control byte is reserved before the operands it describes and filled in later through its
// index, which survives a reallocation. The first code takes the lowest bits: 1, 2, 0, 3 give
// 0xC9.
void FbxStreamBuilder::code(uint32_t c) {
  if (used_ == 4) {
    control_ = s_.size();
    s_.push_back(0);
    used_ = 0;
  }
  s_[control_] = static_cast<uint8_t>(s_[control_] | (c << (2 * used_)));
  ++used_;
}

FbxStreamBuilder& FbxStreamBuilder::literal(uint8_t byte) {
  code(0);
  s_.push_back(byte);
  return *this;
}

// Short runs store n - 2 in one byte, long ones n - 258 in 14 bits: 300 bytes give 42, stored as
// 00 2A. Length 0 or above 16641 throws before anything is written.
FbxStreamBuilder& FbxStreamBuilder::run(const uint8_t* bytes, size_t n) {
  if (n == 1) return literal(bytes[0]);
  if (n >= 2 && n <= 257) {
    code(1);
    s_.push_back(static_cast<uint8_t>(n - 2));
  } else if (n >= 258 && n <= 16641) {
    code(3);
    const size_t m = n - 258;
    s_.push_back(static_cast<uint8_t>(m >> 8));  // top bits 00
    s_.push_back(static_cast<uint8_t>(m & 0xFF));
  } else {
    throw std::invalid_argument("FbxStreamBuilder::run length");
  }
  s_.insert(s_.end(), bytes, bytes + n);
  return *this;
}

FbxStreamBuilder& FbxStreamBuilder::copy(uint32_t distance, uint32_t length) {
  if (distance < 1 || distance > 2048) throw std::invalid_argument("FbxStreamBuilder::copy distance");
  const uint32_t d = distance - 1;
  if (length >= 4 && length <= 35) {
    code(2);
    // Eleven bits of distance - 1 sit above five bits of length - 4: distance 100 and length 10
    // give 99 << 5 | 6 = 0x0C66.
    const uint32_t w = d << 5 | (length - 4);
    s_.push_back(static_cast<uint8_t>(w >> 8));
    s_.push_back(static_cast<uint8_t>(w));
  } else if (length >= 36 && length <= 2083) {
    code(3);
    const uint32_t m = length - 36;
    // The length is split, with its upper six bits here and its lower five beside the distance.
    // Length 100 gives m = 64, so this byte is 0x42 and the lower bits are 0.
    s_.push_back(static_cast<uint8_t>(0x40 | (m >> 5)));
    const uint32_t w = d << 5 | (m & 31);
    s_.push_back(static_cast<uint8_t>(w >> 8));
    s_.push_back(static_cast<uint8_t>(w));
  } else {
    throw std::invalid_argument("FbxStreamBuilder::copy length");
  }
  return *this;
}

FbxStreamBuilder& FbxStreamBuilder::noEffect() {
  code(3);
  s_.push_back(0x80);
  return *this;
}

FbxStreamBuilder& FbxStreamBuilder::endMarker(const std::vector<uint8_t>& skipped) {
  // The count shares its byte with the two marker bits, leaving six bits for it.
  if (skipped.size() > 63) throw std::invalid_argument("FbxStreamBuilder::endMarker skip");
  code(3);
  s_.push_back(static_cast<uint8_t>(0xC0 | skipped.size()));
  s_.insert(s_.end(), skipped.begin(), skipped.end());
  used_ = 4;  // the rest of this control byte is ignored
  return *this;
}

std::vector<uint8_t> FBXTwrap(const std::vector<uint8_t>& stream, uint32_t expandedSize, const char* type) {
  std::vector<uint8_t> out(16, 0);
  out[0] = 'F';
  out[1] = 'B';
  out[2] = 'X';
  out[3] = 1;
  // At most three characters are kept; a shorter or null type leaves zeros.
  for (int i = 0; i < 3 && type && type[i]; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(type[i]);
  for (int i = 0; i < 4; ++i) out[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(expandedSize >> (8 * i));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

namespace {

constexpr uint32_t Window = 2048, MinMatch = 4, MaxMatch = 2083, MaxRun = 16641;
constexpr int HashBits = 15, ChainDepth = 48;

inline uint32_t hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - HashBits);
}

}  // namespace

std::vector<uint8_t> FBXencode(const uint8_t* data, size_t n, size_t blockBytes, const char* type) {
  if (blockBytes == 0) blockBytes = 1;
  FbxStreamBuilder b;
  // head holds the newest position for each hash and prev links it to the older ones; -1 ends a
  // chain.
  std::vector<int64_t> head(size_t{1} << HashBits, -1);
  std::vector<int64_t> prev(n, -1);
  size_t pos = 0, pendingStart = 0, blockOut = 0;
  auto insert = [&](size_t p) {
    // Hashing reads four bytes, so the last three positions are never entered.
    if (p + MinMatch > n) return;
    const uint32_t h = hash4(data + p);
    prev[p] = head[h];
    head[h] = static_cast<int64_t>(p);
  };
  auto flushLiterals = [&](size_t upto) {
    while (pendingStart < upto) {
      const size_t len = std::min<size_t>(upto - pendingStart, MaxRun);
      b.run(data + pendingStart, len);
      pendingStart += len;
    }
  };
  while (pos < n) {
    // The longest match in the window that stays inside this block.
    const size_t room = std::min<size_t>({n - pos, MaxMatch, blockBytes - blockOut});
    size_t bestLen = 0, bestDist = 0;
    if (room >= MinMatch && pos + MinMatch <= n) {
      int64_t cand = head[hash4(data + pos)];
      for (int depth = 0; cand >= 0 && depth < ChainDepth; ++depth, cand = prev[static_cast<size_t>(cand)]) {
        const size_t c = static_cast<size_t>(cand);
        // Chains run from newest to oldest, so every further candidate would be more distant
        // still.
        if (pos - c > Window) break;
        // A match may run past pos into bytes it produces itself: in "aaaaaa" the first byte is a
        // literal and the rest becomes copy(1, 5).
        size_t len = 0;
        while (len < room && data[c + len] == data[pos + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = pos - c;
          if (len == room) break;
        }
      }
    }
    const size_t pendingLen = pos - pendingStart;
    if (bestLen >= MinMatch) {
      flushLiterals(pos);
      b.copy(static_cast<uint32_t>(bestDist), static_cast<uint32_t>(bestLen));
      // Positions inside the match are entered too, so later data can refer to them.
      for (size_t i = 0; i < bestLen; ++i) insert(pos + i);
      pos += bestLen;
      pendingStart = pos;
      blockOut += bestLen;
    } else {
      insert(pos);
      ++pos;
      ++blockOut;
      if (pendingLen + 1 == MaxRun) flushLiterals(pos);
    }
    if (blockOut >= blockBytes) {
      flushLiterals(pos);
      b.endBlock();
      blockOut = 0;
    }
  }
  flushLiterals(pos);
  // Empty input still gets one end marker, while a last block that was filled exactly has already
  // been closed in the loop.
  if (blockOut > 0 || n == 0) b.endBlock();
  return FBXTwrap(b.stream(), static_cast<uint32_t>(n), type);
}
