// The bouncing projectile's game tick: a bystander's delayed remark, the
// motion under gravity with the camera on it, the trace through the landscape
// and the creatures with its rebound, the squashed image after a hard
// rebound, the end when the timer runs out (a plain explosion, one with a
// fragment burst, or the end of the turn) and the removal off the map.
#include "game/ai/computer_player.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/game_state_region.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;
using remark_words::remark_creature;
using remark_words::remark_x;
using speech_words::remark_countdown;

constexpr i32 countdown_code = 4, fragments_code = 36, heavy_code = 54, fused_code = 67, thrown_code = 11;
constexpr i32 fastest_fall = 0x4000;
constexpr i32 lowest_untraced_row = 8, last_row = 382, right_edge = 960;
constexpr u32 camera_hold_ticks = 50, full_volume = 255, flight_volume = 48, leaving_volume = 128;
constexpr u32 flight_sample = 29, leaving_sample = 41;
constexpr u32 remark_samples[3] = {16, 23, 31};
constexpr i32 remark_lead = 33, remark_after = 37, remark_reach = 16384;
constexpr i32 squash_ticks = 4, hard_rebound = 256;

// The tick's frame on the guest stack: the trace point, the blocked point and
// the two speed copies, passed to line_blocked and bounce_move by address.
constexpr u32 frame_px = 0, frame_py = 4, frame_hit_x = 8, frame_hit_y = 12, frame_speed_x = 16, frame_speed_y = 20,
              frame_bytes = 24;

u32 current() { return mem_read32(ts::current_creature); }

void explode(i32 x, i32 y, i32 size, i32 strength, i32 lift, u32 caller) {
    push32(static_cast<u32>(lift));
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = static_cast<u32>(size);
    regs.ecx = static_cast<u32>(strength);
    guest_call(start_explosion, caller);
}

i32 tool_parameter() { return read_i32(cr::at(current()) + cr::tool_parameter); }

// An explosion of the given size at (x - 12, y - 24) pixels with the tool
// parameter's strength and no lift, then the burst at the point itself.
void explode_with_burst(recompiled_fn burst, i32 size, i32 strength, i32 lift, u32 caller) {
    push_registers({ebx, ecx});
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    explode(position_of(x - 12), position_of(y - 24), size, strength, lift, caller);
    regs.eax = static_cast<u32>(position_of(x));
    regs.edx = static_cast<u32>(position_of(y));
    guest_call(burst, caller);
    pop_registers({ebx, ecx});
    guest_return();
}

// The current creature's turn is over.
void end_current_turn() {
    const u32 c = cr::at(current());
    mem_write32(c + cr::walking, 0);
    mem_write32(c + cr::fall_counter, 0);
    mem_write32(ts::controls_enabled, 0);
    mem_write32(ts::input_blocked, 1);
}

}  // namespace

// explode_with_heavy_fragments (0x41c8b6): EAX = x, EDX = y (pixels). An
// explosion of size 56 and the heavy burst. EAX, EDX changed. Calls
// start_explosion, heavy_fragment_burst.
GUEST_FUNCTION(explode_with_heavy_fragments) {
    explode_with_burst(heavy_fragment_burst, 56, tool_parameter(), 0, explode_with_heavy_fragments_address);
}

// explode_with_fused_fragments (0x41c8fa): as the heavy one, with the fused
// burst.
GUEST_FUNCTION(explode_with_fused_fragments) {
    explode_with_burst(fused_fragment_burst, 56, tool_parameter(), 0, explode_with_fused_fragments_address);
}

// explode_with_fragments (0x41c93e): as the heavy one with size 23, strength
// 30 and lift 10, and the plain burst.
GUEST_FUNCTION(explode_with_fragments) {
    explode_with_burst(fragment_burst, 23, 30, 10, explode_with_fragments_address);
}

// explode_and_end_turn (0x41c977): EAX = x, EDX = y (pixels). Ends the current
// creature's turn, then an explosion of size 75 at (x - 24, y - 24) with the
// tool parameter's strength and lift 2. EAX, EDX changed. Calls
// start_explosion.
GUEST_FUNCTION(explode_and_end_turn) {
    push_registers({ebx, ecx});
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    end_current_turn();
    explode(position_of(x - 24), position_of(y - 24), 75, tool_parameter(), 2, explode_and_end_turn_address);
    pop_registers({ebx, ecx});
    guest_return();
}

// schedule_remark (0x41c9dc): EAX = the bouncing projectile record (0). The
// last creature present within 128 pixels of it is to remark, 33 ticks before
// the projectile ends, panned at its x. All but EAX kept.
GUEST_FUNCTION(schedule_remark) {
    const u32 record = bp::at(regs.eax);
    const i32 px = read_i32(record + bp::x), py = read_i32(record + bp::y);
    for (u32 c = 0; c < cr::count; ++c) {
        const i32 x = read_i32(cr::at(c) + cr::x);
        if (x != 0) {
            const i32 dx = add_wrapping(x, neg_wrapping(px)) / 512,
                      dy = add_wrapping(read_i32(cr::at(c) + cr::y), neg_wrapping(py)) / 512;
            if (add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy)) < remark_reach) {
                mem_write32(remark_creature, c);
                write_i32(remark_x, px);
                write_i32(remark_countdown, add_wrapping(read_i32(record + bp::timer), -remark_lead));
            }
        }
        back_edge();
    }
    guest_return();
}

// bouncing_projectile_tick (0x41ca71): no arguments. The remark countdown,
// then one tick of the projectile while it exists. EBX, ECX, EDX, ESI, EDI,
// EBP kept. Calls random_range, x_pan, play_sound, camera_focus,
// line_blocked, schedule_remark, bounce_move, the end routines or
// start_explosion, play_splash_at_x.
GUEST_FUNCTION(bouncing_projectile_tick) {
    push_callee_saved();
    regs.esp -= frame_bytes;
    const u32 frame = regs.esp;
    constexpr u32 self = bouncing_projectile_tick_address;
    // 1. The remark.
    if (read_i32(remark_countdown) != 0) {
        write_i32(remark_countdown, read_i32(remark_countdown) - 1);
        if (read_i32(remark_countdown) == 0) {
            regs.eax = 0;
            regs.edx = 2;
            guest_call(random_range, self);
            projectile_calls::play_at_x(remark_samples[regs.eax], read_i32(remark_x), full_volume,
                                        mem_read32(remark_creature), self);
        }
    }
    const u32 record = bp::at(0);
    if (mem_read32(record + bp::x) != 0) {  // 2.
        // 3. Motion, then gravity.
        i32 x = read_i32(record + bp::x), y = read_i32(record + bp::y);
        i32 speed_x = read_i32(record + bp::speed_x), speed_y = read_i32(record + bp::speed_y);
        write_i32(record + bp::previous_x, x);
        write_i32(record + bp::previous_y, y);
        x = add_wrapping(x, speed_x);
        y = add_wrapping(y, speed_y);
        write_i32(record + bp::x, x);
        write_i32(record + bp::y, y);
        const i32 gravity = read_i32(ts::gravity);
        if (mem_read32(computer_player::active) != 0) {
            speed_y = add_wrapping(speed_y, gravity);
        } else if (speed_y < fastest_fall && (speed_x != 0 || speed_y != 0)) {
            speed_y = add_wrapping(speed_y, gravity) | 1;
        }
        write_i32(record + bp::speed_y, speed_y);
        // 4.
        write_i32(frame + frame_px, pixel_of(x));
        write_i32(frame + frame_py, pixel_of(y));
        const i32 ox = pixel_of(read_i32(record + bp::previous_x)), oy = pixel_of(read_i32(record + bp::previous_y));
        const i32 timer = read_i32(record + bp::timer) - 1;
        write_i32(record + bp::timer, timer);
        // 5. Camera and line test.
        const i32 code = read_i32(record + bp::launch_code);
        bool traced = true;
        if (code == thrown_code) {
            if ((timer & 15) == 0)
                projectile_calls::play_at_x(flight_sample, position_of(read_i32(frame + frame_px)), flight_volume,
                                            current(), self);
            mem_write32(ts::camera_hold, camera_hold_ticks);
        } else {
            regs.eax = mem_read32(frame + frame_px);
            regs.edx = mem_read32(frame + frame_py);
            regs.ebx = static_cast<u32>(speed_x);
            regs.ecx = static_cast<u32>(speed_y);
            guest_call(camera_focus, self);
            traced = read_i32(frame + frame_py) > lowest_untraced_row;
        }
        bool blocked = false;
        if (traced) {
            push32(frame + frame_hit_y);
            push32(frame + frame_hit_x);
            push32(static_cast<u32>(oy));
            regs.eax = current();
            regs.edx = frame + frame_px;
            regs.ebx = frame + frame_py;
            regs.ecx = static_cast<u32>(ox);
            guest_call(line_blocked, self);
            blocked = regs.eax == 1;
        }
        const i32 px = read_i32(frame + frame_px), py = read_i32(frame + frame_py);
        // 6. A still projectile near a creature: a remark before it goes off.
        if (read_i32(remark_countdown) == 0 && read_i32(remark_x) == 0 && read_i32(record + bp::speed_x) == 0 &&
            read_i32(record + bp::speed_y) == 0 && timer > remark_after && code == countdown_code) {
            regs.eax = 0;
            guest_call(schedule_remark, self);
        }
        // 7. The squashed image.
        i32 squash = read_i32(ts::squash_counter);
        if (squash != 0) {
            if (squash < 0) {
                mem_write32(record + bp::sprite, projectile_sprites::squashed_vertical);
                ++squash;
                write_i32(ts::squash_offset_x, -1);
                write_i32(ts::squash_offset_y, 1);
            } else {
                mem_write32(record + bp::sprite, projectile_sprites::squashed_side);
                --squash;
                write_i32(ts::squash_offset_x, 0);
                write_i32(ts::squash_offset_y, -1);
            }
            write_i32(ts::squash_counter, squash);
            if (squash == 0) {
                mem_write32(record + bp::sprite, projectile_sprites::small);
                write_i32(ts::squash_offset_x, 0);
                write_i32(ts::squash_offset_y, 0);
            }
        }
        // 8. The rebound from the last free pixel.
        if (blocked) {
            write_i32(record + bp::x, position_of(px));
            write_i32(record + bp::y, position_of(py));
            const i32 before_x = read_i32(record + bp::speed_x), before_y = read_i32(record + bp::speed_y);
            write_i32(frame + frame_speed_x, before_x);
            write_i32(frame + frame_speed_y, before_y);
            push32(mem_read32(ts::tool_switch_setting));  // bounce_damping_flag
            regs.eax = static_cast<u32>(px);
            regs.edx = static_cast<u32>(py);
            regs.ebx = frame + frame_speed_x;
            regs.ecx = frame + frame_speed_y;
            guest_call(bounce_move, self);
            i32 after_x = read_i32(frame + frame_speed_x), after_y = read_i32(frame + frame_speed_y);
            if (code == thrown_code) {
                after_x /= 2;
                after_y /= 2;
                write_i32(frame + frame_speed_x, after_x);
                write_i32(frame + frame_speed_y, after_y);
            } else if (code == countdown_code) {
                if (after_x != before_x && (after_x > hard_rebound || after_x < -hard_rebound))
                    write_i32(ts::squash_counter, squash_ticks);
                if (after_y != before_y && (after_y > hard_rebound || after_y < -hard_rebound))
                    write_i32(ts::squash_counter, -squash_ticks);
            }
            write_i32(record + bp::x, add_wrapping(read_i32(record + bp::x), after_x));
            write_i32(record + bp::y, add_wrapping(read_i32(record + bp::y), after_y));
            write_i32(record + bp::speed_x, after_x);
            write_i32(record + bp::speed_y, after_y);
        }
        // 9. The end of the timer.
        if (timer <= 0) {
            regs.eax = static_cast<u32>(px);
            regs.edx = static_cast<u32>(py);
            switch (code) {
                case heavy_code: guest_call(explode_with_heavy_fragments, self); break;
                case fused_code: guest_call(explode_with_fused_fragments, self); break;
                case fragments_code: guest_call(explode_with_fragments, self); break;
                case thrown_code: guest_call(explode_and_end_turn, self); break;
                default:
                    if (mem_read32(team_crate_flags::at(current() / 4)) != 0)
                        explode(position_of(px - 24), position_of(py - 24), 75, mul_wrapping(2, tool_parameter()), 2,
                                self);
                    else
                        explode(position_of(px - 16), position_of(py - 24), 45, tool_parameter(), 5, self);
                    break;
            }
            mem_write32(record + bp::x, 0);
        }
        // 10. Off the map.
        if (py > last_row || static_cast<u32>(px) > static_cast<u32>(right_edge)) {
            bool splash = true;
            if (code == countdown_code || code == fragments_code) {
                regs.eax = 0;
                regs.edx = 4;
                guest_call(random_range, self);
                if (regs.eax == 0) {
                    projectile_calls::play_at_x(leaving_sample, position_of(px), leaving_volume, current(), self);
                    splash = false;
                }
            }
            if (splash && py > last_row) {
                regs.eax = static_cast<u32>(position_of(px));
                regs.edx = leaving_volume;
                guest_call(play_splash_at_x, self);
            }
            mem_write32(record + bp::x, 0);
            if (code == thrown_code) end_current_turn();
        }
    }
    regs.esp += frame_bytes;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
