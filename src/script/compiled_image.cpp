/*
 * Turns the compiler's sections into one contiguous block of bytes and checks such a block before
 * it is used. The builder computes each section's offset from the end of the one before, and the
 * checker recomputes the same chain, so the two must change together. Checking goes from the
 * outside in: header, section bounds, entry sizes, then each label, block and op. Later steps rely
 * on the earlier ones, since entries are read only once their section is known to lie inside the
 * block.
 */
#include "script/compiled_image.h"

#include <cstdlib>
#include <cstring>

#include "script/command_table.h"
#include "script/compiler/compiler.h"
#include "script/modules.h"
#include "script/script_op.h"

namespace {

template <typename T>
T readAt(const uint8_t* p) {
  // Copied out because p need not be aligned for T.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Positions are byte offsets into the op table. One equal to opSize is allowed: it stands for the
// end of the script, as with a label after the last statement.
bool positionOk(uint32_t position, uint32_t opSize) {
  return position == ImageNone || (position % sizeof(ScriptOp) == 0 && position <= opSize);
}

// Exactly one kind bit may be set, so a combination such as 3 is refused.
bool oneBlockKind(uint16_t kind) {
  return kind == 1 || kind == 2 || kind == 4 || kind == 16 || kind == 32 || kind == 64;
}

}  // namespace

uint8_t* SCRbuildImage(const CompilerContext& c, uint32_t* size) {
  // Rounded up to a multiple of 8: 13 bytes take 16. calloc has already zeroed the padding.
  const size_t pool = (c.pool.size() + 7) / 8 * 8;
  const size_t labels = c.labels.size() * sizeof(LabelEntry);
  const size_t blocks = c.blocks.size() * sizeof(BlockEntry);
  const size_t ops = c.ops.size() * sizeof(ScriptOp);
  const size_t total = ImageHeaderSize + pool + labels + blocks + ops;
  // Offsets and sizes are stored in 32 bits, so a larger image could not be described.
  if (total > 0xFFFFFFFFu) return nullptr;
  uint8_t* image = static_cast<uint8_t*>(std::calloc(total, 1));
  if (!image) return nullptr;
  ImageHeader h{};
  std::memcpy(h.magic, "ZJQ1", 4);
  h.signature = CommandSignature;
  h.poolOffset = ImageHeaderSize;
  h.poolSize = static_cast<uint32_t>(pool);
  h.labelOffset = h.poolOffset + h.poolSize;
  h.labelSize = static_cast<uint32_t>(labels);
  h.blockOffset = h.labelOffset + h.labelSize;
  h.blockSize = static_cast<uint32_t>(blocks);
  h.opOffset = h.blockOffset + h.blockSize;
  h.opSize = static_cast<uint32_t>(ops);
  std::memcpy(image, &h, sizeof h);
  if (!c.pool.empty()) std::memcpy(image + h.poolOffset, c.pool.data(), c.pool.size());
  if (labels) std::memcpy(image + h.labelOffset, c.labels.data(), labels);
  if (blocks) std::memcpy(image + h.blockOffset, c.blocks.data(), blocks);
  if (ops) std::memcpy(image + h.opOffset, c.ops.data(), ops);
  if (size) *size = static_cast<uint32_t>(total);
  return image;
}

int SCRcheckImage(const uint8_t* image, uint32_t size) {
  if (!image || size < ImageHeaderSize) return 0;
  const ImageHeader h = readAt<ImageHeader>(image);
  if (std::memcmp(h.magic, "ZJQ1", 4) != 0 || h.signature != CommandSignature) return 0;
  // Contiguous sections, all inside the file.
  const uint64_t labelOffset = uint64_t{h.poolOffset} + h.poolSize;
  // Added in 64 bits, so that huge sizes cannot wrap round and appear to fit.
  const uint64_t blockOffset = labelOffset + h.labelSize;
  const uint64_t opOffset = blockOffset + h.blockSize;
  if (h.poolOffset != ImageHeaderSize || h.labelOffset != labelOffset || h.blockOffset != blockOffset ||
      h.opOffset != opOffset || opOffset + h.opSize > size)
    return 0;
  if (h.poolSize % 8 || h.labelSize % sizeof(LabelEntry) || h.blockSize % sizeof(BlockEntry) ||
      h.opSize % sizeof(ScriptOp))
    return 0;
  const uint8_t* pool = image + h.poolOffset;
  // With a zero in the last byte, a string starting at any pool offset ends inside the pool.
  if (h.poolSize > 0 && pool[h.poolSize - 1] != 0) return 0;
  for (uint32_t at = 0; at < h.labelSize; at += sizeof(LabelEntry)) {
    const LabelEntry e = readAt<LabelEntry>(image + h.labelOffset + at);
    if (e.name != ImageNone && e.name >= h.poolSize) return 0;
    if (!positionOk(e.position, h.opSize)) return 0;
  }
  for (uint32_t at = 0; at < h.blockSize; at += sizeof(BlockEntry)) {
    const BlockEntry e = readAt<BlockEntry>(image + h.blockOffset + at);
    if (!oneBlockKind(e.kind) || !positionOk(e.position, h.opSize)) return 0;
  }
  for (uint32_t at = 0; at < h.opSize; at += sizeof(ScriptOp)) {
    const ScriptOp op = readAt<ScriptOp>(image + h.opOffset + at);
    if (SCRisOperand(op)) {
      const bool pooled = (op.flags & OpFlagPoolString) != 0;
      // The flag and the kind must agree, as both mark the value as a pool offset.
      if (pooled != (op.kind == OpString)) return 0;
      if (op.kind == OpString) {
        if (op.value != ImageNone && op.value >= h.poolSize) return 0;
      } else if (op.kind != OpInt && op.kind != OpGlobalRef && op.kind != OpLocalRef) {
        return 0;
      }
    } else if (op.kind >= CommandCount) {
      return 0;
    }
  }
  return 1;
}
