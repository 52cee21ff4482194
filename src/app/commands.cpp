// The assembled command table: the script machine's rows carry its own
// handlers; the modules above it hand theirs over by command name.
#include "app/hooks.h"
#include "scene/cells/commands.h"

int APPassembleCommands() { return SCRinstallHandlers(SceneCommandRows, SceneCommandRowCount); }
