// Gravis UltraSound voice pairs: each logical voice v plays on card voices v
// (pan 15) and v + 8 (pan 0). Both get the same addresses, frequency and
// start command; the stereo position lies only in their two volume levels.
#include "game/sound/entries.h"
#include "game/sound/gus_register_calls.h"
#include "game/sound/gus_state.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 pair_offset = 8;

using gus_calls::write16;
using gus_calls::write8;

// A DRAM byte address in the card's format for the register pairs 02h/03h,
// 04h/05h and 0Ah/0Bh: bits 7-22 in the high register, bits 0-6 in bits
// 9-15 of the low one, whose fraction stays 0.
u32 address_high(u32 address) { return static_cast<u32>(static_cast<i32>(address) >> 7) & 0xFFFF; }
u32 address_low(u32 address) { return (address & 0x7F) << 9; }

void write_address(u32 voice, u8 high_register, u32 address, u32 caller) {
    write16(voice, high_register, address_high(address), caller);
    write16(voice, static_cast<u8>(high_register + 1), address_low(address), caller);
}
}  // namespace

// 0x429a7a. EAX voice v, EDX rate F in Hz: frequency control 2 x ((F << 9)
// + R / 2) / R for R = gus_output_rate, signed, to voices v and v + 8. EAX,
// EDX changed. Callee: gus_write16.
GUEST_FUNCTION(gus_set_frequency) {
    push_registers({ebx});
    const u32 voice = regs.eax;
    // 1.
    const i32 rate = static_cast<i32>(mem_read32(gus_state::gus_output_rate));
    const i32 dividend = static_cast<i32>((regs.edx << 9) + static_cast<u32>(rate >> 1));
    // 2.
    const u32 control = static_cast<u32>(guest_idiv(dividend, rate)) * 2;
    // 3.
    write16(voice, gus_register::frequency_control, control, gus_set_frequency_address);
    write16(voice + pair_offset, gus_register::frequency_control, control, gus_set_frequency_address);
    pop_registers({ebx});
    guest_return();
}

// 0x429abc. EAX voice v, EDX level of v, EBX level of v + 8 (0-255; a
// negative level leaves that voice alone): each level becomes the card's
// logarithmic current volume, exponent in bits 12-15 and mantissa in bits
// 4-11. EAX, EBX, EDX changed. Callee: gus_write16.
GUEST_FUNCTION(gus_set_volumes) {
    push_registers({ecx});
    const u32 voice = regs.eax;
    const u32 levels[2] = {regs.edx, regs.ebx};
    for (u32 side = 0; side < 2; ++side) {
        const i32 level = static_cast<i32>(levels[side]);
        if (level < 0) continue;
        // 1.
        i32 mantissa = mul_wrapping(level, 0x7F8000) >> 8;
        // 2.
        regs.ecx = 0;
        while (mantissa > 255) {
            mantissa >>= 1;
            ++regs.ecx;
            back_edge();
        }
        // 3.
        write16(voice + side * pair_offset, gus_register::current_volume,
                regs.ecx << 12 | static_cast<u32>(mantissa) << 4, gus_set_volumes_address);
    }
    pop_registers({ecx});
    guest_return();
}

// 0x429b44. EAX voice v, EDX sample start, EBX sample end, ECX rate in Hz
// (negative: frequency left alone); stack, removed on return: the loop
// start, a word not read, the level of v, the level of v + 8. The pair is
// stopped, given the sample's DRAM addresses (guest address minus
// gus_sample_base; a loop start at the end or at DRAM 0 means no loop) and
// its volumes, then started when its bit of gus_voice_enable_mask is set.
// EAX, EBX, ECX, EDX changed. Callees: gus_write8, gus_set_frequency,
// gus_write16, gus_set_volumes.
GUEST_FUNCTION(gus_start_voice) {
    const u32 loop_argument = regs.esp + 4;
    const u32 level_argument = regs.esp + 12;
    const u32 pair_level_argument = regs.esp + 16;
    const u32 voice = regs.eax;
    const u32 rate = regs.ecx;
    // 1.
    const u32 base = mem_read32(gus_state::gus_sample_base);
    const u32 start = regs.edx - base;
    const u32 end = regs.ebx - base;
    mem_write32(loop_argument, mem_read32(loop_argument) - base);
    // 2.
    write8(voice, gus_register::voice_control, 2, gus_start_voice_address);
    write8(voice + pair_offset, gus_register::voice_control, 2, gus_start_voice_address);
    // 3.
    if (static_cast<i32>(rate) >= 0) {
        regs.eax = voice;
        regs.edx = rate;
        guest_call(gus_set_frequency, gus_start_voice_address);
    }
    // 4.
    if (mem_read32(loop_argument) == end) mem_write32(loop_argument, 0);
    const u32 loop = mem_read32(loop_argument);
    // 5. The loop start goes one byte early.
    const u32 loop_address = loop != 0 ? loop - 1 : start;
    write_address(voice, gus_register::loop_start_high, loop_address, gus_start_voice_address);
    write_address(voice + pair_offset, gus_register::loop_start_high, loop_address, gus_start_voice_address);
    // 6. and 7.
    const u32 last = end - 1;
    for (u32 side = 0; side < 2; ++side) {
        write_address(voice + side * pair_offset, gus_register::end_high, last, gus_start_voice_address);
        write_address(voice + side * pair_offset, gus_register::current_high, start, gus_start_voice_address);
    }
    // 8.
    regs.eax = voice;
    regs.edx = mem_read32(level_argument);
    regs.ebx = mem_read32(pair_level_argument);
    guest_call(gus_set_volumes, gus_start_voice_address);
    // 9.
    if (mem_read32(gus_state::gus_voice_enable_mask) >> (voice & 31) & 1) {
        const u32 mode = loop != 0 ? 8 : 0;
        write8(voice, gus_register::voice_control, mode, gus_start_voice_address);
        write8(voice + pair_offset, gus_register::voice_control, mode, gus_start_voice_address);
    }
    // 10.
    guest_return(16);
}

}  // namespace krnx
