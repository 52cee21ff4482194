// Drawing text into the current message window's surface at its pen, in
// its style, colours, shadow or outline and ruby, advancing the pen.
#pragma once
#include <array>
#include <cstdint>

struct MessageWindow;

// Seven colour tables of 0x00RRGGBB entries and the one in force.
inline constexpr int TextPaletteCount = 7;
extern uint32_t TextPalettes[TextPaletteCount][256];
extern const uint32_t* TextPalette;

// Shadow pass offsets: three square rings around the pen.
struct ShadowOffset {
  int32_t dx, dy;
};
inline constexpr int ShadowOffsetCount = 48;
extern const std::array<ShadowOffset, ShadowOffsetCount> ShadowOffsetTable;

// The text drawn since the last reset: left, top, right, bottom, first x,
// first y, last x, last y, in unscaled pixels of the source rectangle.
struct TextTracker {
  int32_t left, top, right, bottom, firstX, firstY, lastX, lastY;
};
extern TextTracker TextCursor, WindowTextExtent;
// Sets all eight words to a point.
void TXTresetTracker(TextTracker* t, int32_t x, int32_t y);

// The text scale of the current window: 2 for a cell that the halving
// kernel shows, with smooth text on.
int TXTtextScale();

void TXTdrawText(const char* text);

// Tests see every call before it draws (text, the window as it stands, the
// scale).
extern void (*TextDrawHook)(const char* text, const MessageWindow& window, int scale);
