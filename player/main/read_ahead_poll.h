#pragma once
// Host state of the reader beside the slot ring (not guest memory, game
// thread only): the calls of read_chunks_ahead in a row that found nothing to
// read while the movie plays, the ring full or every record read. The
// foreground loop calls the reader again at once; with this count the pacing
// lets the host sleep until the next timer, frame or sound event, as it does
// for a guest polling the clock.
#include "host/core/types.h"

namespace zuzi {

struct read_ahead_poll_state {
    u32 idle_finds;  // 0 after every call that found a record to read, or outside playback
};
extern read_ahead_poll_state read_ahead_poll;

}  // namespace zuzi
