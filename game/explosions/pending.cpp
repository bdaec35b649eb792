// Placeholders for the functions of game/explosions that are not written yet.
#include "game/explosions/entries.h"

namespace krnx {
#define ENTRY_LIST "game/explosions/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
