// Placeholders for the functions of game/system that are not written yet.
#include "game/system/entries.h"

namespace krnx {
#define ENTRY_LIST "game/system/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
