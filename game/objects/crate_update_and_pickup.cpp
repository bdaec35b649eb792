// The crates' per-tick update: the wait before a crate appears, its
// parachute flight and free fall with the camera and the turn held meanwhile,
// the bounce or the landing that stamps it into the landscape, and the taking
// of its content by the current creature or its walker.
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/projectiles/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace cr8 = crate_record;
namespace cct = crate_content_tables;
namespace ts = turn_state_block;

constexpr i32 bounce_speed = 256, box_width = 0x2000, box_height = 0x1c00, box_raise = 6;
constexpr i32 blast_offset = 0x3000, landed_step = 4, landed_full = 256, lowest_row = 382;
constexpr u32 blast_size = 45, pickup_sample = 68, splash_volume = 128, tool_name_ticks = 75, message_ticks = 50;
constexpr u32 centre_request = 0x78000, stamp_rows = 400, sheet_pitch = 320;
// Trace frame: the end pair trace_line fills and its hit pair.
constexpr u32 local_x = 0, local_y = 4, local_hit_x = 8, local_hit_y = 12, locals_bytes = 16;

// The text table of the contents option and link play; its code table
// follows 96 bytes on.
u32 text_table() {
    const bool linked = mem_read32(link_play::link_play_on) != 0 || mem_read32(link_play::link_serial) != 0;
    if (mem_read32(settings_image::crate_contents_option) == 0) return linked ? cct::linked_texts : cct::texts;
    return linked ? cct::linked_option_texts : cct::option_texts;
}

void focus_on_landing_point() {
    regs.eax = mem_read32(crate_drop_tables::landing_x);
    regs.edx = mem_read32(crate_drop_tables::landing_y);
    regs.ebx = centre_request;
    regs.ecx = 0;
    guest_call(camera_focus, crate_tick_address);
}

void land(u32 n, u32 record, i32 px, i32 py, i32 code) {
    write_i32(record + cr8::speed_y, 0);
    write_i32(record + cr8::landed_count, landed_step);
    mem_write32(ts::word_628aec, 0);
    write_i32(record + cr8::saved_offset, (py - 11) * 960 + (px - 6));
    regs.eax = n;
    guest_call(save_under_crate, crate_tick_address);
    const bool health = code == cct::small_health || code == cct::large_health;
    push32(stamp_rows);
    push32(landscape_map::width);
    push32(sheet_pitch);
    push32(static_cast<u32>(py - 11));
    push32(static_cast<u32>(px - 6));
    push32(landscape_map::first);
    push32(cr8::block_height);
    regs.eax = sprite_files::sprite_sheet;
    regs.edx = health ? crate_images::health_column : crate_images::tool_column;
    regs.ebx = (health ? crate_images::health_row : crate_images::tool_row) + crate_images::parachute_rows;
    regs.ecx = cr8::block_width;
    guest_call(draw_shape_with_undo, crate_tick_address);
}

bool in_box(recompiled_fn test, i32 px, i32 py) {
    regs.eax = static_cast<u32>(px * 512);
    regs.edx = static_cast<u32>((py - box_raise) * 512);
    regs.ebx = box_width;
    regs.ecx = box_height;
    guest_call(test, crate_tick_address);
    return regs.eax != 0;
}

// The slot upgrade of tools 18, 20 and 19: the first time for the team, the
// option word set in its four creatures and the slot chosen anew.
bool upgrade_slot(u32 option_word, recompiled_fn select) {
    const u32 current = current_creature();
    if (mem_read32(creature_record::at(current) + option_word) != 0) return false;
    for (u32 c = current & ~3u; c <= (current | 3u); ++c) {
        mem_write32(creature_record::at(c) + option_word, 1);
        back_edge();
    }
    guest_call(select, crate_tick_address);
    return true;
}

void give_tool(u32 team, i32 code) {
    // A code beyond a team's 22 tools would reach another team's stock: it
    // gives nothing.
    if (code < 0 || code >= static_cast<i32>(tool_stock_table::tool_count)) return;
    const u32 entry = tool_stock_table::at(team, static_cast<u32>(code));
    if (read_i32(entry) >= 0) add_to_word(entry, 1);
    if (code == 18) {
        if (upgrade_slot(creature_record::option_slot_5, select_tool_slot_5))
            write_i32(tool_stock_table::at(team, 18), tool_stock_table::unlimited);
    } else if (code == 20) {
        upgrade_slot(creature_record::option_slot_3, select_tool_slot_3);
    } else if (code == 19) {
        upgrade_slot(creature_record::option_slot_9, select_tool_slot_9);
    }
    // The tool in hand of the current team: its name line takes the new
    // count, so that the line that comes back after the crate's message shows
    // it. Only the line's text changes; the bar keeps what it shows.
    if (team == mem_read32(ts::current_team) && static_cast<u32>(code) == mem_read32(ts::current_tool)) {
        regs.eax = mem_read32(ts::current_tool_line);
        guest_call(write_tool_count, crate_tick_address);
    }
}

// 8.2.-8.5.: the content to creature k.
void take(u32 n, u32 record, u32 k, i32 code) {
    const u32 team = k / 4;
    const i32 x = read_i32(record + cr8::x), y = read_i32(record + cr8::y);
    if (code == cct::blast) {
        const u32 option = mem_read32(settings_image::crate_contents_option);
        explode(x - blast_offset, y - blast_offset, blast_size,
                option == 1   ? 5
                : option == 2 ? 15
                              : 25,
                0, crate_tick_address);
    } else {
        if (code == cct::small_health || code == cct::large_health) {
            add_to_word(creature_record::at(k) + creature_record::health, code == cct::small_health ? 25 : 50);
            regs.eax = k;
            guest_call(draw_label_health, crate_tick_address);
        } else if (code == cct::first_bonus || code == cct::first_bonus + 1) {
            mem_write32(team_crate_flags::at(team) + 4 * static_cast<u32>(code - cct::first_bonus), 1);
        } else {
            if (code == cct::last_bonus) {
                mem_write32(team_crate_flags::at(team) + 8, 1);
                code = 19;
            }
            give_tool(team, code);
        }
        play_at_x(pickup_sample, x, 255, crate_tick_address);
    }
    // 8.5.
    if (mem_read32(record + cr8::saved_offset) != 0) {
        regs.eax = n;
        guest_call(restore_under_crate, crate_tick_address);
    }
    regs.eax = mem_read32(text_table() + 4 * mem_read32(record + cr8::content));
    regs.edx = 0;
    regs.ebx = message_ticks;
    guest_call(post_message, crate_tick_address);
    mem_write32(game_options_block::tool_name_delay, tool_name_ticks);
    write_i32(record + cr8::x, 0);
}

void update_crate(u32 n, u32 locals) {
    const u32 record = cr8::at(n);
    // 1.
    const i32 ox = pixel_of(mem_read32(record + cr8::x)), oy = pixel_of(mem_read32(record + cr8::y));
    // 2.
    if (read_i32(record + cr8::appearance_delay) != 0) {
        add_to_word(record + cr8::appearance_delay, -1);
    } else {
        add_to_word(record + cr8::x, read_i32(record + cr8::speed_x));
        add_to_word(record + cr8::y, read_i32(record + cr8::speed_y));
    }
    // 3.
    if (read_i32(record + cr8::parachute_time) != 0)
        add_to_word(record + cr8::parachute_time, -1);
    else if (read_i32(record + cr8::speed_y) != 0)
        add_to_word(record + cr8::speed_y, read_i32(ts::gravity));
    // 4.
    i32 px = pixel_of(mem_read32(record + cr8::x)), py = pixel_of(mem_read32(record + cr8::y));
    // 5.
    if (read_i32(record + cr8::speed_y) != 0) {
        mem_write32(ts::turn_countdown, mem_read32(ts::turn_length));
        focus_on_landing_point();
        mem_write32(ts::word_628aec, 1);
    }
    // 6.
    const i32 code = read_i32(text_table() + cct::codes + 4 * mem_read32(record + cr8::content));
    // 7.
    write_i32(locals + local_x, px);
    write_i32(locals + local_y, py);
    push32(locals + local_hit_y);
    push32(locals + local_hit_x);
    regs.eax = locals + local_x;
    regs.edx = locals + local_y;
    regs.ebx = static_cast<u32>(ox);
    regs.ecx = static_cast<u32>(oy);
    guest_call(trace_line, crate_tick_address);
    if (regs.eax != 0) {
        px = read_i32(locals + local_x);
        py = read_i32(locals + local_y);
        write_i32(record + cr8::x, px * 512);
        write_i32(record + cr8::y, py * 512);
        const i32 speed = -guest_idiv(read_i32(record + cr8::speed_y), 4);
        write_i32(record + cr8::speed_y, speed);
        if (magnitude_wrapping(speed) < bounce_speed) land(n, record, px, py, code);
    }
    // A crate whose ground went away falls out of the playfield as the other
    // kinds leave it, so that it does not hold the turn for ever.
    if (read_i32(record + cr8::speed_y) != 0 && py > lowest_row) {
        const i32 x = read_i32(record + cr8::x);
        write_i32(record + cr8::x, 0);
        mem_write32(ts::word_628aec, 0);
        regs.eax = static_cast<u32>(x);
        regs.edx = splash_volume;
        guest_call(play_splash_at_x, crate_tick_address);
    } else {
        // 8.1.
        const bool creature_takes = in_box(creature_in_box, px, py) && mem_read32(ts::teleport_arrive_ticks) == 0 &&
                                    read_i32(record + cr8::speed_y) == 0;
        if (creature_takes || in_box(walker_in_box, px, py)) {
            // 8.2.
            const u32 k = mem_read32(ts::box_test_creature);
            if (mem_read32(creature_record::at(k) + creature_record::moving) == 0) take(n, record, k, code);
        }
    }
    // 9.
    const i32 landed = read_i32(record + cr8::landed_count);
    if (landed != 0 && landed < landed_full) {
        write_i32(record + cr8::landed_count, landed + landed_step);
        if (landed + landed_step == landed_full) mem_write32(ts::camera_hold, 0);
    }
}

}  // namespace

// crate_tick (0x421f32): no arguments. Updates the live crates, records 0-4,
// with the box test counting the current creature alone: wait, parachute,
// fall, bounce or landing (block kept, crate stamped), a fall out of the
// playfield, the taking of the content, the landed count that releases the
// camera. Calls camera_focus, trace_line, save_under_crate,
// draw_shape_with_undo, creature_in_box, walker_in_box, start_explosion,
// draw_label_health, select_tool_slot_5/3/9, write_tool_count for a crate of
// the current team's tool in hand, x_pan, play_sound, restore_under_crate,
// post_message, play_splash_at_x. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(crate_tick) {
    push_callee_saved();
    regs.esp -= locals_bytes;
    const u32 locals = regs.esp;
    mem_write32(turn_event_block::current_only_flag, 1);
    for (u32 n = 0; n < cr8::count; ++n) {
        if (mem_read32(cr8::at(n) + cr8::x) != 0) update_crate(n, locals);
        back_edge();
    }
    mem_write32(turn_event_block::current_only_flag, 0);
    regs.esp += locals_bytes;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
