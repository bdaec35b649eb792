// The creature physics of a game tick: one resting creature a tick is looked
// at for ground taken from under it; every creature in motion walks its walk
// step, sinks with the downward dig, climbs out of the landscape, moves by
// its speeds under gravity, is traced through the landscape and the other
// creatures and answers its contact; fast falls take the shots and charge
// fall damage once a turn; creatures that left the playfield go out of play.
#include "game/main/round_globals.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "game/physics/physics_globals.h"
#include "game/physics/physics_pixels.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace pg = physics_globals;
namespace turn = turn_state_block;
using physics_pixels::ground_at;
using physics_pixels::pixel_of;

namespace {

// The four dwords below the saved registers, passed by address to the traces.
constexpr u32 local_column = 0, local_row = 4, local_hit_column = 8, local_hit_row = 12, locals_bytes = 16;

constexpr u32 ground_check_push = 512, current_ground_check_push = 128, sink_step = 1024;
constexpr i32 sink_probe_rows = 5;
constexpr i32 lowest_climb_row = 9, gravity_free_rows = 8, lowest_contact_row = 8, fall_counter_hold = 65;
constexpr i32 fast_fall_speed = 2048, last_playfield_row = 382;
constexpr u32 playfield_right = 960 * 512;
constexpr u32 sinking_tool_state = 20, hidden_action_state = 24;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
// Field += delta, wrapping as the guest's addition does.
void add_to_field(u32 n, u32 offset, u32 delta) {
    mem_write32(cr::at(n) + offset, mem_read32(cr::at(n) + offset) + delta);
}
u32 word(u32 address) { return mem_read32(address); }

// An open pixel: no ground (row 0 and above, the columns beside the map and
// the rows from 400 down have none).
bool open_at(i32 column, i32 row) { return !ground_at(column, row); }

// A clear pixel: open, and no creature that the own-bit mask counts.
bool clear_at(i32 column, i32 row) { return !physics_pixels::blocked_at(column, row); }

bool is_current(u32 n) { return word(turn_state_block::current_creature) == n; }

// A. One slot a tick: a resting creature whose pixel is open starts to fall.
void check_ground_of_one_creature() {
    mem_write16(occupancy_test_mask, 0);
    const u32 k = (word(turn_state_block::ground_check_counter) + 1) & 15;
    mem_write32(turn_state_block::ground_check_counter, k);
    if (!is_current(k)) {
        if (field(k, cr::x) != 0 && field(k, cr::moving) == 0 &&
            open_at(pixel_of(word(cr::at(k) + cr::x)), pixel_of(word(cr::at(k) + cr::y))))
            add_to_field(k, cr::speed_y, ground_check_push);
    } else if (field(k, cr::x) != 0 && field(k, cr::moving) == 0 && field(k, cr::speed_y) == 0 &&
               field(k, cr::walking) == 0 && field(k, cr::fall_counter) == 0 &&
               clear_at(pixel_of(word(cr::at(k) + cr::x)), pixel_of(word(cr::at(k) + cr::y)))) {
        add_to_field(k, cr::speed_y, current_ground_check_push);
    }
}

void move_creature(u32 n, u32 locals) {
    // 1.
    if (field(n, cr::x) == 0) return;
    // 2.
    if (field(n, cr::speed_x) == 0 && field(n, cr::speed_y) == 0 && field(n, cr::motion_word) == 0 &&
        field(n, cr::action_state) == 0 && field(n, cr::jump_flag) == 0 && field(n, cr::moving) == 0)
        return;
    // 3.
    if (field(n, cr::motion_word) != 0 || field(n, cr::speed_x) != 0 || field(n, cr::moving) != 0 ||
        field(n, cr::action_state) != 0)
        set_field(n, cr::damage_mark, 1);
    // 4.
    add_to_field(n, cr::x, word(cr::at(n) + cr::motion_word));
    set_field(n, cr::motion_word, 0);
    // 5.
    if (is_current(n) && word(turn_state_block::tool_move_ticks) != 0 &&
        word(cr::at(n) + cr::tool_state) == sinking_tool_state) {
        const i32 c = pixel_of(word(cr::at(n) + cr::x)), r = pixel_of(word(cr::at(n) + cr::y)) + sink_probe_rows;
        if (clear_at(c, r)) {
            const i32 s = static_cast<i32>(word(turn::sink_counter));
            mem_write32(turn::sink_counter, static_cast<u32>(s) + 1);
            if (s % 3 == 0) {
                regs.eax = n;
                guest_call(dig_ahead, physics_update_address);
            }
            add_to_field(n, cr::y, sink_step);
        }
    }
    // 6.
    if (is_current(n) &&
        (word(turn_state_block::tool_move_ticks) != 0 || word(turn_state_block::teleport_arrive_ticks) != 0 ||
         word(cr::at(n) + cr::action_state) == hidden_action_state || word(turn::tool_motion_flag) != 0))
        return;
    // 7.
    const i32 column = pixel_of(word(cr::at(n) + cr::x));
    i32 row = pixel_of(word(cr::at(n) + cr::y));
    mem_write32(locals + local_column, static_cast<u32>(column));
    mem_write32(locals + local_row, static_cast<u32>(row));
    // 8.
    if (row >= lowest_climb_row) {
        while (ground_at(column, row)) {
            --row;
            set_field(n, cr::y, row * 512);
            set_field(n, cr::speed_y, 0);
            mem_write32(locals + local_row, static_cast<u32>(row));
            back_edge();
        }
    }
    // 9.
    add_to_field(n, cr::x, word(cr::at(n) + cr::speed_x));
    add_to_field(n, cr::y, word(cr::at(n) + cr::speed_y));
    // 10.
    mem_write16(occupancy_test_mask, 0);
    // 11.
    if (open_at(column, row + 1) || row < gravity_free_rows)
        add_to_field(n, cr::speed_y, word(turn_state_block::gravity));
    // 12.
    mem_write32(locals + local_column, static_cast<u32>(pixel_of(word(cr::at(n) + cr::x))));
    mem_write32(locals + local_row, static_cast<u32>(pixel_of(word(cr::at(n) + cr::y))));
    // 13.
    const bool rising_current = is_current(n) && field(n, cr::fall_counter) != 0 && field(n, cr::speed_y) < 0;
    if (word(turn::tool_motion_flag) != 0 || rising_current) {
        push32(locals + local_hit_row);
        push32(locals + local_hit_column);
        regs.eax = locals + local_column;
        regs.edx = locals + local_row;
        regs.ebx = static_cast<u32>(column);
        regs.ecx = static_cast<u32>(row);
        guest_call(trace_line, physics_update_address);
    } else {
        push32(locals + local_hit_row);
        push32(locals + local_hit_column);
        push32(static_cast<u32>(row));
        regs.eax = n;
        regs.edx = locals + local_column;
        regs.ebx = locals + local_row;
        regs.ecx = static_cast<u32>(column);
        guest_call(line_blocked, physics_update_address);
    }
    const u32 hit = regs.eax;
    mem_write16(occupancy_test_mask, 0);
    // 14.
    const i32 stop_column = static_cast<i32>(mem_read32(locals + local_column));
    const i32 stop_row = static_cast<i32>(mem_read32(locals + local_row));
    if (stop_row > lowest_contact_row &&
        !(is_current(n) && word(turn::rising_dig_flag) != 0 && field(n, cr::speed_y) < 0)) {
        regs.eax = n;
        regs.edx = hit;
        regs.ebx = static_cast<u32>(stop_column);
        regs.ecx = static_cast<u32>(stop_row);
        guest_call(resolve_creature_contacts, physics_update_address);
    }
    // 15.
    if (field(n, cr::fall_counter) > fall_counter_hold) {
        set_field(n, cr::y, static_cast<i32>(mem_read32(locals + local_row)) * 512);
        set_field(n, cr::speed_y, 0);
    }
    // 16.
    if (field(n, cr::speed_y) > fast_fall_speed) {
        if (is_current(n) && word(turn::line_release_flag) == 0) {
            mem_write32(turn::controls_enabled, 0);
            if (word(settings_image::fall_damage_option) != 0 && word(turn::fall_damage_taken) == 0) {
                mem_write32(turn::fall_damage_taken, 1);
                regs.eax = static_cast<u32>(-1);
                regs.edx = 2;
                guest_call(random_range, physics_update_address);
                regs.edx = static_cast<u32>(pixel_of(word(cr::at(n) + cr::speed_y))) + regs.eax;
                regs.eax = n;
                guest_call(add_damage, physics_update_address);
            }
        }
        set_field(n, cr::moving, 1);
        set_field(n, cr::fall_counter, 0);
    }
    // 17.
    if (is_current(n) && hit != 0) mem_write32(turn::line_release_flag, 0);
    // 18.
    if (word(cr::at(n) + cr::x) > playfield_right ||
        static_cast<i32>(mem_read32(locals + local_row)) > last_playfield_row) {
        mem_write32(round_globals_block::replay_event_count, word(round_globals_block::replay_event_count) + 1);
        regs.eax = n;
        guest_call(creature_leaves_playfield, physics_update_address);
    }
}

}  // namespace

// physics_update (0x40cfe9): no arguments. The ground check of one resting
// creature (round robin), then the motion of every creature in motion in
// index order, as the file's head says. Calls dig_ahead, trace_line,
// line_blocked, resolve_creature_contacts, random_range, add_damage,
// creature_leaves_playfield. The own-bit mask is 0 on return; EBX, ECX, EDX,
// ESI, EDI, EBP kept; EAX undefined.
GUEST_FUNCTION(physics_update) {
    push_callee_saved();
    regs.esp -= locals_bytes;
    const u32 locals = regs.esp;
    check_ground_of_one_creature();
    for (u32 n = 0; n < cr::count; ++n) {
        move_creature(n, locals);
        back_edge();
    }
    regs.esp += locals_bytes;
    pop_callee_saved();
    guest_return();
}

// dig_ahead (0x40e41c): EAX = creature n. Cuts the 16 x 8 dig shape into the
// landscape beside n's box, its left column 2 pixels behind the box column
// facing right (14 facing left), its top row 5 above the box row. Calls
// draw_crater. EBX, ECX, EDX, ESI kept; EAX undefined.
GUEST_FUNCTION(dig_ahead) {
    push_registers({ebx, ecx, edx, esi});
    const u32 n = regs.eax;
    const bool right = field(n, cr::facing) == 1;
    regs.eax = right ? pg::dig_shape_right : pg::dig_shape_left;
    regs.edx = landscape_map::first;
    regs.ebx = static_cast<u32>(pixel_of(word(cr::at(n) + cr::box_x)) - (right ? 2 : 14));
    regs.ecx = static_cast<u32>(pixel_of(word(cr::at(n) + cr::box_y)) - 5);
    push32(landscape_map::width);
    push32(320);
    push32(pg::dig_shape_height);
    push32(pg::dig_shape_width);
    guest_call(draw_crater, dig_ahead_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
