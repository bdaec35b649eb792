// Placeholders for the functions of game/landscape that are not written yet.
#include "game/landscape/entries.h"

namespace krnx {
#define ENTRY_LIST "game/landscape/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
