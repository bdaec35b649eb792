// Placeholders for the functions of game/objects that are not written yet.
#include "game/objects/entries.h"

namespace krnx {
#define ENTRY_LIST "game/objects/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
