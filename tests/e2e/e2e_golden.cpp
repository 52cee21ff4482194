/*
 * Checks a picture against a PNG stored under its name, or rewrites that PNG when the environment
 * asks for it. E2EcheckGolden tests the size first, because both of its paths index pixels by
 * width and height. The updating path also stores the hash of the installed font, and the
 * comparing path later reads it back to decide whether the text boxes count. Colours are compared
 * by their low 24 bits in both, so the top byte never matters.
 */
#include "e2e/e2e_golden.h"

#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/host/fonts.h"
#include "platform/host/host.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

// The stored hash ends in a newline, which has to go before it can equal the bare digits of
// E2Esha256.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// The right and bottom edges are outside: a box {16, 500, 240, 24} covers x 16 to 255 and y 500 to
// 523.
bool inside(const std::vector<E2Ebox>& boxes, int x, int y) {
  for (const E2Ebox& b : boxes)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
  return false;
}

}  // namespace

std::string E2EgoldenFolder() { return std::string(QARN_SOURCE_DIR) + "/tests/e2e/golden"; }

bool E2EupdatingGoldens() {
  const char* v = std::getenv("QARN_UPDATE_GOLDENS");
  return v && std::strcmp(v, "1") == 0;
}

std::string E2EfontFile() {
  for (const HostFontFace& f : HOSTenumFonts())
    if (std::strcmp(f.name, "IPAGothic") == 0) return f.file;
  return "";
}

std::string E2Esha256(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return "";
  sha256_ctx ctx;
  sha256_init(&ctx);
  char buffer[65536];
  // The last, short read fails but still leaves a count, so the second condition is what gets the
  // tail hashed: 100000 bytes go in as 65536 and then 34464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    sha256_update(&ctx, static_cast<size_t>(in.gcount()), reinterpret_cast<const uint8_t*>(buffer));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  std::string hex;
  char two[3];
  for (uint8_t b : digest) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

bool E2EfontMatchesGoldens() {
  // Worked out once per process, so a hash file rewritten later in the same process is not
  // noticed. An empty stored hash is refused because a font that is not found also hashes to "".
  static const bool same = [] {
    const std::string want = trimmed(TESTreadHostFile(E2EgoldenFolder() + "/FONT.sha256"));
    return !want.empty() && want == E2Esha256(E2EfontFile());
  }();
  return same;
}

void E2EcheckGolden(const std::string& name, const E2Eimage& pixels, const std::vector<E2Ebox>& textBoxes, int width,
                    int height) {
  const std::string path = E2EgoldenFolder() + "/" + name + ".png";
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height))
      << name << ": no picture of " << width << " x " << height;
  if (E2EupdatingGoldens()) {
    // An unchanged picture keeps its file, so the update lists only real changes.
    int ow = 0, oh = 0;
    const std::vector<uint32_t> old = PNGTreadFile(path, &ow, &oh);
    // The sizes are compared first and the loop runs only while they agree, which keeps old[i] in
    // range.
    bool same = ow == width && oh == height && old.size() == pixels.size();
    for (size_t i = 0; same && i < pixels.size(); ++i) same = (old[i] & 0xFFFFFF) == (pixels[i] & 0xFFFFFF);
    if (!same) {
      ASSERT_TRUE(HOSTwritePng(path, pixels.data(), width, height)) << "cannot write " << path;
    }
    const std::string hash = E2Esha256(E2EfontFile());
    ASSERT_FALSE(hash.empty()) << "IPAGothic is not installed";
    std::ofstream(E2EgoldenFolder() + "/FONT.sha256", std::ios::binary) << hash << "\n";
    return;
  }
  int w = 0, h = 0;
  const std::vector<uint32_t> want = PNGTreadFile(path, &w, &h);
  ASSERT_TRUE(w == width && h == height) << "no golden " << path << " (tests/e2e/update-goldens.sh makes it)";
  // A picture without text boxes is compared whole whatever font is installed.
  const bool masked = !textBoxes.empty() && !E2EfontMatchesGoldens();
  if (masked)
    GTEST_LOG_(WARNING) << name << ": the installed font is not the goldens' (tests/e2e/golden/FONT.sha256), "
                     << "so its " << textBoxes.size() << " text boxes are not compared";
  size_t differ = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      if (((pixels[i] ^ want[i]) & 0xFFFFFF) == 0 || (masked && inside(textBoxes, x, y))) continue;
      // Rows are walked from the top, so the first difference is the leftmost one in the highest
      // differing row.
      if (differ++ == 0) firstX = x, firstY = y;
    }
  if (differ) {
    const std::string actual = (std::filesystem::current_path() / (name + ".actual.png")).string();
    HOSTwritePng(actual, pixels.data(), width, height);
    ADD_FAILURE() << name << ": " << differ << " pixels differ from the golden, the first at (" << firstX << ", "
                  << firstY << "); the picture is in " << actual;
  }
}
