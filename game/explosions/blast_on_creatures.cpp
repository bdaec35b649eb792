// The blasts on the creatures: every creature within reach of the blast
// centre is damaged, pushed away, raised by a pixel where there is room and
// cries out; the current creature loses its control, its rope and its cord;
// the turn's first hit or near miss is recorded for the speech. One body
// serves the explosions' blast and the blast at a steered projectile's impact.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace sw = speech_words;
using namespace explosion_arithmetic;

// The turn's first hurt creature's moment (launch_countdown at the hit).
constexpr u32 blast_victim_countdown = sw::first_blast_damage + 4;
constexpr u32 first_cry_sample = 6, lowest_shot_power = 16;
constexpr i32 rope_attached = 2;
constexpr i32 tool_state_teleport = 31;
constexpr i32 tool_state_6 = 6, tool_state_39 = 39, tool_state_47 = 47;
constexpr i32 impact_push_amount = 30;

struct blast_kind {
    bool at_impact;
    u32 return_address;
};

// The damage q before the limit to the strength.
i32 blast_damage(const blast_kind& kind, i32 strength, i32 r2, i32 d2, u32 victim) {
    if (!kind.at_impact) {
        i32 q = guest_idiv(mul_wrapping(strength, guest_idiv(mul_wrapping(sub_wrapping(r2, d2), 235), 256)), r2);
        if (q >= guest_idiv(mul_wrapping(strength, 75), 100)) q = add_wrapping(q, strength / 10);
        return q;
    }
    i32 q = guest_idiv(mul_wrapping(strength, sub_wrapping(r2, d2)), r2);
    if (q > guest_idiv(mul_wrapping(strength, 3), 4)) q = add_wrapping(q, strength / 10);
    const u32 current = cr::at(mem_read32(ts::current_creature));
    const i32 tool = read_i32(current + cr::tool_state);
    if (tool == tool_state_39 || tool == tool_state_47) {
        const i32 capped = tool == tool_state_39 ? 50 : 80;
        q = read_i32(cr::at(victim) + cr::pending_damage) >= capped ? 0 : read_i32(current + cr::tool_parameter);
    }
    return q;
}

// 8. The push on the creature's speeds.
void push_creature(const blast_kind& kind, u32 record, i32 px0, i32 py0, i32 amount) {
    regs.eax = static_cast<u32>(px0);
    regs.edx = static_cast<u32>(py0);
    guest_call(max_axis_distance, kind.return_address);
    i32 m = static_cast<i32>(regs.eax);
    i32 divisor, scale;
    if (!kind.at_impact) {
        if (m == 0) {
            m = 512;
            py0 = -512;
        }
        divisor = mul_wrapping(m, 16);
        scale = 512;
    } else {
        i32 pixels = m / 512;
        if (pixels == 0) {
            pixels = 1;
            py0 = -512;
        }
        divisor = mul_wrapping(pixels, 20);
        scale = 1;
    }
    const i32 vx = add_wrapping(read_i32(record + cr::speed_x),
                                guest_idiv(mul_wrapping(mul_wrapping(amount, px0), scale), divisor));
    const i32 vy = add_wrapping(read_i32(record + cr::speed_y) / 2,
                                guest_idiv(mul_wrapping(mul_wrapping(amount, py0), scale), divisor) | 1);
    write_i32(record + cr::speed_x, vx);
    write_i32(record + cr::speed_y, vy);
    // 9.
    write_i32(record + cr::facing, vx > 0 ? 1 : -1);
}

// 10. One pixel up unless the point 4 pixels above is blocked.
void raise_creature(u32 record) {
    const i32 row = pixel_of(read_i32(record + cr::y)), column = pixel_of(read_i32(record + cr::x));
    if (row > 4 && static_cast<u32>(column) < landscape_map::width && blocked_pixel(column, row - 4)) return;
    write_i32(record + cr::y, sub_wrapping(read_i32(record + cr::y), 512));
}

// 14. The current creature lets go and loses its control.
void stop_current_creature(const blast_kind& kind, u32 record) {
    if (read_i32(ts::rope_state) == rope_attached) guest_call(release_rope, kind.return_address);
    if (read_i32(ts::cord_state) > 1) guest_call(release_cord, kind.return_address);
    if (read_i32(record + cr::tool_state) == tool_state_teleport) {
        mem_write32(ts::tool_motion_flag, 0);
        mem_write32(ts::camera_follow_mode, 0);
        mem_write32(ts::shot_power, lowest_shot_power);
    }
    if (!kind.at_impact) {
        if (mem_read32(ts::tool_move_ticks) != 0) mem_write32(ts::shot_power, lowest_shot_power);
        for (u32 word : {ts::tool_motion_flag, ts::tool_move_ticks, ts::teleport_depart_ticks,
                         ts::teleport_arrive_ticks, ts::aim_locked})
            mem_write32(word, 0);
    } else {
        mem_write32(ts::aim_locked, 0);
    }
    mem_write32(ts::current_creature_hurt, 1);
    if (read_i32(ts::controls_enabled) > 0) {
        mem_write32(ts::turn_timer_stopped, 1);
        mem_write32(ts::repeat_shot_count, 2);
        mem_write32(ts::controls_enabled, 0);
    }
}

void blast(const blast_kind& kind) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    const i32 size = static_cast<i32>(regs.ebx), strength = static_cast<i32>(regs.ecx);
    const i32 extra = read_i32(regs.esp + 4);
    const u32 current = mem_read32(ts::current_creature);
    const u32 current_team = mem_read32(ts::current_team);
    // 1.
    const i32 half = size / 2;
    i32 cx = add_wrapping(x, mul_wrapping(half, 512));
    if (!kind.at_impact && size > 50) cx = add_wrapping(x, mul_wrapping(half, 3584) / 10);
    const i32 cy = add_wrapping(y, mul_wrapping(add_wrapping(add_wrapping(extra, half), kind.at_impact ? 3 : 6), 512));
    const i32 r2 = mul_wrapping(size, size), outer = mul_wrapping(add_wrapping(size, 16), add_wrapping(size, 16));
    u32 best = 0, own_near = 0, other_near = 0, near_creature = current;
    // 2.
    for (u32 n = 0; n < cr::count; ++n) {
        back_edge();
        const u32 record = cr::at(n);
        const i32 xn = read_i32(record + cr::x), yn = read_i32(record + cr::y);
        if (xn == 0) continue;
        // 3.
        const i32 dx = sub_wrapping(xn, cx) / 512, dy = sub_wrapping(yn, cy) / 512;
        const i32 d2 = add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy));
        if (d2 >= r2) {
            // 15.
            if (r2 < d2 && d2 < outer) {
                if (n / 4 == current_team)
                    own_near = 1;
                else
                    other_near = 1;
                near_creature = n;
            }
            continue;
        }
        // 4.
        mem_write32(ts::blast_hit_flag, 1);
        // 5.
        i32 q = blast_damage(kind, strength, r2, d2, n);
        if (!kind.at_impact && q == 0)
            q = 1;
        else if (q > strength)
            q = strength;
        // 6.
        regs.eax = n;
        regs.edx = static_cast<u32>(q);
        guest_call(add_damage, kind.return_address);
        // 7.
        if (n == current) mem_write32(sw::self_hit, 1);
        if (mem_read32(sw::first_hurt_creature) == 0) {
            if (n / 4 == current_team) mem_write32(sw::own_team_hit, 1);
            const i32 health = read_i32(record + cr::health);
            const i32 c = q < health ? q : health;
            if (read_i32(sw::first_blast_damage) < c) {
                best = n + 1;
                write_i32(sw::first_blast_damage, c);
                const i32 moment = read_i32(sw::blast_marker);
                write_i32(blast_victim_countdown, moment);
                if (!kind.at_impact && moment == 0 && c > strength / 2) mem_write32(sw::big_hit, 1);
            }
        }
        // 8.
        i32 px0 = dx, py0 = dy, amount = q;
        const i32 tool = read_i32(cr::at(current) + cr::tool_state);
        if (kind.at_impact && (tool == tool_state_6 || tool == tool_state_39 || tool == tool_state_47)) {
            const i32 reach = mul_wrapping(size, 512);
            px0 = sub_wrapping(xn, cx) < 0 ? sub_wrapping(0, reach) : reach;
            py0 = sub_wrapping(yn, cy) < 0 ? sub_wrapping(0, reach) : reach;
            amount = impact_push_amount;
        }
        push_creature(kind, record, px0, py0, amount);
        // 10.
        raise_creature(record);
        // 11.
        mem_write32(record + cr::fall_counter, 0);
        // 12.
        const i32 volley = read_i32(ts::aim_locked);
        if (kind.at_impact && volley != 0) {
            i32 k = read_i32(frame_globals_block::scenery_set) == 2 ? volley / 4 : volley / 8;
            if (k == 0) k = 1;
            write_i32(record + cr::speed_x, guest_idiv(read_i32(record + cr::speed_x), k));
            write_i32(record + cr::speed_y, guest_idiv(read_i32(record + cr::speed_y), k));
        }
        // 13.
        if (mem_read32(record + cr::moving) == 0) {
            regs.eax = n;
            regs.edx = 2;
            regs.ebx = 255;
            guest_call(creature_pan, kind.return_address);
            const u32 pan = regs.eax;
            const u32 r = static_cast<u32>(draw_random(0, 2, kind.return_address));
            regs.eax = first_cry_sample + r;
            regs.edx = pan;
            regs.ebx = 255;
            regs.ecx = n;
            guest_call(play_sound, kind.return_address);
        }
        mem_write32(record + cr::moving, 1);
        // 14.
        if (n == current) stop_current_creature(kind, record);
    }
    // 16.
    if (mem_read32(sw::first_hurt_creature) == 0 && best != 0) {
        mem_write32(sw::first_hurt_creature, best);
        const u32 current_record = cr::at(current);
        if (mem_read32(current_record + cr::last_attacker) == best - 1) {
            mem_write32(sw::revenge, 1);
            write_i32(current_record + cr::last_attacker, -1);
        }
    }
    // 17.
    if (mem_read32(sw::first_hurt_creature) == 0 && (own_near != 0 || other_near != 0)) {
        write_i32(sw::first_hurt_creature, -1);
        if (draw_random(0, 3, kind.return_address) == 0) {
            mem_write32(sw::near_miss_speaker, near_creature);
            mem_write32(sw::own_team_near_miss, own_near);
            mem_write32(sw::enemy_near_miss, other_near);
        }
    }
    guest_return(4);
}

}  // namespace

// blast_creatures (0x41e78f): EAX = x, EDX = y (1/512 pixel), EBX = size
// (pixels), ECX = strength; stack: the centre's extra drop in pixels, removed.
// Centre half the size right (7/10 of it for sizes above 50) and half the
// size + extra + 6 below the point; damage by the squared distance, 235/256
// of the strength at most, the bonus of a tenth from 3/4 on, never below 1;
// push scaled by 512 over 16 times the axis distance. Calls add_damage,
// max_axis_distance, creature_pan, random_range, play_sound, release_rope,
// release_cord. EAX, EBX, ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(blast_creatures) { blast({false, blast_creatures_address}); }

// blast_creatures_at_impact (0x41ec91): as blast_creatures, with the centre
// half the size + extra + 3 below the point and right of it, the whole
// strength at most, the bonus above 3/4, no minimum, tools 39 and 47 setting
// the damage and 6, 39, 47 a fixed push of 30, the push over 20 times the
// axis distance in pixels, and the speeds divided during a volley.
GUEST_FUNCTION(blast_creatures_at_impact) { blast({true, blast_creatures_at_impact_address}); }

}  // namespace krnx
