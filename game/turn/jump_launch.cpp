// The launch of a jump at the end of its wind-up: the creature is lifted 4
// pixels when there is room above it, takes its launch speeds and the jump
// flag, and shouts one of two jump samples.
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

// The jump counter stands at 66 on the twentieth tick of the wind-up.
constexpr u32 launch_counter = 66;
constexpr i32 lift = 2048;  // 4 pixels
constexpr i32 launch_speed_x = 486, launch_speed_y = -1023;
constexpr u32 first_jump_sample = 32, full_volume = 255;

// point_blocked(c, x, y) with the creature's own bit ignored.
bool blocked(u32 c, i32 x, i32 y) {
    regs.eax = c;
    regs.edx = static_cast<u32>(x);
    regs.ebx = static_cast<u32>(y);
    guest_call(point_blocked, launch_jump_address);
    return regs.eax != 0;
}

}  // namespace

// launch_jump (0x40b1ae): EAX = creature c, called while its jump counter is
// not 0. acted_this_tick := 1; at counter 66: the 4-pixel lift when the points
// 4 and 8 pixels above are free (point_blocked), facing 0 made -1 and kept as
// the previous facing, y speed -1023, jump flag 1, x speed facing x 486, then
// sample 32 or 33 (creature_pan, random_range, play_sound) at volume 255.
// EAX changed; EBX, ECX, EDX, ESI, EDI kept.
GUEST_FUNCTION(launch_jump) {
    // 1.
    push_registers({ebx, ecx, edx, esi, edi});
    const u32 c = regs.eax;
    regs.esi = c;
    const u32 record = cr::at(c);
    // 2.
    mem_write32(ts::acted_this_tick, 1);
    // 3.
    if (mem_read32(record + cr::fall_counter) == launch_counter) {
        // 4.
        const i32 x = read_i32(record + cr::x) / 512, y = read_i32(record + cr::y) / 512;
        if (!blocked(c, x, y - 4) && !blocked(c, x, y - 8))
            mem_write32(record + cr::y, static_cast<u32>(read_i32(record + cr::y) - lift));
        // 5.
        if (mem_read32(record + cr::facing) == 0) mem_write32(record + cr::facing, 0xffffffffu);
        const i32 facing = read_i32(record + cr::facing);
        mem_write32(record + cr::marker_word, static_cast<u32>(facing));
        // 6.
        mem_write32(record + cr::speed_y, static_cast<u32>(launch_speed_y));
        mem_write32(record + cr::jump_flag, 1);
        mem_write32(record + cr::speed_x, static_cast<u32>(facing * launch_speed_x));
        // 7.
        regs.eax = c;
        guest_call(creature_pan, launch_jump_address);
        regs.edi = regs.eax;
        regs.eax = 0;
        regs.edx = 1;
        guest_call(random_range, launch_jump_address);
        regs.eax += first_jump_sample;
        regs.edx = regs.edi;
        regs.ebx = full_volume;
        regs.ecx = c;
        back_edge();  // back to the sound call
        guest_call(play_sound, launch_jump_address);
    }
    // 8.
    back_edge();  // back to the shared exit
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
