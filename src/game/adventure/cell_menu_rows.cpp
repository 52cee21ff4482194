// The cell menus' and cell buttons' handlers by command name, for the
// start-up to put into the command table.
#include "game/adventure/cell_buttons.h"
#include "game/adventure/cell_menu.h"

const CommandHandlerRow CellMenuCommandRows[] = {
    {"MenuInit", EXEMenuInit},       {"SMenuInit", EXESMenuInit},     {"SetMenu", EXESetMenu},
    {"SetSMenu", EXESetSMenu},       {"MenuCSet", EXEMenuCSet},       {"SMenuCSet", EXESMenuCSet},
    {"MenuCReset", EXEMenuCReset},   {"SMenuCReset", EXESMenuCReset}, {"MenuStsGet", EXEMenuStsGet},
    {"SMenuStsGet", EXESMenuStsGet}, {"MenuStsSet", EXEMenuStsSet},   {"SMenuStsSet", EXESMenuStsSet},
    {"SetMenuRect", EXESetMenuRect}, {"Menu", EXEMenu},               {"SMenu", EXESMenu},
    {"MWBTSet", EXEMWBTSet},         {"MWBTUpdate", EXEMWBTUpdate},
};
const int CellMenuCommandRowCount = static_cast<int>(sizeof CellMenuCommandRows / sizeof CellMenuCommandRows[0]);
