// The computer player's judgement of a spot: the nearest crate and creature
// of a set, the clearance from creatures, mines and the map's edges, the
// empty rows above, and two small tests that no routine of the game calls.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/game_state_region.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;

constexpr u32 crate_count = 5, crate_size = 36;

}  // namespace

// ai_crate_distance (0x4255d6): as ai_mine_distance over the five crates,
// from the bound at 0x4255e0.
GUEST_FUNCTION(ai_crate_distance) {
    regs.eax = static_cast<u32>(nearest(game_state_region::crate_records, crate_size, crate_count, 0,
                                        static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                                        code::crate_distance_bound, [](u32) { return true; }));
    guest_return();
}

// ai_creature_distance (0x425635): EAX, EDX = x, y (px), EBX = creature set
// (bit n: creature n). EAX = the smallest squared distance to a present
// creature of the set, or the bound at 0x425644. Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_creature_distance) {
    const u32 set = regs.ebx;
    regs.eax =
        static_cast<u32>(nearest_creature(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                                          code::creature_distance_bound, [set](u32 n) { return (set >> n & 1) != 0; }));
    guest_return();
}

// ai_spot_clearance (0x42591b): EAX, EDX = x, y (px), EBX = creature set.
// EAX = the smallest of the bound at 0x425923, the nearest creature of the
// set, the nearest mine and the squared distances to the sides and to row
// 382. Keeps ECX, ESI, EDI.
GUEST_FUNCTION(ai_spot_clearance) {
    push_registers({ecx, esi, edi, ebp});
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    // 1.-2.
    i32 c = read_i32(code::clearance_bound);
    guest_call(ai_creature_distance, ai_spot_clearance_address);
    if (static_cast<i32>(regs.eax) < c) c = static_cast<i32>(regs.eax);
    // 3.
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    guest_call(ai_mine_distance, ai_spot_clearance_address);
    if (static_cast<i32>(regs.eax) < c) c = static_cast<i32>(regs.eax);
    // 4.
    for (i32 edge : {x, sub_wrapping(960, x), sub_wrapping(382, y)}) {
        const i32 d = mul_wrapping(edge, edge);
        if (d < c) c = d;
    }
    // 5.
    regs.eax = static_cast<u32>(c);
    pop_registers({ecx, esi, edi, ebp});
    guest_return();
}

// ai_free_rows_above (0x425d42): EAX, EDX = x, y (px), EBX = start count.
// EAX = the count plus the rows from y up in which the eight bytes x' - 4 ..
// x' + 3 (x' = x rounded down to a multiple of 4) are empty, row 0 never
// counted; 0 when x' is outside 8..952. Keeps EBX, ECX, ESI.
GUEST_FUNCTION(ai_free_rows_above) {
    const u32 column = regs.eax & ~3u;
    const i32 y = static_cast<i32>(regs.edx);
    // 2.
    if (static_cast<i32>(column) < 8 || static_cast<i32>(column) > 952) {
        regs.eax = 0;
        guest_return();
        return;
    }
    // 3.-4.
    u32 p = landscape_map::first + landscape_map::width * static_cast<u32>(y) + column;
    u32 count = regs.ebx;
    i32 row = y;
    while (empty_dword(p - 4) && empty_dword(p) && row > 0) {
        back_edge();
        --row;
        ++count;
        p -= landscape_map::width;
    }
    regs.edx = static_cast<u32>(row);
    regs.eax = count;
    guest_return();
}

// ai_point_within_radius (0x42615e): EAX, EDX = a point (1/512 pixel), EBX =
// squared radius. EAX = 1 when the controlled creature is nearer, else 0.
// Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_point_within_radius) {
    const i32 d = squared_distance(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx),
                                   read_i32(controlled_field(cr::x)), read_i32(controlled_field(cr::y)));
    regs.eax = d < static_cast<i32>(regs.ebx) ? 1 : 0;
    guest_return();
}

// ai_bytes_solid (0x42896e): EAX = guest address. EAX = 1 when none of the
// four bytes from it is 0x80 (tested in order), else 0. Keeps every other
// register.
GUEST_FUNCTION(ai_bytes_solid) {
    const u32 address = regs.eax;
    regs.eax = 1;
    for (u32 k = 0; k < 4; ++k) {
        if (mem_read8(address + k) == landscape_map::empty) {
            regs.eax = 0;
            break;
        }
    }
    guest_return();
}

}  // namespace krnx
