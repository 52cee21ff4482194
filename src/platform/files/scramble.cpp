/*
 * Scrambles and unscrambles blocks in place with a running key that depends on the plain words
 * already passed. The setters turn a value, a text or the clock into the key and stamp words,
 * which later calls of FILEscramble and FILEunscramble read from shared state. A block therefore
 * opens only under the key word it was made with, while the stamp travels inside it and is not
 * compared.
 */
#include "platform/files/scramble.h"

#include <cstring>
#include <ctime>

#include "shared/calllog.h"
#include "platform/files/fileio.h"
#include "platform/files/scramble_settings.h"
#include "shared/clock.h"

namespace {

// Written by the start-up and the save writers on the main thread before any
// loader thread reads them.
uint32_t keyWord;
int keyMode = 0;
uint32_t stampWord;
int stampMode = 1;

uint32_t wordFor(int mode, uint32_t value, const char* text) {
  switch (mode) {
    case 1: return FILEderiveKey(text);
    case 2: return FILEclockWord();
    default: return value;
  }
}

inline uint32_t loadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void storeWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// Both directions pass the plain word as w, which keeps their keys in step.
inline uint32_t nextKey(uint32_t k, uint32_t w, uint32_t p) {
  return ((k - w) >> ScrambleShift) ^ ((k + p) << ScrambleShift);
}

}  // namespace

// Reading the mode (any other value) is not recorded: the Ogg player does it.
int FILEsetKeyMode(int mode) {
  if (mode >= 0 && mode <= 2) CALLrecord("FILEsetKeyMode(%d)", mode);
  if (mode >= 0 && mode <= 2) keyMode = mode;
  return keyMode;
}

int FILEsetStampMode(int mode) {
  if (mode >= 0 && mode <= 2) CALLrecord("FILEsetStampMode(%d)", mode);
  if (mode >= 0 && mode <= 2) stampMode = mode;
  return stampMode;
}

void FILEsetKey(uint32_t value, const char* text) {
  CALLrecord("FILEsetKey(0x%08X)", value);
  // The mode is applied now, so it must be set first; changing it later leaves the word as it is.
  keyWord = wordFor(keyMode, value, text);
}

void FILEsetStamp(uint32_t value, const char* text) { stampWord = wordFor(stampMode, value, text); }

uint32_t FILEkeyWord() { return keyWord; }
uint32_t FILEstampWord() { return stampWord; }

uint32_t FILEderiveKey(const char* text) {
  uint32_t w = ScrambleGenStart;
  if (!text) return w;
  for (int i = 0; i < 12 && text[i] != 0; ++i) {
    // Sign extension is explicit, so byte 0x83 becomes 0xFFFFFF83 whether or not the platform's
    // char is signed.
    const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    w = c - (c + ScrambleGenMultiplier) * w + ScrambleGenAddend;
  }
  return w;
}

uint32_t FILEclockWord() {
  HostClock& clock = HOSTclock();
  const int64_t wall = clock.wallMs();
  const time_t secs = static_cast<time_t>(wall / 1000);
  struct tm t {};
  gmtime_r(&secs, &t);
  const uint32_t year = static_cast<uint32_t>(t.tm_year + 1900), month = static_cast<uint32_t>(t.tm_mon + 1);
  const uint32_t dow = static_cast<uint32_t>(t.tm_wday), day = static_cast<uint32_t>(t.tm_mday);
  const uint32_t hour = static_cast<uint32_t>(t.tm_hour), minute = static_cast<uint32_t>(t.tm_min);
  const uint32_t second = static_cast<uint32_t>(t.tm_sec);
  const uint32_t counter = static_cast<uint32_t>(clock.nowMs());
  const uint32_t w = second * minute - (year + day * month + counter + hour * dow);
  return w * ScrambleGenMultiplier + ScrambleGenAddend;
}

uint32_t FILEscrambledSize(uint32_t n) {
  // 5 bytes give 8 + 8 = 16, and 0 bytes give 8. The largest n allowed, 0xFFFFFFF4, gives
  // 0xFFFFFFFC; one more would wrap to 0.
  if (n > 0xFFFFFFF4u) return 0;  // T would wrap
  return ((n + 3u) & ~3u) + 8u;
}

int FILEscramble(void* block, uint32_t* size, int grow, uint32_t capacity) {
  if (!block || !size) return 0;
  const uint32_t n = *size;
  const uint32_t T = FILEscrambledSize(n);
  if (T == 0) return 0;
  if (grow) {
    if (!MEMrealloc(nullptr, 0x18, block, n, T)) return 0;
  } else {
    if (capacity < T) return 0;
    // The filler ends up in save files: never leave it to whatever the buffer held.
    std::memset(static_cast<uint8_t*>(block) + n, 0, T - 8 - n);
  }
  uint8_t* b = static_cast<uint8_t*>(block);
  storeWord(b + T - 8, n);
  storeWord(b + T - 4, stampWord);
  uint32_t k = keyWord;
  uint32_t p = (T - 4) + keyWord;
  // Runs from the end, so the stamp is the first word to feed the key for all words before it. T
  // is a multiple of 4, so pos ends at exactly 0.
  for (uint32_t pos = T; pos >= 4; pos -= 4) {
    const uint32_t w = loadWord(b + pos - 4);
    storeWord(b + pos - 4, (k ^ w) + p);
    k = nextKey(k, w, p);
    p -= ScramblePosDecrement;
  }
  *size = T;
  return 1;
}

int FILEunscramble(void* block, uint32_t* size, int) {
  if (!block || !size) return 0;
  const uint32_t T = *size;
  if (T < 8 || (T & 3u) != 0) return 0;
  uint8_t* b = static_cast<uint8_t*>(block);
  uint32_t k = keyWord;
  uint32_t p = (T - 4) + keyWord;
  for (uint32_t pos = T; pos >= 4; pos -= 4) {
    // Undoes (k ^ w) + p in reverse order; the plain word must be known before nextKey can run.
    const uint32_t w = (loadWord(b + pos - 4) - p) ^ k;
    storeWord(b + pos - 4, w);
    k = nextKey(k, w, p);
    p -= ScramblePosDecrement;
  }
  const uint32_t n = loadWord(b + T - 8);
  // The size must round up to this same T: 16 stored bytes accept only 5 to 8. By now the block
  // has already been changed.
  if (FILEscrambledSize(n) != T) return 0;
  *size = n;
  return 1;
}
