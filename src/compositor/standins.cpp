// Stand-ins for the compositor's parts that are not built yet.
#include "compositor/kernels.h"
#include "platform/app/calllog.h"
