#include "platform/sound/sound_class.h"

// Start-up values; the sound configuration commands change them.
SoundClassRec SoundClassTable = {{4, 4, 4}, {{100, 100}, {100, 100}, {100, 100}}};
