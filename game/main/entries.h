#pragma once
// Slots and guest addresses of the recompiled functions of KRNX.EXE in game/main.
#include "host/core/entry_lists.h"

namespace krnx {
#define ENTRY_LIST "game/main/entries.inc"
#include "host/core/declare_entries.h"
}  // namespace krnx
