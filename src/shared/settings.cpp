/*
 * Fills the one settings object from the environment. HOSTreadEnvironment goes through the
 * variables in turn and stores only values that pass their check, so a rejected one leaves its
 * field as it was. It does not stop at the first bad value, so each one gets its own line on
 * stderr. An empty number or switch counts as unset.
 */
#include "shared/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

HostSettings& HOSTsettings() {
  static HostSettings settings;
  return settings;
}

namespace {

bool parseNumber(const char* name, const char* text, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  // strtoll reports overflow through errno but never clears it, so a stale error would otherwise
  // reject a good number.
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != 0 || v < lo || v > hi) {
    std::fprintf(stderr, "qarn: %s must be a number from %lld to %lld, not \"%s\"\n", name, lo, hi, text);
    return false;
  }
  *out = v;
  return true;
}

}  // namespace

bool HOSTreadEnvironment() {
  HostSettings& s = HOSTsettings();
  bool ok = true;
  const char* v;
  if ((v = std::getenv("QARN_HEADLESS")) && *v) {
    // "yes" or "true" must not quietly mean a window.
    if (std::strcmp(v, "1") == 0 || std::strcmp(v, "0") == 0) {
      s.headless = *v == '1';
    } else {
      std::fprintf(stderr, "qarn: QARN_HEADLESS must be 0 or 1, not \"%s\"\n", v);
      ok = false;
    }
  }
  if ((v = std::getenv("QARN_CLOCK"))) {
    if (std::strcmp(v, "virtual") == 0) {
      s.virtualClock = true;
    } else if (*v != 0) {
      std::fprintf(stderr, "qarn: QARN_CLOCK knows only \"virtual\", not \"%s\"\n", v);
      ok = false;
    }
  }
  long long n;
  if ((v = std::getenv("QARN_SEED")) && *v) {
    if (parseNumber("QARN_SEED", v, 0, 0xFFFFFFFFLL, &n)) s.seed = static_cast<uint32_t>(n); else ok = false;
  }
  if ((v = std::getenv("QARN_FRAMES")) && *v) {
    if (parseNumber("QARN_FRAMES", v, 0, 0x7FFFFFFFLL, &n)) s.quitAfterFrames = static_cast<long>(n); else ok = false;
  }
  if ((v = std::getenv("QARN_AUDIO_FRAMES")) && *v) {
    long long frames = 0;
    if (!parseNumber("QARN_AUDIO_FRAMES", v, 256, 4096, &frames)) {
      // A power of two shares no bit with the number below it: 512 & 511 is 0, while 1000 & 999 is
      // 992 and is refused.
      ok = false;
    } else if ((frames & (frames - 1)) != 0) {
      std::fprintf(stderr, "qarn: QARN_AUDIO_FRAMES must be a power of two, not \"%s\"\n", v);
      ok = false;
    } else {
      s.audioFrames = static_cast<int>(frames);
    }
  }
  if ((v = std::getenv("QARN_SCREENSHOT"))) s.screenshotPath = v;
  if ((v = std::getenv("QARN_DUMP_REGISTERS"))) s.dumpRegistersPath = v;
  if ((v = std::getenv("QARN_LOG"))) s.logPath = v;
  return ok;
}
