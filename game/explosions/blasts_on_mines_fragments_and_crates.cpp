// The blasts on the objects around an explosion: mines in reach are thrown
// away from the centre, fragments in reach are thrown up and outward, and
// crates in reach are destroyed, each in an explosion of its own.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_data.h"
#include "game/landscape/mine_record.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/projectiles/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;
namespace crate = explosion_data::crate;
using namespace explosion_arithmetic;

constexpr u32 crate_sound_delay = 50;
constexpr u32 silent_content_a = 30, silent_content_b = 31;

// The reach test of the three blasts: the centre half the reach right of and
// below the point, the distance in whole pixels.
struct reach_test {
    i32 cx, cy, r2;
    reach_test(i32 x, i32 y, i32 reach) : r2(mul_wrapping(reach, reach)) {
        const i32 half = reach / 2;
        cx = add_wrapping(x, mul_wrapping(half, 512));
        cy = add_wrapping(y, mul_wrapping(half, 512));
    }
    // The pixel distances of a record's position and whether it is in reach.
    bool in_reach(u32 record, i32& dx, i32& dy, i32& d2) const {
        dx = sub_wrapping(read_i32(record), cx) / 512;
        dy = sub_wrapping(read_i32(record + 4), cy) / 512;
        d2 = add_wrapping(mul_wrapping(dx, dx), mul_wrapping(dy, dy));
        return d2 < r2;
    }
};

void lift_one_pixel(u32 y_field) { write_i32(y_field, sub_wrapping(read_i32(y_field), 512)); }

}  // namespace

// blast_mines (0x41f20d): EAX = x, EDX = y (1/512 pixel), EBX = reach
// (pixels). mine_blasted_flag := 0; each mine in reach takes new speeds of up
// to 50 x 32 away from the centre, by max_axis_distance (straight up at the
// centre), is lifted a pixel and sets the flag. EAX, EBX, EDX changed; ECX,
// ESI, EDI, EBP kept.
GUEST_FUNCTION(blast_mines) {
    push_registers({ecx});
    const reach_test reach(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), static_cast<i32>(regs.ebx));
    // 1.
    mem_write32(ts::mine_blasted_flag, 0);
    for (u32 n = 0; n < mine_record::count; ++n) {
        back_edge();
        const u32 record = mine_record::at(n);
        if (mem_read32(record + mine_record::x) == 0) continue;
        i32 dx, dy, d2;
        if (!reach.in_reach(record, dx, dy, d2)) continue;
        // 2.
        const i32 force = guest_idiv(mul_wrapping(sub_wrapping(reach.r2, d2), 50), reach.r2);
        // 3.
        regs.eax = static_cast<u32>(dx);
        regs.edx = static_cast<u32>(dy);
        guest_call(max_axis_distance, blast_mines_address);
        i32 m = static_cast<i32>(regs.eax);
        if (m == 0) {
            m = 512;
            dy = -512;
        }
        // 4.
        const i32 divisor = mul_wrapping(16, m);
        write_i32(record + mine_record::speed_x, guest_idiv(mul_wrapping(mul_wrapping(force, dx), 512), divisor));
        write_i32(record + mine_record::speed_y, guest_idiv(mul_wrapping(mul_wrapping(force, dy), 512), divisor));
        // 5.
        lift_one_pixel(record + mine_record::y);
        mem_write32(ts::mine_blasted_flag, 1);
    }
    pop_registers({ecx});
    guest_return();
}

// blast_fragments (0x41f32a): EAX = x, EDX = y (1/512 pixel), EBX = reach
// (pixels). Each fragment in reach: x speed 16 x ((reach - |dx|) OR 1) away
// from the centre (to the right straight above or below it), lifted a pixel,
// y speed -8 x (reach - |dy|). EAX, EBX, EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(blast_fragments) {
    const i32 size = static_cast<i32>(regs.ebx);
    const reach_test reach(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), size);
    for (u32 n = 0; n < fragment_record::count; ++n) {
        back_edge();
        const u32 record = fragment_record::at(n);
        if (mem_read32(record + fragment_record::x) == 0) continue;
        i32 dx, dy, d2;
        if (!reach.in_reach(record, dx, dy, d2)) continue;
        // 1.
        i32 a = sub_wrapping(size, magnitude_wrapping(dx)) | 1;
        if (dx < 0) a = sub_wrapping(0, a);
        // 2.
        write_i32(record + fragment_record::speed_x, mul_wrapping(a, 16));
        // 3.
        lift_one_pixel(record + fragment_record::y);
        // 4.
        write_i32(record + fragment_record::speed_y,
                  sub_wrapping(0, mul_wrapping(sub_wrapping(size, magnitude_wrapping(dy)), 8)));
    }
    regs.eax = regs.edx = 0;
    guest_return();
}

// blast_crates (0x41f422): EAX = x, EDX = y (1/512 pixel), EBX = size; reach
// 12/10 of it. Each crate in reach: the landscape under it restored
// (restore_under_crate) when it was saved, an explosion of size 45, strength
// 50, lift 0 at 24 pixels left of and above it (start_explosion), the slot
// freed, and the delayed crate sound unless the content is 30 or 31. EAX,
// EBX, EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(blast_crates) {
    push_registers({ecx, esi});
    const reach_test reach(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                           mul_wrapping(12, static_cast<i32>(regs.ebx)) / 10);
    for (u32 n = 0; n < crate::count; ++n) {
        back_edge();
        const u32 record = crate::at(n);
        if (mem_read32(record + crate::x) == 0) continue;
        i32 dx, dy, d2;
        if (!reach.in_reach(record, dx, dy, d2)) continue;
        // 1.
        if (mem_read32(record + crate::saved_under) != 0) {
            regs.eax = n;
            guest_call(restore_under_crate, blast_crates_address);
        }
        // 2.
        push32(0);
        regs.eax = static_cast<u32>(sub_wrapping(read_i32(record + crate::x), 12288));
        regs.edx = static_cast<u32>(sub_wrapping(read_i32(record + crate::y), 12288));
        regs.ebx = 45;
        regs.ecx = 50;
        guest_call(start_explosion, blast_crates_address);
        // 3.
        const u32 content = mem_read32(record + crate::content);
        mem_write32(record + crate::x, 0);
        // 4.
        const u32 kind = mem_read32(crate::content_table + 4 * content);
        if (kind != silent_content_a && kind != silent_content_b)
            mem_write32(turn_event_block::crate_sound_countdown, crate_sound_delay);
    }
    pop_registers({ecx, esi});
    guest_return();
}

}  // namespace krnx
