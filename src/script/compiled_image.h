// The compiled-script file: a 40-byte header, then the string pool, label
// table, block table and op table with no gaps, little-endian. A loaded module
// is the file's own bytes; offsets are resolved when used.
#pragma once
#include <cstdint>

struct CompilerContext;

inline constexpr uint32_t ImageHeaderSize = 40;
inline constexpr uint32_t ImageNone = 0xFFFFFFFFu;  // no name, position or string

struct ImageHeader {
  char magic[4];  // "ZJQ1"
  uint32_t signature;
  uint32_t poolOffset;
  uint32_t poolSize;
  uint32_t labelOffset;
  uint32_t labelSize;
  uint32_t blockOffset;
  uint32_t blockSize;
  uint32_t opOffset;
  uint32_t opSize;
};
static_assert(sizeof(ImageHeader) == ImageHeaderSize);

// Lays out the compiler's sections as a compiled file in a heap block
// (std::free); null when memory runs out.
uint8_t* SCRbuildImage(const CompilerContext& context, uint32_t* size);

// 1 when the bytes are a compiled file of this engine that is safe to run:
// magic, signature, contiguous sections inside the file, sizes, a terminated
// pool, and every offset, kind and command index in range.
int SCRcheckImage(const uint8_t* image, uint32_t size);
