// Placeholders for the functions of game/compositors that are not written yet.
#include "game/compositors/entries.h"

namespace krnx {
#define ENTRY_LIST "game/compositors/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
