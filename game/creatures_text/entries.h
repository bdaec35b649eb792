#pragma once
// Slots and guest addresses of the recompiled functions of KRNX.EXE in game/creatures_text.
#include "host/core/entry_lists.h"

namespace krnx {
#define ENTRY_LIST "game/creatures_text/entries.inc"
#include "host/core/declare_entries.h"
}  // namespace krnx
