// Placeholders for the functions of game/link that are not written yet.
#include "game/link/entries.h"

namespace krnx {
#define ENTRY_LIST "game/link/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
