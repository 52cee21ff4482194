// Frame composition: once per turn the changed cells (and those their group
// masks tie to them) are drawn into the back buffer in drawing order, the
// overlay sprites and their background keepers are updated, the cursor icons
// are drawn, and the back buffer is presented whole, as the bounding box of
// the touched rectangles, or not at all.
#pragma once
#include <cstdint>

#include "platform/display/display.h"
#include "shared/types.h"

inline constexpr int DrawListMax = 1500;
struct DrawListRec {
  int32_t cells[DrawListMax];
  int32_t count;
  int32_t overlayCount;  // overlay sprites and keepers among them
};
extern DrawListRec DrawList;
extern uint32_t DirtyGroupMask;  // groupA of the plain cells that changed

inline constexpr int DirtyRectMax = 16;
struct DirtyRectListRec {
  Rect rects[DirtyRectMax];
  int32_t count;
  int32_t overflow;  // a rectangle was refused: present the whole screen
};
extern DirtyRectListRec DirtyRectList;
void CELLappendDirtyRect(const Rect& r);

extern int32_t RedrawAllFlag;   // every cell counts as changed
extern int32_t RedrawRequest;   // a shown cell changed
extern int32_t OverlaysOff;     // overlay sprites are plain cells, keepers ignored
extern int32_t WaitIconDrawn;   // the cursor pass drew an icon last time
// Set after each composition, cleared by the frame runner after every
// logical frame; RedrawWait waits for it.
extern int32_t FrameDrawn;

// The passes, in the order the composition runs them.
void CELLbuildDrawList();
void CELLsortDrawList();
// 1 when plain cells were drawn (the whole screen is to be presented).
int CELLredrawChanged();
// Draws the listed cells whose bit (1 << overlayMode) is in the mask.
void CELLredrawByMode(uint32_t mask);
int CELLdrawOverlays(int whole);
int CELLdrawCursors(int whole);
void CELLclearDirty();

// Sprites and icons come off the back buffer before the plain pass, so that
// a partial repaint never keeps an earlier image of them and every grab sees
// the scene alone. `whole` as for CELLdrawOverlays; 1 when anything was put
// back (its rectangles are in the DirtyRectList). The overlay pass that
// follows reads what the keepers' restore decided.
int CELLrestoreCursors();
int CELLrestoreOverlays(int whole);

// Called just before a cell is deleted or re-created: what it left on the
// screen is repainted by the next composition (a plain cell's groupA joins
// the dirty mask, a keeper holding a save restores once more, the keepers of
// a sprite restore once and then rest).
void CELLnoteDeleted(int cell);
// The next composition presents the whole screen (a moved or blanked screen).
extern int32_t WholePresentFlag;
// Forgets what deletions and screen moves left for the next composition (a
// fresh start of the scene).
void CELLforgetPending();

// The composition step of every turn (the frame runner's), and the save
// thumbnail's variant of it, which presents nothing.
void CELLcompose();
void CELLcomposeThumbnail();

// The picture cursors' saved backgrounds and animation (one entry per kind).
inline constexpr int CursorKindCount = 8;
inline constexpr int CursorFrameCount = 16;
struct CursorSaveRec {
  int32_t saveSurface;  // 0 empty, else 999
  Rect saveRect;
  int32_t screenSurface;
  Rect screenRect;
  int32_t iconSurface;  // 998
  Rect iconRect;
};
extern CursorSaveRec CursorSaveTable[CursorKindCount];
struct CursorAnimRec {
  int32_t frame;
  int32_t elapsed;  // logical frames spent in it
};
extern CursorAnimRec CursorAnimState[CursorKindCount];

// Stand pictures, stepped once per logical frame.
int STANDupdate(int step, int slot);
