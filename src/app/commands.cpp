// The app layer: program entry, main loop, frame runner, window, start-up and shutdown, and the wiring of the layers below.
// The assembled command table: the script machine's rows carry its own
// handlers; the modules above it hand theirs over by command name.
#include "app/hooks.h"
#include "game/adventure/cell_menu.h"
#include "game/adventure/commands.h"
#include "game/adventure/page_cmds.h"
#include "game/adventure/load_cmds.h"
#include "game/adventure/ime_fields.h"
#include "game/adventure/play_cmds.h"
#include "game/adventure/excmd.h"
#include "game/adventure/sound_cmds.h"
#include "game/adventure/system_cmds.h"
#include "game/simulation/commands.h"
#include "scene/cells/commands.h"
#include "scene/effects/commands.h"
#include "scene/effects/stand_cmds.h"
#include "scene/tables/table_cmds.h"
#include "scene/text/message_rows.h"

int APPassembleCommands() {
  return SCRinstallHandlers(SceneCommandRows, SceneCommandRowCount) +
         SCRinstallHandlers(TableCommandRows, TableCommandRowCount) +
         SCRinstallHandlers(EffectCommandRows, EffectCommandRowCount) +
         SCRinstallHandlers(StandCommandRows, StandCommandRowCount) +
         SCRinstallHandlers(MessageCommandRows, MessageCommandRowCount) +
         SCRinstallHandlers(AdventureCommandRows, AdventureCommandRowCount) +
         SCRinstallHandlers(SoundCommandRows, SoundCommandRowCount) +
         SCRinstallHandlers(PageCommandRows, PageCommandRowCount) +
         SCRinstallHandlers(SystemCommandRows, SystemCommandRowCount) +
         SCRinstallHandlers(CellMenuCommandRows, CellMenuCommandRowCount) +
         SCRinstallHandlers(LoadCommandRows, LoadCommandRowCount) +
         SCRinstallHandlers(ImeCommandRows, ImeCommandRowCount) +
         SCRinstallHandlers(PlayCommandRows, PlayCommandRowCount) +
         SCRinstallHandlers(MenuCommandRows, MenuCommandRowCount) +
         SCRinstallHandlers(SimulationCommandRows, SimulationCommandRowCount);
}
