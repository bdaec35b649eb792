// The player's pause on the P key with the banner and the CD music faded out
// and back in, the slow fade-in of the music at start-up, and the delay after
// which the current tool's name comes back into the message bar.
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/landscape_name.h"
#include "game/main/play_screen_picture.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "host/core/saved_registers.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"

namespace krnx {

namespace {

constexpr u32 pause_key_ticks = 12, paused_message_ticks = 50, tool_name_ticks_after_resume = 50;
constexpr u32 name_first_column = 7, name_columns = 16;
constexpr u32 landscape_first_column = 29, landscape_columns = 10;
constexpr u32 banner_a = sprite_files::sprite_at(272, 48), banner_b = sprite_files::sprite_at(272, 56);
constexpr u32 banner_x = 136, banner_y = 100, banner_width = 48, banner_height = 8;
constexpr u32 blink_period = 64;

// The music volume setting 0..10 as a CD volume 0..255 (signed division).
u32 music_target_volume() {
    return static_cast<u32>(static_cast<i32>(mem_read32(settings_image::music_volume_option)) * 255 / 10);
}

void freeze_clock() { guest_call(freeze_game_clock, update_pause_state_address); }
void resume_clock() { guest_call(resume_game_clock, update_pause_state_address); }

// The pause line with the current creature's name and the landscape's.
void fill_pause_line() {
    const u32 line = text_line_table::pause_line;
    for (u32 c = 0; c < name_columns; ++c) {
        mem_write8(line + name_first_column + c, ' ');
        back_edge();
    }
    const u32 creature = mem_read32(turn_state_block::current_creature);
    const u32 length = mem_read32(creature_record::at(creature) + creature_record::name_length);
    for (u32 c = 0; c < length; ++c) {
        mem_write8(line + name_first_column + c, mem_read8(creature_names::at(creature) + c));
        back_edge();
    }
    for (u32 c = 0; c < landscape_columns; ++c) {
        mem_write8(line + landscape_first_column + c, mem_read8(landscape_name::copy + c));
        back_edge();
    }
}

}  // namespace

// step_music_fade_in (0x403d33): the start-up fade-in count lowered by 1;
// while it runs below the target the CD volume is target - count. Calls
// cd_set_volume. EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(step_music_fade_in) {
    push_registers({ebx, ecx, edx});
    // 1.
    regs.eax = mem_read32(round_globals_block::music_fade_in_count);
    if (regs.eax != 0) mem_write32(round_globals_block::music_fade_in_count, --regs.eax);
    // 2.
    if (regs.eax != 0) {
        const u32 target = music_target_volume();
        if (static_cast<i32>(regs.eax) < static_cast<i32>(target)) {
            regs.eax = target - regs.eax;
            guest_call(cd_set_volume, step_music_fade_in_address);
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// fade_music_in (0x403d7b): ends the start-up fade-in and fades the CD volume
// from 0 to the music volume setting. Calls fade_cd_volume. EBX and EDX kept;
// EAX changed.
GUEST_FUNCTION(fade_music_in) {
    push_registers({ebx, edx});
    mem_write32(round_globals_block::music_fade_in_count, 0);
    regs.eax = 0;
    regs.edx = music_target_volume();
    guest_call(fade_cd_volume, fade_music_in_address);
    pop_registers({ebx, edx});
    guest_return();
}

// update_pause_state (0x403daa): one tick, the first of game_tick. The music
// fade-in step, the tool name's return, and the pause key while play runs.
// EBX, ECX, EDX, ESI and EDI kept; EAX changed.
GUEST_FUNCTION(update_pause_state) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    freeze_clock();
    guest_call(step_music_fade_in, update_pause_state_address);
    resume_clock();
    // 2.
    regs.eax = mem_read32(game_options_block::tool_name_delay);
    if (regs.eax != 0) {
        mem_write32(game_options_block::tool_name_delay, --regs.eax);
        if (regs.eax == 0) {
            regs.eax = mem_read32(turn_state_block::current_tool_line);
            guest_call(show_message, update_pause_state_address);
            mem_write32(game_options_block::tool_panel_row, static_cast<u32>(-1));
            if (mem_read32(menu_driver_words::quiet_flag) == 0)
                mem_write32(frame_globals_block::message_time, static_cast<u32>(-1));
        }
    }
    // 3.
    if (mem_read32(turn_state_block::round_in_play) != 0 && mem_read32(turn_state_block::name_entry_active) == 0 &&
        mem_read32(game_options_block::menu_open_flag) == 0 && mem_read32(menu_driver_words::quiet_flag) == 0) {
        // 3.1
        regs.eax = mem_read32(round_globals_block::pause_key_delay);
        if (regs.eax != 0) mem_write32(round_globals_block::pause_key_delay, --regs.eax);
        // 3.2
        if (mem_read32(round_globals_block::game_pause_flag) != 0)
            mem_write32(frame_globals_block::message_time, paused_message_ticks);
        // 3.3
        if (mem_read8(key_state_snapshot::at(key_state_snapshot::pause)) != 0 && regs.eax == 0) {
            mem_write8(round_globals_block::game_pause_flag, mem_read8(round_globals_block::game_pause_flag) ^ 1);
            mem_write32(round_globals_block::pause_key_delay, pause_key_ticks);
            if (mem_read32(round_globals_block::game_pause_flag) != 0) {
                mem_write32(game_options_block::tool_name_delay, 0);
                guest_call(start_turn_marker, update_pause_state_address);
                fill_pause_line();
                regs.eax = text_line_table::pause_line;
                guest_call(show_message, update_pause_state_address);
                freeze_clock();
                guest_call(cd_get_volume, update_pause_state_address);
                regs.edx = 0;
                guest_call(fade_cd_volume, update_pause_state_address);
                guest_call(cd_pause, update_pause_state_address);
                resume_clock();
            } else {
                freeze_clock();
                guest_call(cd_resume, update_pause_state_address);
                guest_call(fade_music_in, update_pause_state_address);
                resume_clock();
                const u32 creature = mem_read32(turn_state_block::current_creature);
                mem_write32(creature_record::at(creature) + creature_record::marker_release, 1);
                regs.eax = text_line_table::resume_line;
                guest_call(show_message, update_pause_state_address);
                mem_write32(game_options_block::tool_name_delay, tool_name_ticks_after_resume);
            }
        }
    }
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// draw_pause_banner (0x403c99): one frame while paused; the blink counter
// runs 0..63 and, while the round runs and the menu is closed, one of the
// two banners is drawn centred into the work buffer. Calls
// draw_sprite_clipped. EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(draw_pause_banner) {
    push_registers({ebx, ecx, edx});
    // 1.
    const u32 counter = (mem_read32(round_globals_block::pause_blink_counter) + 1) & (blink_period - 1);
    mem_write32(round_globals_block::pause_blink_counter, counter);
    // 2.
    if (static_cast<i32>(mem_read32(round_timer::address)) >= 0 &&
        mem_read32(game_options_block::menu_open_flag) == 0) {
        draw_play_screen_picture(counter < blink_period / 2 ? banner_a : banner_b, banner_x, banner_y, banner_width,
                                 banner_height, draw_pause_banner_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// busy_wait (0x403d25): EAX passes of an empty loop; EAX = the passes made
// (0 when it was 0 or negative). EDX kept.
GUEST_FUNCTION(busy_wait) {
    const i32 passes = static_cast<i32>(regs.eax);
    regs.eax = 0;
    while (static_cast<i32>(regs.eax) < passes) {
        ++regs.eax;
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
