// The occupancy mask against a brute-force rasterisation of every creature's
// box over random sequences of updates, and the edge cases of the clipping,
// the visibility bounds and the box state of each creature.
#include <array>
#include <climits>
#include <utility>
#include <random>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace box = old_occupancy_boxes;
namespace cr = creature_record;

constexpr u32 sheet = sprite_files::sprite_sheet, mirrored = sprite_files::sprite_sheet_mirror;
constexpr u32 word_count = occupancy_mask::size / 2;

// The box a creature has marked, as the test follows it.
struct box_state {
    bool marked = false;
    u32 cell = 0;
    i32 left = 0, top = 0;
};

// The mask as it must be: each marked box drawn pixel by pixel, every pixel
// of its 16 x 16 cell tested against the map on its own. A cell of the
// mirrored sheet shows the creature sheet's cell at the same offset with its
// columns reversed.
std::vector<u16> rasterise(const std::array<box_state, 16>& boxes) {
    std::vector<u16> mask(word_count, 0);
    for (u32 n = 0; n < 16; ++n) {
        const box_state& b = boxes[n];
        if (!b.marked) continue;
        const bool from_mirror = b.cell - mirrored < 0x3d400;
        for (i32 r = 0; r < 16; ++r) {
            for (i32 k = 0; k < 16; ++k) {
                const i32 x = b.left + k, y = b.top + r;
                if (x < 0 || x >= 960 || y < 0 || y >= 400) continue;
                const u32 pixel = from_mirror ? sheet + (b.cell - mirrored) + 320 * r + 15 - k : b.cell + 320 * r + k;
                if (mem_read8(pixel) != 0x80) mask[(y / 2) * 480 + x / 2] |= static_cast<u16>(1u << n);
            }
        }
    }
    return mask;
}

std::vector<u16> guest_mask() {
    std::vector<u16> mask(word_count);
    for (u32 i = 0; i < word_count; ++i) mask[i] = mem_read16(occupancy_mask::first + 2 * i);
    return mask;
}

// Where two masks first differ, as text ("" when equal).
std::string first_difference(const std::vector<u16>& got, const std::vector<u16>& expected) {
    for (u32 i = 0; i < word_count; ++i)
        if (got[i] != expected[i])
            return "cell column " + std::to_string(i % 480) + " row " + std::to_string(i / 480) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(expected[i]);
    return "";
}

class occupancy_mask_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The creature sheet: random pixels, about 40 in 100 see-through; the
        // mirrored sheet all opaque, so that a read of it shows in the mask.
        std::mt19937 random(17);
        for (u32 i = 0; i < 0x3d400; ++i) mem_write8(sheet + i, random() % 10 < 4 ? 0x80 : 1 + random() % 100);
        fill_guest_memory(0x05, mirrored, 0x3d400);
    }

    // Creature n's fields that the update reads.
    static void place(u32 n, i32 box_x_pixels, i32 box_y_pixels, i32 facing, u32 cell, i32 offset_x = 0,
                      i32 offset_y = 0, u32 moving = 0) {
        const u32 c = cr::at(n);
        mem_write32(c + cr::x, 0x4000 + n);
        // A fraction of a pixel away from zero, which the division drops.
        mem_write32(c + cr::box_x, static_cast<u32>(box_x_pixels * 512 + (box_x_pixels < 0 ? -100 : 100)));
        mem_write32(c + cr::box_y, static_cast<u32>(box_y_pixels * 512 + (box_y_pixels < 0 ? -100 : 100)));
        mem_write32(c + cr::facing, static_cast<u32>(facing));
        mem_write32(c + cr::box_offset_x, static_cast<u32>(offset_x));
        mem_write32(c + cr::box_offset_y, static_cast<u32>(offset_y));
        mem_write32(c + cr::sprite_set, cell);
        mem_write32(c + cr::moving, moving);
    }

    static void update(u32 n) {
        regs.eax = n;
        ASSERT_TRUE(call_guest(update_creature_occupancy));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    static void mark(u32 n, u32 cell, i32 left, i32 top) {
        regs.eax = n;
        regs.edx = cell;
        regs.ebx = static_cast<u32>(left);
        regs.ecx = static_cast<u32>(top);
        ASSERT_TRUE(call_guest(mark_occupancy_box));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }

    static box_state record(u32 n) {
        return {mem_read32(box::at(n) + box::marked) != 0, mem_read32(box::at(n) + box::cell),
                static_cast<i32>(mem_read32(box::at(n) + box::left)),
                static_cast<i32>(mem_read32(box::at(n) + box::top))};
    }

    // The update of creature n as the test follows it.
    static void follow_update(std::array<box_state, 16>& boxes, u32 n) {
        const u32 c = cr::at(n);
        bool visible = false;
        i32 left = 0, top = 0;
        if (mem_read32(c + cr::x) != 0) {
            const i32 bx = static_cast<i32>(mem_read32(c + cr::box_x)) / 512;
            const i32 ox = static_cast<i32>(mem_read32(c + cr::box_offset_x));
            left = static_cast<i32>(mem_read32(c + cr::facing)) > 0 ? bx - (3 - ox) : bx - (ox + 13);
            top = static_cast<i32>(mem_read32(c + cr::box_y)) / 512 - 12 +
                  static_cast<i32>(mem_read32(c + cr::box_offset_y));
            const bool hidden = n == mem_read32(turn_state_block::current_creature) &&
                                mem_read32(turn_state_block::teleport_arrive_ticks) != 0;
            visible = !hidden && left > -16 && left < 960 && top > -16 && top < 400;
        }
        const u32 cell = mem_read32(c + cr::sprite_set);
        box_state& b = boxes[n];
        if (!(visible && b.marked && b.cell == cell && b.left == left && b.top == top)) {
            b.marked = false;
            if (visible && mem_read32(c + cr::moving) == 0) b = {true, cell, left, top};
        }
        for (u32 i = 0; i < 16; ++i)
            if (boxes[i].marked && mem_read32(cr::at(i) + cr::x) == 0) boxes[i].marked = false;
    }
};

TEST_F(occupancy_mask_test, random_update_sequences_keep_the_mask_equal_to_a_fresh_rasterisation) {
    std::mt19937 random(4711);
    auto pick = [&random](i32 lo, i32 hi) { return lo + static_cast<i32>(random() % static_cast<u32>(hi - lo + 1)); };
    std::array<box_state, 16> boxes{};
    const u32 cells[] = {sheet + 16 * 3,    sheet + 320 * 48 + 16 * 7,    sheet + 320 * 700 + 16 * 19,
                         mirrored + 16 * 3, mirrored + 320 * 48 + 16 * 7, mirrored + 320 * 160 + 16 * 11};
    for (u32 step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const u32 n = static_cast<u32>(pick(0, 15));
        const u32 cell = cells[pick(0, 5)];
        // Boxes anywhere from wholly left of the map to wholly below it, at
        // times moving, absent or hidden as the current creature.
        place(n, pick(-40, 1000), pick(-20, 430), pick(-1, 1), cell, pick(-3, 3), pick(-2, 2), pick(0, 5) == 0);
        if (pick(0, 7) == 0) mem_write32(cr::at(n) + cr::x, 0);
        if (pick(0, 3) == 0) {  // a second creature becomes absent without an update of its own
            const u32 other = static_cast<u32>(pick(0, 15));
            mem_write32(cr::at(other) + cr::x, 0);
        }
        mem_write32(turn_state_block::current_creature, static_cast<u32>(pick(0, 15)));
        mem_write32(turn_state_block::teleport_arrive_ticks, pick(0, 7) == 0 ? 3 : 0);
        const i32 action = pick(0, 40);
        if (action == 0) {
            ASSERT_TRUE(call_guest(clear_occupancy));
            for (box_state& b : boxes) b.marked = false;
        } else if (action == 1) {
            ASSERT_TRUE(call_guest(update_all_occupancy));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            for (u32 i = 0; i < 16; ++i) follow_update(boxes, i);
        } else {
            update(n);
            follow_update(boxes, n);
        }
        ASSERT_EQ(first_difference(guest_mask(), rasterise(boxes)), "");
        for (u32 i = 0; i < 16; ++i) {
            const box_state r = record(i);
            ASSERT_EQ(r.marked, boxes[i].marked) << i;
            if (r.marked) {
                EXPECT_EQ(r.cell, boxes[i].cell);
                EXPECT_EQ(r.left, boxes[i].left);
                EXPECT_EQ(r.top, boxes[i].top);
            }
        }
    }
}

// Boxes at the edges of the map, drawn with a cell whose pixel (row r,
// column k) is opaque only where k == r or k == 15: the marked pixels show
// which cell rows and columns reached the map.
TEST_F(occupancy_mask_test, boxes_at_the_edges_mark_only_their_pixels_inside_the_map) {
    const u32 cell = sheet + 320 * 100 + 32;
    for (u32 r = 0; r < 16; ++r)
        for (u32 k = 0; k < 16; ++k) mem_write8(cell + 320 * r + k, k == r || k == 15 ? 0x21 : 0x80);
    struct edge_case {
        u32 cell;
        i32 left, top;
    };
    const edge_case cases[] = {
        {cell, 100, -5},                     // rows 0..10 from cell rows 5..15
        {cell, 100, 392},                    // rows 392..399 from cell rows 0..7
        {cell, 950, 200},                    // columns 950..959
        {cell - sheet + mirrored, -3, 100},  // columns 0..12, the creature sheet's columns 12 down to 0
        {cell, -3, 100},                     // columns 0..12 from cell columns 3..15
        {cell, 944, 384},                    // the bottom right corner exactly
        {cell, -15, -15},                    // one pixel left in the map
        {cell - sheet + mirrored, 951, -7},  // mirrored, cut on two sides
        {cell, 1200, 100},                   // wholly outside: nothing
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
        ASSERT_TRUE(call_guest(clear_occupancy));
        std::array<box_state, 16> boxes{};
        boxes[6] = {true, c.cell, c.left, c.top};
        mark(6, c.cell, c.left, c.top);
        EXPECT_EQ(first_difference(guest_mask(), rasterise(boxes)), "");
        const box_state r = record(6);
        EXPECT_TRUE(r.marked);
        EXPECT_EQ(r.cell, c.cell);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
    }
    // The two the edge cases spell out, word by word: top -5 reaches cell
    // rows 0..5 (pixel rows 0..10); left -3 from the mirrored sheet shows the
    // creature sheet's column 0 at map column 12, its column 12 at map column
    // 0 and its column 15 (opaque in every row) not at all.
    ASSERT_TRUE(call_guest(clear_occupancy));
    mark(2, cell, 100, -5);
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(100 + 5, 0)), 4u);  // cell row 5 at map row 0
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(115, 10)), 4u);     // column 15 down to map row 10
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(115, 12)), 0u);
    ASSERT_TRUE(call_guest(clear_occupancy));
    mark(2, cell - sheet + mirrored, -3, 100);
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(12, 100)), 4u);  // creature column 0, row 0
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(12, 102)), 0u);
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(0, 112)), 4u);  // creature column 12, row 12
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(0, 102)), 0u);
}

TEST_F(occupancy_mask_test, boxes_at_the_far_ends_of_the_number_range_mark_nothing) {
    const u32 cell = sheet + 320 * 30;
    fill_guest_memory(0x44, cell, 16);
    // A creature whose offsets push its box out of the number range is not visible.
    place(1, 100, 100, 1, cell, INT32_MIN + 1, INT32_MAX);
    update(1);
    EXPECT_FALSE(record(1).marked);
    for (const auto& [left, top] : {std::pair{INT32_MIN, INT32_MIN}, std::pair{INT32_MAX, 5}, std::pair{5, INT32_MAX},
                                    std::pair{INT32_MAX - 8, INT32_MAX - 8}}) {
        SCOPED_TRACE(testing::Message() << left << ", " << top);
        mark(1, cell, left, top);
        EXPECT_EQ(guest_mask(), std::vector<u16>(word_count, 0));
        EXPECT_EQ(record(1).left, left);
        regs.eax = 1;
        ASSERT_TRUE(call_guest(clear_occupancy_box));
        EXPECT_EQ(guest_mask(), std::vector<u16>(word_count, 0));
    }
}

TEST_F(occupancy_mask_test, clear_occupancy_empties_the_mask_and_the_flags_only) {
    fill_guest_memory(0x5a, occupancy_mask::first, occupancy_mask::size);
    for (u32 n = 0; n < 16; ++n) {
        mem_write32(box::at(n) + box::marked, 1);
        mem_write32(box::at(n) + box::cell, 0x4f2000 + n);
        mem_write32(box::at(n) + box::left, 10 * n);
        mem_write32(box::at(n) + box::top, 20 * n);
    }
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(clear_occupancy));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(guest_mask(), std::vector<u16>(word_count, 0));
    std::vector<guest_range> flags{{occupancy_mask::first, occupancy_mask::size}};
    for (u32 n = 0; n < 16; ++n) {
        EXPECT_EQ(record(n).marked, false);
        EXPECT_EQ(record(n).cell, 0x4f2000 + n);
        EXPECT_EQ(record(n).left, static_cast<i32>(10 * n));
        EXPECT_EQ(record(n).top, static_cast<i32>(20 * n));
        flags.push_back({box::at(n), 4});
    }
    flags.push_back({regs.esp - 64, 64});
    EXPECT_EQ(snapshot.writes_outside(flags), "");
}

TEST_F(occupancy_mask_test, clearing_a_box_takes_its_bit_off_every_covered_cell_and_keeps_the_others) {
    const u32 cell = sheet + 320 * 200;
    fill_guest_memory(0x80, cell, 16);  // the top row of the cell see-through, the others opaque
    for (u32 r = 1; r < 16; ++r) fill_guest_memory(0x41, cell + 320 * r, 16);
    place(1, 200, 100, 1, cell);
    place(2, 205, 104, 1, cell);  // overlapping creature 1
    update(1);
    update(2);
    const u32 shared = occupancy_mask::word_at(200 + 6 - 3 + 2, 100 - 12 + 4 + 2);
    EXPECT_EQ(mem_read16(shared), 0b110u);
    // A cell of nothing but see-through pixels marks nothing, yet the box is
    // recorded; its bit is cleared over the whole box at the next change.
    mem_write16(occupancy_mask::word_at(200, 90), 0x8008);  // creature 3's bit and 15's, put in by hand
    const u32 empty_cell = sheet + 320 * 300;
    fill_guest_memory(0x80, empty_cell, 320 * 16);
    place(3, 200 + 3, 90 + 12, 1, empty_cell);
    update(3);
    EXPECT_TRUE(record(3).marked);
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(200, 90)), 0x8008u);
    place(3, 300, 300, 1, empty_cell);
    update(3);
    EXPECT_EQ(mem_read16(occupancy_mask::word_at(200, 90)), 0x8000u);
    // Creature 1 leaves: creature 2 keeps its bit in the shared cell.
    regs.eax = 1;
    ASSERT_TRUE(call_guest(clear_occupancy_box));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read16(shared), 0b100u);
    EXPECT_FALSE(record(1).marked);
    // A box that is not marked is not cleared again.
    mem_write16(shared, 0b110);
    regs.eax = 1;
    ASSERT_TRUE(call_guest(clear_occupancy_box));
    EXPECT_EQ(mem_read16(shared), 0b110u);
}

// Creatures at and just inside the visibility bounds: left and top are the
// box position less the offsets (left = box x - 3 + offset x facing right,
// box x - offset x - 13 facing left; top = box y - 12 + offset y).
TEST_F(occupancy_mask_test, a_creature_outside_the_bounds_loses_its_box_and_marks_nothing) {
    const u32 cell = sheet + 320 * 20;
    struct bound_case {
        i32 box_x, box_y, facing, offset_x;
        bool visible;
        i32 left, top;
    };
    const bound_case cases[] = {
        {-13, 100, 1, 0, false, -16, 88},  {-12, 100, 1, 0, true, -15, 88},   {963, 100, 1, 0, false, 960, 88},
        {962, 100, 1, 0, true, 959, 88},   {300, -4, 1, 0, false, 297, -16},  {300, -3, 1, 0, true, 297, -15},
        {300, 412, 1, 0, false, 297, 400}, {300, 411, 1, 0, true, 297, 399},  {-3, 100, -1, 0, false, -16, 88},
        {-2, 100, 0, 0, true, -15, 88},    {975, 100, -1, 2, false, 960, 88}, {974, 100, -1, 2, true, 959, 88},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box_x << ", " << c.box_y << " facing " << c.facing);
        place(4, 200, 200, 1, cell);
        update(4);
        ASSERT_TRUE(record(4).marked);
        place(4, c.box_x, c.box_y, c.facing, cell, c.offset_x);
        update(4);
        const box_state r = record(4);
        EXPECT_EQ(r.marked, c.visible);
        std::array<box_state, 16> boxes{};
        if (c.visible) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
            boxes[4] = {true, cell, c.left, c.top};
        }
        EXPECT_EQ(first_difference(guest_mask(), rasterise(boxes)), "");
    }
}

TEST_F(occupancy_mask_test, the_box_state_follows_the_creature_through_flags_and_resets) {
    const u32 cell = sheet + 320 * 40 + 16;
    const u32 covered = occupancy_mask::word_at(500 - 3 + 8, 200 - 12 + 8);
    auto bit_of = [=](u32 n) { return (mem_read16(covered) >> n) & 1; };
    place(7, 500, 200, 1, cell);
    fill_guest_memory(0x33, cell + 320 * 8 + 8, 1);  // the pixel over `covered` is opaque
    update(7);
    ASSERT_EQ(bit_of(7), 1u);
    // Unchanged while moving: the marks stay; at the first change they go.
    mem_write32(cr::at(7) + cr::moving, 1);
    update(7);
    EXPECT_EQ(bit_of(7), 1u);
    place(7, 501, 200, 1, cell, 0, 0, 1);
    update(7);
    EXPECT_EQ(bit_of(7), 0u);
    EXPECT_FALSE(record(7).marked);
    // After clear_occupancy the same box is marked again at the next update.
    place(7, 500, 200, 1, cell);
    update(7);
    ASSERT_EQ(bit_of(7), 1u);
    ASSERT_TRUE(call_guest(clear_occupancy));
    update(7);
    EXPECT_EQ(bit_of(7), 1u);
    // Hidden as the current creature while teleport_arrive_ticks runs; another creature
    // is not affected.
    place(8, 500, 200, 1, cell);
    update(8);
    mem_write32(turn_state_block::current_creature, 7);
    mem_write32(turn_state_block::teleport_arrive_ticks, 20);
    update(7);
    update(8);
    EXPECT_EQ(bit_of(7), 0u);
    EXPECT_EQ(bit_of(8), 1u);
    mem_write32(turn_state_block::teleport_arrive_ticks, 0);
    update(7);
    EXPECT_EQ(bit_of(7), 1u);
    // Creature 8's x becomes 0: the update of creature 7 clears its box.
    mem_write32(cr::at(8) + cr::x, 0);
    update(7);
    EXPECT_EQ(bit_of(8), 0u);
    EXPECT_FALSE(record(8).marked);
    EXPECT_EQ(bit_of(7), 1u);
}

TEST_F(occupancy_mask_test, updates_call_the_box_routines_and_update_all_goes_in_creature_order) {
    recording_double cleared(clear_occupancy_box);
    recording_double marked(mark_occupancy_box);
    place(5, 300, 300, -1, sheet + 32, 2, -1);
    mem_write32(box::at(9) + box::marked, 1);  // absent creature 9 still has a box
    update(5);
    ASSERT_EQ(cleared.count(), 2u);
    EXPECT_EQ(cleared.calls()[0].registers.eax, 5u);
    EXPECT_EQ(cleared.calls()[1].registers.eax, 9u);
    EXPECT_EQ(cleared.calls()[0].return_address, update_creature_occupancy_address);
    ASSERT_EQ(marked.count(), 1u);
    EXPECT_EQ(marked.calls()[0].registers.eax, 5u);
    EXPECT_EQ(marked.calls()[0].registers.edx, sheet + 32);
    EXPECT_EQ(marked.calls()[0].registers.ebx, static_cast<u32>(300 - (2 + 13)));
    EXPECT_EQ(marked.calls()[0].registers.ecx, static_cast<u32>(300 - 12 - 1));

    std::vector<u32> order;
    recording_double updated(update_creature_occupancy, 0, [&order](const recorded_call& call) {
        order.push_back(call.registers.eax);
        EXPECT_EQ(call.return_address, update_all_occupancy_address);
    });
    ASSERT_TRUE(call_guest(update_all_occupancy));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(order, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

}  // namespace
