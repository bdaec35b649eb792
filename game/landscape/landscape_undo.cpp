// The landscape undo of the instant replay: while a shot is recorded, each
// rectangle of the landscape is saved just before something draws into it,
// and before the shot is played again all saved bytes are written back,
// newest first, so that every byte gets the value it had when saving began.
#include "game/main/round_globals.h"
#include "game/landscape/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"

namespace krnx {

namespace {

constexpr u32 undo_data_end = undo_data::first + undo_data::size;
// Bytes kept free per row of a rectangle beyond its width: the four-byte copy
// of a row's end may reach three bytes further.
constexpr u32 row_reserve = 8;

}  // namespace

// undo_start (0x41a58e): no arguments. Empties the undo area and turns undo
// saving on. Every register kept.
GUEST_FUNCTION(undo_start) {
    mem_write32(replay_words::undo_count, 0);
    mem_write32(replay_words::undo_data_pointer, undo_data::first);
    mem_write32(game_options_block::undo_saving_on, 1);
    guest_return();
}

// undo_restore_all (0x41a5b3): no arguments. Writes the saved bytes back,
// the last entry first, each entry bottom row first and each row right to
// left, walking back from the data pointer; then undo saving is off. The
// entries and the data pointer stay, so a second call writes the same bytes
// again. All registers but EAX kept.
GUEST_FUNCTION(undo_restore_all) {
    // 1.
    u32 read = mem_read32(replay_words::undo_data_pointer);
    for (i32 k = static_cast<i32>(mem_read32(replay_words::undo_count)) - 1; k >= 0; --k) {
        const u32 entry = undo_entry::at(static_cast<u32>(k));
        const u32 target = mem_read32(entry + undo_entry::target);
        const i32 width = static_cast<i32>(mem_read32(entry + undo_entry::width));
        const u32 pitch = mem_read32(entry + undo_entry::target_pitch);
        for (i32 row = static_cast<i32>(mem_read32(entry + undo_entry::height)) - 1; row >= 0; --row) {
            const u32 row_start = target + static_cast<u32>(row) * pitch;
            for (i32 byte = width - 1; byte >= 0; --byte) {
                --read;
                mem_write8(row_start + static_cast<u32>(byte), mem_read8(read));
                back_edge();
            }
            back_edge();
        }
        back_edge();
    }
    mem_write32(game_options_block::undo_saving_on, 0);  // 2.
    guest_return();
}

// undo_save_rect (0x41a65c): EAX = source address, EDX = target address of
// the rectangle's top-left byte, EBX = width, ECX = height; stack: the source
// row length (nearest the return address), then the target row length; both
// removed. Keeps an entry and the rectangle's target bytes, rows one after
// the other. When 256 entries are kept or fewer than (width + 8) x height
// bytes are left, nothing is kept: undo saving goes off and the replay is
// withdrawn, EDX = 0. ESI, EDI, EBP kept; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(undo_save_rect) {
    const u32 source = regs.eax, target = regs.edx, width = regs.ebx, height = regs.ecx;
    const u32 source_pitch = mem_read32(regs.esp + 4), target_pitch = mem_read32(regs.esp + 8);
    // 1.
    const i32 count = static_cast<i32>(mem_read32(replay_words::undo_count));
    if (count > static_cast<i32>(undo_entry::count) - 1 ||
        undo_data_end - (width + row_reserve) * height < mem_read32(replay_words::undo_data_pointer)) {
        mem_write32(round_globals_block::replay_event_count, 0);
        mem_write32(round_globals_block::replay_recording, 0);
        mem_write32(game_options_block::undo_saving_on, 0);
        regs.edx = 0;
        guest_return(8);
        return;
    }
    // 2.
    const u32 entry = undo_entry::at(static_cast<u32>(count));
    mem_write32(entry + undo_entry::target, target);
    mem_write32(entry + undo_entry::width, width);
    mem_write32(entry + undo_entry::source, source);
    mem_write32(entry + undo_entry::height, height);
    mem_write32(entry + undo_entry::source_pitch, source_pitch);
    mem_write32(entry + undo_entry::target_pitch, target_pitch);
    mem_write32(replay_words::undo_count, static_cast<u32>(count + 1));
    // 3.
    for (i32 r = 0; r < static_cast<i32>(height); ++r) {
        const u32 row = target + static_cast<u32>(r) * target_pitch;
        const u32 data = mem_read32(replay_words::undo_data_pointer);
        for (i32 offset = 0; offset < static_cast<i32>(width); offset += 4) {
            mem_write32(data + static_cast<u32>(offset), mem_read32(row + static_cast<u32>(offset)));
            back_edge();
        }
        mem_write32(replay_words::undo_data_pointer, data + width);
        back_edge();
    }
    guest_return(8);
}

}  // namespace krnx
