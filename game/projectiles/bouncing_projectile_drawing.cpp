// The bouncing projectile queued for the sprite queue once a frame: launch
// code 11 as a frame of its animated sheet, every other code as the small
// image, shifted while it shows squashed.
#include "game/main/turn_state.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/target_cursor_tail.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace bp = bouncing_projectile_record;
namespace ts = turn_state_block;

constexpr i32 thrown_code = 11;
constexpr i32 frame_width = 16, frame_height = 13, frame_rise = 11, left_sheet_shift = 14;
constexpr i32 small_size = 6, small_rise = 3;

}  // namespace

// draw_bouncing_projectiles (0x41d03b): no arguments. Queues the projectile
// while it exists, through draw_target_cursor's close (queue_sprite returns
// into it). EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(draw_bouncing_projectiles) {
    push_registers({ebx, ecx, edx});
    const u32 record = bp::at(0);
    const i32 x = read_i32(record + bp::x), y = read_i32(record + bp::y);
    if (x == 0) {  // 1.
        pop_registers({ebx, ecx, edx});
        guest_return();
        return;
    }
    const u32 sprite = mem_read32(record + bp::sprite);
    if (read_i32(record + bp::launch_code) == thrown_code) {
        // 2. q fifty-tick steps used up: two frames each, alternating every
        // four ticks.
        const i32 timer = read_i32(record + bp::timer);
        i32 f = 8 - 2 * (timer / 50) + ((timer / 4) & 1);
        if (f < 0) f += 2;
        i32 left = pixel_of(x);
        if (sprite == projectile_sprites::sheet_left) left -= left_sheet_shift;
        queue_and_close_target_cursor(sprite + static_cast<u32>(frame_width * f), left, pixel_of(y) - frame_rise,
                                      frame_width, frame_height);
        return;
    }
    // 3.
    queue_and_close_target_cursor(sprite, pixel_of(x) + read_i32(ts::squash_offset_x),
                                  pixel_of(y) - small_rise + read_i32(ts::squash_offset_y), small_size, small_size);
}

}  // namespace krnx
