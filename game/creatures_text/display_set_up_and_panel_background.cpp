// The screen made ready for play: the video mode set once after a switch of
// the display, every page filled from the work buffer, the bottom panel's
// picture, the mirrored creature sprite sheet, and the tool entry that writes
// a tool's stock.
#include "game/creatures_text/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/screen_pages.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 sheet_stride = 320, sheet_rows = 784;
constexpr u32 cell_width = 16, cells_per_row = sheet_stride / cell_width;
constexpr u32 panel_dwords = 320 * 32 / 4;
constexpr u32 mode_13h = 0x13;

}  // namespace

// mirror_sprite_sheet (0x40267e): every 16-pixel cell of the creature sprite
// sheet's 784 rows mirrored left to right within its own columns into the
// mirrored sheet. Keeps every register but EAX.
GUEST_FUNCTION(mirror_sprite_sheet) {
    for (u32 row = 0; row < sheet_rows; ++row) {
        for (u32 cell = 0; cell < cells_per_row; ++cell) {
            const u32 source = sprite_files::sprite_sheet + sheet_stride * row + cell_width * cell;
            const u32 target = sprite_files::sprite_sheet_mirror + sheet_stride * row + cell_width * cell;
            for (u32 i = 0; i < cell_width; ++i) {
                mem_write8(target + i, mem_read8(source + cell_width - 1 - i));
                back_edge();
            }
            back_edge();
        }
        back_edge();
    }
    regs.eax = 0;
    guest_return();
}

// draw_panel_background (0x402857): the 320 x 32 panel picture into work
// buffer rows 168-199, dword by dword upwards. Keeps every register but EAX.
GUEST_FUNCTION(draw_panel_background) {
    for (u32 n = 0; n < panel_dwords; ++n) {
        regs.eax = mem_read32(sprite_files::panel_picture + 4 * n);
        mem_write32(work_buffer::panel_rows + 4 * n, regs.eax);
        back_edge();
    }
    guest_return();
}

// setup_display (0x4029b6): sets mode X (with the display flag) or mode 13h
// with every colour black when the mode-set flag says the mode is not set
// yet, then copies the work buffer onto the four mode-X pages or the screen
// and sets the mouse up. Calls set_mode_x and copy_screen_to_planes four
// times, or set_screen_mode, set_palette and copy_screen_buffer; then
// setup_mouse. Keeps ECX and EDX.
GUEST_FUNCTION(setup_display) {
    push_registers({ecx, edx});
    if (mem_read32(frame_globals_block::display_flag) != 0) {
        // 1.
        if (mem_read32(game_options_block::mode_set_flag) == 0) {
            mem_write32(game_options_block::mode_set_flag, 1);
            guest_call(set_mode_x, setup_display_address);
        }
        for (const u32 page : screen_pages::pages) {
            regs.eax = work_buffer::first;
            regs.edx = page;
            guest_call(copy_screen_to_planes, setup_display_address);
        }
    } else {
        // 2.
        if (mem_read32(game_options_block::mode_set_flag) == 0) {
            mem_write32(game_options_block::mode_set_flag, 1);
            regs.eax = mode_13h;
            guest_call(set_screen_mode, setup_display_address);
            regs.eax = 0;
            guest_call(set_palette, setup_display_address);
        }
        regs.eax = work_buffer::first;
        regs.edx = screen_pages::linear_screen;
        guest_call(copy_screen_buffer, setup_display_address);
    }
    // 3.
    guest_call(setup_mouse, setup_display_address);
    pop_registers({ecx, edx});
    guest_return();
}

// set_tool_and_write_count (0x402a53): EAX = the tool's text line, EDX = tool
// number. Makes the tool current and goes on in write_tool_count, which
// returns to this routine's caller. Registers as write_tool_count leaves
// them.
GUEST_FUNCTION(set_tool_and_write_count) {
    mem_write32(turn_state_block::current_tool, regs.edx);
    write_tool_count();
}

}  // namespace krnx
