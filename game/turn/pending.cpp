// Placeholders for the functions of game/turn that are not written yet.
#include "game/turn/entries.h"

namespace krnx {
#define ENTRY_LIST "game/turn/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
