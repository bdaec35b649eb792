#pragma once
// Slots and guest addresses of the recompiled functions of ZUZI.EXE in player/sound.
#include "host/core/entry_lists.h"

namespace zuzi {
#define ENTRY_LIST "player/sound/entries.inc"
#include "host/core/declare_entries.h"
}  // namespace zuzi
