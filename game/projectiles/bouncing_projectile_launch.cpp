// The launch of the bouncing projectile from the current creature: beside and
// above it, with a speed from the shot power and the aim, or from the
// computer player's plan while it plays; launch code 11 is thrown softer from
// closer by, with its own sheet of frames and a sound.
#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 thrown_code = 11, countdown_code = 4;
constexpr i32 beside = 3072, above = 6144, thrown_beside = 1536, thrown_above = 2048;
constexpr i32 thrown_timer = 250, launch_countdown_ticks = 125;
constexpr i32 power_base = 15, thrown_factor = 64, power_factor = 349;
constexpr u32 throw_sample = 38, full_volume = 255;

}  // namespace

// launch_bouncing_projectile (0x41ba66): EAX = launch code (4, 11, 36, 54,
// 67; any other flies as 36). Nothing while the projectile flies. Otherwise
// fills the record from the current creature, the shot power, the aim
// offsets and the fuse. All but EAX kept. Calls x_pan, play_sound (code 11),
// ai_place_bouncing_shot (other codes, while the computer player plays).
GUEST_FUNCTION(launch_bouncing_projectile) {
    push_registers({ebx, ecx, edx});
    const u32 record = bp::at(0);
    if (mem_read32(record + bp::x) == 0) {  // 1.
        // 2.
        const i32 code = static_cast<i32>(regs.eax);
        write_i32(record + bp::launch_code, code);
        const u32 c = mem_read32(ts::current_creature);
        const i32 cx = read_i32(cr::at(c) + cr::x), cy = read_i32(cr::at(c) + cr::y);
        const bool right = read_i32(cr::at(c) + cr::facing) == 1;
        // 3.
        write_i32(record + bp::x, right ? add_wrapping(cx, beside) : add_wrapping(cx, -beside));
        write_i32(record + bp::y, add_wrapping(cy, -above));
        mem_write32(record + bp::timer, mem_read32(ts::tool_timer_setting));
        // 4.
        if (code == countdown_code) write_i32(speech_words::blast_marker, launch_countdown_ticks);
        const i32 power = add_wrapping(read_i32(ts::shot_power), -power_base);
        const i32 ax = read_i32(ts::aim_offset_x), ay = read_i32(ts::aim_offset_y);
        if (code == thrown_code) {
            // 5.
            write_i32(record + bp::x, right ? add_wrapping(cx, thrown_beside) : add_wrapping(cx, -thrown_beside));
            write_i32(record + bp::y, add_wrapping(cy, -thrown_above));
            const i32 speed_x = mul_wrapping(mul_wrapping(power, ax), thrown_factor) / 256;
            write_i32(record + bp::speed_x, speed_x);
            write_i32(record + bp::speed_y, neg_wrapping(mul_wrapping(mul_wrapping(power, ay), thrown_factor) / 256));
            mem_write32(record + bp::sprite,
                        speed_x > 0 ? projectile_sprites::sheet_right : projectile_sprites::sheet_left);
            mem_write32(ts::squash_counter, 0);
            write_i32(record + bp::timer, thrown_timer);
            projectile_calls::play_at_x(throw_sample, read_i32(record + bp::x), full_volume, c,
                                        launch_bouncing_projectile_address);
        } else {
            // 6.
            mem_write32(record + bp::sprite, projectile_sprites::small);
            if (mem_read32(computer_player::active) != 0) {
                regs.eax = 0;
                guest_call(ai_place_bouncing_shot, launch_bouncing_projectile_address);
            } else {
                const i32 k =
                    add_wrapping(mul_wrapping(read_i32(ts::shot_power), power_factor), -power_base * power_factor);
                write_i32(record + bp::speed_x, mul_wrapping(ax, k) / 256);
                write_i32(record + bp::speed_y, neg_wrapping(mul_wrapping(ay, k) / 256));
            }
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
