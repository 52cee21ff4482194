// The base layer: helpers and engine-wide services every layer uses; nothing here knows cells, scripts or windows.
#include "shared/appinfo.h"

#include <cstring>

#include "shared/sjis.h"

// Zeroed until APPsetDefaults runs; afterwards entry i holds the key, kind and value of kDefaults
// row i.
AppInfoEntry AppInfoTable[AppInfoEntryCount];

const char* const AppGameTitle = "Qarn Adventure";
const char* const AppMakerText1 = "Qarn Works";
const char* const AppMakerText2 = "https://qarn.invalid/";

namespace {

// One default row. In a text entry a null text selects AppGameTitle, and a text starting with byte
// 1 or 2 selects AppMakerText1 or AppMakerText2; other texts are stored as written, so "%s" stays
// unexpanded.
struct Default {
  uint16_t key;
  bool isText;
  const char* text;
  int32_t value;
};

const Default kDefaults[AppInfoEntryCount] = {
    {0x000, true, nullptr, 0},          {0x100, true, "%s Ver.%d.%02d", 0}, {0x101, true, nullptr, 0},
    {0x102, false, nullptr, 1},         {0x103, false, nullptr, 0},         {0x200, true, "", 0},
    {0x201, true, "", 0},               {0x202, false, nullptr, 0},         {0x203, false, nullptr, 0},
    {0x300, true, "", 0},               {0x301, true, "", 0},               {0x302, false, nullptr, 0},
    {0x303, false, nullptr, 0},         {0x400, true, "", 0},               {0x401, true, "", 0},
    {0x402, false, nullptr, 0},         {0x403, false, nullptr, 0},         {0x500, true, "%s", 0},
    {0x501, true, "\x01", 0},           {0x600, true, "%s", 0},             {0x601, true, "\x02", 0},
    {0x700, true, "", 0},               {0x1000, true, "", 0},              {0x1100, true, "", 0},
    {0x1200, true, "", 0},              {0x1300, true, "", 0},              {0x1400, true, "", 0},
};

void setText(AppInfoEntry& e, const char* s) {
  // The limit of 255 bytes leaves room for the terminator, which the memcpy does not bring along.
  size_t n = SJIScutLength(s, std::strlen(s), AppInfoTextSize - 1);
  std::memcpy(e.text, s, n);
  e.text[n] = 0;
}

}  // namespace

void APPsetDefaults() {
  for (int i = 0; i < AppInfoEntryCount; ++i) {
    const Default& d = kDefaults[i];
    AppInfoEntry& e = AppInfoTable[i];
    // Clears the whole entry, so a repeated call leaves nothing of earlier contents behind, even
    // in value entries.
    std::memset(&e, 0, sizeof e);
    e.key = d.key;
    e.isText = d.isText;
    e.value = d.value;
    if (!d.isText) continue;
    const char* t = d.text;
    // Null must be tested first because the marker tests read t[0]. Keys 0x000 and 0x101 both get
    // the title this way.
    if (!t) t = AppGameTitle;
    else if (t[0] == '\x01') t = AppMakerText1;
    else if (t[0] == '\x02') t = AppMakerText2;
    setText(e, t);
  }
}

AppInfoEntry* APPfind(int key) {
  for (auto& e : AppInfoTable)
    if (e.key == key) return &e;
  return nullptr;
}

const char* APPtitle() {
  AppInfoEntry* e = APPfind(0);
  return e ? e->text : AppGameTitle;
}
