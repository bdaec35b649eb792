// The terrain step probe over small landscapes: flat ground, slopes, walls,
// ceilings, the map's edges and creatures in the occupancy mask.
#include <functional>

#include "game/creatures_text/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/turn_state.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// The probe gets these two guest addresses in ebx and ecx and writes the end position through
// them. Both are set to 0xdeadbeef before each call, so an output left unwritten cannot pass for a
// right one.
constexpr u32 end_x_dword = 0x300000, end_y_dword = 0x300010;

// Column x solid from row top down to row 399.
void ground(int x, int top) {
    // The loop stops at the map's last row, and a top of 400 or more draws nothing. The column is
    // not checked: x must stay in 0..959, as 960 would land in column 0 of the next row.
    for (int y = top; y < 400; ++y)
        mem_write8(landscape_map::first + 960 * static_cast<u32>(y) + static_cast<u32>(x), 3);
}
void flat(int top) {
    for (int x = 0; x < 960; ++x) ground(x, top);
}
void solid_pixel(int x, int y) {
    mem_write8(landscape_map::first + 960 * static_cast<u32>(y) + static_cast<u32>(x), 9);
}
// Creature n in the cells of pixels x0..x1, y0..y1.
void occupy(u32 n, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const u32 cell = occupancy_mask::word_at(static_cast<u32>(x), static_cast<u32>(y));
            // The shift binds tighter than the or, so this sets bit n and keeps the bits of other
            // creatures in the same cell. The mask is 16 bits wide, so n must be below 16.
            mem_write16(cell, mem_read16(cell) | 1u << n);
        }
}

class probe_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    }
};

// One call walks four steps of dx, so end_x is x + 4 * dx even past the map's edges. The result is
// the change in y times 16384, which is the mean change per step in 16.16 fixed point: from row
// 299 to 295 it is -4 * 16384 = -0x10000. Too little head room gives -0x20001 instead, with the
// end position still written.
TEST_F(probe_test, the_probe_follows_the_surface_and_reports_the_rise) {
    struct probe_case {
        const char* name;
        std::function<void()> terrain;
        u16 mask;
        i32 dx, x, y;
        i32 end_x, end_y, result;
    };
    const probe_case cases[] = {
        {"flat ground", [] { flat(300); }, 0xffff, 1, 100, 299, 104, 299, 0},
        {"a rise of one row a step, leftwards",
         [] {
             for (int x = 96; x <= 100; ++x) ground(x, 300 - (100 - x));
         },
         0xffff, -1, 100, 299, 96, 295, -0x10000},
        {"a fall of two rows a step",
         [] {
             // Column 104 gets its top at 300 + 2 * 4 = 308, so the walk ends on row 307, the free
             // row just above it.
             for (int x = 100; x <= 104; ++x) ground(x, 300 + 2 * (x - 100));
         },
         0xffff, 1, 100, 299, 104, 307, 8 * 16384},
        {"a wall eight rows high climbed in one step",
         [] {
             ground(100, 300);
             for (int x = 101; x <= 104; ++x) ground(x, 292);
         },
         0xffff, 1, 100, 299, 104, 291, -0x20000},
        {"a ceiling four rows above the end",
         [] {
             flat(300);
             // An end on row 299 needs rows 295 to 299 free, so 295 is the highest row that still
             // blocks; the next case puts the pixel at 294.
             solid_pixel(104, 295);
         },
         0xffff, 1, 100, 299, 104, 299, -0x20001},
        {"a ceiling five rows above the end is head room enough",
         [] {
             flat(300);
             solid_pixel(104, 294);
         },
         0xffff, 1, 100, 299, 104, 299, 0},
        {"dx 0 falls onto the surface of the start column", [] { flat(300); }, 0xffff, 0, 100, 250, 100, 299,
         49 * 16384},
        {"dx 0 climbs out of the ground", [] { flat(300); }, 0xffff, 0, 100, 350, 100, 299, -51 * 16384},
        {"a start above the map falls into it", [] { flat(300); }, 0xffff, 1, 100, -5, 104, 299, 304 * 16384},
        {"off the right edge to row 399", [] { flat(300); }, 0xffff, 1, 958, 299, 962, 399, 100 * 16384},
        {"off the left edge to row 399", [] { flat(300); }, 0xffff, -1, 1, 299, -3, 399, 100 * 16384},
        {"a free column falls to row 399", [] {}, 0xffff, 1, 500, 10, 504, 399, 389 * 16384},
        {"a solid column climbs to row 0 and stays",
         [] {
             ground(100, 300);
             // A top of 0 leaves no free row in the column. The climb stops at row 0, and the
             // result is the plain rise of 299 rows, not the head room code.
             for (int x = 101; x <= 104; ++x) ground(x, 0);
         },
         0xffff, 1, 100, 299, 104, 0, -299 * 16384},
        {"a creature counts as ground",
         [] {
             flat(300);
             occupy(5, 104, 105, 290, 299);
         },
         0xffff, 1, 100, 299, 104, 289, -10 * 16384},
        {"every creature but another one counts",
         [] {
             // The mask of this case works out to 0xffbf: the first xor sets bit 5 again and the
             // second clears bit 6. Creature 5 therefore still blocks.
             flat(300);
             occupy(5, 104, 105, 290, 299);
         },
         0xffdf ^ 0x20 ^ 0x40, 1, 100, 299, 104, 289, -10 * 16384},
        {"the asking creature is walked through",
         [] {
             flat(300);
             occupy(5, 104, 105, 290, 299);
         },
         0xffdf, 1, 100, 299, 104, 299, 0},
        {"mask 0 walks through every creature",
         [] {
             flat(300);
             occupy(5, 104, 105, 290, 299);
             occupy(0, 101, 101, 280, 299);
         },
         0, 1, 100, 299, 104, 299, 0},
        {"a creature overhead takes the head room",
         [] {
             flat(300);
             occupy(9, 104, 104, 294, 295);
         },
         0xffff, 1, 100, 299, 104, 299, -0x20001},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Terrain and creatures are only ever added by a case, so both maps are reset here or the
        // previous case would show through. A byte of 0x80 is free, while the 3 and 9 drawn above
        // are solid.
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        c.terrain();
        mem_write16(occupancy_test_mask, c.mask);
        mem_write32(end_x_dword, 0xdeadbeef);
        mem_write32(end_y_dword, 0xdeadbeef);
        // Taken after the setup writes, so that only writes from here on are compared. The 64
        // bytes below esp are let through for the call's own stack use.
        guest_memory_snapshot snapshot(0x200000, 0x700000);
        push_arguments({static_cast<u32>(c.dx)});
        regs.eax = static_cast<u32>(c.x);
        regs.edx = static_cast<u32>(c.y);
        regs.ebx = end_x_dword;
        regs.ecx = end_y_dword;
        ASSERT_TRUE(call_guest(probe_terrain_step, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(end_x_dword)), c.end_x);
        EXPECT_EQ(static_cast<i32>(mem_read32(end_y_dword)), c.end_y);
        EXPECT_EQ(static_cast<i32>(regs.eax), c.result);
        EXPECT_EQ(mem_read16(occupancy_test_mask), c.mask) << "the mask is the caller's";
        EXPECT_EQ(snapshot.writes_outside({{end_x_dword, 4}, {end_y_dword, 4}, {regs.esp - 64, 64}}), "");
    }
}

}  // namespace
