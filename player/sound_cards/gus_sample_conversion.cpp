// A sample's bytes from an open sound file into GUS card memory, in pieces
// through the driver's transfer buffer (4-bit delta data expanded in place
// on the way), one byte at a time through the card's ports; and the fades
// that bring the first or the last 128 bytes of a sample from or to
// silence.
#include "host/core/guest_arithmetic.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr i32 fade_length = 128;

// One rt_fread of a whole item: 1 when it came.
u32 read_item(u32 buffer, u32 size, u32 stream) {
    regs.eax = buffer;
    regs.edx = size;
    regs.ebx = 1;
    regs.ecx = stream;
    guest_call(rt_fread, player_gus_load_samples_address);
    return regs.eax;
}

// The bytes at `first + step * i` for i below min(end - start, 128) scaled
// by i / n toward zero.
void fade(u32 start, u32 end, bool from_end, u32 caller) {
    i32 n = static_cast<i32>(end - start);
    if (n > fade_length) n = fade_length;
    for (i32 i = 0; i < n; ++i) {
        const u32 address = from_end ? end - 1 - static_cast<u32>(i) : start + static_cast<u32>(i);
        regs.eax = address;
        guest_call(player_gus_peek, caller);
        const i32 s = static_cast<i8>(lo8(regs.eax));
        regs.edx = static_cast<u32>(guest_idiv(s * i, n));
        regs.eax = address;
        guest_call(player_gus_poke, caller);
        back_edge();
    }
}

}  // namespace

// player_gus_load_samples (0x40d130): EAX = stream, EDX = card address, EBX =
// sample count, ECX = 0 for 8-bit data, else 4-bit delta data. Pieces of at
// most the transfer buffer's size read and poked into card memory; a short
// read ends the load silently. The delta's running value starts at 0 and
// runs on across pieces. Keeps ESI, EDI, EBP. Calls rt_fread,
// decode_delta4_samples, player_gus_poke_block.
GUEST_FUNCTION(player_gus_load_samples) {
    const u32 stream = regs.eax, packed = regs.ecx;
    u32 card = regs.edx, left = regs.ebx;
    // 1.
    push32(0);  // the running value
    const u32 running = regs.esp;
    const u32 buffer = mem_read32(gus_driver_state::sample_buffer);
    const i32 piece = static_cast<i32>(mem_read32(gus_driver_data::sample_buffer_size));
    while (left != 0) {
        // 2.
        const u32 n = static_cast<i32>(left) < piece ? left : static_cast<u32>(piece);
        if (packed == 0) {
            // 3.
            if (read_item(buffer, n, stream) != 1) break;
        } else {
            // 4.
            const u32 h = (n + 1) / 2;
            if (read_item(buffer + h, h, stream) != 1) break;
            regs.eax = buffer;
            regs.edx = buffer + h;
            regs.ebx = n;
            regs.ecx = running;
            guest_call(decode_delta4_samples, player_gus_load_samples_address);
        }
        // 5.
        regs.eax = card;
        regs.edx = buffer;
        regs.ebx = n;
        guest_call(player_gus_poke_block, player_gus_load_samples_address);
        // 6.
        card += n;
        left -= n;
        back_edge();
    }
    regs.esp += 4;
    guest_return();
}

// player_gus_fade_in (0x40d1f0): EAX = first card address, EDX = the address
// past the last: byte i of the first n = min(length, 128) becomes its signed
// value x i / n. EAX, EDX changed; keeps the rest. Calls player_gus_peek,
// player_gus_poke.
GUEST_FUNCTION(player_gus_fade_in) {
    fade(regs.eax, regs.edx, false, player_gus_fade_in_address);
    guest_return();
}

// player_gus_fade_out (0x40d240): the same from the end: the byte at end - 1
// - i becomes its value x i / n.
GUEST_FUNCTION(player_gus_fade_out) {
    fade(regs.eax, regs.edx, true, player_gus_fade_out_address);
    guest_return();
}

}  // namespace zuzi
