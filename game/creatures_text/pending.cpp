// Placeholders for the functions of game/creatures_text that are not written yet.
#include "game/creatures_text/entries.h"

namespace krnx {
#define ENTRY_LIST "game/creatures_text/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
