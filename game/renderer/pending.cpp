// Placeholders for the functions of game/renderer that are not written yet.
#include "game/renderer/entries.h"

namespace krnx {
#define ENTRY_LIST "game/renderer/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
