// Placeholders for the functions of game/physics that are not written yet.
#include "game/physics/entries.h"

namespace krnx {
#define ENTRY_LIST "game/physics/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
