/*
 * Assembles a packed archive in memory and hands it out as bytes or writes it to a host file. add
 * and nest only collect entries; build does the work, in the order of checking and sorting names,
 * reserving the header and index, appending the data, then filling in the index. bytes and write
 * both go through build and differ in how they report failure: an exception or false.
 */
#include "support/fpk_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/files/archive.h"
#include "platform/files/scramble.h"

void FPKTputU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Writing past the end grows the vector, with zeros in between, so a patch at a wrong offset
  // lengthens the archive.
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t FPKTgetU32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

bool TESTwriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<uint8_t> TESTbytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

FpkWriter& FpkWriter::add(const std::string& name, const std::vector<uint8_t>& data, bool scrambled) {
  entries_.push_back({name, data, scrambled});
  return *this;
}

FpkWriter& FpkWriter::add(const std::string& name, const std::string& text, bool scrambled) {
  return add(name, TESTbytes(text), scrambled);
}

// The inner archive is built here and now: entries added to it later don't appear, and a failed
// build throws.
FpkWriter& FpkWriter::nest(const std::string& name, const FpkWriter& inner) { return add(name, inner.bytes()); }

// On failure *out is left as it was; it is assigned only once the whole archive is complete.
bool FpkWriter::build(std::vector<uint8_t>* out, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::vector<const FpkWriterEntry*> order;
  for (const auto& e : entries_) {
    if (e.name.size() > 12) return fail("name over 12 bytes: " + e.name);
    order.push_back(&e);
  }
  std::sort(order.begin(), order.end(), [](const FpkWriterEntry* a, const FpkWriterEntry* b) {
    return FPKcompareNames(a->name.c_str(), b->name.c_str()) < 0;
  });
  // After the sort, names that compare equal are neighbours, so checking adjacent pairs finds
  // every clash.
  for (size_t i = 1; i < order.size(); ++i)
    if (FPKcompareNames(order[i - 1]->name.c_str(), order[i]->name.c_str()) == 0)
      return fail("names fold alike: " + order[i - 1]->name + ", " + order[i]->name);

  // 20 fixed bytes, the prefix and its terminating zero. An empty prefix gives 21, and with two
  // entries the index then ends at 21 + 48 = 69.
  const uint32_t headerSize = static_cast<uint32_t>(20 + prefix_.size() + 1);
  const uint32_t count = static_cast<uint32_t>(order.size());
  std::vector<uint8_t> b(headerSize + 24u * count, 0);
  // The literal is split because joined up, the digits after the backslash would be read as the
  // octal escape \001.
  std::memcpy(b.data(), "FPK\0" "0100", 8);
  FPKTputU32(b, 8, headerSize);
  FPKTputU32(b, 12, count);
  FPKTputU32(b, 16, reserved_);
  std::memcpy(b.data() + 20, prefix_.c_str(), prefix_.size() + 1);
  b.resize(b.size() + gap_, 0xEE);

  std::vector<size_t> placement(order.size());
  // Reversing three entries places the data of 2, 1, 0 in turn. The index itself stays sorted;
  // only the offsets change.
  for (size_t i = 0; i < order.size(); ++i) placement[i] = reverse_ ? order.size() - 1 - i : i;
  std::vector<uint32_t> offsets(order.size()), sizes(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = placement[k];
    std::vector<uint8_t> data = order[i]->data;
    uint32_t n = static_cast<uint32_t>(data.size());
    if (order[i]->scrambled) {
      // The buffer must have room for the scrambled form before the call. n goes in as the plain
      // size, and its value afterwards is what gets stored.
      data.resize(FILEscrambledSize(n));
      if (!FILEscramble(data.data(), &n, 0, static_cast<uint32_t>(data.size()))) return fail("scramble failed");
    }
    offsets[i] = static_cast<uint32_t>(b.size());
    sizes[i] = n;
    b.insert(b.end(), data.begin(), data.begin() + n);
  }
  // The index comes last because offsets and sizes are known only once the data is placed. Each
  // 24-byte record holds flag, offset, size and, from byte 12, the name; the unused name bytes
  // stay zero, and a 12-byte name has no terminator.
  for (size_t i = 0; i < order.size(); ++i) {
    const size_t at = headerSize + 24 * i;
    FPKTputU32(b, at, order[i]->scrambled ? 1u : 0u);
    FPKTputU32(b, at + 4, offsets[i]);
    FPKTputU32(b, at + 8, sizes[i]);
    std::memcpy(b.data() + at + 12, order[i]->name.data(), order[i]->name.size());
  }
  *out = std::move(b);
  return true;
}

std::vector<uint8_t> FpkWriter::bytes() const {
  std::vector<uint8_t> b;
  std::string why;
  if (!build(&b, &why)) throw std::runtime_error("FpkWriter: " + why);
  return b;
}

bool FpkWriter::write(const std::string& hostPath) const {
  std::vector<uint8_t> b;
  return build(&b) && TESTwriteFile(hostPath, b);
}
