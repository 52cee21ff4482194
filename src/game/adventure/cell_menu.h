// The cell menus: selection screens built of cells, one frame per call of
// Menu (the in-game menu, saved with the page and hidden with the message
// windows) or SMenu (the system screens' twin, never saved). The start-up
// puts their commands and the cell buttons' into the command table from
// CellMenuCommandRows.
#pragma once
#include <cstdint>

#include "game/adventure/menu_state.h"
#include "script/command_table.h"
#include "script/vm/vm.h"

// Item status bits.
inline constexpr uint32_t MenuItemDefined = 1u << 31;
inline constexpr uint32_t MenuItemDisabled = 1u << 30;
inline constexpr uint32_t MenuItemPinned = 1u << 27;       // stays shown when not hovered
inline constexpr uint32_t MenuItemNoHighlight = 1u << 26;  // hovering does not show it
inline constexpr uint32_t MenuItemHoveredNow = 1u << 13;
inline constexpr uint32_t MenuItemShownByMenu = 1u << 11;
inline constexpr uint32_t MenuItemHiddenByMenu = 1u << 10;
// The active-cell list's limit for MenuCSet.
inline constexpr int MenuActiveMax = 16;

// The system screens' menu: the same record, not saved.
extern MenuStateRecord SMenuState;

// The words of one menu run, apart from the saved record: started (0 until
// the run's first frame) and the armed item (-1 none).
struct MenuRunWords {
  int32_t started;
  int32_t armed;
};
extern MenuRunWords MenuRun;
extern MenuRunWords SMenuRun;

// One frame's arguments. Flags bits: 0 move sound, 1 ok sound, 2 cancel key
// cancels, 3 its sound, 4 leaving the rectangle cancels, 5 its sound, 6 a
// confirm release off the armed item cancels, 7 its sound, 15 (in-game only)
// no waiting.
struct MenuFrameArgs {
  int32_t count;
  int32_t resultRegister;
  uint32_t flags;
  int32_t hoverSurface;
  int32_t hoverSurface2;
};
// One frame of a menu: the in-game one (system false, MenuState) or the
// system screens' one (SMenuState). Leaves the result in the register and
// sets ExecStatus to repeat the command next frame while undecided.
void MENUcellFrame(bool system, const MenuFrameArgs& args);

// Empties both menus, their run words and the cell buttons (start-up state).
void MENUresetCellMenus();
// A load ends the in-game menu's run of the flow it replaces: the restored
// page opens its menu anew, and no item stays armed by a press made before.
void MENUendInGameRun();

void EXEMenuInit(ArgFrame* frame);
void EXESMenuInit(ArgFrame* frame);
void EXESetMenu(ArgFrame* frame);
void EXESetSMenu(ArgFrame* frame);
void EXEMenuCSet(ArgFrame* frame);
void EXESMenuCSet(ArgFrame* frame);
void EXEMenuCReset(ArgFrame* frame);
void EXESMenuCReset(ArgFrame* frame);
void EXEMenuStsGet(ArgFrame* frame);
void EXESMenuStsGet(ArgFrame* frame);
void EXEMenuStsSet(ArgFrame* frame);
void EXESMenuStsSet(ArgFrame* frame);
void EXESetMenuRect(ArgFrame* frame);
void EXEMenu(ArgFrame* frame);
void EXESMenu(ArgFrame* frame);

extern const CommandHandlerRow CellMenuCommandRows[];
extern const int CellMenuCommandRowCount;
