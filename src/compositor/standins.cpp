// Stand-ins for the compositor's parts that are not built yet.
#include "compositor/kernels.h"
#include "shared/calllog.h"
