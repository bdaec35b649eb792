// The player's palettes in the VGA DAC: the post-frame palette callback, which
// in split-DAC mode puts every other movie palette into the upper half of the
// DAC and publishes the colour offset that the present callback adds to the
// pixels; the upload of a block through the gamma table with interrupts off;
// and the plain upload of the palette file's entries at the start.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/core/string_ops.h"
#include "player/main/player_display_state.h"
#include "player/screen/entries.h"

namespace zuzi {

namespace {

namespace display = player_display_state;

constexpr u16 dac_write_index = 0x3c8, dac_data = 0x3c9;
constexpr u32 split_dac_flag = 0x10;

}  // namespace

// palette_callback (0x4002c0): EAX = the frame's palette block. In split-DAC
// mode (video_flags bit 10h) the colour offset becomes colour_count x the
// half toggle, the offset word that offset in all four bytes, and the toggle
// flips; then upload_dac_block with AL = colour offset + 1, EDX = the block,
// EBX = colour_count. Keeps EBX, ECX, EDX; EAX = colour offset + 1.
GUEST_FUNCTION(palette_callback) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    const u32 block = regs.eax;
    if (mem_read32(display::video_flags) & split_dac_flag) {  // 2.
        const u32 offset = mem_read32(display::colour_count) * mem_read32(display::palette_half);
        mem_write32(display::colour_offset, offset);
        mem_write32(display::colour_offset_bytes, offset * 0x01010101u);
        mem_write8(display::palette_half, mem_read8(display::palette_half) ^ 1);
    }
    regs.eax = mem_read32(display::colour_offset) + 1;  // 3.
    regs.edx = block;
    regs.ebx = mem_read32(display::colour_count);
    guest_call(upload_dac_block, palette_callback_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// upload_dac_block (0x403d00): AL = first DAC index, EDX = 3-byte entries,
// EBX = their count. With the flags saved and interrupts off: the index to
// 3C8h, then each of the 3 x EBX bytes b as gamma_table[b] to 3C9h; the
// budget is counted once per byte. A count of 0 sends nothing. Keeps every
// register and flag, IF included.
GUEST_FUNCTION(upload_dac_block) {
    if (regs.ebx == 0) {
        guest_return();
        return;
    }
    push_all();  // 1.
    regs.esi = regs.edx;
    regs.ecx = regs.ebx;
    push32(pushf_value());  // 2.
    cli();
    regs.df = 0;  // 3.
    port_out8(dac_write_index, lo8(regs.eax));
    regs.eax = 0;  // 4.
    regs.ecx *= 3;
    for (;;) {  // 5.
        lods(1, 0, 0);
        regs.eax = mem_read8(display::gamma_table + regs.eax);
        port_out8(dac_data, lo8(regs.eax));
        if (--regs.ecx == 0) break;
        back_edge();
    }
    popf_value(pop32());  // 6.
    pop_all();
    guest_return();
}

// player_set_palette (0x4085af): AL = first DAC index, EDX = 3-byte entries,
// EBX = their count (0 writes only the index). The index to 3C8h, then every
// byte as it stands to 3C9h; the budget is counted once per entry. Keeps ECX;
// EBX ends past the last entry, EDX = 3C9h, AL = the last byte sent.
GUEST_FUNCTION(player_set_palette) {
    push32(regs.ecx);  // 1.
    regs.ecx = regs.ebx;
    regs.ebx = regs.edx;
    port_out8(dac_write_index, lo8(regs.eax));  // 2.
    regs.edx = dac_data;                        // 3.
    while (regs.ecx-- != 0) {
        for (u32 c = 0; c < 3; ++c) {
            set_lo8(regs.eax, mem_read8(regs.ebx + c));
            port_out8(dac_data, lo8(regs.eax));
        }
        regs.ebx += 3;
        back_edge();
    }
    regs.ecx = pop32();  // 4.
    guest_return();
}

}  // namespace zuzi
