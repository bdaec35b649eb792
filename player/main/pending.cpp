// Placeholders for the functions of player/main that are not written yet.
#include "player/main/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/main/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
