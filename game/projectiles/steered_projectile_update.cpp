// The steered projectiles once launched: one step a game tick for each live
// record (its flight routine, the trace of its path, the creature and mine
// tests of the horizontal shot, the rope's reach, the end by its kind, and
// the leaving of the playfield), and their images queued once a frame.
#include "game/ai/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/renderer/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace sp = steered_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 unguided_code = 0, light_code = 1, steered_code = 2, horizontal_code = 34, rope_code = 56;
constexpr i32 narrow_volley_code = 39, wide_volley_code = 47;
constexpr i32 lowest_untraced_row = 16, lowest_row = 382, last_column = 960;
constexpr i32 hit_push_x = 1331, hit_push_y = -768, mine_reach = 16, box_size = 4096;
constexpr i32 rope_reach_squared = 22500, rope_retry_ticks = 25, explosion_size = 45;
constexpr u32 hit_sample = 11, leaving_sample = 41, full_volume = 255, leaving_volume = 128;
constexpr u32 rope_armed = 1;
// The record's step frame on the guest stack: the reached pixel and the hit
// pixel that line_blocked writes.
constexpr u32 frame_reached_x = 0, frame_reached_y = 4, frame_hit_x = 8, frame_hit_y = 12, frame_bytes = 16;

constexpr u32 self = steered_projectile_tick_address;

u32 current() { return mem_read32(ts::current_creature); }
bool is_volley(i32 code) { return code == narrow_volley_code || code == wide_volley_code; }

void end_record(u32 record) { mem_write32(record + sp::x, 0); }
void end_flight(u32 record) {
    end_record(record);
    mem_write32(ts::camera_follow_mode, 0);
}

// 9. The horizontal shot: a creature in its box is knocked away and hurt,
// then the mines around it are blasted.
bool horizontal_shot_tests(u32 record, i32 x, i32 y) {
    bool impact = false;
    regs.eax = static_cast<u32>(add_wrapping(x, 1024));
    regs.edx = static_cast<u32>(add_wrapping(y, 1024));
    regs.ebx = regs.ecx = box_size;
    guest_call(other_creature_in_box, self);
    if (regs.eax != 0) {
        const u32 h = mem_read32(ts::box_test_creature);
        const u32 hit = cr::at(h), own = cr::at(current());
        const i32 facing = read_i32(own + cr::facing);
        write_i32(hit + cr::facing, facing);
        write_i32(hit + cr::speed_x, mul_wrapping(facing, hit_push_x));
        write_i32(hit + cr::speed_y, hit_push_y);
        write_i32(hit + cr::y, add_wrapping(read_i32(hit + cr::y), -512));
        write_i32(hit + cr::moving, 1);
        impact = true;
        regs.eax = h;
        regs.edx = mem_read32(own + cr::tool_parameter);
        regs.ebx = 0;
        guest_call(add_damage, self);
        end_record(record);
        regs.eax = h;
        guest_call(creature_pan, self);
        projectile_calls::play_with_pan(hit_sample, full_volume, h, self);
    }
    regs.eax = static_cast<u32>(add_wrapping(x, -1024));
    regs.edx = static_cast<u32>(add_wrapping(y, -1024));
    regs.ebx = mine_reach;
    guest_call(blast_mines, self);
    if (mem_read32(ts::mine_blasted_flag) != 0) end_record(record);
    return impact;
}

// 10. The rope's shot: the line's far end follows it; out of reach it is
// cancelled and the rope armed again; within reach an impact attaches it.
void rope_shot(u32 record, i32 x, i32 y, bool impact, u32 frame) {
    write_i32(ts::rope_far_x, x);
    write_i32(ts::rope_far_y, y);
    const u32 own = cr::at(current());
    const i32 dx = (x - read_i32(own + cr::x)) / 512, dy = (y - read_i32(own + cr::y)) / 512;
    const bool out = add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy)) > rope_reach_squared ||
                     static_cast<u32>(y - 8) > 193528u || static_cast<u32>(x - 512) > 491008u;
    if (out) {
        mem_write32(ts::rope_state, rope_armed);
        end_record(record);
        write_i32(turn_event_block::rope_retry_delay, rope_retry_ticks);
        for (u32 w : {ts::rope_far_x, ts::rope_far_y, ts::rope_near_x, ts::rope_near_y, ts::turn_timer_stopped})
            mem_write32(w, 0);
        mem_write32(ts::controls_enabled, 1);
        guest_call(select_rope_tool, self);
    } else if (impact) {
        write_i32(ts::rope_far_x, position_of(read_i32(frame + frame_hit_x)));
        write_i32(ts::rope_far_y, position_of(read_i32(frame + frame_hit_y)));
        guest_call(attach_rope, self);
    }
}

// 12.-13. The end of the flight by the record's kind.
void impact_end(u32 record, i32 code, u32 frame) {
    const i32 rx = read_i32(frame + frame_reached_x), ry = read_i32(frame + frame_reached_y);
    const i32 hx = read_i32(frame + frame_hit_x), hy = read_i32(frame + frame_hit_y);
    const i32 speed_x = read_i32(record + sp::speed_x), speed_y = read_i32(record + sp::speed_y);
    // 12.
    const u32 solid = hy >= 1 && static_cast<u32>(hx) < landscape_map::width &&
                              mem_read8(landscape_map::first + static_cast<u32>(hy) * landscape_map::width +
                                        static_cast<u32>(hx)) != landscape_map::empty
                          ? 1
                          : 0;
    auto explode = [&](recompiled_fn explosion, i32 px, i32 py) {
        push32(solid);
        regs.eax = static_cast<u32>(position_of(px));
        regs.edx = static_cast<u32>(position_of(py));
        regs.ebx = static_cast<u32>(speed_x);
        regs.ecx = static_cast<u32>(speed_y);
        guest_call(explosion, self);
    };
    // 13.
    if (code == horizontal_code) {
        write_i32(ts::impact_marker_x, add_wrapping(position_of(rx), 2048));
        write_i32(ts::impact_marker_y, add_wrapping(position_of(ry), 512));
        mem_write32(ts::impact_marker_frame, 1);
        mem_write32(ts::impact_marker_sprite,
                    speed_x <= 0 ? projectile_sprites::impact_marker_left : projectile_sprites::impact_marker_right);
    } else if (is_volley(code)) {
        if (mem_read32(ts::aim_locked) != 0) {  // the volley count
            if (mem_read32(ts::word_6289c8) == 0) {
                write_i32(ts::word_6289c8, hx);
                write_i32(ts::word_6289cc, hy);
            }
            explode(explode_at_impact_small, rx, ry);
        }
    } else if (code == light_code) {
        explode(explode_at_impact, hx, hy);
    } else if (code == rope_code) {
        regs.eax = mem_read32(record + sp::previous_x);
        regs.edx = mem_read32(record + sp::previous_y);
        regs.ebx = static_cast<u32>(speed_x);
        guest_call(spray_particles, self);
    } else {
        mem_write32(ts::target_marked, 0);
        const i32 ex = hx - speed_x / 1024, ey = hy - speed_y / 1024;
        push32(0);
        regs.eax = static_cast<u32>(position_of(ex - 16));
        regs.edx = static_cast<u32>(position_of(ey - 24));
        regs.ebx = explosion_size;
        regs.ecx = mem_read32(cr::at(current()) + cr::tool_parameter);
        guest_call(start_explosion, self);
    }
    end_flight(record);
}

// 14.-15. Off the playfield: the leaving sound of the unguided and steered
// shots, and the record ended.
void leaving_test(u32 n, u32 record, i32 code, i32 x, u32 frame) {
    const i32 rx = read_i32(frame + frame_reached_x), ry = read_i32(frame + frame_reached_y);
    if (ry <= lowest_row && rx >= 1 && rx <= last_column) return;
    bool splash_due = code == unguided_code || code == steered_code;
    if (code == unguided_code) {
        regs.eax = 0;
        regs.edx = 4;
        guest_call(random_range, self);
        if (regs.eax == 0) {
            projectile_calls::play_at_x(leaving_sample, x, leaving_volume, current(), self);
            splash_due = false;
        }
    }
    if (splash_due && ry > lowest_row) {
        regs.eax = n;
        regs.edx = leaving_volume;
        guest_call(play_splash_at_creature, self);
    }
    end_flight(record);
}

void step_record(u32 n, u32 frame) {
    const u32 record = sp::at(n);
    // 4.
    const i32 old_x = read_i32(record + sp::x), old_y = read_i32(record + sp::y);
    write_i32(record + sp::previous_y, old_y);
    write_i32(record + sp::previous_x, old_x);
    const i32 x = add_wrapping(old_x, read_i32(record + sp::speed_x)),
              y = add_wrapping(old_y, read_i32(record + sp::speed_y));
    write_i32(record + sp::x, x);
    write_i32(record + sp::y, y);
    // 5.
    const i32 code = read_i32(record + sp::launch_code);
    if (code == unguided_code || code == steered_code) {
        regs.eax = n;
        guest_call(code == unguided_code ? steered_free_flight_step : steer_projectile, self);
    }
    // 6.
    const i32 ox = old_x / 512, oy = old_y / 512;
    write_i32(frame + frame_reached_x, x / 512);
    write_i32(frame + frame_reached_y, y / 512 - 1);
    const i32 countdown = add_wrapping(read_i32(record + sp::flight_countdown), -1);
    write_i32(record + sp::flight_countdown, countdown);
    // 7.
    if (code == unguided_code || code == steered_code) {
        write_i32(frame + frame_reached_y, y / 512);
        regs.eax = mem_read32(frame + frame_reached_x);
        regs.edx = mem_read32(frame + frame_reached_y);
        regs.ebx = mem_read32(record + sp::speed_x);
        regs.ecx = mem_read32(record + sp::speed_y);
        guest_call(camera_focus, self);
    }
    // 8. The hit pixel starts as the reached one.
    mem_write32(frame + frame_hit_x, mem_read32(frame + frame_reached_x));
    mem_write32(frame + frame_hit_y, mem_read32(frame + frame_reached_y));
    bool impact = false;
    if (read_i32(frame + frame_reached_y) > lowest_untraced_row) {
        regs.eax = frame + frame_reached_x;
        regs.edx = frame + frame_reached_y;
        regs.ebx = frame + frame_hit_x;
        regs.ecx = frame + frame_hit_y;
        guest_call(ai_steer_shot, self);
        if (regs.eax != 0) impact = true;
        push32(frame + frame_hit_y);
        push32(frame + frame_hit_x);
        push32(static_cast<u32>(oy));
        regs.eax = current();
        regs.edx = frame + frame_reached_x;
        regs.ebx = frame + frame_reached_y;
        regs.ecx = static_cast<u32>(ox);
        guest_call(line_blocked, self);
        if (regs.eax != 0) impact = true;
    } else if (code == light_code || is_volley(code)) {
        end_record(record);
    }
    // 9.
    if (code == horizontal_code && horizontal_shot_tests(record, x, y)) impact = true;
    // 10.
    if (code == rope_code) rope_shot(record, x, y, impact, frame);
    // 11.-13.
    if (impact || (code == horizontal_code && countdown == 0)) impact_end(record, code, frame);
    // 14.-15.
    leaving_test(n, record, code, x, frame);
}

}  // namespace

// steered_projectile_tick (0x41df80): no arguments. volley_tick, the launch
// countdown lowered while positive, then each live record in index order:
// moved, its flight routine (steered_free_flight_step for kind 0,
// steer_projectile for kind 2), the camera on kinds 0 and 2, its path traced
// (ai_steer_shot, line_blocked) below row 16, the horizontal shot's creature
// box and mine blast, the rope shot's reach, its end by kind (impact marker,
// explode_at_impact_small, explode_at_impact, spray_particles or
// start_explosion) and its leaving of the playfield (random_range, the sample
// at x_pan, play_splash_at_creature). EBX, ECX, EDX, ESI, EDI, EBP kept; EAX
// changed.
GUEST_FUNCTION(steered_projectile_tick) {
    push_callee_saved();
    // 1.
    guest_call(volley_tick, self);
    // 2.
    const i32 launch = read_i32(speech_words::blast_marker);
    if (launch > 0) write_i32(speech_words::blast_marker, launch - 1);
    // 3.
    regs.esp -= frame_bytes;
    const u32 frame = regs.esp;
    for (u32 n = 0; n < sp::count; ++n) {
        back_edge();
        if (mem_read32(sp::at(n) + sp::x) != 0) step_record(n, frame);
    }
    regs.esp += frame_bytes;
    pop_callee_saved();
    guest_return();
}

// draw_steered_projectiles (0x41e620): no arguments. Queues the 16 x 7 image
// of every live record but kinds 1, 39 and 47, 2 pixels left of and above
// its pixel. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX changed.
GUEST_FUNCTION(draw_steered_projectiles) {
    push_registers({ebx, ecx, edx});
    for (u32 n = 0; n < sp::count; ++n) {
        back_edge();
        const u32 record = sp::at(n);
        const i32 x = read_i32(record + sp::x), code = read_i32(record + sp::launch_code);
        if (x == 0 || code == light_code || is_volley(code)) continue;
        push32(7);
        regs.eax = mem_read32(record + sp::sprite);
        regs.edx = static_cast<u32>(x / 512 - 2);
        regs.ebx = static_cast<u32>(read_i32(record + sp::y) / 512 - 2);
        regs.ecx = 16;
        guest_call(queue_sprite, draw_steered_projectiles_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
