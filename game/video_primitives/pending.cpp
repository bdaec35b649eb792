// Placeholders for the functions of game/video_primitives that are not written yet.
#include "game/video_primitives/entries.h"

namespace krnx {
#define ENTRY_LIST "game/video_primitives/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace krnx
