#pragma once
// Slots and guest addresses of the recompiled functions of KRNX.EXE in game/menu_pages_b.
#include "host/core/entry_lists.h"

namespace krnx {
#define ENTRY_LIST "game/menu_pages_b/entries.inc"
#include "host/core/declare_entries.h"
}  // namespace krnx
