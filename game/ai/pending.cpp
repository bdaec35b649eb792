// Placeholders for the functions of game/ai that are not written yet.
#include "game/ai/entries.h"

namespace krnx {
#define ENTRY_LIST "game/ai/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
