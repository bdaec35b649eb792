// Placeholders for the functions of game/projectiles that are not written yet.
#include "game/projectiles/entries.h"

namespace krnx {
#define ENTRY_LIST "game/projectiles/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
