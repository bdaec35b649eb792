// Placeholders for the functions of game/menu_pages_a that are not written yet.
#include "game/menu_pages_a/entries.h"

namespace krnx {
#define ENTRY_LIST "game/menu_pages_a/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
