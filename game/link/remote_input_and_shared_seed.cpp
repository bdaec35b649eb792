// Remote input and the shared seed: with link play on, every game tick sees
// the leader's merged input instead of the local keyboard and mouse, and
// every machine starts its random stream from the seed agreed at the
// session start.
#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

// 0x42fcba. Before each game tick: at the first tick of a batch takes the
// leader's record (next batch start, mask, character, mouse motion), then
// rebuilds the key-state snapshot from the held mask, moves the mouse and
// lets the message receiver take one character. Keeps EBX, ECX and EDX.
GUEST_FUNCTION(apply_remote_input) {
    // 1.
    if (mem_read32(link_play::link_play_on) == 0) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx});
    // 2.
    i32 dx = 0, dy = 0;
    // 3.
    if (static_cast<i32>(mem_read32(turn_state_block::game_tick_count)) >=
        static_cast<i32>(mem_read32(link_exchange_state::remote_input_frame))) {
        const u32 leader = link_player_record::at(mem_read32(link_play::leader_index));
        mem_write32(link_exchange_state::remote_input_frame, mem_read32(leader + link_player_record::frame));
        mem_write32(link_exchange_state::remote_input_mask, mem_read32(leader + link_player_record::input_mask));
        regs.eax = mem_read8(leader + link_player_record::character);
        guest_call(put_key, apply_remote_input_address);
        dx = static_cast<i8>(mem_read8(leader + link_player_record::mouse_dx));
        dy = static_cast<i8>(mem_read8(leader + link_player_record::mouse_dy));
    }
    // 4.
    guest_call(clear_key_table, apply_remote_input_address);
    regs.eax = mem_read32(link_exchange_state::remote_input_mask);
    guest_call(keys_from_input_mask, apply_remote_input_address);
    // 5.
    mem_write32(frame_globals_block::mouse_x, mem_read32(frame_globals_block::mouse_prev_x) + static_cast<u32>(dx));
    mem_write32(frame_globals_block::mouse_y, mem_read32(frame_globals_block::mouse_prev_y) + static_cast<u32>(dy));
    // 6.
    guest_call(receive_link_message, apply_remote_input_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42fd6a. EAX = a seed; EAX = link_session_seed while link play is on,
// else the seed as it came. No other register changed.
GUEST_FUNCTION(apply_link_seed) {
    if (mem_read32(link_play::link_play_on) != 0) regs.eax = mem_read32(link_play::link_session_seed);
    guest_return();
}

}  // namespace krnx
