#pragma once
// Characters put into the game's key queue behind the ones waiting, as the
// keyboard handler puts them (the write index wrapping at 16), for the tests
// that type through the real get_key.
#include <string>

#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "host/core/guest.h"

inline void queue_keys(const std::string& keys) {
    for (char c : keys) {
        const u32 w = mem_read32(timer_state::key_queue_write) % key_queue::size;
        mem_write8(key_queue::buffer + w, static_cast<u8>(c));
        mem_write32(timer_state::key_queue_write, (w + 1) % key_queue::size);
    }
}
