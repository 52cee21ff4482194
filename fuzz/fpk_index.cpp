// Mounts an in-memory archive (nesting included) and looks names up in it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/fpk_writer.h"

namespace {

class MemorySource final : public FpkSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool readAt(uint64_t offset, void* buffer, uint32_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n) std::memcpy(buffer, data_ + offset, n);
    return true;
  }
  const std::string& hostPath() const override { return host_; }

 private:
  const uint8_t* data_;
  size_t size_;
  std::string host_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource src(data, size);
  const int first = size > 0 ? data[size - 1] % 70 : 0;  // slots near the end and past it too
  const int n = FPKmountSource(src, "sub\\m.fpk", first);
  if (n > 0 && first + n > FpkSlotMax) __builtin_trap();
  for (int s = 0; s < FpkSlotMax; ++s) {
    const FpkSlot& slot = FpkSlotTable[s];
    for (uint32_t i = 0; i < slot.count && i < 8; ++i) {
      std::string key = std::string(slot.prefix) + slot.entries[i].name;
      uint32_t index;
      FPKfindA(key.c_str(), &index, s);
    }
    FPKfindA("sub\\P\\a.txt", nullptr, s);
  }
  FPKunmountAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  FpkWriter inner("Q\\");
  inner.add("inner.txt", "inside").add("b.dat", std::vector<uint8_t>(40, 7));
  FpkWriter outer("P\\");
  outer.add("a.txt", "top").add("_x[", "odd").nest("X.FPK", inner);
  out.push_back(outer.bytes());
  out.push_back(FpkWriter().bytes());
  out.push_back(FpkWriter("Graph\\").add("BG01.PNG", "png", true).gap(8).reverseData().bytes());
  std::vector<uint8_t> self = FpkWriter().add("SELF.FPK", "placeholder").bytes();
  FPKTputU32(self, FPKTgetU32(self, 8) + 4, 0);
  FPKTputU32(self, FPKTgetU32(self, 8) + 8, static_cast<uint32_t>(self.size()));
  out.push_back(self);
}
