// PC speaker chunks of a sound file: one tone pattern each, its steps kept
// in sound_arena and entered in speaker_pattern_table under the index of its
// name.
#include "player/sound/entries.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_file_reading.h"
#include "player/sound/speaker_pattern.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
constexpr u32 largest_step_count = 0x3FFFFFFF;  // n x 4 bytes within 32 bits
}

// player_speaker_load_sound_file (0x40dd50): EAX = stream at the chunk's
// first byte. The first load empties the pattern table. EAX = 0 (loaded, a
// pattern of that name already there, or the arena exhausted and the entry
// left empty), -3 for a short or foreign header or a pattern without steps
// or with its loop outside them (nothing entered then), or the name table's
// failure. Keeps all but EAX. Calls rt_fread, rt_strncmp,
// player_sound_lookup_name, player_sound_arena_alloc.
GUEST_FUNCTION(player_speaker_load_sound_file) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    regs.esi = regs.eax;
    regs.esp -= speaker_file_header::size;
    const u32 header = regs.esp;
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.esp += speaker_file_header::size;
        regs.edi = pop32();
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    // 1.
    if (mem_read32(speaker_table_uncleared) != 0) {
        for (u32 i = 0; i < speaker_pattern_table::count; ++i) {
            mem_write32(speaker_pattern_table::at(i) + speaker_pattern::first_step, 0);
            back_edge();
        }
        mem_write32(speaker_table_uncleared, 0);
    }
    // 2.
    if (!read_whole_item(header, speaker_file_header::size, regs.esi, player_speaker_load_sound_file_address))
        return leave(static_cast<u32>(-3));
    // 3.
    if (!signature_equals(header, speaker_file_header::signature, player_speaker_load_sound_file_address))
        return leave(static_cast<u32>(-3));
    const i32 n = static_cast<i32>(mem_read32(header + speaker_file_header::step_count));
    const i32 loop = static_cast<i32>(mem_read32(header + speaker_file_header::loop_index));
    if (n < 1 || n > static_cast<i32>(largest_step_count) || loop < 0 || loop >= n) return leave(static_cast<u32>(-3));
    // 4.
    end_sound_name_field(header + speaker_file_header::name);
    regs.eax = header + speaker_file_header::name;
    guest_call(player_sound_lookup_name, player_speaker_load_sound_file_address);
    if (static_cast<i32>(regs.eax) < 0) return leave(regs.eax);
    const u32 entry = speaker_pattern_table::at(regs.eax);
    // 5.
    if (mem_read32(entry + speaker_pattern::first_step) != 0) return leave(0);
    // 6.
    regs.eax = speaker_file_header::label;
    regs.edx = 4 * static_cast<u32>(n);
    guest_call(player_sound_arena_alloc, player_speaker_load_sound_file_address);
    if (regs.eax == 0) return leave(0);
    regs.edi = regs.eax;
    // 7.
    mem_write32(entry + speaker_pattern::first_step, regs.edi);
    mem_write32(entry + speaker_pattern::loop_start, regs.edi + 4 * static_cast<u32>(loop));
    mem_write32(entry + speaker_pattern::end, regs.edi + 4 * static_cast<u32>(n));
    mem_write32(entry + speaker_pattern::pitch_scale, mem_read32(header + speaker_file_header::pitch_scale));
    // 8.
    regs.eax = regs.edi;
    regs.edx = 4;
    regs.ebx = static_cast<u32>(n);
    regs.ecx = regs.esi;
    guest_call(rt_fread, player_speaker_load_sound_file_address);
    // 9.
    leave(0);
}

}  // namespace zuzi
