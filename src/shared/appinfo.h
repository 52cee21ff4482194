// The application-information table: 27 entries of the game's title, version
// format, maker texts and free values, keyed by 16-bit keys.
#pragma once
#include <cstdint>

inline constexpr int AppInfoEntryCount = 27;
inline constexpr int AppInfoTextSize = 256;  // 255 bytes and the terminator

struct AppInfoEntry {
  uint16_t key;
  bool isText;
  char text[AppInfoTextSize];
  int32_t value;
};

extern AppInfoEntry AppInfoTable[AppInfoEntryCount];

// Built-in texts (engine encoding).
extern const char* const AppGameTitle;
extern const char* const AppMakerText1;
extern const char* const AppMakerText2;

// Fills every entry with its default.
void APPsetDefaults();
// The entry of a key, or null.
AppInfoEntry* APPfind(int key);
// Key 0: the caption of the window and of message boxes.
const char* APPtitle();
