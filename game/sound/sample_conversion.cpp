// convert_sound_bank: a whole bank from one rate to another, stepping through
// the source data in 8.8 fixed point and taking the byte it lands on, the
// offset tables rescaled by the same step, the rest of the destination's data
// area cleared, and the new rate recorded for play_sound.
#include "game/sound/entries.h"
#include "host/core/guest_arithmetic.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"

namespace krnx {

// 0x42b51e. EAX source bank, EDX destination bank, EBX source bytes
// (header included), ECX source rate; stack: destination rate, removed on
// return. EAX = the destination rate. Only whole seconds of the source are
// converted. Keeps ESI, EDI, EBP; EBX, ECX, EDX changed.
GUEST_FUNCTION(convert_sound_bank) {
    const u32 source = regs.eax, destination = regs.edx;
    const i32 source_rate = static_cast<i32>(regs.ecx);
    const i32 rate = static_cast<i32>(mem_read32(regs.esp + 4));
    // 1.
    const i32 step = guest_idiv(shl_wrapping(source_rate, 8), rate);
    // 2.
    const i32 seconds = guest_idiv(static_cast<i32>(regs.ebx - sound_bank::data), source_rate);
    const u32 count = static_cast<u32>(seconds) * static_cast<u32>(rate);
    // 3.
    for (u32 word = 0; word < sound_bank::header_words; ++word) {
        const i32 offset = static_cast<i32>(mem_read32(source + 4 * word) << 8);
        mem_write32(destination + 4 * word, static_cast<u32>(guest_idiv(offset, step)));
        back_edge();
    }
    // 4.
    const u32 from = source + sound_bank::data, to = destination + sound_bank::data;
    u32 position = 0;
    for (u32 k = 0; static_cast<i32>(k) < static_cast<i32>(count); ++k) {
        mem_write8(to + k, mem_read8(from + (position >> 8)));
        position += static_cast<u32>(step);
        back_edge();
    }
    // 5.
    for (u32 k = count; static_cast<i32>(k) < static_cast<i32>(sound_bank::converted_data_bytes); k += 4) {
        mem_write32(to + k, 0);
        back_edge();
    }
    // 6.
    mem_write32(sound_driver_state::bank_sample_rate, static_cast<u32>(rate));
    regs.eax = static_cast<u32>(rate);
    regs.ebx = count;
    regs.ecx = static_cast<u32>(step);
    regs.edx = destination;
    guest_return(4);
}

}  // namespace krnx
