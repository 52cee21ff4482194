// The sound layer: the DirectSound layer over the engine's mixer, stream
// buffers, the Ogg stream player and the Ogg stream module.
#pragma once
#include "platform/sound/dsl.h"
#include "platform/sound/ogg_module.h"
#include "platform/sound/ogg_player.h"
#include "platform/sound/stream_buffer.h"
