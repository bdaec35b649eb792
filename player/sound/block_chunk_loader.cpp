// Block chunks of a sound file: each kept whole, header included, in
// sound_arena and entered in sound_block_table under the index of its name
// in name_table_b.
#include "player/sound/entries.h"
#include "player/sound/sound_block_table.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_file_reading.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
constexpr u32 locals = block_chunk_header::size + 8;  // the header, the chunk's start and its block
}

// player_sound_load_block (0x4119a0): EAX = stream at the chunk's first
// byte. EAX = 0 (loaded; a second chunk of a name replaces the entry), -3
// (short or foreign header, a count above 32 or a negative length, nothing
// entered then), -4 (arena exhausted or the chunk cut short) or the name
// table's failure. Keeps the rest. Calls rt_ftell, rt_fread, rt_strncmp,
// player_sound_lookup_name_b, player_sound_arena_alloc, rt_fseek.
GUEST_FUNCTION(player_sound_load_block) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    regs.esp -= locals;
    const u32 header = regs.esp, start = regs.esp + block_chunk_header::size, block = start + 4;
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.esp += locals;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    // 1.
    regs.eax = regs.esi;
    guest_call(rt_ftell, player_sound_load_block_address);
    mem_write32(start, regs.eax);
    // 2.
    if (!read_whole_item(header, block_chunk_header::size, regs.esi, player_sound_load_block_address))
        return leave(static_cast<u32>(-3));
    // 3.
    if (!signature_equals(header, block_chunk_header::signature, player_sound_load_block_address))
        return leave(static_cast<u32>(-3));
    // 4.
    if (static_cast<i32>(mem_read32(header + block_chunk_header::count)) >
        static_cast<i32>(block_chunk_header::highest_count))
        return leave(static_cast<u32>(-3));
    const u32 length = mem_read32(header + sound_chunk_header::length);
    if (static_cast<i32>(length) < 0) return leave(static_cast<u32>(-3));
    // 5.
    end_sound_name_field(header + block_chunk_header::name);
    regs.eax = header + block_chunk_header::name;
    guest_call(player_sound_lookup_name_b, player_sound_load_block_address);
    if (static_cast<i32>(regs.eax) < 0) return leave(regs.eax);
    regs.edi = regs.eax;
    // 6.
    regs.eax = block_chunk_header::label;
    regs.edx = length;
    guest_call(player_sound_arena_alloc, player_sound_load_block_address);
    if (regs.eax == 0) return leave(static_cast<u32>(-4));
    mem_write32(block, regs.eax);
    // 7.
    regs.eax = regs.esi;
    regs.edx = mem_read32(start);
    regs.ebx = 0;
    guest_call(rt_fseek, player_sound_load_block_address);
    if (!read_whole_item(mem_read32(block), length, regs.esi, player_sound_load_block_address))
        return leave(static_cast<u32>(-4));
    // 8.
    mem_write32(sound_block_table::first + sound_block_table::entry_size * regs.edi, mem_read32(block));
    leave(0);
}

}  // namespace zuzi
