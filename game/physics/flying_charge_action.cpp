// The flying charge: every tick of its flight the flyer throws aside a
// creature it meets, probes the point ahead of its feet, blows itself up at
// an obstacle once the flight is old enough (or armed), keeps the camera on
// itself and bores its tunnel; a tunnel at the playfield's edges takes it out
// of play.
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/physics/physics_pixels.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace rg = round_globals_block;
namespace turn = turn_state_block;
using physics_pixels::pixel_of;

namespace {

constexpr i32 left_shift = 12, ahead_offset = 8, top_shift = 6, fuse_ticks = 25;
constexpr u32 box_size = 5120, knock_damage = 30, knock_sample = 11, knock_volume = 128;
constexpr i32 throw_speed = 1536, throw_lift = -2560;
constexpr i32 blast_dx = -12288, blast_dy = -16384;
constexpr u32 blast_size = 38, blast_strength = 50, no_shot = 16;
constexpr u32 crater_width = 16, crater_height = 14;
constexpr i32 right_tunnel_limit = 952, top_tunnel_row = 9, tunnel_rows = 372, outside_column = -2;
constexpr u32 gone_off_the_side = 961 * 512;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// The probe pixel is ground, or a creature the own-bit mask counts; row 0
// and above and the columns beside the map are free.
bool probe_blocked(i32 column, i32 row) {
    if (row <= 0 || static_cast<u32>(column) >= landscape_map::width) return false;
    if (mem_read8(landscape_map::first + static_cast<u32>(row) * landscape_map::width + static_cast<u32>(column)) !=
        landscape_map::empty)
        return true;
    const u32 cell = occupancy_mask::first +
                     2 * (static_cast<u32>(row / 2) * occupancy_mask::columns + static_cast<u32>(column / 2));
    return (mem_read16(cell) & mem_read16(occupancy_test_mask)) != 0;
}

void knock_aside(i32 facing, i32 xb, i32 yb) {
    regs.eax = static_cast<u32>((xb + 5 + facing * (read_i32(rg::flight_box_dx) + 8)) * 512);
    regs.edx = static_cast<u32>((yb + 2 + read_i32(rg::flight_box_dy)) * 512);
    regs.ebx = box_size;
    regs.ecx = box_size;
    guest_call(other_creature_in_box, run_flying_charge_address);
    if (regs.eax == 0) return;
    const u32 m = mem_read32(turn::box_test_creature);
    if (field(m, cr::moving) != 0) return;
    // 2.1
    set_field(m, cr::moving, 1);
    set_field(m, cr::speed_x, facing * throw_speed);
    set_field(m, cr::speed_y, throw_lift);
    set_field(m, cr::facing, facing);
    set_field(m, cr::y, field(m, cr::y) - 512);
    // 2.2
    regs.eax = m;
    regs.edx = knock_damage;
    guest_call(add_damage, run_flying_charge_address);
    // 2.3
    const u32 c = mem_read32(turn::current_creature);
    regs.eax = c;
    guest_call(creature_pan, run_flying_charge_address);
    regs.edx = regs.eax;
    regs.eax = knock_sample;
    regs.ebx = knock_volume;
    regs.ecx = c;
    guest_call(play_sound, run_flying_charge_address);
}

// The flyer blows itself up 24 pixels left of and 32 above its position and
// is gone with no health left; the shot and the tool motion end.
void explode(u32 n) {
    regs.eax = static_cast<u32>(field(n, cr::x) + blast_dx);
    regs.edx = static_cast<u32>(field(n, cr::y) + blast_dy);
    regs.ebx = blast_size;
    regs.ecx = blast_strength;
    push32(0);
    guest_call(start_explosion, run_flying_charge_address);
    mem_write32(turn::tool_17_flag, 0);
    mem_write32(turn::tool_motion_flag, 0);
    set_field(n, cr::x, 0);
    set_field(n, cr::health, 0);
    set_field(n, cr::pending_damage, 0);
    mem_write32(turn::shot_power, no_shot);
    mem_write32(turn::controls_enabled, 0);
}

void probe_ahead(u32 n, i32 column, i32 row) {
    // 3.1
    mem_write32(turn::tool_17_ticks, mem_read32(turn::tool_17_ticks) + 1);
    // 3.2
    if (probe_blocked(column, row)) {
        // 3.3
        if (read_i32(turn::tool_17_flag) > 0) {
            mem_write32(turn::tool_17_flag, 2);
            if (read_i32(turn::tool_17_ticks) <= fuse_ticks) return;
        }
        explode(n);
    } else if (read_i32(turn::tool_17_flag) == 2 && read_i32(turn::tool_17_ticks) > fuse_ticks) {
        // 3.4
        mem_write32(turn::tool_17_flag, static_cast<u32>(-2));
    }
}

void draw_tunnel(u32 shape, i32 column, i32 row) {
    regs.eax = shape;
    regs.edx = landscape_map::first;
    regs.ebx = static_cast<u32>(column);
    regs.ecx = static_cast<u32>(row);
    push32(landscape_map::width);
    push32(320);
    push32(crater_height);
    push32(crater_width);
    guest_call(draw_crater, run_flying_charge_address);
}

}  // namespace

// run_flying_charge (0x40e77f): EAX = the flyer n, tool state 31 with the
// tool-motion flag set. One tick of the flight: a creature in the knock box
// is thrown aside (30 damage, sample 11 of the current creature); while
// tool_17_flag is not 0 tool_17_ticks counts and the point ahead of n's feet
// is probed, other creatures not counted: an obstacle after 25 ticks, or
// once armed (-2, set at free space after an obstacle), sets off an
// explosion of size 38 that removes n; the camera follows n; n's tunnel is
// cut, and at or beyond the playfield's edges n leaves it. Calls
// other_creature_in_box, add_damage, creature_pan, play_sound,
// start_explosion, camera_focus, draw_crater, creature_leaves_playfield. The
// own-bit mask is 0xFFFF on return. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX
// as the last call left it.
GUEST_FUNCTION(run_flying_charge) {
    push_callee_saved();
    const u32 n = regs.eax;
    const i32 px = pixel_of(mem_read32(cr::at(n) + cr::x)), py = pixel_of(mem_read32(cr::at(n) + cr::y));
    const i32 facing = field(n, cr::facing);
    const i32 xb = facing == -1 ? px - left_shift : px, yb = py - top_shift;
    const i32 probe_offset = facing == -1 ? 0 : ahead_offset;
    // 1.
    mem_write16(occupancy_test_mask, 0);
    const u32 shape = mem_read32(rg::flight_shape);
    // 2.
    knock_aside(facing, xb, yb);
    // 3.
    if (read_i32(turn::tool_17_flag) != 0) probe_ahead(n, xb + probe_offset, py);
    // 4.
    regs.eax = static_cast<u32>(xb);
    regs.edx = static_cast<u32>(yb);
    regs.ebx = mem_read32(cr::at(n) + cr::speed_x);
    regs.ecx = mem_read32(cr::at(n) + cr::speed_y);
    guest_call(camera_focus, run_flying_charge_address);
    // 5.
    const i32 column = xb + facing * read_i32(rg::flight_crater_dx), row = yb + read_i32(rg::flight_crater_dy);
    bool leaves = true;
    if (column <= 0) {
        // 5.1
        draw_tunnel(shape, outside_column, row - 2);
    } else if (column < right_tunnel_limit && static_cast<u32>(row - top_tunnel_row) <= tunnel_rows) {
        // 5.2
        draw_tunnel(shape, column, row - 2);
        leaves = false;
    }
    if (leaves) {
        // 5.3
        set_field(n, cr::x, static_cast<i32>(gone_off_the_side));
        regs.eax = n;
        guest_call(creature_leaves_playfield, run_flying_charge_address);
    }
    // 6.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
