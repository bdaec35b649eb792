// The player's screen in mode 13h or mode X: mode 13h turned into mode X,
// the present callback that copies each decoded frame (with the colour offset)
// into the back page and flips the two pages, one pixel plotted in either
// mode, and the small VGA routines beneath them: the map mask, the display
// start and the two status waits.
#include "host/core/ports.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"

namespace zuzi {

namespace {

namespace display = player_display_state;

constexpr u32 vga_window = 0xa0000;
constexpr u32 mode_x_row_bytes = 80;
constexpr u32 linear_row_bytes = 320;
constexpr u16 sequencer_index = 0x3c4, sequencer_data = 0x3c5;
constexpr u16 crtc_index = 0x3d4, crtc_data = 0x3d5;
constexpr u16 input_status = 0x3da;
constexpr u8 retrace_bit = 0x08, display_disabled_bit = 0x01;

// One register of an indexed pair read, changed and written back.
void change_register(u16 index_port, u8 index, u8 keep, u8 set) {
    port_out8(index_port, index);
    const u8 value = port_in8(static_cast<u16>(index_port + 1));
    port_out8(static_cast<u16>(index_port + 1), static_cast<u8>((value & keep) | set));
}

void exchange(u32 a, u32 b) {
    const u32 first = mem_read32(a);
    const u32 second = mem_read32(b);
    mem_write32(a, second);
    mem_write32(b, first);
}

}  // namespace

// set_map_mask (0x4001e0): AL = plane mask. Sequencer register 02h := AL;
// AH := AL. Keeps everything else.
GUEST_FUNCTION(set_map_mask) {
    push32(regs.edx);
    const u8 mask = lo8(regs.eax);
    set_hi8(regs.eax, mask);
    port_out8(sequencer_index, 0x02);
    port_out8(sequencer_data, mask);
    regs.edx = pop32();
    guest_return();
}

// player_put_pixel (0x400200): EAX = x, EDX = y, BL = colour; no clipping.
// Mode X: set_map_mask with the pixel's plane, then the byte at 0xA0000 + 80 y
// + (x >> 2) (arithmetic shift); mode 13h: the byte at 0xA0000 + 320 y + x.
// Keeps EBX, ECX, EDX; EAX changes.
GUEST_FUNCTION(player_put_pixel) {
    push32(regs.ecx);
    const u32 x = regs.eax, y = regs.edx;
    if (mem_read32(display::mode_x_flag) != 0) {
        regs.ecx = x & 3;
        regs.eax = 1u << regs.ecx;
        guest_call(set_map_mask, player_put_pixel_address);
        regs.eax = vga_window + mode_x_row_bytes * y + static_cast<u32>(static_cast<i32>(x) >> 2);
    } else {
        regs.eax = vga_window + linear_row_bytes * y + x;
    }
    mem_write8(regs.eax, lo8(regs.ebx));
    regs.ecx = pop32();
    guest_return();
}

// present_frame_modex (0x400320): EAX = the decoded frame (rows of the frame
// row length). Mode X: for each row, each plane p in turn selected and its
// bytes gathered with copy_plane_with_offset (width >> 3 words from column p)
// into the back page, then the pages and starts exchanged and the new front
// start shown; mode 13h: each row copied with copy_row_with_offset (width >>
// 2 dwords) onto the screen. The colour offset word is added to every pixel.
// Keeps EBX, ECX, EDX, ESI, EDI, EBP; EAX changes.
GUEST_FUNCTION(present_frame_modex) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    const u32 frame = regs.eax;
    const i32 rows = static_cast<i32>(mem_read32(display::picture_rows));
    const i32 width = static_cast<i32>(mem_read32(display::picture_width));
    const u32 row_length = mem_read32(player_main_data::frame_row_length);
    const u32 page = mem_read32(display::back_page_origin);
    const u32 offset = mem_read32(display::colour_offset_bytes);
    const bool mode_x = mem_read32(display::mode_x_flag) != 0;
    if (mode_x) {
        for (i32 r = 0; r < rows;) {  // 1.
            const u32 row_source = frame + static_cast<u32>(r) * row_length;
            const u32 row_destination = page + mode_x_row_bytes * static_cast<u32>(r);
            for (u32 p = 0;;) {
                regs.eax = 1u << p;
                guest_call(set_map_mask, present_frame_modex_address);
                regs.eax = row_destination;
                regs.edx = row_source + p;
                regs.ebx = static_cast<u32>(width >> 3);
                regs.ecx = offset;
                guest_call(copy_plane_with_offset, present_frame_modex_address);
                if (++p == 4) break;
                back_edge();
            }
            if (++r == rows) break;
            back_edge();
        }
        exchange(display::back_page_origin, display::front_page_origin);  // 3.
        exchange(display::back_page_start, display::front_page_start);
        regs.eax = mem_read32(display::front_page_start) & 0xffff;
        guest_call(player_set_display_start, present_frame_modex_address);
    } else {
        for (i32 r = 0; r < rows;) {  // 2.
            regs.eax = page + linear_row_bytes * static_cast<u32>(r);
            regs.edx = frame + static_cast<u32>(r) * row_length;
            regs.ebx = static_cast<u32>(width >> 2);
            regs.ecx = offset;
            guest_call(copy_row_with_offset, present_frame_modex_address);
            if (++r == rows) break;
            back_edge();
        }
    }
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// init_mode_x (0x400440): mode 13h must be set. After a retrace wait: chain-4
// off, double-word addressing off, byte addressing, 80-byte rows, all planes
// enabled, and 64 KiB of zeros through the window (fill_dwords) so both pages
// are black. The display start stays. Keeps EBX, ECX, EDX; EAX changes.
GUEST_FUNCTION(init_mode_x) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    guest_call(player_wait_retrace, init_mode_x_address);  // 1.
    change_register(sequencer_index, 0x04, 0xf7, 0);       // 2. chain-4 off
    change_register(crtc_index, 0x14, 0xbf, 0);            // 3. double-word addressing off
    change_register(crtc_index, 0x17, 0xff, 0x40);         // 4. byte addressing
    port_out8(crtc_index, 0x13);                           // 5. 80 bytes per row
    port_out8(crtc_data, 0x28);
    port_out8(sequencer_index, 0x02);  // 6. all planes
    port_out8(sequencer_data, 0x0f);
    regs.eax = vga_window;  // 7.
    regs.edx = 0;
    regs.ebx = 0x4000;
    guest_call(fill_dwords, init_mode_x_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_set_display_start (0x4085d7): AX = display start, written to CRTC
// registers 0Ch (high) and 0Dh (low) between player_disable_interrupts and
// player_enable_interrupts, so it returns with interrupts enabled. Keeps EBX
// and EDX; EAX changes.
GUEST_FUNCTION(player_set_display_start) {
    push32(regs.edx);
    const u16 start = lo16(regs.eax);
    guest_call(player_disable_interrupts, player_set_display_start_address);
    port_out8(crtc_index, 0x0c);
    port_out8(crtc_data, hi8(start));
    port_out8(crtc_index, 0x0d);
    port_out8(crtc_data, lo8(start));
    regs.eax = start;
    guest_call(player_enable_interrupts, player_set_display_start_address);
    regs.edx = pop32();
    guest_return();
}

// player_wait_retrace (0x40860e): waits while a vertical retrace lasts, then
// for the next one to start. EAX = the last status byte read. Keeps EDX.
GUEST_FUNCTION(player_wait_retrace) {
    u8 status;
    while ((status = port_in8(input_status)) & retrace_bit) back_edge();
    while (!((status = port_in8(input_status)) & retrace_bit)) back_edge();
    regs.eax = status;
    guest_return();
}

// player_wait_display_enable (0x408629): waits while the display is blanked.
// EAX = the last status byte read. Keeps EDX. No caller in the program.
GUEST_FUNCTION(player_wait_display_enable) {
    u8 status;
    while ((status = port_in8(input_status)) & display_disabled_bit) back_edge();
    regs.eax = status;
    guest_return();
}

}  // namespace zuzi
