// The backlog: the history entries the scripts append, and HistoryCtrl's
// display widget built from cells (scroll thumb, visible-range indicator,
// close, voice, up and down buttons, the highlight over an entry), which
// reports one event per call in a state register.
#pragma once
#include <cstdint>

struct ArgFrame;

inline constexpr int BacklogEntryMax = 256, BacklogStringBytes = 1024;
// Values 0 and 1: the entry's voice slot (0-3, -1 none) and speaker; 4-7 its
// rectangle on the screen. The rest are the scripts' own.
struct BacklogEntryRec {
  char strings[4][BacklogStringBytes];
  int32_t values[16];
};
extern BacklogEntryRec BacklogEntry[BacklogEntryMax];
extern int32_t BacklogCount;

// Part words: 0 flags, 1 cell (-1 none), 2 look surface, 3 first look tile
// (-1 none), 4 hit-test surface (parts 0, 1: the track's), 5 its tile.
inline constexpr int BacklogPartCount = 16;
extern int32_t BacklogPart[BacklogPartCount][16];

// Button states: 0 disabled, 1 normal, 2 hovered, 3 active, 4 active and
// hovered; `shown` is the state whose tile the cell shows.
struct BacklogPartStateRec {
  int32_t state[BacklogPartCount];
  int32_t shown[BacklogPartCount];
  int32_t thumbPosition, thumbTotal;          // registers 181 and 180 at the thumb's layout
  int32_t rangeFirst, rangeLast, rangeTotal;  // registers 182, 183, 180 at the range's layout
  int32_t highlight, previousHighlight;       // entry + 1, 0 none
};
extern BacklogPartStateRec BacklogPartState;
extern int32_t BacklogEntryState[BacklogEntryMax];

void EXEHistoryCtrl(ArgFrame* f);
