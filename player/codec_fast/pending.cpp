// Placeholders for the functions of player/codec_fast that are not written yet.
#include "player/codec_fast/entries.h"

namespace zuzi {
#define ENTRY_LIST "player/codec_fast/entries.inc"
#include "host/core/define_pending_entries.h"
}  // namespace zuzi
