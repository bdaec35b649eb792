#pragma once
// Slots and guest addresses of the recompiled functions of ZUZI.EXE in player/main.
#include "host/core/entry_lists.h"

namespace zuzi {
#define ENTRY_LIST "player/main/entries.inc"
#include "host/core/declare_entries.h"
}  // namespace zuzi
