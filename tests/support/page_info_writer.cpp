/*
 * Builds the index as parallel tables of 32-bit values, one place per page, over zeroed bytes.
 */
#include "support/page_info_writer.h"

#include <cstring>

#include "game/adventure/page_index.h"

std::vector<uint8_t> PAGETencode(const std::vector<PageTEntry>& entries, uint32_t size) {
  std::vector<uint8_t> b(PageInfoSize, 0);
  const uint64_t stamp = 0x01D9'0000'1234'5678ull;
  std::memcpy(b.data(), &stamp, sizeof stamp);
  auto put = [&](uint32_t at, uint32_t page, uint32_t v) { std::memcpy(b.data() + at + 4 * page, &v, 4); };
  for (const PageTEntry& e : entries) {
    put(PageInfoIdsAt, e.page, e.id);
    put(PageInfoOffsetsAt, e.page, e.offset);
    put(PageInfoArgsAt, e.page, e.args);
  }
  // Bytes added beyond the file's own size are 0x77, unlike the zeros of unset entries.
  b.resize(size ? size : PageInfoSize, 0x77);
  return b;
}
