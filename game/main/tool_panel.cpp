// The tool panel: a row of 12 tool icons that slides up from below the view
// on the right mouse button, a pointer the mouse moves across the icons, the
// tool under the pointer named in the message bar and taken on a left click;
// the right button on the open panel shows the other page of 12 slots, and a
// turn that runs out closes the panel and ends the turn's input.
#include "game/ai/computer_player.h"
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/play_screen_picture.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_panel.h"
#include "game/main/tool_slot_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/system/key_queues.h"
#include "game/turn/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace turn = turn_state_block;

constexpr u32 panel_opened_sample = 30, time_out_sample = 45, full_volume = 255;
constexpr i32 opening_shot_power = 16, steady_speed = 512;
constexpr i32 rope_in_use = 2;
constexpr u32 message_bar_out = 5120, message_time_kept = static_cast<u32>(-1);
constexpr u32 time_out_message_time = 50, camera_countdown_at_time_out = 50, end_of_turn_ticks = 50;
constexpr i32 pointer_x_min = 64, pointer_x_max = 1184, pointer_y_min = 0, pointer_y_max = 72;
constexpr i32 first_icon_x = 16;
constexpr u32 blink_period = 16, blink_on = 8;
constexpr u32 pointer_picture = sprite_files::sprite_at(256, 545);  // also the target cursor's
constexpr u32 pointer_width = 16, pointer_height = 13;

u32 current_creature() { return mem_read32(turn::current_creature); }

// creature_pan and play_sound for the current creature at full volume.
void play_panel_sound(u32 sample, u32 return_address) {
    regs.eax = current_creature();
    guest_call(creature_pan, return_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = full_volume;
    regs.ecx = current_creature();
    guest_call(play_sound, return_address);
}

// update_tool_panel step 4: whether the right button may toggle the panel.
bool may_toggle(u32 team_control) {
    const u32 creature = creature_record::at(current_creature());
    return mem_read32(frame_globals_block::mouse_right) != 0 && mem_read32(tool_panel::right_button_holdoff) == 0 &&
           mem_read32(game_options_block::preview_countdown) == 0 && mem_read32(tool_panel::velocity) == 0 &&
           mem_read32(game_options_block::menu_open_flag) == 0 &&
           read_i32(round_globals_block::replay_state) != replay_state::playing_back &&
           mem_read32(turn::tool_locked) == 0 && mem_read32(turn::repeat_shot_count) == 0 &&
           read_i32(turn::shot_power) == opening_shot_power && mem_read32(menu_driver_words::quiet_flag) == 0 &&
           mem_read32(computer_player::active) == 0 && static_cast<i32>(team_control) == computer_player::human &&
           read_i32(turn::rope_state) != rope_in_use && mem_read32(turn::teleport_depart_ticks) == 0 &&
           magnitude_wrapping(read_i32(creature + creature_record::speed_y)) <= steady_speed &&
           mem_read32(turn::teleport_arrive_ticks) == 0 && mem_read32(turn::aim_locked) == 0 &&
           (mem_read32(turn::after_use_countdown) == 0 || mem_read32(turn::tool_choice_flag) == 0);
}

// A tool whose turn delay (in rounds of turns) has not passed yet.
bool tool_locked(i32 tool) {
    struct lock {
        i32 tool;
        u32 delay;
    };
    for (const lock& l : {lock{10, settings_image::tool_10_delay}, lock{11, settings_image::tool_11_delay},
                          lock{1, settings_image::tool_1_delay}})
        if (tool == l.tool && static_cast<i32>(mem_read32(l.delay) * mem_read32(game_options_block::team_count)) >
                                  read_i32(turn::turn_counter))
            return true;
    return false;
}

u32 shown_slot(u32 column) { return column + tool_slot_entry::slots_per_page * mem_read32(tool_panel::page); }

}  // namespace

// update_play_screen (0x4052a7): the last step of a game tick: the view
// origin, the tool panel, the team bars (not before play begins) and the
// wind. Calls update_view_origin, update_tool_panel, update_team_bars and
// randomize_wind. EDX kept; the other registers as the callees leave them.
GUEST_FUNCTION(update_play_screen) {
    push_registers({edx});
    guest_call(update_view_origin, update_play_screen_address);
    guest_call(update_tool_panel, update_play_screen_address);
    if (mem_read32(game_options_block::preview_countdown) == 0) {
        regs.eax = round_setup_data::team_bar_image;
        regs.edx = round_setup_data::team_bar_width;
        guest_call(update_team_bars, update_play_screen_address);
    }
    guest_call(randomize_wind, update_play_screen_address);
    pop_registers({edx});
    guest_return();
}

// update_tool_panel (0x404de0): one tick of the panel while the turn takes
// input and the game runs: the right button toggles it, a moving panel
// slides, the open panel follows the pointer, takes a tool on the left button
// and closes when the turn's time is out. Calls toggle_tool_panel,
// slide_tool_panel, track_panel_pointer and choose_panel_tool. EBX, ECX, EDX
// and EBP kept; EAX changed.
GUEST_FUNCTION(update_tool_panel) {
    push_registers({ebx, ecx, edx, ebp});
    // 1.
    const u32 team = static_cast<u32>(static_cast<i32>(current_creature()) / 4);
    regs.ebx = mem_read32(computer_player::team_control(team));
    // 2.
    regs.eax = mem_read32(tool_panel::right_button_holdoff);
    if (regs.eax != 0) mem_write32(tool_panel::right_button_holdoff, regs.eax - 1);
    // 3. (turn_state_block::controls_enabled is the turn's input flag)
    if (mem_read32(turn::controls_enabled) != 0 && mem_read32(round_globals_block::game_pause_flag) == 0) {
        // 4.
        if (may_toggle(regs.ebx)) guest_call(toggle_tool_panel, update_tool_panel_address);
        // 5.
        if (mem_read32(tool_panel::open_flag) != 0 || mem_read32(tool_panel::velocity) != 0)
            guest_call(slide_tool_panel, update_tool_panel_address);
        // 6.
        if (read_i32(tool_panel::position) == tool_panel::open_row) {
            guest_call(track_panel_pointer, update_tool_panel_address);
            if (mem_read32(frame_globals_block::mouse_left_button) != 0 &&
                mem_read32(game_options_block::menu_open_flag) == 0)
                guest_call(choose_panel_tool, update_tool_panel_address);
            if (mem_read32(turn::turn_countdown) == 0) {
                mem_write32(tool_panel::open_flag, 0);
                mem_write32(tool_panel::velocity, tool_panel::slide_speed);
            }
        }
    }
    pop_registers({ebx, ecx, edx, ebp});
    guest_return();
}

// toggle_tool_panel (0x404737): with the panel at rest, an open panel is sent
// down to come back with the other page; a hidden one starts to open on page
// 0 with the message bar held out. Either way sample 30. Calls creature_pan
// and play_sound. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(toggle_tool_panel) {
    push_callee_saved();
    if (mem_read32(tool_panel::open_flag) != 0) {
        // 1.
        mem_write32(tool_panel::velocity, tool_panel::slide_speed);
        mem_write32(tool_panel::flip_request, 1);
    } else {
        // 2.1, 2.2
        mem_write32(tool_panel::last_tick, mem_read32(turn::game_tick_count));
        mem_write32(turn::tool_choice_flag, 1);
        mem_write32(tool_panel::open_flag, 1);
        mem_write32(tool_panel::page, 0);
        mem_write32(tool_panel::flip_request, 0);
        mem_write32(tool_panel::pointer_column, 0);
        mem_write32(tool_panel::pointer_active, 1);
        mem_write32(game_options_block::tool_name_delay, 0);
        mem_write32(frame_globals_block::message_bar_state, 1);
        // 2.3
        mem_write32(creature_record::at(current_creature()) + creature_record::walking, 0);
        // 2.4
        mem_write32(turn::input_blocked, 1);
        mem_write32(tool_panel::shown_column, static_cast<u32>(-1));
        mem_write32(turn::placement_tool_active, 0);
        mem_write32(frame_globals_block::message_time, message_time_kept);
        mem_write32(tool_panel::velocity, static_cast<u32>(-tool_panel::slide_speed));
        mem_write32(turn::target_choice_active, 0);
        mem_write32(frame_globals_block::message_bar_position, message_bar_out);
    }
    play_panel_sound(panel_opened_sample, toggle_tool_panel_address);  // 3.
    pop_callee_saved();
    guest_return();
}

// slide_tool_panel (0x404ae1): one slide step by the velocity times the ticks
// since the last step, stopped at rows 132 and 176; at 176 a flip request
// brings the panel up again with the other page while the turn has time, and
// a turn out of time ends its input with the time-out message and sample 45.
// Calls post_message, creature_pan and play_sound. EBX, ECX, EDX, ESI, EDI and
// EBP kept; EAX changed.
GUEST_FUNCTION(slide_tool_panel) {
    push_callee_saved();
    // 1.
    const u32 tick = mem_read32(turn::game_tick_count);
    u32 elapsed = tick - mem_read32(tool_panel::last_tick);
    if (elapsed == 0) elapsed = 1;
    mem_write32(tool_panel::last_tick, tick);
    // 2.
    i32 position = static_cast<i32>(mem_read32(tool_panel::position) + mem_read32(tool_panel::velocity) * elapsed);
    mem_write32(tool_panel::position, static_cast<u32>(position));
    // 3.
    if (position < tool_panel::open_row) {
        mem_write32(tool_panel::position, tool_panel::open_row);
        mem_write32(tool_panel::velocity, 0);
    }
    // 4.
    if (position > tool_panel::hidden_row) {
        mem_write32(tool_panel::position, tool_panel::hidden_row);
        const bool time_out = mem_read32(turn::turn_countdown) == 0;
        if (mem_read32(tool_panel::flip_request) != 0 && !time_out) {
            mem_write32(tool_panel::velocity, static_cast<u32>(-tool_panel::slide_speed));
            mem_write32(tool_panel::shown_column, static_cast<u32>(-1));
            mem_write32(tool_panel::page, (mem_read32(tool_panel::page) + 1) & 1);
        } else {
            mem_write32(tool_panel::velocity, 0);
            mem_write32(tool_panel::pointer_active, 0);
            if (time_out) {
                mem_write32(tool_panel::open_flag, 0);
                mem_write32(tool_panel::flip_request, 0);
                mem_write32(tool_panel::page, 0);
                mem_write32(turn::controls_enabled, 0);
                regs.eax = text_line_table::time_out_line;
                regs.edx = 0;
                regs.ebx = time_out_message_time;
                guest_call(post_message, slide_tool_panel_address);
                mem_write32(turn::camera_hold, camera_countdown_at_time_out);
                mem_write32(turn::turn_timer_stopped, 1);
                mem_write32(turn::time_up_posted, 1);
                play_panel_sound(time_out_sample, slide_tool_panel_address);
            }
        }
    }
    // 5.
    mem_write32(tool_panel::blink_phase, (mem_read32(tool_panel::blink_phase) + 1) & (blink_period - 1));
    mem_write32(tool_panel::redraw_flag, 1);
    pop_callee_saved();
    guest_return();
}

// track_panel_pointer (0x404c65): on the open panel, clamps the pointer, places
// its picture, finds the column under it and, on a new column or while the
// refresh countdown runs, makes that slot's tool current (unless the slot
// only names it) and names it in the message bar, held out. Calls
// write_tool_count and show_message_at_once. EBX, ECX, EDX, ESI, EDI and EBP
// kept; EAX changed.
GUEST_FUNCTION(track_panel_pointer) {
    push_callee_saved();
    // 1.
    i32 px = read_i32(tool_panel::pointer_x), py = read_i32(tool_panel::pointer_y);
    if (px < pointer_x_min) px = pointer_x_min;
    if (px > pointer_x_max) px = pointer_x_max;
    if (py < pointer_y_min) py = pointer_y_min;
    if (py > pointer_y_max) py = pointer_y_max;
    mem_write32(tool_panel::pointer_x, static_cast<u32>(px));
    mem_write32(tool_panel::pointer_y, static_cast<u32>(py));
    // 2.
    const i32 x = px / 4, y = py / 4 + read_i32(tool_panel::position);
    // 3., 4.
    mem_write32(frame_globals_block::menu_hit_flag, 0);
    if (mem_read32(game_options_block::menu_open_flag) == 0) {
        mem_write32(tool_panel::pointer_screen_x, static_cast<u32>(x));
        mem_write32(tool_panel::pointer_screen_y, static_cast<u32>(y));
        mem_write32(tool_panel::pointer_flag, 1);
    }
    // 5.
    const u32 column = static_cast<u32>((x - first_icon_x) / static_cast<i32>(tool_panel::icon_size));
    mem_write32(tool_panel::pointer_column, column);
    // 6.
    if (column != mem_read32(tool_panel::shown_column) || mem_read32(tool_panel::refresh_countdown) != 0) {
        mem_write32(tool_panel::shown_column, column);
        const u32 slot = tool_slot_entry::at(shown_slot(column));
        const u32 name_line = mem_read32(slot + tool_slot_entry::name_line);
        const u32 tool = mem_read32(slot + tool_slot_entry::tool_number);
        if (mem_read32(slot + tool_slot_entry::name_only) == 0 && static_cast<i32>(tool) != tool_slot_entry::no_tool) {
            mem_write32(turn::current_tool, tool);
            mem_write32(turn::current_tool_line, name_line);
            regs.eax = name_line;
            guest_call(write_tool_count, track_panel_pointer_address);
        }
        regs.eax = mem_read32(slot + tool_slot_entry::name_line);
        guest_call(show_message_at_once, track_panel_pointer_address);
        mem_write32(frame_globals_block::message_time, message_time_kept);
    }
    // 7.
    regs.eax = mem_read32(tool_panel::refresh_countdown);
    if (regs.eax != 0) mem_write32(tool_panel::refresh_countdown, regs.eax - 1);
    pop_callee_saved();
    guest_return();
}

// choose_panel_tool (0x404847): left click on the open panel: the slot of the
// column last named, when it holds a tool the team has and whose delay has
// passed, is taken: the panel closes, the shot power goes back to 16, the
// button counts as held, and the slot's selector routine runs with EAX = 20 n,
// EDX = n (the slot), EBX = ECX = 0; then sample 30. Empty, used-up and
// locked slots are ignored. Calls the selector through the entry table,
// creature_pan and play_sound. EBX, ECX, EDX and EDI kept; EAX changed, ESI
// and EBP as the selector routine leaves them.
GUEST_FUNCTION(choose_panel_tool) {
    push_registers({ebx, ecx, edx, edi});
    const u32 n = shown_slot(mem_read32(tool_panel::shown_column));
    const u32 slot = tool_slot_entry::at(n);
    const i32 tool = read_i32(slot + tool_slot_entry::tool_number);
    const bool taken =
        read_i32(slot + tool_slot_entry::icon_offset) >= 0 &&  // 1.
        (tool == tool_slot_entry::no_tool ||                   // 2.
         mem_read32(tool_stock_table::at(mem_read32(turn::current_team), static_cast<u32>(tool))) != 0) &&
        !tool_locked(tool);  // 3.
    if (taken) {
        // 4.
        mem_write32(game_options_block::tool_name_delay, 0);
        mem_write32(tool_panel::velocity, tool_panel::slide_speed);
        mem_write32(tool_panel::open_flag, 0);
        mem_write32(turn::turn_start_delay, end_of_turn_ticks);
        mem_write32(tool_panel::flip_request, 0);
        mem_write32(turn::shot_power, opening_shot_power);
        mem_write32(frame_globals_block::mouse_left_button_before, 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
        // 5.
        regs.eax = tool_slot_entry::size * n;
        regs.edx = n;
        regs.ebx = 0;
        regs.ecx = 0;
        guest_call_indirect(mem_read32(slot + tool_slot_entry::selector), choose_panel_tool_address);
        mem_write32(turn::turn_timer_stopped, regs.ebx);
        play_panel_sound(panel_opened_sample, choose_panel_tool_address);  // 6.
    }
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// reset_tool_panel (0x404817): the panel hidden at once; page, columns,
// pointer and drawing flags keep their values. Changes no register.
GUEST_FUNCTION(reset_tool_panel) {
    push_registers({edx, ebp});
    mem_write32(game_options_block::tool_name_delay, 0);
    mem_write32(tool_panel::velocity, 0);
    mem_write32(tool_panel::open_flag, 0);
    mem_write32(tool_panel::pointer_active, 0);
    mem_write32(tool_panel::flip_request, 0);
    mem_write32(tool_panel::position, tool_panel::hidden_row);
    pop_registers({edx, ebp});
    guest_return();
}

// draw_tool_panel (0x404a32): after a slide step, the 12 icons of the shown
// page at the panel's row, x 16 to 280; empty slots are left out and the slot
// under the pointer of the panel at rest blinks highlighted. Calls
// draw_sprite_clipped. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(draw_tool_panel) {
    push_callee_saved();
    // 1.
    if (mem_read32(tool_panel::redraw_flag) != 0) {
        // 2.
        const u32 first_slot = shown_slot(0);
        const u32 pointed = shown_slot(mem_read32(tool_panel::pointer_column));
        for (u32 k = 0; k < tool_slot_entry::slots_per_page; ++k) {
            const u32 n = first_slot + k;
            const i32 icon = read_i32(tool_slot_entry::at(n) + tool_slot_entry::icon_offset);
            if (icon >= 0) {
                u32 source = tool_panel::icon_sheet + static_cast<u32>(icon);
                if (n == pointed && mem_read32(tool_panel::velocity) == 0 &&
                    mem_read32(tool_panel::blink_phase) < blink_on)
                    source += tool_panel::highlight_offset;
                draw_play_screen_picture(source, first_icon_x + static_cast<i32>(tool_panel::icon_size * k),
                                         read_i32(tool_panel::position), tool_panel::icon_size, tool_panel::icon_size,
                                         draw_tool_panel_address);
            }
            back_edge();
        }
        mem_write32(tool_panel::redraw_flag, 0);  // 3.
    }
    pop_callee_saved();
    guest_return();
}

// draw_panel_pointer (0x404c24): the 16 x 13 pointer picture where
// track_panel_pointer placed it, once per placing. Calls draw_sprite_clipped.
// EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(draw_panel_pointer) {
    push_registers({ebx, ecx, edx});
    if (mem_read32(tool_panel::pointer_flag) != 0) {
        draw_play_screen_picture(pointer_picture, read_i32(tool_panel::pointer_screen_x),
                                 read_i32(tool_panel::pointer_screen_y), pointer_width, pointer_height,
                                 draw_panel_pointer_address);
        mem_write32(tool_panel::pointer_flag, 0);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
