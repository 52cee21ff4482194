// The text-table loader over arbitrary text, column format and dimensions:
// it must end, lay out a block whose header matches its size, and every
// element it reports must be readable through the address function.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compositor/table_store.h"
#include "game/simulation/free_data.h"

namespace {

int32_t word(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// Input: n (1 byte), n dimension bytes, format length (1 byte), the format,
// then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t n = static_cast<int32_t>(data[0] % 5);  // 0 is refused
  size_t at = 1;
  std::vector<int32_t> dims(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 0; k < n && at < size; ++k) dims[static_cast<size_t>(k)] = static_cast<int8_t>(data[at++]);
  if (at >= size) return 0;
  const size_t want = data[at++];
  const size_t flen = std::min(want, size - at);
  const std::string format(reinterpret_cast<const char*>(data + at), flen);
  at += flen;
  uint8_t* block = FDBreadText(0, data + at, size - at, 1, format.c_str(), n, dims.data());
  const TableSlot& s = TableStore[0];
  if (block) {
    FdbHeader h;
    if (block != s.block || !FDBheaderOf(0, &h) || h.n != n) std::abort();
    uint64_t count = 1;
    for (int32_t k = 0; k < n; ++k) count *= static_cast<uint64_t>(word(h.dims + 4 * k));
    if (12 + 4ull * n + count * h.elementSize != s.size) std::abort();
    // Every element, first index fastest, at its place.
    std::vector<int32_t> idx(static_cast<size_t>(n) + 1, 0);
    volatile uint32_t sink = 0;
    for (uint64_t e = 0; e < count && e < (1u << 16); ++e) {
      uint64_t rest = e;
      for (int32_t k = 0; k < n; ++k) {
        const uint64_t d = static_cast<uint64_t>(word(h.dims + 4 * k));
        idx[static_cast<size_t>(k)] = static_cast<int32_t>(rest % d);
        rest /= d;
      }
      const uint8_t* p = FDBelementAddress(0, idx.data());
      if (p != h.elements + e * h.elementSize) std::abort();
      for (uint32_t w = 0; w < h.elementSize / 4; ++w) sink = sink + static_cast<uint32_t>(word(p + 4 * w));
    }
    // One past the last dimension is out of range.
    if (n > 0) {
      idx.assign(static_cast<size_t>(n) + 1, 0);
      idx[static_cast<size_t>(n) - 1] = word(h.dims + 4 * (n - 1));
      if (FDBelementAddress(0, idx.data())) std::abort();
    }
  }
  TBLfreeSlot(0);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const auto seed = [&](std::vector<uint8_t> head, const std::string& format, const std::string& text) {
    head.push_back(static_cast<uint8_t>(format.size()));
    head.insert(head.end(), format.begin(), format.end());
    head.insert(head.end(), text.begin(), text.end());
    out.push_back(head);
  };
  seed({2, 4}, "%d%d%d", "1 2 3\n4 5 6\n7 8 9\n");
  seed({1}, "%d %f %10s", "7, 1.5, \"a,\\\"b\"\n8 -2e3 bare\\,x\n");
  seed({1}, "%d,%d,%d", "5, 0x1F, 08\n*, -3 // c\n// only\r\n1, 2\r\n");
  seed({1}, "%d %d", "abc 5\n- +\n0xg 4\n\x82\xA0 6 // \x82\xA0\n");
  seed({3, 2, 3}, "%D%F%4S", "1 2 \"x\n3 4 \\\n5 6 7\n8");
  seed({1}, "%s %5d %% %\x82\xA0%d", "1\n2\n");
  seed({2, 0}, "%d", "1\n");
  seed({4, 1, 1, 1}, "%d", "* * *\n4294967296 -2147483649 1e400\n");
  seed({1}, "%9999s%d", "\"\x82");
  seed({1}, "%f", "1e40 -1e-50 nan inf +-1\n");
}
