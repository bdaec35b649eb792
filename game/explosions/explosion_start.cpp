// The start of an explosion: a free explosion record at the point with its
// size, strength and lift, the explosion sound and the screen shake.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace er = explosion_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr u32 explosion_sample = 55;
constexpr i32 top_bound = -16384, bottom_bound = 195584;  // -32 and 382 pixels, both excluded
constexpr i32 right_edge = 491520;                        // 960 pixels
constexpr i32 largest_scaled_size = 90;
constexpr i32 sound_offset = 81920;  // 160 pixels

void add_shake(i32 amount) { write_i32(ts::shake_amplitude, add_wrapping(read_i32(ts::shake_amplitude), amount)); }

}  // namespace

// start_explosion (0x41b335): EAX = x, EDX = y (1/512 pixel), EBX = size
// (pixels), ECX = strength; stack: lift (pixels), removed on every path. Takes
// the lowest free explosion record (none free: nothing at all); a point above
// -32 or from 382 pixels down takes none, only a faint sound and shake when it
// is above the map or right of it. Size 3/2 with a cap of 90 under the large
// explosions option; sample 55 (x_pan, play_sound) by the size; camera follow
// mode 0; the shake by the size. EAX, EBX, ECX, EDX changed; ESI, EDI, EBP
// kept.
GUEST_FUNCTION(start_explosion) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    i32 size = static_cast<i32>(regs.ebx);
    const u32 strength = regs.ecx, lift = mem_read32(regs.esp + 4);
    // 1.
    if (y <= top_bound || y >= bottom_bound) {
        if (y <= 0 || x > right_edge) {
            add_shake(512);
            play_current(explosion_sample, pan_at(x, start_explosion_address), 64, start_explosion_address);
        }
        guest_return(4);
        return;
    }
    // 2.
    u32 record = 0;
    for (u32 g = 0; g < er::count; ++g) {
        if (mem_read32(er::at(g) + er::x) == 0) {
            record = er::at(g);
            break;
        }
        back_edge();
    }
    if (record == 0) {
        guest_return(4);
        return;
    }
    // 3.
    write_i32(record + er::x, x == 0 ? -1 : x);
    write_i32(record + er::y, y);
    mem_write32(record + er::phase, 0);
    // 4.
    if (mem_read32(settings_image::big_explosion_option) != 0) {
        size = mul_wrapping(size, 3) / 2;
        if (size > largest_scaled_size) size = largest_scaled_size;
    }
    // 5.
    write_i32(record + er::blast_size, size);
    mem_write32(record + er::strength, strength);
    mem_write32(record + er::lift, lift);
    // 6.
    if (size > 40) {
        play_current(explosion_sample, pan_at(sub_wrapping(x, sound_offset), start_explosion_address), 255,
                     start_explosion_address);
        play_current(explosion_sample, pan_at(add_wrapping(x, sound_offset), start_explosion_address), 255,
                     start_explosion_address);
    } else {
        play_current(explosion_sample, pan_at(x, start_explosion_address),
                     static_cast<u32>(add_wrapping(mul_wrapping(3, size), 32)), start_explosion_address);
    }
    // 7.
    mem_write32(ts::camera_follow_mode, 0);
    // 8.
    add_shake(size > 40 ? 3584 : size >= 32 ? 2560 : 1024);
    guest_return(4);
}

}  // namespace krnx
