// The software mixer: the voices of a mixer instance rendered chunk by chunk
// into one stream of 8-bit samples through the instance's volume table, the
// tick routine called each time its time has run out, so that each chunk
// ends where the tick is due. Within a chunk every voice is rendered by one
// of the hand-unrolled mix loops (voice 0 stores, the others add modulo
// 256, without clipping) and then moved on by advance_voice, which applies
// segment ends and loops once per chunk: inside a chunk a voice reads on
// past its segment's end. The loops patch the integer part of the step into
// eight immediates of their own code and read them back at every sample.
#include "host/core/guest_arithmetic.h"
#include "host/core/string_ops.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_loop_code.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/mixer_volume_table.h"

namespace zuzi {

namespace {

using mixer_loop_code::group;
using mixer_voice::fraction_bits;

constexpr i32 default_tick_time = 1310;  // 1/65536 s, just under 1/50 s, without a tick routine
constexpr u32 pushed_registers = 32;     // the eight general registers of push_all

// How a loop puts an entry into the output.
enum class mix_output { store, add };

// The mix loop over the voice's current segment: EAX = the segment's first
// byte, EDX = the first output byte, EBX = position, ECX = step; on the
// stack the sample count n and, nearest the return address, the volume row
// (both removed). Every general register comes back; DF is left clear.
void mix_voice(const u32 (&immediates)[group], mix_output output, u32 stride) {
    push_all();
    const u32 row = mem_read32(regs.esp + pushed_registers + 4);
    const u32 n = mem_read32(regs.esp + pushed_registers + 8);
    // 1.
    regs.df = 0;
    const u32 start = regs.eax;
    u32 position = regs.ebx;
    const u32 step = regs.ecx;
    regs.edi = regs.edx;
    // 2.
    for (u32 k = n % group; k != 0; --k) {
        const u8 entry = mem_read8(row + mem_read8(start + (position >> fraction_bits)));
        if (output == mix_output::add) {
            mem_write8(regs.edi, mem_read8(regs.edi) + entry);
            regs.edi += stride;
        } else {
            set_lo8(regs.eax, entry);
            stos(1, 0);
            regs.edi += stride - 1;
        }
        position += step;
        back_edge();
    }
    // 3.
    if (n >= group) {
        // 3.1.
        u32 pointer = start + (position >> fraction_bits);
        u32 fraction = position << (32 - fraction_bits);
        const u32 fraction_step = step << (32 - fraction_bits);
        for (u32 k = 0; k < group; ++k) mem_write8(immediates[k], lo8(step >> fraction_bits));
        for (u32 g = n / group; g != 0; --g) {
            // 3.2.
            for (u32 k = 0; k < group; ++k) {
                const u32 b = mem_read8(pointer);
                const u32 sum = fraction + fraction_step;
                const u32 carry = sum < fraction ? 1 : 0;
                fraction = sum;
                pointer += static_cast<u32>(static_cast<i8>(mem_read8(immediates[k]))) + carry;
                const u8 entry = mem_read8(row + b);
                const u32 at = regs.edi + stride * k;
                mem_write8(at, output == mix_output::add ? mem_read8(at) + entry : entry);
            }
            // 3.3.
            regs.edi += group * stride;
            back_edge();
        }
    }
    // 4.
    pop_all();
    guest_return(8);
}

}  // namespace

// mix_voice_store (0x40a1d8): EAX = start of the voice's current segment,
// EDX = output, EBX = position, ECX = step; stack: n, then the volume row
// (removed). n output bytes from EDX on hold the row's entries of the
// bytes the voice passes. Keeps every general register; DF clear.
GUEST_FUNCTION(mix_voice_store) { mix_voice(mixer_loop_code::store_steps, mix_output::store, 1); }

// mix_voice_add (0x40a2b9): the same, each entry added to its output byte
// modulo 256.
GUEST_FUNCTION(mix_voice_add) { mix_voice(mixer_loop_code::add_steps, mix_output::add, 1); }

// mix_voice_store_stride2 (0x40a39c): as mix_voice_store into every second
// output byte (2n bytes from EDX on, the odd ones untouched).
GUEST_FUNCTION(mix_voice_store_stride2) { mix_voice(mixer_loop_code::stride2_steps, mix_output::store, 2); }

// advance_voice (0x40a970): EAX = mixer_voice, EDX = samples just mixed.
// The position moved on by step x EDX; at or past the segment's end the
// voice goes on in segment 1 at the overshoot modulo the loop's length,
// its fraction kept. Keeps EBX, ECX, ESI, EDI, EBP; EAX = the position,
// EDX = the segment.
GUEST_FUNCTION(advance_voice) {
    const u32 voice = regs.eax;
    // 1.
    u32 segment = mem_read8(voice + mixer_voice::segment);
    u32 p = mem_read32(voice + mixer_voice::position) + mem_read32(voice + mixer_voice::step) * regs.edx;
    // 2.
    const u32 length = mem_read32(voice + mixer_voice::segment_end + 4 * segment) -
                       mem_read32(voice + mixer_voice::segment_start + 4 * segment);
    const i32 over = static_cast<i32>((p >> fraction_bits) - length);
    // 3.
    if (over >= 0) {
        segment = 1;
        const i32 loop_length = static_cast<i32>(mem_read32(voice + mixer_voice::segment_end + 4) -
                                                 mem_read32(voice + mixer_voice::segment_start + 4));
        const i32 into_loop = over - guest_idiv(over, loop_length) * loop_length;
        p = static_cast<u32>(into_loop) << fraction_bits | (p & mixer_voice::fraction_mask);
    }
    // 4.
    mem_write8(voice + mixer_voice::segment, segment);
    mem_write32(voice + mixer_voice::position, p);
    regs.eax = p;
    regs.edx = segment;
    guest_return();
}

// player_mix_voices (0x40a9e0): EAX = mixer_instance, EDX = output buffer,
// EBX = samples to produce (0 or negative: none), ECX = tick routine (0 =
// none); stack: the instance's volume table (removed). Mixes every voice of
// the instance chunk by chunk, each chunk ending where the tick is due; the
// tick routine runs (through the entry table, EAX = instance, EBX =
// time_to_tick, its EAX added to time_to_tick) whenever time_to_tick is
// below 1 before a chunk, else 1310 is added. Keeps ESI, EDI, EBP. Calls
// mix_voice_store for voice 0, mix_voice_add for the others, advance_voice
// after each.
GUEST_FUNCTION(player_mix_voices) {
    // 1.
    if (static_cast<i32>(regs.ebx) <= 0) {
        guest_return(4);
        return;
    }
    const u32 table = mem_read32(regs.esp + 4);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    const u32 instance = regs.eax;
    const u32 tick_routine = regs.ecx;
    const u32 time_field = instance + mixer_instance::time_to_tick;
    u32 output = regs.edx;
    i32 remaining = static_cast<i32>(regs.ebx);
    // 2.
    while (remaining > 0) {
        // 2.1.
        if (static_cast<i32>(mem_read32(time_field)) < 1) {
            if (tick_routine != 0) {
                regs.eax = instance;
                regs.ebx = mem_read32(time_field);
                guest_call_indirect(tick_routine, player_mix_voices_address);
                mem_write32(time_field, mem_read32(time_field) + regs.eax);
            } else {
                mem_write32(time_field, mem_read32(time_field) + default_tick_time);
            }
        }
        // 2.2.
        const u32 rate = mem_read32(instance + mixer_instance::rate);
        i32 chunk = static_cast<i32>(mem_read32(time_field) * rate) >> 16;
        if (chunk < 1) chunk = 1;
        if (chunk > remaining) chunk = remaining;
        // 2.3.
        const i32 voice_count = static_cast<i32>(mem_read32(instance + mixer_instance::voice_count));
        for (i32 i = 0; i < voice_count; ++i) {
            const u32 voice = mixer_instance::voice(instance, static_cast<u32>(i));
            const u32 segment = mem_read8(voice + mixer_voice::segment);
            push32(static_cast<u32>(chunk));
            push32(mixer_volume_table::row(table, mem_read8(voice + mixer_voice::volume)));
            regs.eax = mem_read32(voice + mixer_voice::segment_start + 4 * segment);
            regs.edx = output;
            regs.ebx = mem_read32(voice + mixer_voice::position);
            regs.ecx = mem_read32(voice + mixer_voice::step);
            guest_call(i == 0 ? mix_voice_store : mix_voice_add, player_mix_voices_address);
            regs.eax = voice;
            regs.edx = static_cast<u32>(chunk);
            guest_call(advance_voice, player_mix_voices_address);
            back_edge();
        }
        // 2.4.
        remaining -= chunk;
        const i32 passed = guest_idiv(shl_wrapping(chunk, 16), static_cast<i32>(rate));
        mem_write32(time_field, mem_read32(time_field) - static_cast<u32>(passed));
        output += static_cast<u32>(chunk);
        back_edge();
    }
    // 3.
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return(4);
}

}  // namespace zuzi
