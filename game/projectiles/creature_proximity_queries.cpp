// Whether a creature is near a point: the proximity box around a centre
// (its size widened by 8 pixels to each side, 1 above and 9 below, the border
// outside) tested against the creatures or the walker, and the larger of two
// axis distances that the blasts measure by.
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/objects/walker_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/turn/turn_event_block.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 side_room = 4096, top_room = 512, height_room = 5120;
constexpr u32 found = 2;

// The box of the query's registers: EAX, EDX = centre, EBX, ECX = size.
struct proximity_box {
    i32 cx, cy, w, h;
    // 0 < v - c + half + room < size + total, with the guest's wrapping sums.
    static bool within(i32 v, i32 c, i32 size, i32 room, i32 total) {
        const i32 t = add_wrapping(add_wrapping(add_wrapping(v, neg_wrapping(c)), size / 2), room);
        return t > 0 && t < add_wrapping(size, total);
    }
    bool holds(i32 x, i32 y) const {
        return within(x, cx, w, side_room, 2 * side_room) && within(y, cy, h, top_room, height_room);
    }
};

proximity_box box_of_registers() {
    return {static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), static_cast<i32>(regs.ebx),
            static_cast<i32>(regs.ecx)};
}

bool creature_in(const proximity_box& box, u32 n) {
    return box.holds(read_i32(cr::at(n) + cr::x), read_i32(cr::at(n) + cr::y));
}

}  // namespace

// other_creature_in_box (0x41d870): EAX, EDX = box centre, EBX, ECX = size
// (1/512 pixel). The first creature present but the current one, not moving
// and without an action state, in the box: its index in found_creature (the
// box-test word), EAX = ECX = 2; else EAX = ECX = 0. EBX, EDX changed; ESI,
// EDI, EBP kept.
GUEST_FUNCTION(other_creature_in_box) {
    const proximity_box box = box_of_registers();
    const u32 current = mem_read32(ts::current_creature);
    u32 result = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        const u32 record = cr::at(n);
        if (mem_read32(record + cr::x) != 0 && n != current && mem_read32(record + cr::moving) == 0 &&
            mem_read32(record + cr::action_state) == 0 && creature_in(box, n)) {
            mem_write32(ts::box_test_creature, n);  // found_creature
            result = found;
            break;
        }
        back_edge();
    }
    regs.eax = regs.ecx = result;
    guest_return();
}

// creature_in_box (0x41d987): as other_creature_in_box for every creature
// present; each one in the box goes into found_creature, and while
// current_only_flag is set only the current creature ends the search. EAX =
// EBX = 2 or 0. ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(creature_in_box) {
    const proximity_box box = box_of_registers();
    const u32 current = mem_read32(ts::current_creature);
    u32 result = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        if (mem_read32(cr::at(n) + cr::x) != 0 && creature_in(box, n)) {
            mem_write32(ts::box_test_creature, n);
            if (mem_read32(turn_event_block::current_only_flag) == 0 || n == current) {
                result = found;
                break;
            }
        }
        back_edge();
    }
    regs.eax = regs.ebx = result;
    guest_return();
}

// walker_in_box (0x41da8b): the same box around the walker, when there is
// one: found_creature := the current creature (its owner), EAX = EBX = 2;
// else EAX = EBX = 0. EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(walker_in_box) {
    const proximity_box box = box_of_registers();
    u32 result = 0;
    const i32 x = read_i32(walker_record::first + walker_record::x);
    if (x != 0 && box.holds(x, read_i32(walker_record::first + walker_record::y))) {
        mem_write32(ts::box_test_creature, mem_read32(ts::current_creature));
        result = found;
    }
    regs.eax = regs.ebx = result;
    guest_return();
}

// max_axis_distance (0x41dc03): EAX = dx, EDX = dy. EAX = the larger
// magnitude (dy's when they are equal), EDX = -1 when that component is
// negative, else 0. Every other register kept.
GUEST_FUNCTION(max_axis_distance) {
    const i32 dx = static_cast<i32>(regs.eax), dy = static_cast<i32>(regs.edx);
    const i32 mx = dx < 0 ? neg_wrapping(dx) : dx, my = dy < 0 ? neg_wrapping(dy) : dy;
    const i32 chosen = mx > my ? dx : dy;
    regs.eax = static_cast<u32>(chosen < 0 ? neg_wrapping(chosen) : chosen);
    regs.edx = chosen < 0 ? 0xffffffffu : 0;
    guest_return();
}

}  // namespace krnx
