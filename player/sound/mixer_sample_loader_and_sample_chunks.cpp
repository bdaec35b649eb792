// Sample chunks for the software mixer: each sample kept in sound_arena as
// a mixer sample block (record, samples, 1024-byte tail), entered in
// mixer_sample_table under the index of its name; packed samples decoded
// in place.
#include "host/core/guest_arithmetic.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_sample_record.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_file_reading.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
namespace record = mixer_sample_record;
constexpr u32 locals = sample_chunk_header::size + 4;  // the header and the running byte
constexpr u32 no_loop_period = 1;
constexpr i32 largest_length = 0x7FFFFFFF - static_cast<i32>(record::block_extra);  // the block's size a positive i32

// DAC entry 0 while raster_colour_flag is set.
void loader_colour(u8 red, u8 green, u8 blue) {
    if (mem_read32(raster_colour_flag) == 0) return;
    push32(regs.ebx);
    push32(regs.ecx);
    regs.eax = 0;
    regs.edx = red;
    regs.ebx = green;
    regs.ecx = blue;
    guest_call(set_raster_colour, player_mixer_load_sound_file_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
}
}  // namespace

// fill_sample_tail (0x40ab00): EAX = source, EDX = destination, EBX =
// period, ECX = count; destination[i] = source[i mod period] (signed) for i
// below the count. A period of 0 with a count above 0 is a divide error.
// Changes EAX, EBX, ECX, EDX; keeps ESI, EDI, EBP.
GUEST_FUNCTION(fill_sample_tail) {
    const i32 count = static_cast<i32>(regs.ecx);
    const i32 period = static_cast<i32>(regs.ebx);
    for (i32 i = 0; i < count; ++i) {
        mem_write8(regs.edx + static_cast<u32>(i), mem_read8(regs.eax + static_cast<u32>(guest_irem(i, period))));
        back_edge();
    }
    regs.ecx = 0;
    guest_return();
}

// player_mixer_load_sound_file (0x40ab40): EAX = stream at the chunk's first
// byte, EDX = packed flag. EAX = 0 (loaded, or a sample of that name already
// there), -3 (short or foreign header, a negative length, one whose block
// would pass 31 bits, or a loop start outside 0..length, nothing entered then; or the data cut short), -4 (arena
// exhausted) or the name table's failure. DAC entry 0 yellow meanwhile while
// raster_colour_flag is set. Changes EDX; keeps the rest. Calls rt_fread,
// rt_strncmp, player_sound_lookup_name, player_sound_arena_alloc,
// decode_delta4_samples, fill_sample_tail, set_raster_colour.
GUEST_FUNCTION(player_mixer_load_sound_file) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    regs.esp -= locals;
    const u32 header = regs.esp, running_byte = regs.esp + sample_chunk_header::size;
    const auto leave = [](u32 result) {
        loader_colour(0, 0, 0);
        regs.eax = result;
        regs.esp += locals;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    // 1.
    loader_colour(63, 63, 0);
    // 2.
    constexpr u32 caller = player_mixer_load_sound_file_address;
    if (!read_whole_item(header, sample_chunk_header::size, regs.esi, caller)) return leave(static_cast<u32>(-3));
    // 3.
    if (!signature_equals(header, sample_chunk_header::signature_1, caller) &&
        !signature_equals(header, sample_chunk_header::signature_2, caller))
        return leave(static_cast<u32>(-3));
    const i32 length = static_cast<i32>(mem_read32(header + sample_chunk_header::sample_count));
    const i32 loop_start = static_cast<i32>(mem_read32(header + sample_chunk_header::loop_start));
    if (length < 0 || length > largest_length || loop_start < 0 || loop_start > length)
        return leave(static_cast<u32>(-3));
    // 4.
    end_sound_name_field(header + sample_chunk_header::name);
    regs.eax = header + sample_chunk_header::name;
    guest_call(player_sound_lookup_name, player_mixer_load_sound_file_address);
    if (static_cast<i32>(regs.eax) < 0) return leave(regs.eax);
    regs.ebp = mixer_sample_table::first + mixer_sample_table::entry_size * regs.eax;
    // 5.
    if (mem_read32(regs.ebp) != 0) return leave(0);
    // 6.
    regs.eax = sample_chunk_header::label;
    regs.edx = static_cast<u32>(length) + record::block_extra;
    guest_call(player_sound_arena_alloc, player_mixer_load_sound_file_address);
    if (regs.eax == 0) return leave(static_cast<u32>(-4));
    const u32 block = regs.eax;
    // 7.
    const u32 data = block + record::size;
    if (regs.edi != 0) {
        mem_write8(running_byte, 0);
        const u32 half = static_cast<u32>((length + 1) / 2);
        if (!read_whole_item(data + half, half, regs.esi, caller)) return leave(static_cast<u32>(-3));
        regs.eax = data;
        regs.edx = data + half;
        regs.ebx = static_cast<u32>(length);
        regs.ecx = running_byte;
        guest_call(decode_delta4_samples, player_mixer_load_sound_file_address);
    } else if (!read_whole_item(data, static_cast<u32>(length), regs.esi, caller)) {
        return leave(static_cast<u32>(-3));
    }
    // 8.
    const u32 end = data + static_cast<u32>(length);
    // 9.
    const bool looped = loop_start != length;
    const u32 loop = data + static_cast<u32>(loop_start);
    regs.eax = looped ? loop : data;
    regs.edx = end;
    regs.ebx = looped ? static_cast<u32>(length - loop_start) : no_loop_period;
    regs.ecx = record::tail_size;
    guest_call(fill_sample_tail, player_mixer_load_sound_file_address);
    mem_write32(block + record::sample_start, data);
    mem_write32(block + record::sample_end, end);
    mem_write32(block + record::loop_start, looped ? loop : end);
    mem_write32(block + record::loop_end, looped ? end : end + 1);
    // 10.
    mem_write32(regs.ebp, block);
    // 11.
    leave(0);
}

}  // namespace zuzi
