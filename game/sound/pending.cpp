// Placeholders for the functions of game/sound that are not written yet.
#include "game/sound/entries.h"

namespace krnx {
#define ENTRY_LIST "game/sound/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
