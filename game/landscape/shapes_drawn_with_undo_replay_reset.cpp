// A piece of a picture stamped into another (the crate code stamps one into
// the landscape) with an undo entry for the instant replay first, and the
// reset that puts the replay and the undo saving back to idle.
#include <algorithm>

#include "game/main/round_globals.h"
#include "game/landscape/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "game/system/key_queues.h"

namespace krnx {

// draw_shape_with_undo (0x418183): EAX = source picture, EDX = source x, EBX =
// source y, ECX = width; stack, from the one nearest the return address:
// height, target picture, target x, target y, source pitch, target pitch, row
// limit; all seven removed. Copies the piece, every byte, into the target's
// rows 1 .. limit - 1 and columns 1 .. pitch - 1. While undo saving is on the
// part of the target that the copy covers is saved first with
// undo_save_rect. ESI, EDI, EBP kept; EAX, EBX, ECX, EDX changed.
//
// The undo entry covers the clipped rectangle: a piece that reaches past the
// target's edges would otherwise save (and write back at the replay) bytes
// outside the target.
GUEST_FUNCTION(draw_shape_with_undo) {
    const auto argument = [](u32 n) { return static_cast<i32>(mem_read32(regs.esp + 4 * n)); };
    const u32 source = regs.eax;
    const i32 source_x = static_cast<i32>(regs.edx), source_y = static_cast<i32>(regs.ebx);
    const i32 width = static_cast<i32>(regs.ecx), height = argument(1);
    const u32 target = static_cast<u32>(argument(2));
    const i32 target_x = argument(3), target_y = argument(4);
    const i32 source_pitch = argument(5), target_pitch = argument(6), row_limit = argument(7);
    // 1.-2.
    u32 source_row = source + static_cast<u32>(source_x) + static_cast<u32>(source_y) * static_cast<u32>(source_pitch);
    u32 target_row = target + static_cast<u32>(target_x) + static_cast<u32>(target_y) * static_cast<u32>(target_pitch);
    // 3.
    if (mem_read32(game_options_block::undo_saving_on) != 0) {
        const i64 x0 = std::max<i64>(target_x, 1), x1 = std::min<i64>(i64{target_x} + width, target_pitch);
        const i64 y0 = std::max<i64>(target_y, 1), y1 = std::min<i64>(i64{target_y} + height, row_limit);
        if (x1 > x0 && y1 > y0) {
            const u32 dx = static_cast<u32>(x0 - target_x), dy = static_cast<u32>(y0 - target_y);
            push32(static_cast<u32>(target_pitch));
            push32(static_cast<u32>(source_pitch));
            regs.eax = source_row + dx + dy * static_cast<u32>(source_pitch);
            regs.edx = target_row + dx + dy * static_cast<u32>(target_pitch);
            regs.ebx = static_cast<u32>(x1 - x0);
            regs.ecx = static_cast<u32>(y1 - y0);
            guest_call(undo_save_rect, draw_shape_with_undo_address);
        }
    }
    // 4.
    const i64 end = i64{target_y} + height;
    for (i64 y = target_y; y < end; ++y) {
        if (y > 0 && y < row_limit) {
            for (i32 i = 0; i < width; ++i) {
                const i64 x = i64{target_x} + i;
                if (x > 0 && x < target_pitch)
                    mem_write8(target_row + static_cast<u32>(i), mem_read8(source_row + static_cast<u32>(i)));
                back_edge();
            }
        }
        source_row += static_cast<u32>(source_pitch);
        target_row += static_cast<u32>(target_pitch);
        back_edge();
    }
    guest_return(28);  // 5.
}

// replay_reset (0x419dd7): no arguments; the replay state, recording,
// playback, tick index, end counter, replay available and undo count := 0,
// undo saving := 0, the undo data pointer := the start of undo_data, in that
// order. Every register kept.
GUEST_FUNCTION(replay_reset) {
    mem_write32(round_globals_block::replay_state, 0);
    mem_write32(replay_words::recording, 0);
    mem_write32(replay_words::playing, 0);
    mem_write32(replay_words::tick_index, 0);
    mem_write32(round_globals_block::replay_event_count, 0);
    mem_write32(round_globals_block::replay_recording, 0);
    mem_write32(replay_words::undo_count, 0);
    mem_write32(game_options_block::undo_saving_on, 0);
    mem_write32(replay_words::undo_data_pointer, undo_data::first);
    guest_return();
}

}  // namespace krnx
