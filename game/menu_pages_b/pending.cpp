// Placeholders for the functions of game/menu_pages_b that are not written yet.
#include "game/menu_pages_b/entries.h"

namespace krnx {
#define ENTRY_LIST "game/menu_pages_b/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
