// Placeholders for the functions of player/sound that are not written yet.
#include "player/sound/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/sound/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
