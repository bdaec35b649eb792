// Placeholders for the functions of player/sound_cards that are not written yet.
#include "player/sound_cards/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/sound_cards/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
