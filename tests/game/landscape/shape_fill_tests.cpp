// fill_shape: only non-see-through source pixels onto empty target pixels,
// mirrored or not, a negative source x unmirrored, at most 400 rows and 960
// columns per paste, and overlapping rows as the linear addressing gives them.
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "tests/support/game_fixture.h"

namespace {

// Pastes small pieces with the guest's fill_shape and compares the target bytes with tables worked
// out by hand. A paste holds the arguments with usable defaults, a test changes the few it is
// about, and run() turns them into the guest's registers and stack. The fixture's plant() lays out
// source and target and can be called again to undo an earlier paste. Memory snapshots around the
// calls also catch writes outside the target, with some stack below esp allowed for.
constexpr u32 source = 0x300000, target = 0x310000;
constexpr u32 source_pitch = 16, target_pitch = 5;

// By default the 3 x 2 piece lands on columns 1 to 3 and rows 1 to 2 of the target. The pitch
// members end in an underscore because a member with the constant's own name would be initialised
// from itself.
struct paste {
    u32 source_address = source;
    i32 source_x = 0, source_y = 0, width = 3, height = 2;
    u32 target_address = target;
    i32 target_x = 1, target_y = 1;
    u32 source_pitch_ = source_pitch, target_pitch_ = target_pitch, mirror = 0;
};

::testing::AssertionResult run(const paste& p) {
    // Listed from the last argument to the first, so the height ends up as argument 0 and the
    // mirror flag as argument 7. The eight words are the 32 bytes named in the call below.
    push_arguments({p.mirror, 400, p.target_pitch_, p.source_pitch_, static_cast<u32>(p.target_y),
                    static_cast<u32>(p.target_x), p.target_address, static_cast<u32>(p.height)});
    regs.eax = p.source_address;
    regs.edx = static_cast<u32>(p.source_x);
    regs.ebx = static_cast<u32>(p.source_y);
    regs.ecx = static_cast<u32>(p.width);
    auto result = call_guest(krnx::fill_shape, 32);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    return result;
}

std::vector<u8> bytes(std::initializer_list<u8> list) { return list; }

class fill_shape_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant();
    }
    // Apart from SetUp, the tests call this between cases, since a filled pixel is no longer empty
    // and would refuse the next paste.
    void plant() {
        // The 3 x 2 piece at columns 0-2 and again at columns 5-7 of the
        // source; other source bytes distinct.
        for (u32 i = 0; i < source_pitch * 2; ++i) mem_write8(source + i, 0x30 + i);
        const u8 piece[2][3] = {{0x10, 0x80, 0x12}, {0x13, 0x14, 0x80}};
        for (u32 r = 0; r < 2; ++r)
            for (u32 c = 0; c < 3; ++c) {
                mem_write8(source + source_pitch * r + c, piece[r][c]);
                mem_write8(source + source_pitch * r + 5 + c, piece[r][c]);
            }
        // A 5 x 3 target, empty but for ground under two of the piece's
        // pixels: 0x00 at (1, 1) and 0x81 at (2, 2).
        for (u32 i = 0; i < 15; ++i) mem_write8(target + i, 0x80);
        // 0x00 and 0x81 check that only exactly 0x80 counts as empty, not zero or any byte with
        // the high bit set.
        mem_write8(target + target_pitch * 1 + 1, 0x00);
        mem_write8(target + target_pitch * 2 + 2, 0x81);
    }
};

TEST_F(fill_shape_test, writes_only_opaque_pixels_onto_empty_ones_mirrored_or_not) {
    // Of the four opaque pixels two arrive: 0x10 meets the 0x00 and 0x14 meets the 0x81, while
    // 0x12 and 0x13 find empty pixels.
    const auto plain = bytes({0x80, 0x80, 0x80, 0x80, 0x80,  //
                              0x80, 0x00, 0x80, 0x12, 0x80,  //
                              0x80, 0x13, 0x81, 0x80, 0x80});
    // Each row is turned around within the piece, so row 0 arrives as 0x12, 0x80, 0x10. Now 0x12
    // meets the 0x00, and 0x10 lands in column 3.
    const auto mirrored = bytes({0x80, 0x80, 0x80, 0x80, 0x80,  //
                                 0x80, 0x00, 0x80, 0x10, 0x80,  //
                                 0x80, 0x80, 0x81, 0x13, 0x80});
    struct {
        const char* name;
        i32 source_x;
        // The value 0x100 has a zero low byte, so the flag must be tested as a whole word. With a
        // source x of -5 the flag is set as well, and the plain result shows that the sign
        // overrides it.
        u32 mirror;
        const std::vector<u8>& expected;
    } const cases[] = {
        {"plain", 0, 0, plain},
        {"mirrored: target column 0 takes source column width - 1", 0, 1, mirrored},
        {"mirror flag 0x100 counts as set", 0, 0x100, mirrored},
        {"piece at column 5", 5, 0, plain},
        {"a negative source x pastes column 5 on unmirrored", -5, 1, plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plant();
        paste p;
        p.source_x = c.source_x;
        p.mirror = c.mirror;
        guest_memory_snapshot snapshot(0x300000, 0x320000);
        ASSERT_TRUE(run(p));
        EXPECT_EQ(read_guest_bytes(target, 15), c.expected);
        EXPECT_EQ(snapshot.writes_outside({{target, 15}, {regs.esp - 64, 64}}), "");
        // The same paste again finds no empty pixel left to fill.
        guest_memory_snapshot again(0x300000, 0x320000);
        ASSERT_TRUE(run(p));
        EXPECT_EQ(again.writes_outside({{regs.esp - 64, 64}}), "");
    }
}

TEST_F(fill_shape_test, empty_pieces_and_see_through_sources_change_nothing) {
    struct {
        const char* name;
        i32 width, height;
        u32 source_address;
    } const cases[] = {
        {"width 0", 0, 2, source},          {"height 0", 3, 0, source},          {"negative width", -3, 2, source},
        {"negative height", 3, -1, source}, {"all see-through", 3, 2, 0x318000},  // zeroed memory filled with 0x80
                                                                                  // below
    };
    // Filled before the snapshots are taken, or these bytes would count as writes. 64 bytes more
    // than cover two rows 16 apart.
    fill_guest_memory(0x80, 0x318000, 64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paste p;
        p.width = c.width;
        p.height = c.height;
        p.source_address = c.source_address;
        guest_memory_snapshot snapshot(0x300000, 0x320000);
        ASSERT_TRUE(run(p));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
}

TEST_F(fill_shape_test, one_paste_covers_at_most_400_rows_and_960_columns) {
    // The pitch of 1000 is wider than the 960 column limit, so column 960 is a real pixel of the
    // same row and can show a paste that went too far.
    constexpr u32 big_source = 0x1000000, big_target = 0x2000000, pitch = 1000;
    // The remainder is at most 0x7e, so no source byte is 0x80 and every pixel within the limits
    // has to be written.
    auto source_byte = [](u32 x, u32 y) { return static_cast<u8>((x + 3 * y) % 0x7f); };
    for (u32 y = 0; y < 450; ++y)
        for (u32 x = 0; x < pitch; ++x) mem_write8(big_source + pitch * y + x, source_byte(x, y));
    for (u32 mirror : {0u, 1u}) {
        SCOPED_TRACE(mirror);
        fill_guest_memory(0x80, big_target, pitch * 450);
        paste p;
        p.source_address = big_source;
        p.target_address = big_target;
        p.source_pitch_ = p.target_pitch_ = pitch;
        p.width = 1000;
        p.height = 450;
        p.target_x = p.target_y = 0;
        p.mirror = mirror;
        ASSERT_TRUE(run(p));
        for (u32 y : {0u, 1u, 399u}) {
            SCOPED_TRACE(y);
            const u32 row = big_target + pitch * y;
            EXPECT_EQ(mem_read8(row), source_byte(mirror ? 999 : 0, y));
            // Mirroring counts from the full width of 1000, not from the 960 columns drawn: target
            // column 959 takes source column 999 - 959 = 40.
            EXPECT_EQ(mem_read8(row + 959), source_byte(mirror ? 40 : 959, y));
            EXPECT_EQ(mem_read8(row + 960), 0x80);
        }
        for (u32 x : {0u, 500u, 959u}) EXPECT_EQ(mem_read8(big_target + pitch * 400 + x), 0x80);
    }
}

TEST_F(fill_shape_test, pitches_below_the_width_overlap_the_rows) {
    for (u32 i = 0; i < 8; ++i) mem_write8(source + i, 0x40 + i);
    struct {
        const char* name;
        u32 source_pitch, target_pitch;
        // In the second case row 1 holds 0x44 to 0x47 and starts at target byte 2. Its first two
        // bytes are dropped on pixels row 0 has filled, and 0x46 and 0x47 go to bytes 4 and 5.
        // This fixes the order of the rows, top row first.
        std::vector<u8> expected;  // 12 target bytes
    } const cases[] = {
        // Source rows 2 bytes apart: row 1 of the piece is source bytes 2-5.
        {"source pitch 2", 2, 6, bytes({0x40, 0x41, 0x42, 0x43, 0x80, 0x80, 0x42, 0x43, 0x44, 0x45, 0x80, 0x80})},
        // Target rows 2 bytes apart: row 1 finds bytes 2-3 taken by row 0.
        {"target pitch 2", 4, 2, bytes({0x40, 0x41, 0x42, 0x43, 0x46, 0x47, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_guest_memory(0x80, target, 12);
        paste p;
        p.width = 4;
        p.height = 2;
        p.target_x = p.target_y = 0;
        p.source_pitch_ = c.source_pitch;
        p.target_pitch_ = c.target_pitch;
        ASSERT_TRUE(run(p));
        EXPECT_EQ(read_guest_bytes(target, 12), c.expected);
    }
}

TEST_F(fill_shape_test, source_and_target_rows_start_from_signed_products) {
    // Source row -1 and target column -2: the rows before the given origins.
    for (u32 i = 0; i < 8; ++i) mem_write8(0x320000 - 16 + i, 0x50 + i);
    fill_guest_memory(0x80, 0x330000 - 2, 8);
    paste p;
    p.source_address = 0x320000;
    p.source_y = -1;
    p.width = 4;
    p.height = 1;
    p.target_address = 0x330000;
    p.target_x = -2;
    p.target_y = 0;
    ASSERT_TRUE(run(p));
    // Six bytes are read for a width of 4, so the last two show that the paste stopped in time.
    // The negative target column is not clipped but simply addresses the bytes before the target.
    EXPECT_EQ(read_guest_bytes(0x330000 - 2, 6), bytes({0x50, 0x51, 0x52, 0x53, 0x80, 0x80}));
}

}  // namespace
