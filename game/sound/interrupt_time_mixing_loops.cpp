// The interrupt-time mixing loops: one voice into a mix area of 16-bit
// sums, stereo (two words a frame) or mono (one). On entry a loop patches
// the voice's parameters into the immediates of its own code and picks store
// (the area's first voice) or add by the opcode byte of its stores; every
// frame then reads those bytes back from the code. A first voice that ends
// early zeroes the rest of the area; a voice with a loop start goes on there.
// The two markers around the loops bound the region sound_init locks.
#include "game/sound/entries.h"
#include "game/sound/mixer_code.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/log.h"

namespace krnx {

namespace {
// One channel of a frame: its volume row immediate, its store's opcode byte
// and instruction, and the voice array whose volume picks the row.
struct mix_channel {
    u32 row, opcode, store, volume_array;
};

// Where one loop keeps its immediates.
struct mix_layout {
    u32 area_end, fraction_step, position_step, sample_end, loop_start;
    u32 channel_count;
    mix_channel channels[2];
};

constexpr mix_layout stereo_layout = {
    mixer_code::stereo::area_end,
    mixer_code::stereo::fraction_step,
    mixer_code::stereo::position_step,
    mixer_code::stereo::sample_end,
    mixer_code::stereo::loop_start,
    2,
    {{mixer_code::stereo::row_a, mixer_code::stereo::store_a_opcode, mixer_code::stereo::store_a,
      voice_table::volume_a},
     {mixer_code::stereo::row_b, mixer_code::stereo::store_b_opcode, mixer_code::stereo::store_b,
      voice_table::volume_b}},
};

constexpr mix_layout mono_layout = {
    mixer_code::mono::area_end,
    mixer_code::mono::fraction_step,
    mixer_code::mono::position_step,
    mixer_code::mono::sample_end,
    mixer_code::mono::loop_start,
    1,
    {{mixer_code::mono::row, mixer_code::mono::store_opcode, mixer_code::mono::store, voice_table::volume}, {}},
};

// Stores or adds w into the word at `word` as the patched opcode byte says.
inline void store_or_add(const mix_channel& channel, u32 word, u32 w) {
    const u8 opcode = mem_read8(channel.opcode);
    if (opcode == mixer_code::store_opcode)
        mem_write16(word, w);
    else if (opcode == mixer_code::add_opcode)
        mem_write16(word, mem_read16(word) + w);
    else
        unimplemented(channel.store, "patched opcode");
}

// EAX voice, EBX area start, ECX area end, EDX 0 for the area's first voice.
// Every register and the flags come back unchanged.
template <const mix_layout& layout>
void mix_voice() {
    // 1.
    push32(pushf_value());
    push_all();
    const u32 voice = regs.eax;
    u32 area = regs.ebx;
    constexpr u32 frame_bytes = 2 * layout.channel_count;
    // 2.
    const u8 opcode = regs.edx == 0 ? mixer_code::store_opcode : mixer_code::add_opcode;
    const u32 step = mem_read32(voice_table::at(voice_table::step, voice));
    mem_write32(layout.area_end, regs.ecx);
    for (u32 c = 0; c < layout.channel_count; ++c) mem_write8(layout.channels[c].opcode, opcode);
    for (u32 c = 0; c < layout.channel_count; ++c)
        mem_write32(layout.channels[c].row,
                    volume_tables::row(mem_read32(voice_table::at(layout.channels[c].volume_array, voice))));
    mem_write32(layout.fraction_step, step << 16);
    mem_write32(layout.position_step, step >> 16);
    mem_write32(layout.sample_end, mem_read32(voice_table::at(voice_table::end, voice)));
    mem_write32(layout.loop_start, mem_read32(voice_table::at(voice_table::loop, voice)));
    // 3.
    u32 fraction = mem_read32(voice_table::at(voice_table::fraction, voice));
    u32 position = mem_read32(voice_table::at(voice_table::position, voice));
    // 4.
    for (;;) {
        // 4.1. to 4.3.
        const u32 sample = mem_read8(position);
        for (u32 c = 0; c < layout.channel_count; ++c) {
            const u32 w = mem_read16(mem_read32(layout.channels[c].row) + 2 * sample);
            store_or_add(layout.channels[c], area + 2 * c, w);
        }
        // 4.4.
        const u32 fraction_step = mem_read32(layout.fraction_step);
        const u32 carry = fraction + fraction_step < fraction ? 1 : 0;
        fraction += fraction_step;
        position += mem_read32(layout.position_step) + carry;
        // 4.5.
        if (position >= mem_read32(layout.sample_end)) {
            position = mem_read32(layout.loop_start);
            if (position == 0) {
                if (mem_read8(layout.channels[0].opcode) == mixer_code::store_opcode) {
                    for (u32 word = area + frame_bytes; word < mem_read32(layout.area_end); word += 2) {
                        mem_write16(word, 0);
                        back_edge();
                    }
                }
                break;
            }
        }
        // 4.6.
        area += frame_bytes;
        if (area >= mem_read32(layout.area_end)) break;
        back_edge();
    }
    // 5.
    mem_write32(voice_table::at(voice_table::position, voice), position);
    mem_write32(voice_table::at(voice_table::fraction, voice), fraction);
    // 6.
    pop_all();
    popf_value(pop32());
}
}  // namespace

// 0x42c470 and 0x42c672: the bounds of the mixer region; takes the flag
// image and puts it back.
GUEST_FUNCTION(mixer_region_marker) {
    push32(pushf_value());
    popf_value(pop32());
    guest_return();
}

// 0x42c473. EAX voice, EBX area start, ECX area end (start + 4 x frames), EDX
// 0 for the area's first voice, else non-zero. Keeps every register and flag.
GUEST_FUNCTION(mix_voice_stereo) {
    mix_voice<stereo_layout>();
    guest_return();
}

// 0x42c586. As mix_voice_stereo with one word a frame (ECX = start + 2 x
// frames) at the voice's volume.
GUEST_FUNCTION(mix_voice_mono) {
    mix_voice<mono_layout>();
    guest_return();
}

}  // namespace krnx
