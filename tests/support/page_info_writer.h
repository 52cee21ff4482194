// Test fixture writer for the page index file.
#pragma once
#include <cstdint>
#include <vector>

struct PageTEntry {
  uint32_t page, id, offset, args;
};
// An index file with these entries (the rest zero) and a nonzero stamp, cut
// or padded to `size` bytes (0: the file's own size).
std::vector<uint8_t> PAGETencode(const std::vector<PageTEntry>& entries, uint32_t size = 0);
