// The sound system's two name tables: a sound's number is the place of its
// name in a table, added at the end when the name is new. sound_name_table
// serves samples and patterns (384 names), name_table_b the blocks (48).
#include "player/sound/entries.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_name_table.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

// EAX = name. The walk of entries 0 .. count - 1 with rt_strcmp; a new name
// is entered at the end, at most its first 31 characters and a zero, the
// count raised first. EAX = its index, or the full code. Keeps EBX, EDX,
// ESI, EDI.
void look_up_name(u32 first, u32 count_address, u32 capacity, u32 full_code, u32 caller) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    regs.ebx = regs.eax;
    regs.edi = 0;
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.edi = pop32();
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    // 2.
    if (static_cast<i32>(mem_read32(count_address)) > 0) {
        regs.esi = first;
        for (;;) {
            regs.eax = regs.esi;
            regs.edx = regs.ebx;
            guest_call(rt_strcmp, caller);
            if (regs.eax == 0) return leave(regs.edi);
            regs.esi += 32;
            regs.edi += 1;
            if (static_cast<i32>(regs.edi) >= static_cast<i32>(mem_read32(count_address))) break;
            back_edge();
        }
    }
    // 3.
    const u32 count = mem_read32(count_address);
    if (static_cast<i32>(count) > static_cast<i32>(capacity - 1)) return leave(full_code);
    // 4.
    mem_write32(count_address, count + 1);
    const u32 entry = first + 32 * count;
    for (u32 i = 0;; ++i) {
        const u8 c = i < sound_name_field_length ? mem_read8(regs.ebx + i) : 0;
        mem_write8(entry + i, c);
        if (c == 0) break;
        back_edge();
    }
    // 5.
    leave(count);
}

}  // namespace

// player_sound_lookup_name (0x40f070): EAX = name; EAX = its index in
// sound_name_table (0-383), entered when new, or -6 when the table is full.
// Keeps all but EAX. Calls rt_strcmp.
GUEST_FUNCTION(player_sound_lookup_name) {
    look_up_name(sound_name_table::first, sound_name_table::count, sound_name_table::capacity, static_cast<u32>(-6),
                 player_sound_lookup_name_address);
}

// player_sound_lookup_name_b (0x40f150): the same over name_table_b (0-47),
// -7 when it is full.
GUEST_FUNCTION(player_sound_lookup_name_b) {
    look_up_name(name_table_b::first, name_table_b::count, name_table_b::capacity, static_cast<u32>(-7),
                 player_sound_lookup_name_b_address);
}

}  // namespace zuzi
