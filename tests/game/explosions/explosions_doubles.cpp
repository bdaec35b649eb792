// The sprite queue as the tests read it back.
#include "tests/game/explosions/explosions_doubles.h"

#include "game/main/frame_globals.h"
#include "game/renderer/sprite_queue.h"

namespace explosions_test {

// Copies the sprite queue from guest memory into plain values in queue order, reading as many
// entries as the queue's count word says, so an empty queue gives an empty vector and tests can
// compare whole lists with ==.
std::vector<queued_sprite> queued_sprites() {
    namespace sq = sprite_queue_entry;
    std::vector<queued_sprite> out;
    const u32 count = mem_read32(frame_globals_block::sprite_queue_count);
    for (u32 n = 0; n < count; ++n) {
        const u32 e = sq::at(n);
        out.push_back({mem_read32(e + sq::sprite), static_cast<i32>(mem_read32(e + sq::x)),
                       static_cast<i32>(mem_read32(e + sq::y)), static_cast<i32>(mem_read32(e + sq::width)),
                       static_cast<i32>(mem_read32(e + sq::height))});
    }
    return out;
}

}  // namespace explosions_test
