// The codec's bit reader: flag bits handed out one at a time, most
// significant first, from the same byte sequence that whole bytes come from.
// The current bit is always fetched ahead; the next flag byte is taken by the
// call that consumes the last bit of the one before, so it stands in the
// stream before the bytes of the node that took that bit.
#include "player/codec/codec_state.h"
#include "player/codec/entries.h"

namespace zuzi {

// bits_next_byte (0x400f20): AL = the byte at the next-byte address, which
// advances by 1; bits 8-31 of EAX = those of the address read. Keeps every
// other register (EDX saved on the stack).
GUEST_FUNCTION(bits_next_byte) {
    push32(regs.edx);
    const u32 address = mem_read32(codec_state::next_byte);
    regs.eax = (address & 0xFFFFFF00u) | mem_read8(address);
    mem_write32(codec_state::next_byte, address + 1);
    regs.edx = pop32();
    guest_return();
}

// bits_init (0x400f40): EAX = address of the first flag byte. The byte's bit
// 7 becomes the current bit, the rest with the end marker the bit buffer; the
// next-byte address ends at EAX + 1. EAX = the address with the buffer in AL.
GUEST_FUNCTION(bits_init) {
    push32(regs.edx);
    mem_write32(codec_state::next_byte, regs.eax);
    guest_call(bits_next_byte, bits_init_address);
    const u32 b = lo8(regs.eax);
    mem_write8(codec_state::current_bit, b >> 7);
    set_lo8(regs.eax, b << 1 | 1);
    mem_write8(codec_state::bit_buffer, lo8(regs.eax));
    regs.edx = pop32();
    guest_return();
}

// bits_next_bit (0x400f70): consumes the current bit; the new one is left at
// 0x42408d only. Without a fetch AH = the new bit buffer; with one, EAX is
// bits_next_byte's result with the new bit buffer in AL. Keeps the rest.
GUEST_FUNCTION(bits_next_bit) {
    push32(regs.edx);
    const u32 buffer = mem_read8(codec_state::bit_buffer);  // 1.
    mem_write8(codec_state::current_bit, buffer >> 7);
    set_hi8(regs.eax, buffer << 1);
    mem_write8(codec_state::bit_buffer, hi8(regs.eax));
    if (hi8(regs.eax) == 0) {  // 2. the end marker went out
        guest_call(bits_next_byte, bits_next_bit_address);
        const u32 b = lo8(regs.eax);
        mem_write8(codec_state::current_bit, b >> 7);
        set_lo8(regs.eax, b << 1 | 1);
        mem_write8(codec_state::bit_buffer, lo8(regs.eax));
    }
    regs.edx = pop32();
    guest_return();
}

}  // namespace zuzi
