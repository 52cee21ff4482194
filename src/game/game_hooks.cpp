/*
 * Defines the one hook record; static storage makes both entries start null.
 */
#include "game/game_hooks.h"

GameHooksRec GameHooks;
