// One frame of the play screen: the playfield, the sprites every kind of
// object queues (the draw list), particles and the overlays composed in the
// work buffer, the faded palette uploaded, and the changed rows put on the
// screen: on the mode-X page being drawn, which is then shown, or straight
// onto the mode-13h screen. Also the unused still-picture routine.
#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/link/link_overlay_state.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/main_loop_data.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/screen_pages.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 message_bar_hidden = 2;  // message bar state while the bar is away
constexpr u32 rows_per_position = 512;
constexpr u32 still_picture_hold = 150;  // retrace waits with the still picture shown

bool menu_open() { return mem_read32(game_options_block::menu_open_flag) != 0; }

// The strip drawn over rows 158-166: link play's strip while present, else
// the message bar's rows for its position while the bar, the menu and the
// tool panel leave room for it; 0 for none.
u32 strip_source() {
    if (const u32 link_strip = mem_read32(link_overlay_state::strip_pointer)) return link_strip;
    if (mem_read32(frame_globals_block::message_bar_state) == message_bar_hidden || menu_open() ||
        mem_read32(game_options_block::tool_panel_closing) != 0)
        return 0;
    const i32 row =
        static_cast<i32>(mem_read32(frame_globals_block::message_bar_position)) / static_cast<i32>(rows_per_position);
    return round_tables::message_bar_strip + static_cast<u32>(row) * frame_layout::strip_row_bytes;
}

// Mode X: the meters into the work buffer, the two meter bands and the view
// onto the page being drawn, then that page shown.
void show_on_page() {
    const u32 offset = mem_read32(frame_globals_block::display_page_offset);
    regs.eax = frame_layout::wind_panel_picture;
    regs.edx = work_buffer::first;
    regs.ebx = frame_layout::band_groups;
    guest_call(draw_wind_bar, draw_frame_address);
    regs.eax = frame_layout::wind_band;
    regs.edx = frame_layout::wind_band_on_page + offset;
    regs.ebx = frame_layout::band_groups;
    guest_call(copy_rows_to_planes, draw_frame_address);
    regs.eax = sprite_files::meter_images;
    regs.edx = work_buffer::first;
    regs.ebx = frame_layout::band_groups;
    guest_call(draw_power_bar, draw_frame_address);
    regs.eax = frame_layout::power_band;
    regs.edx = frame_layout::power_band_on_page + offset;
    regs.ebx = frame_layout::band_groups;
    guest_call(copy_rows_to_planes, draw_frame_address);
    regs.eax = work_buffer::first;
    regs.edx = frame_layout::page_zero + offset;
    guest_call(copy_view_to_planes, draw_frame_address);
    guest_call(flip_page, draw_frame_address);
}

// Mode 13h: the meters and the view straight onto the screen.
void show_on_screen() {
    regs.eax = frame_layout::wind_panel_picture;
    regs.edx = screen_pages::linear_screen;
    guest_call(draw_wind_bar, draw_frame_address);
    regs.eax = sprite_files::meter_images;
    regs.edx = screen_pages::linear_screen;
    guest_call(draw_power_bar, draw_frame_address);
    regs.eax = work_buffer::first;
    regs.edx = screen_pages::linear_screen;
    guest_call(copy_view, draw_frame_address);
}

}  // namespace

// draw_list (0x40524c): no arguments. Empties the sprite queue and lets
// every kind queue its sprites; what is queued first ends on top. EDX kept
// (0 while the kinds run); EAX changed.
GUEST_FUNCTION(draw_list) {
    push32(regs.edx);
    regs.edx = 0;
    mem_write32(frame_globals_block::sprite_queue_count, regs.edx);
    guest_call(draw_turn_marker, draw_list_address);
    guest_call(draw_explosions, draw_list_address);
    guest_call(draw_secondary_effects, draw_list_address);
    guest_call(draw_target_cursor, draw_list_address);
    guest_call(draw_placement_preview, draw_list_address);
    guest_call(draw_impact_marker, draw_list_address);
    guest_call(draw_crosshair, draw_list_address);
    guest_call(draw_target_marker, draw_list_address);
    guest_call(draw_walker, draw_list_address);
    guest_call(draw_creatures, draw_list_address);
    guest_call(draw_crates, draw_list_address);
    guest_call(draw_steered_projectiles, draw_list_address);
    guest_call(draw_mines, draw_list_address);
    guest_call(draw_fragments, draw_list_address);
    guest_call(draw_bouncing_projectiles, draw_list_address);
    guest_call(draw_chunks, draw_list_address);
    regs.edx = pop32();
    guest_return();
}

// draw_frame (0x4052d1): no arguments, no result. The playfield, the draw
// list, particles and the sprite queue; the turn timer while a turn's input
// runs, the menu is closed and the round timer is not negative; team bars,
// tool panel and its pointer, rope lines, status strip; the strip overlay;
// the pre-round banner, replay marker, quiet sign, menu, fixed icon, pause
// banner; the faded palette; then the screen by the display flag. EBX, EDX,
// EDI, EBP kept; EAX changed; ECX and ESI are left to the callees.
GUEST_FUNCTION(draw_frame) {
    push_registers({ebx, edx, edi, ebp});
    // 2.-5.
    guest_call(draw_playfield, draw_frame_address);
    guest_call(draw_list, draw_frame_address);
    guest_call(draw_particles, draw_frame_address);
    guest_call(draw_sprite_queue, draw_frame_address);
    // 6.-7.
    if (mem_read32(turn_state_block::turn_timer_stopped) == 0 && !menu_open() &&
        static_cast<i32>(mem_read32(round_timer::address)) >= 0)
        guest_call(draw_turn_timer, draw_frame_address);
    guest_call(draw_team_bars, draw_frame_address);
    guest_call(draw_tool_panel, draw_frame_address);
    guest_call(draw_panel_pointer, draw_frame_address);
    guest_call(draw_rope_lines, draw_frame_address);
    guest_call(draw_status_strip, draw_frame_address);
    // 8.
    if (const u32 source = strip_source()) {
        regs.eax = source;
        regs.edx = frame_layout::strip_target;
        guest_call(overlay_strip, draw_frame_address);
    }
    // 9.-12.
    if (mem_read32(game_options_block::preview_countdown) != 0 && !menu_open())
        guest_call(draw_pre_round_banner, draw_frame_address);
    guest_call(draw_replay_marker, draw_frame_address);
    guest_call(draw_quiet_sign, draw_frame_address);
    guest_call(draw_menu, draw_frame_address);
    guest_call(draw_fixed_icon, draw_frame_address);
    if (mem_read32(round_globals_block::game_pause_flag) != 0) guest_call(draw_pause_banner, draw_frame_address);
    guest_call(upload_faded_palette, draw_frame_address);
    // 13.
    if (mem_read32(frame_globals_block::display_flag) != 0)
        show_on_page();
    else
        show_on_screen();
    pop_registers({ebx, edx, edi, ebp});
    guest_return();
}

// show_still_picture (0x405477): EAX = hold flag, EDX = a 320-pixel-wide
// picture. The picture onto the mode-13h screen (all 200 rows) or its top
// 168 rows onto the four mode-X pages, a full fade in, and with the hold
// flag 150 retrace waits and a full fade out. EBX, ECX kept; EAX, EDX
// changed. Nothing in the game calls it.
GUEST_FUNCTION(show_still_picture) {
    push_registers({ebx, ecx});
    regs.ecx = regs.eax;
    regs.ebx = regs.edx;
    if (mem_read32(frame_globals_block::display_flag) == 0) {
        regs.eax = regs.ebx;
        regs.edx = screen_pages::linear_screen;
        guest_call(copy_screen_buffer, show_still_picture_address);
    } else {
        for (u32 page : screen_pages::pages) {
            regs.eax = regs.ebx;
            regs.edx = page;
            guest_call(copy_view_to_planes, show_still_picture_address);
        }
    }
    mem_write32(palette_fader_state::entries, 256);
    regs.eax = 255;
    guest_call(fade_run, show_still_picture_address);
    if (regs.ecx != 0) {
        regs.edx = 0;
        do {
            ++regs.edx;
            guest_call(wait_retrace, show_still_picture_address);
            back_edge();
        } while (regs.edx < still_picture_hold);
        mem_write32(palette_fader_state::entries, 256);
        regs.eax = 0;
        guest_call(fade_run, show_still_picture_address);
    }
    pop_registers({ebx, ecx});
    guest_return();
}

}  // namespace krnx
