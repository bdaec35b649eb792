// The menu pointer, moved by the mouse and centred for the in-game menu; the
// page picture laid over the play view every frame at the slide offset, with
// the pointer once the page is in place; the start of every page drawing; and
// a string hash of the menu module.
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace fg = frame_globals_block;

constexpr i32 view_rows = static_cast<i32>(work_buffer::view_rows);
// The 16 x 14 pointer, in the sprite sheet right of the target cursor.
constexpr u32 pointer_image = sprite_files::sprite_at(272, 545);
constexpr u32 pointer_width = 16, pointer_height = 14;
constexpr i32 pointer_x_limit = 317, pointer_y_limit = 167;

// The page with its top row at view row top, byte 0 see-through, clipped to
// the view: from above it shows its bottom rows at the top of the view.
void lay_page_at(i32 top) {
    if (top <= -view_rows || top >= view_rows) return;
    regs.eax = top < 0 ? menu_buffer::first + menu_buffer::width * static_cast<u32>(-top) : menu_buffer::first;
    regs.edx = top < 0 ? work_buffer::first : work_buffer::at(0, static_cast<u32>(top));
    regs.ebx = static_cast<u32>(top < 0 ? view_rows + top : view_rows - top);
    guest_call(overlay_rows_zero_key, draw_menu_address);
}

}  // namespace

// draw_menu (0x417f59): no arguments; from draw_frame. While the menu is open
// lays menu_buffer over the view at slide_offset: a page coming in shows its
// bottom rows at the top of the view, a page leaving moves down out of it.
// Draws the pointer once the page is in place and no name is typed. Calls
// overlay_rows_zero_key, draw_menu_pointer. Keeps EBX, ECX, EDX, EDI.
GUEST_FUNCTION(draw_menu) {
    push_registers({ebx, ecx, edx, edi});
    // 1.
    if (mem_read32(game_options_block::menu_open_flag) != 0) {
        const i32 offset = read_i32(ms::slide_offset);
        if (mem_read32(ms::slide_in) == 0) {
            // 2. A page starts leaving from a negative offset only when a
            // demonstration takes the first page while it still comes in; it
            // is clipped as while it came in, so no row outside the view is
            // written.
            lay_page_at(offset);
        } else {
            // 3.
            lay_page_at(offset < 0 ? offset : 0);
            // 4.
            if (offset == 0 && mem_read32(game_options_block::pointer_hide) == 0)
                guest_call(draw_menu_pointer, draw_menu_address);
        }
    }
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// draw_menu_pointer (0x417dac): no arguments; the 16 x 14 pointer image at
// (pointer_x, pointer_y) of work_buffer through draw_sprite_clipped, byte 128
// see-through, clipped to the view. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(draw_menu_pointer) {
    push_registers({ebx, ecx, edx});
    push32(work_buffer::width);
    push32(sprite_files::sprite_sheet_width);
    push32(pointer_height);
    push32(pointer_width);
    regs.eax = pointer_image;
    regs.edx = work_buffer::first;
    regs.ebx = mem_read32(ms::pointer_x);
    regs.ecx = mem_read32(ms::pointer_y);
    guest_call(draw_sprite_clipped, draw_menu_pointer_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// clear_menu_page (0x417cb1): no arguments; starts a page: the item highlight
// counts, hovered_item and editor_state to 0, then menu_background copied
// into menu_buffer a dword at a time upwards. The item count and the dword
// after hovered_item are left alone. EAX = 53760 on return; keeps EDX.
GUEST_FUNCTION(clear_menu_page) {
    push_registers({edx});
    // 1.
    guest_call(clear_item_highlights, clear_menu_page_address);
    // 2.
    mem_write32(ms::hovered_item, 0);
    mem_write32(ms::editor_state, 0);
    // 3.
    u32 offset = 0;
    for (; offset < menu_buffer::size; offset += 4) {
        regs.edx = mem_read32(menu_background::first + offset);
        mem_write32(menu_buffer::first + offset, regs.edx);
        back_edge();
    }
    regs.eax = offset;
    pop_registers({edx});
    guest_return();
}

// move_menu_pointer (0x417ce5): no arguments; unless a name is typed, moves the
// pointer by the mouse motion of the last poll, one pixel per mouse unit,
// clamped to 0-317 and 0-167, and notes in pointer_activity whether the mouse
// moved or a button was down. Keeps EBX, ECX, EDX, ESI, EBP.
GUEST_FUNCTION(move_menu_pointer) {
    push_registers({ebx, ecx, edx, esi, ebp});
    // 1.
    if (mem_read32(game_options_block::pointer_hide) == 0) {
        // 2.
        const u32 dx = mem_read32(fg::mouse_x) - mem_read32(fg::mouse_prev_x);
        const u32 dy = mem_read32(fg::mouse_y) - mem_read32(fg::mouse_prev_y);
        // 3.
        const bool active =
            dx != 0 || dy != 0 || mem_read32(fg::mouse_left_button) != 0 || mem_read32(fg::mouse_right) != 0;
        mem_write32(ms::pointer_activity, active ? 1 : 0);
        // 4. The guest's adds wrap.
        i32 x = static_cast<i32>(mem_read32(ms::pointer_x) + dx);
        i32 y = static_cast<i32>(mem_read32(ms::pointer_y) + dy);
        // 5.
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        if (y > pointer_y_limit) y = pointer_y_limit;
        if (x > pointer_x_limit) x = pointer_x_limit;
        mem_write32(ms::pointer_x, static_cast<u32>(x));
        mem_write32(ms::pointer_y, static_cast<u32>(y));
        regs.eax = static_cast<u32>(x);
    }
    pop_registers({ebx, ecx, edx, esi, ebp});
    guest_return();
}

// hash_string (0x417ddc): EAX = a zero-terminated string; EAX = its hash: each
// byte XORed in and the whole rotated right by one. No caller in the game.
// Keeps EBX and EDX.
GUEST_FUNCTION(hash_string) {
    push_registers({ebx, edx});
    u32 hash = 0;
    for (u32 p = regs.eax;; ++p) {
        const u32 b = mem_read8(p);
        if (b == 0) break;
        hash = std::rotr(hash ^ b, 1);
        back_edge();
    }
    regs.eax = hash;
    pop_registers({ebx, edx});
    guest_return();
}

// centre_menu_pointer (0x417e98): no arguments; ends the target choice and puts
// the pointer at (160, 100). Keeps every register.
GUEST_FUNCTION(centre_menu_pointer) {
    push_registers({ebx, ecx, edx});
    mem_write32(turn_state_block::target_choice_active, 0);
    mem_write32(ms::pointer_x, 160);
    mem_write32(ms::pointer_y, 100);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
