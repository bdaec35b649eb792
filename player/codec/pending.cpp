// Placeholders for the functions of player/codec that are not written yet.
#include "player/codec/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/codec/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
