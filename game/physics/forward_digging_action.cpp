// The forward dig: every tick of tool state 16 a creature in front of the
// digger is thrown aside, and on every whole frame of the dig loop a piece of
// tunnel is cut level, upward or downward by the aim; the dig ends where the
// point ahead is already open or the tunnel reaches the bottom rows. The
// digger itself is moved at each loop end by the steps chosen here.
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/physics/physics_globals.h"
#include "game/physics/physics_pixels.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace pg = physics_globals;
namespace turn = turn_state_block;
using physics_pixels::pixel_of;

namespace {

// The working dwords below the saved registers; the stereo position waits in
// the first across random_range.
constexpr u32 frame_bytes = 36, local_pan = 0;

constexpr i32 slant_aim = 16, loop_lead_in_frames = 6, lowest_probe_row = 382;
constexpr u32 step_x = 0x600, step_down = 0x400, step_up = static_cast<u32>(-0x400);
constexpr u32 box_width = 0x600, box_height = 0x1400;
constexpr i32 throw_speed = 768, throw_lift = -384;
constexpr u32 knock_sample = 3, dig_sample = 44, full_volume = 255, dig_volume = 32;

// One direction of the dig: the sheet and group of its pieces, the knock box
// centre, the crater corner (both from the box pixel) and the probe point
// (from the crater corner), and the vertical step of each loop.
struct dig_case {
    u32 sheet, group;
    i32 box_dx, box_dy, crater_dx, crater_dy, probe_dx, probe_dy;
    u32 step_y;
};

constexpr dig_case level_right{pg::tunnel_shape_right, pg::tunnel_level, 6, -3, -2, -11, 7, 13, 0};
constexpr dig_case level_left{pg::tunnel_shape_left, pg::tunnel_level, -6, -3, -14, -11, 5, 13, 0};
constexpr dig_case down_right{pg::tunnel_shape_right, pg::tunnel_down, 6, 0, -1, -9, 5, 10, step_down};
constexpr dig_case up_right{pg::tunnel_shape_right, pg::tunnel_up, 6, -8, -5, -12, 10, 13, step_up};
constexpr dig_case up_left{pg::tunnel_shape_left, pg::tunnel_up, -6, -8, -11, -12, 2, 11, step_up};
constexpr dig_case down_left{pg::tunnel_shape_left, pg::tunnel_down, -6, 0, -15, -9, 8, 11, step_down};

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

const dig_case& choose_case(i32 facing, i32 aim) {
    if (facing == 1 && aim <= -slant_aim) return down_right;
    if (facing == 1 && aim >= slant_aim) return up_right;
    if (facing == -1 && aim >= slant_aim) return up_left;
    if (facing == -1 && aim <= -slant_aim) return down_left;
    return facing == 1 ? level_right : level_left;
}

// A creature in the knock box is lifted a pixel and thrown away from the
// current creature, hurt by its tool parameter, with a knock sample 3-5 of n.
void knock_aside(u32 n, const dig_case& c, u32 frame) {
    regs.eax = static_cast<u32>((pixel_of(mem_read32(cr::at(n) + cr::box_x)) + c.box_dx) * 512);
    regs.edx = static_cast<u32>((pixel_of(mem_read32(cr::at(n) + cr::box_y)) + c.box_dy) * 512);
    regs.ebx = box_width;
    regs.ecx = box_height;
    guest_call(other_creature_in_box, run_dig_forward_address);
    if (regs.eax == 0) return;
    // 3.1
    const u32 m = mem_read32(turn::box_test_creature);
    set_field(m, cr::moving, 1);
    set_field(m, cr::animation_phase, 0);
    set_field(m, cr::y, field(m, cr::y) - 512);
    // 3.2
    const u32 k = mem_read32(turn::current_creature);
    const i32 d = field(m, cr::x) < field(k, cr::x) ? -1 : 1;
    set_field(m, cr::speed_x, d * throw_speed);
    set_field(m, cr::facing, d);
    set_field(m, cr::speed_y, throw_lift);
    // 3.3
    regs.eax = m;
    regs.edx = mem_read32(cr::at(mem_read32(turn::current_creature)) + cr::tool_parameter);
    guest_call(add_damage, run_dig_forward_address);
    // 3.4
    regs.eax = n;
    guest_call(creature_pan, run_dig_forward_address);
    mem_write32(frame + local_pan, regs.eax);
    regs.eax = 0;
    regs.edx = 2;
    guest_call(random_range, run_dig_forward_address);
    regs.eax += knock_sample;
    regs.edx = mem_read32(frame + local_pan);
    regs.ebx = full_volume;
    regs.ecx = n;
    guest_call(play_sound, run_dig_forward_address);
}

}  // namespace

// run_dig_forward (0x40eb40): EAX = creature n, EDX = the animation number
// of its dig. One tick of the forward dig: the turn countdown gains a tick;
// tool_move_step_y is set by the aim and the facing (down, level or up); a
// creature in front of n is thrown aside and hurt; sample 44 at the start of
// the loop (frame 6 of the animation); on each whole loop frame a tunnel
// piece is cut, tool_move_step_x becomes 3 px, and tool_move_ticks 1 when
// the point ahead is open or below row 382. Calls other_creature_in_box,
// add_damage, creature_pan, random_range, play_sound, creature_pan,
// play_sound, draw_crater, point_blocked. EBX, ECX, ESI, EDI, EBP kept; EAX,
// EDX changed.
GUEST_FUNCTION(run_dig_forward) {
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.esp -= frame_bytes;
    const u32 frame = regs.esp;
    regs.esi = regs.eax;
    const u32 n = regs.esi, animation = regs.edx;
    // 1.
    mem_write32(turn::turn_countdown, mem_read32(turn::turn_countdown) + 1);
    mem_write32(turn::tool_move_step_y, 0);
    const i32 facing = field(n, cr::facing);
    // 2.
    const dig_case& c = choose_case(facing, static_cast<i32>(mem_read32(turn::aim_angle)));
    if (c.step_y != 0) mem_write32(turn::tool_move_step_y, c.step_y);
    // 3.
    knock_aside(n, c, frame);
    // 4.
    const u32 row = animation_table::at(animation);
    const i32 loop_start =
        static_cast<i32>(mem_read32(row + animation_table::first_frame)) * 16 + 16 * loop_lead_in_frames;
    if (field(n, cr::animation_phase) == loop_start) {
        regs.eax = n;
        guest_call(creature_pan, run_dig_forward_address);
        regs.edx = regs.eax;
        regs.eax = dig_sample;
        regs.ebx = dig_volume;
        regs.ecx = n;
        guest_call(play_sound, run_dig_forward_address);
    }
    // 5.
    const i32 phase = field(n, cr::animation_phase);
    if (phase >= static_cast<i32>(mem_read32(row + animation_table::first_frame)) * 16 + 16 * loop_lead_in_frames &&
        (phase & 15) == 0) {
        // 5.1
        mem_write32(turn::tool_move_step_x, step_x);
        // 5.2
        const i32 left = pixel_of(mem_read32(cr::at(n) + cr::box_x)) + c.crater_dx;
        const i32 top = pixel_of(mem_read32(cr::at(n) + cr::box_y)) + c.crater_dy;
        // 5.3
        const i32 piece = field(n, cr::animation_phase) / 16 -
                          static_cast<i32>(mem_read32(row + animation_table::first_frame)) - loop_lead_in_frames;
        regs.eax = c.sheet + c.group + static_cast<u32>(16 * piece);
        regs.edx = landscape_map::first;
        regs.ebx = static_cast<u32>(left);
        regs.ecx = static_cast<u32>(top);
        push32(landscape_map::width);
        push32(320);
        push32(pg::tunnel_shape_height);
        push32(pg::tunnel_shape_width);
        guest_call(draw_crater, run_dig_forward_address);
        // 5.4
        const i32 probe_row = top + c.probe_dy;
        regs.eax = n;
        regs.edx = static_cast<u32>(left + c.probe_dx);
        regs.ebx = static_cast<u32>(probe_row);
        guest_call(point_blocked, run_dig_forward_address);
        // 5.5
        if (regs.eax == 0 || probe_row > lowest_probe_row) mem_write32(turn::tool_move_ticks, 1);
    }
    // 6.
    back_edge();
    regs.esp += frame_bytes;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
