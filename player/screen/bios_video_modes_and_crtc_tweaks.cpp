// The player's video modes: the BIOS mode and font state saved at the start
// and set again at the exit, the mode set, the program's table of CRT
// controller writes, and two register tweaks that nothing calls (the maximum
// scan line and the pixel panning).
//
// The BIOS calls go through rt_call_interrupt with one rt_register_block on
// the guest stack as input and output. The block is cleared when it is
// reserved, so the bytes a call does not set hold no stale stack data.
#include "host/core/ports.h"
#include "host/core/string_ops.h"
#include "player/screen/crtc_tweak_table.h"
#include "player/screen/entries.h"
#include "player/screen/font_load_table.h"
#include "player/screen/saved_video_state.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace zuzi {

namespace {

namespace block = rt_register_block;

constexpr u32 rows_minus_one_byte = 0x484;  // BIOS data area: text rows - 1
constexpr u8 default_font_load = 0x12;      // AL of int 10h AH=11h: the 8 x 8 ROM font
constexpr u16 crtc_index = 0x3d4, crtc_data = 0x3d5;
constexpr u16 attribute_port = 0x3c0, input_status = 0x3da;

// sub esp, 28, and the block cleared: its address.
u32 open_register_block() {
    regs.esp -= block::size;
    for (u32 i = 0; i < block::size; i += 4) mem_write32(regs.esp + i, 0);
    return regs.esp;
}

void close_register_block() { regs.esp += block::size; }

// int 10h with the block as input and output; EAX = the resulting EAX.
void call_video_bios(u32 at, u32 return_address) {
    regs.eax = 0x10;
    regs.edx = at;
    regs.ebx = at;
    guest_call(rt_call_interrupt, return_address);
}

}  // namespace

// player_write_crtc_table (0x407d70): the 20 words of crtc_tweak_table to
// port 3D4h with one rep outsw (index, then value to 3D5h). Keeps every
// register.
GUEST_FUNCTION(player_write_crtc_table) {
    push_all();
    set_lo16(regs.edx, crtc_index);
    regs.esi = crtc_tweak_table::first;
    regs.ecx = crtc_tweak_table::count;
    outs(2, 1, 0);
    pop_all();
    guest_return();
}

// player_set_max_scan_line (0x407d84): CRTC register 9 := (value AND E0h) OR
// 03h, four scan lines per pixel row. Keeps every register. No caller in the
// program.
GUEST_FUNCTION(player_set_max_scan_line) {
    push_all();
    port_out8(crtc_index, 0x09);
    const u8 value = port_in8(crtc_data);
    port_out8(crtc_data, static_cast<u8>((value & 0xe0) | 0x03));
    pop_all();
    guest_return();
}

// player_save_video_mode (0x4084ac): int 10h AH=0Fh and AX=1130h (BH = 0);
// the mode (AL), the character height (CL) and the rows - 1 (DL) go to
// saved_video_state. Keeps EBX, ECX, EDX; EAX = the saved rows - 1.
GUEST_FUNCTION(player_save_video_mode) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    const u32 at = open_register_block();
    mem_write16(at + block::eax, 0x0f00);  // 2.
    regs.ecx = 0;
    call_video_bios(at, player_save_video_mode_address);
    mem_write32(saved_video_state::mode, mem_read8(at + block::eax));  // 3.
    mem_write16(at + block::eax, 0x1130);                              // 4.
    mem_write16(at + block::ebx, lo16(regs.ecx));
    call_video_bios(at, player_save_video_mode_address);
    mem_write32(saved_video_state::character_height, mem_read8(at + block::ecx));  // 5.
    regs.eax = mem_read8(at + block::edx);
    mem_write32(saved_video_state::rows_minus_one, regs.eax);
    close_register_block();  // 6.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_restore_video_mode (0x40850e): int 10h AH=0 with the saved mode;
// for a saved mode 1-3 also int 10h AH=11h with the font_load_table
// subfunction of the saved character height (the last entry that matches;
// 12h when none does) and BX = 0, and the saved rows - 1 into the BIOS data
// area. Keeps EBX, ECX, EDX; EAX = 484h.
GUEST_FUNCTION(player_restore_video_mode) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    const u32 at = open_register_block();
    const i32 mode = static_cast<i32>(mem_read32(saved_video_state::mode));
    mem_write32(at + block::eax, static_cast<u32>(mode));  // 2.
    call_video_bios(at, player_restore_video_mode_address);
    if (mode > 0 && mode < 4) {  // 3.
        mem_write8(at + block::eax, default_font_load);
        const u32 height = mem_read32(saved_video_state::character_height);
        for (u32 n = 0; n < font_load_table::count; ++n) {
            if (mem_read8(font_load_table::at(n) + font_load_table::height) == height)
                mem_write8(at + block::eax, mem_read8(font_load_table::at(n) + font_load_table::subfunction));
            back_edge();
        }
        mem_write8(at + block::eax + 1, 0x11);
        mem_write16(at + block::ebx, 0);
        call_video_bios(at, player_restore_video_mode_address);
        mem_write8(rows_minus_one_byte, mem_read32(saved_video_state::rows_minus_one));
    }
    back_edge();  // 4.
    regs.eax = rows_minus_one_byte;
    close_register_block();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_set_video_mode (0x408694): EAX = the block's eax for int 10h (AH = 0:
// set mode AL). Keeps EBX, EDX; ECX untouched; EAX = the resulting EAX.
GUEST_FUNCTION(player_set_video_mode) {
    push32(regs.ebx);  // 1.
    push32(regs.edx);
    const u32 mode = regs.eax;
    const u32 at = open_register_block();
    mem_write32(at + block::eax, mode);  // 2.
    call_video_bios(at, player_set_video_mode_address);
    close_register_block();  // 3.
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_set_pel_panning (0x4086b0): EAX = panning in pixels. After a read of
// 3DAh (attribute flip-flop to index), 33h (register 13h, screen kept on) and
// (EAX x 2) AND 7 to port 3C0h. Keeps EBX, EDX; ECX untouched; EAX = the value
// written. No caller in the program.
GUEST_FUNCTION(player_set_pel_panning) {
    push32(regs.ebx);  // 1.
    push32(regs.edx);
    regs.ebx = regs.eax;
    port_in8(input_status);            // 2.
    port_out8(attribute_port, 0x33);   // 3.
    regs.eax = (regs.ebx * 2) & 0x07;  // 4.
    port_out8(attribute_port, lo8(regs.eax));
    regs.edx = pop32();  // 5.
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
