// Placeholders for the functions of player/screen that are not written yet.
#include "player/screen/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/screen/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
