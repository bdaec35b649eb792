// The occupancy mask: each creature's box, the opaque pixels of the sprite
// cell it shows, marked as its bit in the 2 x 2-pixel cells of the mask and
// moved when the creature's cell or position changes, so that the collision
// tests meet creatures like ground.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 map_width = landscape_map::width, map_height = landscape_map::height;
constexpr i32 side = occupancy_cells::side;

// The bit of creature n in a mask word (none for n of 16 and above).
u16 creature_bit(u32 n) { return static_cast<u16>(1u << (n & 31)); }

// A box clipped to the map: rows y .. y + h - 1, columns x .. x + w - 1, and
// the rows skipped at the top of the cell.
struct clipped_box {
    i32 x, y, w, h;
    u32 skipped_rows;
};

// The vertical clip and the clip at the right edge; the left edge is left to
// the caller (the two ways of marking clip it differently).
clipped_box clip_box(i32 x, i32 y) {
    clipped_box box{x, y, side, side, 0};
    if (box.y < 0) {
        box.h = side + box.y;
        box.skipped_rows = 0u - static_cast<u32>(box.y);
        box.y = 0;
    }
    if (i64{box.y} + box.h > map_height) box.h = map_height - box.y;
    if (i64{box.x} + side > map_width) box.w = map_width - box.x;
    return box;
}

void clear_box_of(u32 n) {
    regs.eax = n;
    guest_call(clear_occupancy_box, update_creature_occupancy_address);
}

}  // namespace

// clear_occupancy (0x419eb7): no arguments; every word of occupancy_mask := 0
// in ascending order, then the marked flag of all 16 old_occupancy_boxes :=
// 0 (their other fields kept). EAX changed, the others kept.
GUEST_FUNCTION(clear_occupancy) {
    for (u32 a = occupancy_mask::first; a < occupancy_mask::first + occupancy_mask::size; a += 2) {
        mem_write16(a, 0);
        back_edge();
    }
    for (u32 n = 0; n < old_occupancy_boxes::count; ++n) {
        mem_write32(old_occupancy_boxes::at(n) + old_occupancy_boxes::marked, 0);
        back_edge();
    }
    guest_return();
}

// mark_occupancy_box (0x419ee3): EAX = creature n, EDX = sprite cell address,
// EBX = left x, ECX = top y (pixels). Records the box in record n as passed,
// then sets bit n in the cells under the cell's opaque pixels, clipped to the
// map. A cell of the mirrored sheet is read from the creature sheet with its
// columns reversed. EAX, EBX, ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(mark_occupancy_box) {
    const u32 n = regs.eax;
    u32 cell = regs.edx;
    // 1.
    const u32 record = old_occupancy_boxes::at(n);
    mem_write32(record + old_occupancy_boxes::marked, 1);
    mem_write32(record + old_occupancy_boxes::cell, cell);
    mem_write32(record + old_occupancy_boxes::left, regs.ebx);
    mem_write32(record + old_occupancy_boxes::top, regs.ecx);
    const u16 bit = creature_bit(n);
    // 2.-3.
    clipped_box box = clip_box(static_cast<i32>(regs.ebx), static_cast<i32>(regs.ecx));
    cell += box.skipped_rows * occupancy_cells::pitch;
    // 4.
    const bool mirrored = cell - sprite_files::sprite_sheet_mirror < occupancy_cells::sheet_size;
    u32 source;
    i32 step;
    if (mirrored) {
        if (box.x < 0) {
            box.w += box.x;
            cell += static_cast<u32>(box.x);
            box.x = 0;
        }
        source = cell - sprite_files::sprite_sheet_mirror + sprite_files::sprite_sheet + (side - 1);
        step = -1;
    } else {
        if (box.x < 0) {
            box.w += box.x;
            cell -= static_cast<u32>(box.x);
            box.x = 0;
        }
        source = cell;
        step = 1;
    }
    // 5.
    for (i32 r = 0; r < box.h; ++r) {
        const u32 row = source + static_cast<u32>(r) * occupancy_cells::pitch;
        for (i32 k = 0; k < box.w; ++k) {
            if (mem_read8(row + static_cast<u32>(step * k)) != landscape_map::empty) {
                const u32 word = occupancy_mask::word_at(static_cast<u32>(box.x + k), static_cast<u32>(box.y + r));
                mem_write16(word, mem_read16(word) | bit);
            }
            back_edge();
        }
        back_edge();
    }
    guest_return();
}

// clear_occupancy_box (0x41a0c2): EAX = creature n. When record n is marked:
// its flag := 0 and bit n is cleared in every cell its recorded box covers,
// clipped to the map, whatever the cell's pixels. EAX changed, the others
// kept.
GUEST_FUNCTION(clear_occupancy_box) {
    const u32 n = regs.eax;
    const u32 record = old_occupancy_boxes::at(n);
    // 1.
    if (mem_read32(record + old_occupancy_boxes::marked) == 0) {
        guest_return();
        return;
    }
    // 2.
    mem_write32(record + old_occupancy_boxes::marked, 0);
    clipped_box box =
        clip_box(read_i32(record + old_occupancy_boxes::left), read_i32(record + old_occupancy_boxes::top));
    if (box.x < 0) {
        box.w += box.x;
        box.x = 0;
    }
    // 3.
    if (box.w > 0 && box.h > 0) {
        const u16 keep = static_cast<u16>(~creature_bit(n));
        for (i32 r = box.y / 2; r <= (box.y + box.h - 1) / 2; ++r) {
            for (i32 c = box.x / 2; c <= (box.x + box.w - 1) / 2; ++c) {
                const u32 word =
                    occupancy_mask::first + static_cast<u32>(r) * occupancy_mask::row_bytes + static_cast<u32>(c) * 2;
                mem_write16(word, mem_read16(word) & keep);
                back_edge();
            }
            back_edge();
        }
    }
    guest_return();
}

// update_creature_occupancy (0x41a1eb): EAX = creature n. Moves creature n's
// box when its cell, left or top changed (cleared, and marked again unless
// the creature is invisible or moving), then clears the boxes of creatures
// that have become absent. Calls clear_occupancy_box, mark_occupancy_box. EAX
// changed, the others kept.
GUEST_FUNCTION(update_creature_occupancy) {
    push_registers({ebx, ecx, edx});
    const u32 n = regs.eax;
    const u32 creature = creature_record::at(n);
    const u32 record = old_occupancy_boxes::at(n);
    // 1.-2.
    bool visible = false;
    i32 left = 0, top = 0;
    u32 cell = 0;
    if (mem_read32(creature + creature_record::x) != 0) {
        const i32 box_x = read_i32(creature + creature_record::box_x) / 512;
        const i32 offset_x = read_i32(creature + creature_record::box_offset_x);
        left = read_i32(creature + creature_record::facing) > 0 ? sub_wrapping(box_x, sub_wrapping(3, offset_x))
                                                                : sub_wrapping(box_x, add_wrapping(offset_x, 13));
        top = add_wrapping(read_i32(creature + creature_record::box_y) / 512 - 12,
                           read_i32(creature + creature_record::box_offset_y));
        const bool hidden = n == mem_read32(turn_state_block::current_creature) &&
                            mem_read32(turn_state_block::teleport_arrive_ticks) != 0;
        if (!hidden && left > -side && left < map_width && top > -side && top < map_height) {
            visible = true;
            cell = mem_read32(creature + creature_record::sprite_set);
        }
    }
    // 3.
    const bool unchanged = visible && mem_read32(record + old_occupancy_boxes::marked) == 1 &&
                           mem_read32(record + old_occupancy_boxes::cell) == cell &&
                           read_i32(record + old_occupancy_boxes::left) == left &&
                           read_i32(record + old_occupancy_boxes::top) == top;
    if (!unchanged) {
        // 4.
        clear_box_of(n);
        if (visible && mem_read32(creature + creature_record::moving) == 0) {
            regs.eax = n;
            regs.edx = cell;
            regs.ebx = static_cast<u32>(left);
            regs.ecx = static_cast<u32>(top);
            guest_call(mark_occupancy_box, update_creature_occupancy_address);
        }
    }
    // 5.
    for (u32 i = 0; i < old_occupancy_boxes::count; ++i) {
        if (mem_read32(old_occupancy_boxes::at(i) + old_occupancy_boxes::marked) == 1 &&
            mem_read32(creature_record::at(i) + creature_record::x) == 0)
            clear_box_of(i);
        back_edge();
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// update_all_occupancy (0x41a334): no arguments; update_creature_occupancy
// for creatures 0 to 15 in order. EAX changed, the others kept.
GUEST_FUNCTION(update_all_occupancy) {
    for (u32 n = 0; n < creature_record::count; ++n) {
        regs.eax = n;
        guest_call(update_creature_occupancy, update_all_occupancy_address);
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
