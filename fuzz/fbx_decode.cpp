// Expands arbitrary wrapper bytes with their stored size.
#include <cstdint>
#include <vector>

#include "platform/files/fbx.h"
#include "support/fbx_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const uint32_t stored = static_cast<uint32_t>(size);
  const uint32_t expanded = FBXgetSize(data, stored);
  if (expanded > (1u << 24)) return 0;
  std::vector<uint8_t> out(expanded);
  uint32_t produced = 0;
  if (FBXdecode(out.data(), data, stored, &produced) && produced != expanded) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  out.push_back(FBXTwrap({0x39, 0x00, 0x41, 0x42, 0x00, 0x22, 0xC0, 0x03, 0xC0}, 8));
  std::vector<uint8_t> text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("the quick brown fox "[i % 20] + (i / 700)));
  out.push_back(FBXencode(text, 512));
  out.push_back(FBXencode(std::vector<uint8_t>(20000, 9)));
  FbxStreamBuilder b;
  const uint8_t d[3] = {1, 2, 3};
  b.run(d, 3).copy(3, 40).endMarker({5, 5}).noEffect().literal(4).endBlock();
  out.push_back(FBXTwrap(b.stream(), 44));
}
