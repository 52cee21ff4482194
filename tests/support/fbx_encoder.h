// Test fixture encoder for the compressed wrapper: a stream builder with
// explicit operations, and a greedy hash-chain packer that uses every form
// (single literals, runs of 2-257 and 258-16641, short copies 4-35 and long
// copies 36-2083 in a 2048-byte window), each block closed by two end markers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class FbxStreamBuilder {
 public:
  FbxStreamBuilder& literal(uint8_t byte);                   // code 0
  FbxStreamBuilder& run(const uint8_t* bytes, size_t n);     // 2-257 code 1, 258-16641 code 3
  FbxStreamBuilder& copy(uint32_t distance, uint32_t length);  // 4-35 code 2, 36-2083 code 3
  FbxStreamBuilder& noEffect();                              // code 3, selector 0x80
  FbxStreamBuilder& endMarker(const std::vector<uint8_t>& skipped = {});
  FbxStreamBuilder& endBlock() { return endMarker().endMarker(); }
  const std::vector<uint8_t>& stream() const { return s_; }

 private:
  void code(uint32_t c);
  std::vector<uint8_t> s_;
  size_t control_ = 0;
  int used_ = 4;  // operations used in the current control byte
};

// Wraps a stream in the 16-byte header.
std::vector<uint8_t> FBXTwrap(const std::vector<uint8_t>& stream, uint32_t expandedSize, const char* type = "BIN");

// Packs data; blockBytes bounds the output of one block.
std::vector<uint8_t> FBXencode(const uint8_t* data, size_t n, size_t blockBytes = 65536, const char* type = "BIN");
inline std::vector<uint8_t> FBXencode(const std::vector<uint8_t>& data, size_t blockBytes = 65536) {
  return FBXencode(data.data(), data.size(), blockBytes);
}
