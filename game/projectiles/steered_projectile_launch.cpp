// The steered projectiles' launches: one shot from record 0 shaped by its
// launch code (unguided, light, steered, horizontal, or the rope's shot), and
// the volleys that put a shot into flight every third or sixth tick with a
// random spread, each from the current creature along the aim.
#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"
#include "game/objects/line_tool_state.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace cr = creature_record;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;

constexpr u32 unguided_code = 0, light_code = 1, steered_code = 2, horizontal_code = 34, rope_code = 56;
constexpr u32 narrow_volley_tool = 39;
constexpr i32 start_up = 2560, start_right = 1536, start_left = 2560, aim_reach = 3072;
constexpr i32 aim_radius = projectile_calls::crosshair_radius;
constexpr i32 power_factor = 349, power_base = 15;
constexpr i32 flight_ticks = 32, horizontal_flight_ticks = 20;
constexpr i32 unguided_countdown = 75, light_countdown = 24;
constexpr i32 light_factor = 400, light_drop = 512, steered_rise = 1024;
constexpr i32 horizontal_speed = 1536, horizontal_nudge = 1024, horizontal_up = 1536;
constexpr i32 rope_factor = 150, volley_factor = 400, volley_drop = 512;
constexpr u32 shot_sample = 13, volley_sample = 21, full_volume = 255, rope_volume = 32;
constexpr u32 quarter_turn = 64;

u32 current() { return mem_read32(ts::current_creature); }

// The start x beside creature record c: 3 pixels right when it faces right,
// else 5 pixels left of its box point.
i32 beside_box(u32 c) {
    const i32 x = read_i32(c + cr::box_x);
    return read_i32(c + cr::facing) > 0 ? add_wrapping(x, start_right) : add_wrapping(x, -start_left);
}

void play_at_record(u32 record, u32 volume) {
    projectile_calls::play_at_x(shot_sample, read_i32(record + sp::x), volume, current(),
                                launch_steered_projectile_address);
}

// The speeds of the power shots: the aim offsets times 349 (power - 15) / 256.
void set_power_speeds(u32 record) {
    const i32 p = add_wrapping(mul_wrapping(read_i32(ts::shot_power), power_factor), -power_base * power_factor);
    write_i32(record + sp::speed_x, mul_wrapping(read_i32(ts::aim_offset_x), p) / 256);
    write_i32(record + sp::speed_y, neg_wrapping(mul_wrapping(read_i32(ts::aim_offset_y), p) / 256));
}

void add_to(u32 address, i32 delta) { write_i32(address, add_wrapping(read_i32(address), delta)); }

}  // namespace

// launch_steered_projectile (0x41d136): EAX = launch code (0, 1, 2, 34, 56).
// Nothing while record 0 flies. Otherwise record 0 from the current creature's
// box point along the aim, then by the code; any other code leaves only the
// position, the code and the flight countdown written. All but EAX kept.
// Calls ai_place_steered_shot (code 0), ai_set_steered_start (code 1) while
// the computer player plays, x_pan and play_sound (codes 1 and 56).
GUEST_FUNCTION(launch_steered_projectile) {
    push_registers({ebx, ecx, edx});
    const u32 record = sp::at(0);
    const u32 code = regs.eax;
    if (mem_read32(record + sp::x) == 0) {  // 1.
        const u32 c = cr::at(current());
        const i32 ax = read_i32(ts::aim_offset_x), ay = read_i32(ts::aim_offset_y);
        // 2.-4.
        write_i32(record + sp::x, add_wrapping(beside_box(c), mul_wrapping(ax, aim_reach) / aim_radius));
        write_i32(record + sp::y, add_wrapping(add_wrapping(read_i32(c + cr::box_y), -start_up),
                                               neg_wrapping(mul_wrapping(ay, aim_reach) / aim_radius)));
        // 5.
        mem_write32(record + sp::launch_code, code);
        write_i32(record + sp::flight_countdown, flight_ticks);
        const bool planned = mem_read32(computer_player::active) != 0;
        switch (code) {  // 6.
            case unguided_code:
                mem_write32(record + sp::sprite, projectile_sprites::steered_directions);
                if (planned) {
                    regs.eax = 0;
                    guest_call(ai_place_steered_shot, launch_steered_projectile_address);
                } else {
                    set_power_speeds(record);
                    add_to(record + sp::x, neg_wrapping(mul_wrapping(2, read_i32(record + sp::speed_x)) / 3));
                    add_to(record + sp::y, neg_wrapping(mul_wrapping(2, read_i32(record + sp::speed_y)) / 3));
                }
                write_i32(speech_words::blast_marker, unguided_countdown);
                break;
            case light_code:
                write_i32(record + sp::speed_x, mul_wrapping(ax, light_factor));
                add_to(record + sp::y, light_drop);
                write_i32(record + sp::speed_y, neg_wrapping(mul_wrapping(ay, light_factor)));
                if (planned) {
                    regs.eax = 0;
                    guest_call(ai_set_steered_start, launch_steered_projectile_address);
                }
                write_i32(speech_words::blast_marker, light_countdown);
                play_at_record(record, full_volume);
                break;
            case steered_code:
                add_to(record + sp::y, -steered_rise);
                mem_write32(record + sp::sprite, projectile_sprites::steered_directions);
                set_power_speeds(record);
                mem_write32(ts::steer_ticks, 1);  // steering_counter
                write_i32(speech_words::blast_marker, unguided_countdown);
                add_to(record + sp::x, neg_wrapping(read_i32(record + sp::speed_x) / 2));
                add_to(record + sp::y, neg_wrapping(read_i32(record + sp::speed_y) / 2));
                break;
            case horizontal_code: {
                const i32 x = beside_box(c);
                if (read_i32(c + cr::facing) >= 0) {
                    mem_write32(record + sp::sprite, projectile_sprites::horizontal_shot_right);
                    write_i32(record + sp::speed_x, horizontal_speed);
                    write_i32(record + sp::x, add_wrapping(x, -horizontal_nudge));
                } else {
                    mem_write32(record + sp::sprite, projectile_sprites::horizontal_shot_left);
                    write_i32(record + sp::speed_x, -horizontal_speed);
                    write_i32(record + sp::x, add_wrapping(x, horizontal_nudge));
                }
                write_i32(record + sp::flight_countdown, horizontal_flight_ticks);
                write_i32(record + sp::y, add_wrapping(read_i32(c + cr::box_y), -horizontal_up));
                write_i32(record + sp::speed_y, 0);
                break;
            }
            case rope_code: {
                mem_write32(record + sp::sprite, projectile_sprites::small);
                mem_write32(line_tool_state::rope_swung, 0);
                i32 f = read_i32(c + cr::facing);
                if (f == 0) f = -1;
                const u32 a = mem_read32(ts::aim_angle);
                const i32 offset_y = projectile_calls::at_crosshair_radius(a);
                const i32 offset_x = mul_wrapping(projectile_calls::at_crosshair_radius(a + quarter_turn), f);
                write_i32(ts::aim_offset_y, offset_y);
                write_i32(ts::aim_offset_x, offset_x);
                write_i32(record + sp::speed_x, mul_wrapping(offset_x, rope_factor));
                write_i32(record + sp::speed_y, neg_wrapping(mul_wrapping(offset_y, rope_factor)));
                play_at_record(record, rope_volume);
                break;
            }
            default: break;
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// launch_volley_shot (0x41d608): no arguments. The first free record, if any,
// from the current creature's box point along the aim, its code the
// creature's tool state, its direction the aim spread by -2..2 (tool 39) or
// -4..4; the plan's start while the computer player plays. All but EAX kept.
// Calls random_range, ai_set_steered_start.
GUEST_FUNCTION(launch_volley_shot) {
    push_registers({ebx, ecx, edx});
    u32 k = 0;
    while (k < sp::count && mem_read32(sp::at(k) + sp::x) != 0) {  // 1.
        ++k;
        back_edge();
    }
    if (k < sp::count) {
        const u32 record = sp::at(k), c = cr::at(current());
        // 2.-3.
        write_i32(record + sp::x,
                  add_wrapping(beside_box(c), mul_wrapping(read_i32(ts::aim_offset_x), aim_reach) / aim_radius));
        write_i32(
            record + sp::y,
            add_wrapping(add_wrapping(read_i32(c + cr::box_y), -start_up),
                         add_wrapping(mul_wrapping(read_i32(ts::aim_offset_y), -aim_reach) / aim_radius, volley_drop)));
        // 4.
        const u32 tool = mem_read32(c + cr::tool_state);
        mem_write32(record + sp::launch_code, tool);
        mem_write32(record + sp::flight_countdown, 0);
        // 5.
        const i32 spread = tool == narrow_volley_tool ? 2 : 4;
        regs.eax = static_cast<u32>(-spread);
        regs.edx = static_cast<u32>(spread);
        guest_call(random_range, launch_volley_shot_address);
        // 6.-7.
        const u32 a = mem_read32(ts::aim_angle) + regs.eax;
        write_i32(record + sp::speed_x, mul_wrapping(projectile_calls::at_crosshair_radius(a + quarter_turn),
                                                     mul_wrapping(read_i32(c + cr::facing), volley_factor)));
        write_i32(record + sp::speed_y, mul_wrapping(projectile_calls::at_crosshair_radius(a), -volley_factor));
        // 8.
        if (mem_read32(computer_player::active) != 0) {
            regs.eax = k;
            guest_call(ai_set_steered_start, launch_volley_shot_address);
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// volley_tick (0x41d7b6): no arguments. While a volley runs: its count down
// by one, a shot when the new count is a multiple of 3 (6 for tool 39), the
// volley's sound on every second tick (fourth for tool 39); the end of the
// volley ends the current creature's control of the turn. All but EAX kept.
// Calls launch_volley_shot, creature_pan, play_sound.
GUEST_FUNCTION(volley_tick) {
    push_registers({ebx, ecx, edx});
    if (mem_read32(ts::aim_locked) != 0) {  // 1. volley_countdown
        // 2.
        const u32 n = mem_read32(ts::aim_locked) - 1;
        mem_write32(ts::aim_locked, n);
        // 3.-4.
        const bool narrow = mem_read32(cr::at(current()) + cr::tool_state) == narrow_volley_tool;
        const bool shot = narrow ? n % 6 == 0 : n % 3 == 0;
        const bool sound = narrow ? n % 4 == 3 : n % 2 == 1;
        if (shot) guest_call(launch_volley_shot, volley_tick_address);
        if (sound) {  // 5.
            regs.eax = current();
            guest_call(creature_pan, volley_tick_address);
            projectile_calls::play_with_pan(volley_sample, full_volume, current(), volley_tick_address);
        }
        if (mem_read32(ts::aim_locked) == 0) mem_write32(ts::controls_enabled, 0);  // 6.
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
