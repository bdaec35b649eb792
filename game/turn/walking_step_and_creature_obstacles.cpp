// One tick of walking: whether the creature may step in the walking
// direction, the walk displacement that the physics then adds, the turn-about
// in four ticks, and for the current creature the correction of the terrain
// step for the other creatures standing in its way (climbing over one that
// walks the same way, stopping at one that faces it).
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

// Step results: a climb of 8 pixels or more, or no head room, blocks.
constexpr i32 blocked_step = -0x20000, climb_over_step = -0x10000, facing_step = -0x20001;
constexpr i32 walk_displacement = 176;
constexpr u32 turn_about_ticks = 4;
constexpr i32 climb_rows = 3, climb_columns = 4, upper_cell_rows = 8, lift_rows = 4;

// The occupancy word of cell column c, row r; a cell outside the mask holds
// no creature.
u16 cell_word(i32 c, i32 r) {
    if (c < 0 || c >= static_cast<i32>(occupancy_mask::columns) || r < 0 || r >= static_cast<i32>(occupancy_mask::rows))
        return 0;
    return mem_read16(occupancy_mask::first + static_cast<u32>(r) * occupancy_mask::row_bytes +
                      static_cast<u32>(c) * 2);
}

// point_blocked(w, x, y) with the walker's own bit ignored.
bool blocked(u32 w, i32 x, i32 y) {
    regs.eax = w;
    regs.edx = static_cast<u32>(x);
    regs.ebx = static_cast<u32>(y);
    guest_call(point_blocked, adjust_step_for_creatures_address);
    return regs.eax != 0;
}

// The seven working dwords of adjust_step_for_creatures, below its saved
// registers.
namespace local {
constexpr u32 x = 0, y = 4, dir = 8, mask = 12, result = 16, others = 20, creature = 24, bytes = 28;
}
void keep(u32 slot, u32 value) { mem_write32(regs.esp + slot, value); }

}  // namespace

// adjust_step_for_creatures (0x40b2bb): EAX = step result r, EDX = walker w.
// Looks for other creatures in w's cell and in the cells 4 pixels ahead and
// 4 ahead, 8 up; the lowest-numbered one found decides: one walking the same
// way (or facing 0 while w walks left) is climbed over when the point 4 ahead,
// 3 up is free (-0x10000, w's y loses its fraction); otherwise a creature
// standing as high or higher blocks (-0x20001). Then a walker stuck in ground
// or a creature is lifted 4 pixels when the point 8 above it is free. EAX =
// the corrected result; EDX changed; EBX, ECX, ESI, EDI, EBP kept.
// own_bit_mask is left at w's mask when no creature is found.
GUEST_FUNCTION(adjust_step_for_creatures) {
    // 1.
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.esp -= local::bytes;
    i32 r = static_cast<i32>(regs.eax);
    const u32 w = regs.edx;
    const u32 walker = cr::at(w);
    keep(local::result, static_cast<u32>(r));
    // 2.
    const i32 x = read_i32(walker + cr::x) / 512, y = read_i32(walker + cr::y) / 512;
    const i32 dir = read_i32(walker + cr::facing) > 0 ? 1 : -1;
    keep(local::x, static_cast<u32>(x));
    keep(local::y, static_cast<u32>(y));
    keep(local::dir, static_cast<u32>(dir));
    // 3.
    const u16 mask = static_cast<u16>((1u << (w & 31)) ^ occupancy_mask::every_creature);
    keep(local::mask, mask);
    mem_write16(occupancy_test_mask, mask);
    // 4.
    const i32 column = x / 2, ahead = column + 2 * dir;
    const u16 own = cell_word(column, y / 2);
    const u16 in_front = cell_word(ahead, y / 2);
    const u16 above = cell_word(ahead, (y - upper_cell_rows) / 2);
    const u16 others = static_cast<u16>(mask & (own | in_front | above));
    keep(local::others, others);
    // 5.
    if (others != 0) {
        // 6.
        u32 n = 0;
        for (u16 bits = others; n < 16 && (bits & 1) == 0; ++n) {
            bits = static_cast<u16>(bits >> 1);
            back_edge();
        }
        keep(local::creature, n);
        const u32 other = cr::at(n);
        // 7.
        mem_write16(occupancy_test_mask, 0);
        // 8.
        const i32 other_facing = read_i32(other + cr::facing);
        bool climbed = false;
        if (other_facing == read_i32(walker + cr::facing) || (other_facing == 0 && dir == -1)) {
            // 9.
            const i32 xc = x + climb_columns * read_i32(walker + cr::facing);
            if (!blocked_pixel(xc, y - climb_rows)) {
                write_i32(walker + cr::y, y * 512);
                r = climb_over_step;
                climbed = true;
            }
        }
        // 10.
        if (!climbed && y >= read_i32(other + cr::y) / 512) r = facing_step;
        keep(local::result, static_cast<u32>(r));
        // 11.
        mem_write16(occupancy_test_mask, mask);
        if (blocked(w, x, y) && r > blocked_step && !blocked(w, x, y - upper_cell_rows)) {
            write_i32(walker + cr::y, (y - lift_rows) * 512);
            mem_write32(walker + cr::speed_y, 0);
        }
    }
    // 12.
    regs.eax = static_cast<u32>(r);
    regs.esp += local::bytes;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// walk_creature (0x40b566): EAX = creature c, EDX = direction d (-1 or +1).
// The terrain step ahead (terrain_step_ignoring_creatures, corrected by
// adjust_step_for_creatures for the current creature); unless the step is
// blocked while c already faces d: c faces d, a change of direction starts
// the turn-about countdown of 4, the walk displacement d x 176 is set once the
// countdown has run out (the phase held at 0 meanwhile) and the walking flag
// is set. A blocked step puts the box position on c's position.
// acted_this_tick := 1. EAX, EDX changed; EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(walk_creature) {
    // 1.
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.esp -= 8;
    const u32 end_y = regs.esp, end_x = regs.esp + 4;
    const u32 c = regs.eax;
    const i32 d = static_cast<i32>(regs.edx);
    regs.esi = c;
    regs.edi = regs.edx;
    const u32 record = cr::at(c);
    // 2.
    mem_write32(ts::acted_this_tick, 1);
    // 3.
    regs.eax = c;
    regs.edx = static_cast<u32>(read_i32(record + cr::x) / 512);
    regs.ebx = static_cast<u32>(read_i32(record + cr::y) / 512);
    regs.ecx = end_x;
    push32(static_cast<u32>(d));
    push32(end_y);
    guest_call(terrain_step_ignoring_creatures, walk_creature_address);
    i32 r = static_cast<i32>(regs.eax);
    // 4.
    if (c == mem_read32(ts::current_creature)) {
        regs.eax = static_cast<u32>(r);
        regs.edx = c;
        regs.ebx = c;
        guest_call(adjust_step_for_creatures, walk_creature_address);
        r = static_cast<i32>(regs.eax);
    }
    // 5.
    if (r > blocked_step || read_i32(record + cr::facing) != d) {
        // 6.
        const i32 facing = read_i32(record + cr::facing);
        write_i32(record + cr::marker_word, facing);
        if (d != facing) mem_write32(ts::turn_around_countdown, turn_about_ticks);
        // 7.
        const u32 countdown = mem_read32(ts::turn_around_countdown);
        if (countdown != 0) {
            mem_write32(ts::turn_around_countdown, countdown - 1);
            mem_write32(record + cr::animation_phase, 0);
        } else {
            write_i32(record + cr::motion_word, d * walk_displacement);
        }
        // 8.
        mem_write32(record + cr::walking, 1);
        // 9.
        write_i32(record + cr::facing, d);
    }
    // 10.
    if (r <= blocked_step) {
        mem_write32(record + cr::box_x, mem_read32(record + cr::x));
        mem_write32(record + cr::box_y, mem_read32(record + cr::y));
    }
    // 11.
    back_edge();
    regs.esp += 8;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
