// Placeholders for the functions of game/main that are not written yet.
#include "game/main/entries.h"

namespace krnx {
#define ENTRY_LIST "game/main/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
