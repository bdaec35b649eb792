// The game's low-level video routines: the BIOS mode set, mode 13h turned into
// mode X with four pages, the page flip, a wait inside the vertical retrace and
// the switch between the two ways of showing frames.
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/system/entries.h"
#include "game/system/interrupt_calls.h"
#include "game/system/palette_fader_state.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 vga_window = 0xa0000;
constexpr u32 cleared_addresses = 0xfa00;  // 64000: pages 0-2 and most of page 3
constexpr u32 page_size = 0x4000;

// One register of an indexed port pair: index written first, then the data
// port read, changed and written back.
void change_vga_register(u16 index_port, u8 index, u8 keep_mask, u8 set_bits) {
    port_out8(index_port, index);
    const u8 value = port_in8(static_cast<u16>(index_port + 1));
    port_out8(static_cast<u16>(index_port + 1), static_cast<u8>((value & keep_mask) | set_bits));
}

}  // namespace

// set_screen_mode (0x406a7f): AL = BIOS video mode. int 10h AH = 0 through
// rt_call_interrupt; EAX as the BIOS call leaves it, all other registers kept.
GUEST_FUNCTION(set_screen_mode) {
    push_registers({edx, ebx});
    const u32 block = open_register_block();
    mem_write16(block + rt_register_block::eax, lo8(regs.eax));
    call_interrupt(0x10, block, set_screen_mode_address);
    close_register_block();
    pop_registers({edx, ebx});
    guest_return();
}

// set_mode_x (0x40691b): mode 13h must be set. Unchains the planes and clears
// the first 64000 addresses of the window in all four planes; the map mask,
// the CRTC offset and the start address stay. EAX may change.
GUEST_FUNCTION(set_mode_x) {
    change_vga_register(0x3ce, 5, 0xef, 0);        // 1. odd/even addressing off
    change_vga_register(0x3ce, 6, 0xfd, 0);        // 2. chain odd/even off
    change_vga_register(0x3c4, 4, 0xf7, 0x04);     // 3. chain-4 off, odd/even off
    change_vga_register(0x3d4, 0x14, 0xbf, 0);     // 4. doubleword addressing off
    change_vga_register(0x3d4, 0x17, 0xff, 0x40);  // 5. byte addressing
    for (u32 t = 0; t < cleared_addresses; t += 4) {
        mem_write32(vga_window + t, 0);
        back_edge();
    }
    guest_return();
}

// flip_page (0x4069a1): shows the page at display_page_offset (start address
// high byte only, no retrace wait) and moves on to the next page.
// EAX = the new display_page_offset.
GUEST_FUNCTION(flip_page) {
    const u32 offset = mem_read32(frame_globals_block::display_page_offset);
    port_out16(0x3d4, static_cast<u16>(offset + 0x0c));  // 1. index 0Ch, start address high
    regs.eax = (offset + page_size) & 0xffff;            // 2.
    mem_write32(frame_globals_block::display_page_offset, regs.eax);
    guest_return();
}

// wait_in_retrace (0x40690c): reads 3DAh until the vertical retrace bit is
// set; returns at once inside a retrace. EAX = the status byte.
GUEST_FUNCTION(wait_in_retrace) {
    u8 status;
    while (!((status = port_in8(0x3da)) & 0x08)) back_edge();
    regs.eax = status;
    guest_return();
}

// toggle_display_mode (0x406aa0): switches between mode 13h and mode X behind
// a fade to black, with the game clock frozen. Calls freeze_game_clock,
// fade_run, draw_panel_background, reset_power_and_wind, draw_frame,
// setup_display, draw_frame, fade_run, setup_mouse, poll_mouse,
// resume_game_clock. EAX changed.
GUEST_FUNCTION(toggle_display_mode) {
    push32(regs.edx);
    regs.edx = mem_read32(palette_fader_state::entries);  // 1.
    guest_call(freeze_game_clock, toggle_display_mode_address);
    mem_write32(palette_fader_state::entries, 256);  // 2.
    regs.eax = 0;
    guest_call(fade_run, toggle_display_mode_address);
    mem_write8(frame_globals_block::display_flag, mem_read8(frame_globals_block::display_flag) ^ 1);  // 3.
    guest_call(draw_panel_background, toggle_display_mode_address);                                   // 4.
    guest_call(reset_power_and_wind, toggle_display_mode_address);
    guest_call(draw_frame, toggle_display_mode_address);
    mem_write32(game_options_block::mode_set_flag, 0);  // 5.
    guest_call(setup_display, toggle_display_mode_address);
    guest_call(draw_frame, toggle_display_mode_address);
    mem_write32(palette_fader_state::entries, 256);  // 6.
    regs.eax = 255;
    guest_call(fade_run, toggle_display_mode_address);
    mem_write32(palette_fader_state::entries, regs.edx);
    guest_call(setup_mouse, toggle_display_mode_address);  // 7.
    guest_call(poll_mouse, toggle_display_mode_address);
    mem_write32(frame_globals_block::mouse_x, mem_read32(frame_globals_block::mouse_prev_x));
    mem_write32(frame_globals_block::mouse_y, mem_read32(frame_globals_block::mouse_prev_y));
    guest_call(resume_game_clock, toggle_display_mode_address);  // 8.
    regs.edx = pop32();
    guest_return();
}

}  // namespace krnx
