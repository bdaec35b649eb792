// A sample chunk of a sound file loaded into GUS card memory and recorded
// in the sample records under the index of its name: its 48-byte head
// checked, card memory for the data and 32 bytes more taken, the data
// moved, the edges faded and the 32 bytes behind it filled (the loop's
// start repeated for a looping sample, the faded first byte otherwise).
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_sample_record.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

// The frame below the kept registers.
constexpr u32 head_size = 48, frame_flag = 48, frame_loop = 52, frame_length = 56, frame_bytes = 60;
constexpr u32 head_name = 8, head_loop = 40, head_length = 44;
constexpr u32 tail_bytes = 32, buffer_alignment = 256;
constexpr i32 bad_head = -3, no_buffer = -4;

void peek_poke(u32 from, u32 to) {
    regs.eax = from;
    guest_call(player_gus_peek, player_gus_load_sound_file_address);
    regs.edx = regs.eax;
    regs.eax = to;
    guest_call(player_gus_poke, player_gus_load_sound_file_address);
}

void fade(recompiled_fn& routine, u32 start, u32 end) {
    regs.eax = start;
    regs.edx = end;
    guest_call(routine, player_gus_load_sound_file_address);
}

// 0 when the head's first four bytes equal the text at `signature`.
u32 compare_signature(u32 head, u32 signature) {
    regs.eax = head;
    regs.edx = signature;
    regs.ebx = 4;
    guest_call(rt_strncmp, player_gus_load_sound_file_address);
    return regs.eax;
}

// The chunk's load with the frame at ESP; EAX = the result.
u32 load(u32 stream) {
    const u32 head = regs.esp;
    // 2.
    if (mem_read32(gus_driver_state::sample_buffer) == 0) {
        regs.eax = mem_read32(gus_driver_data::sample_buffer_size);
        regs.edx = buffer_alignment;
        guest_call(player_sound_alloc_dma_buffer, player_gus_load_sound_file_address);
        mem_write32(gus_driver_state::sample_buffer, regs.eax);
        if (regs.eax == 0) return static_cast<u32>(no_buffer);
        for (u32 n = 0; n < gus_sample_record::count; ++n) {
            mem_write32(gus_sample_record::at(n) + gus_sample_record::start, 0xFFFFFFFFu);
            back_edge();
        }
    }
    // 3.
    regs.eax = head;
    regs.edx = head_size;
    regs.ebx = 1;
    regs.ecx = stream;
    guest_call(rt_fread, player_gus_load_sound_file_address);
    if (regs.eax != 1) return static_cast<u32>(bad_head);
    // 4.
    if (compare_signature(head, gus_driver_data::sample_signature_1) != 0 &&
        compare_signature(head, gus_driver_data::sample_signature_2) != 0)
        return static_cast<u32>(bad_head);
    // 5.
    regs.eax = head + head_name;
    guest_call(player_sound_lookup_name, player_gus_load_sound_file_address);
    if (static_cast<i32>(regs.eax) < 0) return regs.eax;
    // 6.
    const u32 record = gus_sample_record::at(regs.eax);
    if (static_cast<i32>(mem_read32(record + gus_sample_record::start)) >= 0) return 0;
    // 7.
    const i32 loop = static_cast<i32>(mem_read32(head + head_loop));
    const i32 length = static_cast<i32>(mem_read32(head + head_length));
    mem_write32(head + frame_loop, static_cast<u32>(loop));
    mem_write32(head + frame_length, static_cast<u32>(length));
    const u8 mode = loop == length ? 0 : 8;
    mem_write8(record + gus_sample_record::mode, mode);
    // 8.
    regs.eax = static_cast<u32>(length) + tail_bytes;
    guest_call(player_gus_alloc_memory, player_gus_load_sound_file_address);
    if (static_cast<i32>(regs.eax) < 0) return regs.eax;
    const u32 start = regs.eax, loop_start = start + static_cast<u32>(loop), end = start + static_cast<u32>(length);
    mem_write32(record + gus_sample_record::start, start);
    mem_write32(record + gus_sample_record::loop_start, loop_start);
    mem_write32(record + gus_sample_record::end, end);
    // 9.
    regs.eax = stream;
    regs.edx = start;
    regs.ebx = static_cast<u32>(length);
    regs.ecx = mem_read32(head + frame_flag);
    guest_call(player_gus_load_samples, player_gus_load_sound_file_address);
    // 10.
    if (mem_read8(record + gus_sample_record::mode) & 8) {
        fade(player_gus_fade_in, start, loop_start);
        const i32 loop_length = length - loop;  // not 0: the sample loops
        for (i32 i = 0; i < static_cast<i32>(tail_bytes); ++i) {
            peek_poke(loop_start + static_cast<u32>(i % loop_length), end + static_cast<u32>(i));
            back_edge();
        }
    } else {
        fade(player_gus_fade_in, start, end);
        fade(player_gus_fade_out, start, end);
        for (u32 i = 0; i < tail_bytes; ++i) {
            peek_poke(start, end + i);
            back_edge();
        }
    }
    // 11.
    return 1;
}

}  // namespace

// player_gus_load_sound_file (0x40d290): EAX = open stream at a sample
// chunk, EDX = 0 for 8-bit data, else 4-bit delta data. EAX = 1 loaded, 0
// the name is loaded already, -3 a bad or short head, -4 no transfer
// buffer, or the negative result of player_sound_lookup_name or
// player_gus_alloc_memory. EDX changed; keeps EBX, ECX, ESI, EDI, EBP.
// Calls player_sound_alloc_dma_buffer, rt_fread, rt_strncmp,
// player_sound_lookup_name, player_gus_alloc_memory, player_gus_load_samples,
// player_gus_fade_in, player_gus_fade_out, player_gus_peek, player_gus_poke.
GUEST_FUNCTION(player_gus_load_sound_file) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    regs.esp -= frame_bytes;
    mem_write32(regs.esp + frame_flag, regs.edx);
    regs.eax = load(regs.esi);
    regs.esp += frame_bytes;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
