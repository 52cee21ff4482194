/*
 * Returns the scene's global state to a known start and builds small scenes on it. The drawing,
 * text, sound and effect layers keep their state in global tables, so a test that skips
 * TESTresetScene sees what the one before it left. After the reset a test can make a solid
 * surface, show it in a cell and switch on one fixed font. The surface must come before its cell,
 * because the cell takes its size from the surface when it is made.
 */
#include "support/scene_fixture.h"

#include <cstring>

#include "game/adventure/cursor.h"
#include "platform/display/display.h"
#include "platform/host/fonts.h"
#include "scene/cells/cell_draw.h"
#include "scene/cells/composition.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/chips.h"
#include "scene/effects/snapshots.h"
#include "platform/input/message_keys.h"
#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "scene/stand/stand.h"
#include "scene/text/message_window.h"
#include "scene/text/backlog.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"
#include "scene/text/text_draw.h"

// Plain tables are zeroed with memset, class-like state is assigned afresh, and modules with a
// reset function of their own are reset through it. A new global in these layers needs a line
// here, or its value carries over from test to test.
void TESTresetScene() {
  DrawList = {};
  DirtyGroupMask = 0;
  DirtyRectList = {};
  RedrawAllFlag = RedrawRequest = NoDrawFlag = OverlaysOff = 0;
  ScreenShake[0] = ScreenShake[1] = 0;
  WaitIconDrawn = 0;
  CELLforgetPending();
  for (auto& e : CursorSaveTable) e = {};
  for (auto& e : CursorAnimState) e = {};
  CELLresetClips();
  LastDrawRect = {};
  std::memset(PictureNameTable, 0, sizeof PictureNameTable);
  TileBuilder.target = 0;
  TileBuilder.tiles.clear();
  std::memset(MessageWindowTable, 0, sizeof MessageWindowTable);
  std::memset(PictureCursor, 0, sizeof PictureCursor);
  std::memset(CursorKindTable, 0, sizeof CursorKindTable);
  std::memset(CursorMode, 0, sizeof CursorMode);
  std::memset(MsgHideState, 0, sizeof MsgHideState);
  CurHideState = 0;
  // The fonts are deleted before the face, size and style tables they are set up with are zeroed.
  FNTdeleteAll();
  std::memset(FaceSlotTable, 0, sizeof FaceSlotTable);
  std::memset(FontFallbacks, 0, sizeof FontFallbacks);
  std::memset(FontSizeTable, 0, sizeof FontSizeTable);
  std::memset(FontStyleTable, 0, sizeof FontStyleTable);
  std::memset(FaceChoiceTable, 0, sizeof FaceChoiceTable);
  std::memset(FallbackChoiceTable, 0, sizeof FallbackChoiceTable);
  ActiveTextSizeMode = 0;
  std::memset(GlyphTable, 0, sizeof GlyphTable);
  std::memset(GlyphSheetCell, 0, sizeof GlyphSheetCell);
  std::memset(GlyphIndexTable, 0, sizeof GlyphIndexTable);
  GlyphSheetSurface = 0;
  GlyphSheetName[0] = 0;
  std::memset(TextPalettes, 0, sizeof TextPalettes);
  // A pointer into the palette table, not a copy: it goes back to the first palette, whose
  // contents were just zeroed.
  TextPalette = TextPalettes[0];
  // Set to null along with the cell number, so no window counts as current after the window table
  // was wiped.
  CurrentMsgWindow = nullptr;
  CurrentMsgCell = 0;
  TextDrawOffset = TextDrawOffsetB = TextOffset{};
  MSGresetTyping();
  std::memset(BacklogEntry, 0, sizeof BacklogEntry);
  BacklogCount = 0;
  std::memset(BacklogPart, 0, sizeof BacklogPart);
  BacklogPartState = {};
  std::memset(BacklogEntryState, 0, sizeof BacklogEntryState);
  std::memset(MsgCursorCells, 0, sizeof MsgCursorCells);
  MsgCursorCellCount = 0;
  SavedTextSmoothOff = 0;
  std::memset(VoiceWaitWords, 0, sizeof VoiceWaitWords);
  std::memset(MsgRects, 0, sizeof MsgRects);
  std::memset(PageFace, 0, sizeof PageFace);
  std::memset(VoiceMask, 0, sizeof VoiceMask);
  std::memset(WindowVoiceMasks, 0, sizeof WindowVoiceMasks);
  std::memset(SavedVoiceMask, 0, sizeof SavedVoiceMask);
  VoiceMaskActive = SavedVoiceMaskActive = 0;
  DefaultCharWaits[0] = DefaultCharWaits[1] = 0;
  PageRead = ReplayMessageIndex = ReplayWindowCell = 0;
  // The replay page starts at -1, while the other replay values start at 0.
  ReplayPage = -1;
  STANDinit();
  std::memset(VoiceCharIds, 0, sizeof VoiceCharIds);
  std::memset(VoiceCharFlags, 0, sizeof VoiceCharFlags);
  std::memset(VoiceCharValues, 0, sizeof VoiceCharValues);
  std::memset(VoiceCharNames, 0, sizeof VoiceCharNames);
  SeKeyWaitMask = 0;
  std::memset(SeKeyWaitValues, 0, sizeof SeKeyWaitValues);
  std::memset(VoiceSettings, 0, sizeof VoiceSettings);
  std::memset(PcmChannelTable, 0, sizeof PcmChannelTable);
  std::memset(&MusicState, 0, sizeof MusicState);
  MusicLink = {};
  SNDclearSysVoices();
  // This table starts with nonzero values, so zeroing it like its neighbours would give tests a
  // different start.
  SoundClassTable = {{4, 4, 4}, {{100, 100}, {100, 100}, {100, 100}}};

  CHIPresetTable();
  SNAPreset();
}

// Makes a cell that shows the whole of `surface` at x, y. Returns null when the cell can't be
// created. A slot without a surface gives a source size of 0 x 0, which isn't updated if the
// surface is made later.
CellRecord* TESTmakeCell(int cell, int surface, int x, int y, int order) {
  CellRecord* c = CELLcreate(cell);
  if (!c) return nullptr;
  const SurfRec* r = SURFget(surface);
  c->srcSurface = surface;
  c->srcW = r ? r->width : 0;
  c->srcH = r ? r->height : 0;
  c->x = x;
  c->y = y;
  c->order = order;
  c->shown = 1;
  // Marked as changed as well as shown, as a cell just altered would be.
  c->changed = 1;
  return c;
}

void TESTsolidSurface(int slot, int w, int h, uint32_t colour) {
  DXGLmakeSurf(slot, w, h, 0);
  DXGLfill(slot, nullptr, colour);
}

// Limits the host to one named font, so that text doesn't depend on what else is installed.
// Returns false before touching the tables when that font can't be used, which lets the caller
// skip its test.
bool TESTuseFixtureFont() {
  if (!HOSTfontsUsePrivate({"IPAGothic"})) return false;
  // Face, size and style at index 0 are filled in before FNTcreateAll runs, since the fonts are
  // created from these tables.
  FaceSlotTable[0].enabled = 1;
  std::strcpy(FaceSlotTable[0].include[0], "IPAGothic");
  FontSizeTable[0] = FontSizeRec{16, 8, {400}};
  FontStyleTable[0] = FontStyle{0, 0};
  FNTcreateAll();
  TextPalette = TextPalettes[0];
  return true;
}

// Undoes TESTuseFixtureFont: the created fonts go first, then the host returns to the system's
// fonts. The table entries stay until the next TESTresetScene.
void TESTdropFixtureFont() {
  FNTdeleteAll();
  HOSTfontsUseSystem();
}
