// The configured text settings, set at start-up from the global values.
#include "scene/text/text_settings.h"

int32_t TextSizeMode;
int32_t TextSmoothOff;
