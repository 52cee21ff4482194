// Test fixture writer for packed archives: a prefix, an index sorted by the
// archive comparison, scrambled entries, nested archives and data placed
// anywhere after the index.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FpkWriterEntry {
  std::string name;            // at most 12 bytes
  std::vector<uint8_t> data;   // plain bytes (scrambled on build when asked)
  bool scrambled = false;
};

class FpkWriter {
 public:
  explicit FpkWriter(std::string prefix = "") : prefix_(std::move(prefix)) {}
  FpkWriter& add(const std::string& name, const std::vector<uint8_t>& data, bool scrambled = false);
  FpkWriter& add(const std::string& name, const std::string& text, bool scrambled = false);
  // An entry holding a whole archive (its name should end in .FPK).
  FpkWriter& nest(const std::string& name, const FpkWriter& inner);
  // Bytes between the index and the first entry's data, and data order.
  FpkWriter& gap(uint32_t bytes) {
    gap_ = bytes;
    return *this;
  }
  FpkWriter& reverseData(bool on = true) {
    reverse_ = on;
    return *this;
  }
  FpkWriter& reserved(uint32_t word) {
    reserved_ = word;
    return *this;
  }

  // The archive bytes; false (with a reason) for names over 12 bytes or two
  // names that fold alike. Scrambled entries use the scrambler's current key.
  bool build(std::vector<uint8_t>* out, std::string* error = nullptr) const;
  std::vector<uint8_t> bytes() const;  // build() that must succeed
  bool write(const std::string& hostPath) const;

 private:
  std::string prefix_;
  std::vector<FpkWriterEntry> entries_;
  uint32_t gap_ = 0;
  bool reverse_ = false;
  uint32_t reserved_ = 0;
};

// Little-endian helpers for patching built archives in tests.
void FPKTputU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t FPKTgetU32(const std::vector<uint8_t>& bytes, size_t at);
// Writes bytes to a host file.
bool TESTwriteFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> TESTbytes(const std::string& text);
