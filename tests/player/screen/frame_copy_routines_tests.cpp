// The copy and fill routines against a model of their sums: counts across
// the pass and single-step boundaries, the carries of the grouped additions,
// the registers and the direction flag they leave, the bytes they touch and
// the cycle budget their loops count.
#include <random>
#include <vector>

#include "player/screen/entries.h"
#include "tests/player/screen/screen_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

constexpr u32 source = 0x300000, destination = 0x310000;
constexpr u8 untouched = 0xee;

class player_frame_copy_test : public screen_fixture {
protected:
    // Runs a copy routine with EAX = destination, EDX = source, EBX = count,
    // ECX = offset and DF set; checks that every register and ESP come back
    // and DF is clear. Returns the budget units its loops counted.
    i32 run(recompiled_fn routine, u32 count, u32 offset) {
        regs.eax = destination;
        regs.edx = source;
        regs.ebx = count;
        regs.ecx = offset;
        regs.df = 1;
        const i32 budget = 1000;
        cycle_budget = budget;
        EXPECT_TRUE(call_guest(routine));
        EXPECT_EQ(regs.eax, destination);
        EXPECT_EQ(regs.edx, source);
        EXPECT_EQ(regs.ebx, count);
        EXPECT_EQ(regs.ecx, offset);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.df, 0);
        return budget - cycle_budget;
    }
};

std::vector<u8> noise(u32 size, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

// Budget units of an unrolled loop: a back edge between passes and between
// single steps, none after the last of either.
i32 back_edges(u32 count) {
    const u32 passes = count >> 3, singles = count & 7;
    return static_cast<i32>((passes ? passes - 1 : 0) + (singles ? singles - 1 : 0));
}

struct count_case {
    u32 count;
    u32 offset;
};
const count_case count_cases[] = {{0, 0x05050505}, {1, 0x01010101},  {7, 0},           {8, 0x7f7f7f7f},
                                  {9, 0x30303030}, {16, 0x02020202}, {17, 0xffffffff}, {40, 0x64646464}};

TEST_F(player_frame_copy_test, copy_row_with_offset_adds_the_offset_to_every_dword_of_the_count) {
    for (const count_case& c : count_cases) {
        SCOPED_TRACE(c.count);
        const std::vector<u8> row = noise(4 * 48, c.count);
        write_bytes(source, row);
        fill_guest_memory(untouched, destination, 4 * 48);
        guest_memory_snapshot snapshot(0x200000, 0x400000);
        EXPECT_EQ(run(copy_row_with_offset, c.count, c.offset), back_edges(c.count));
        for (u32 i = 0; i < c.count; ++i) {
            const u32 in =
                row[4 * i] | row[4 * i + 1] << 8 | row[4 * i + 2] << 16 | static_cast<u32>(row[4 * i + 3]) << 24;
            ASSERT_EQ(mem_read32(destination + 4 * i), in + c.offset) << i;
        }
        EXPECT_EQ(snapshot.writes_outside({{destination, 4 * c.count}, stack_below()}), "");
    }
}

TEST_F(player_frame_copy_test, copy_plane_with_offset_gathers_bytes_8k_and_8k_plus_4_into_word_k) {
    for (const count_case& c : count_cases) {
        SCOPED_TRACE(c.count);
        const std::vector<u8> row = noise(8 * 48, 100 + c.count);
        write_bytes(source, row);
        fill_guest_memory(untouched, destination, 2 * 48);
        guest_memory_snapshot snapshot(0x200000, 0x400000);
        EXPECT_EQ(run(copy_plane_with_offset, c.count, c.offset), back_edges(c.count));
        for (u32 k = 0; k < c.count; ++k) {
            const u32 in = row[8 * k] | row[8 * k + 4] << 8;
            ASSERT_EQ(mem_read16(destination + 2 * k), (in + c.offset) & 0xffff) << k;
        }
        EXPECT_EQ(snapshot.writes_outside({{destination, 2 * c.count}, stack_below()}), "");
    }
}

// A byte whose sum passes 255 carries into the next byte of its group; the
// carry out of the group's top byte is lost.
TEST_F(player_frame_copy_test, a_sum_past_255_carries_within_its_group_only) {
    struct carry_case {
        recompiled_fn routine;
        std::vector<u8> in;  // the source bytes the group is made of
        u32 offset;
        std::vector<u8> out;  // the destination bytes
    };
    const carry_case cases[] = {
        {copy_row_with_offset, {0xff, 0x00, 0x10, 0x20}, 0x01010101, {0x00, 0x02, 0x11, 0x21}},
        {copy_row_with_offset, {0x00, 0x00, 0x00, 0xff}, 0x01010101, {0x01, 0x01, 0x01, 0x00}},
        {copy_row_with_offset, {0x0a, 0xc8, 0x03, 0x04}, 0x64646464, {0x6e, 0x2c, 0x68, 0x68}},
        {copy_plane_with_offset, {0xff, 0, 0, 0, 0x10, 0, 0, 0}, 0x01010101, {0x00, 0x12}},
        {copy_plane_with_offset, {0x00, 0, 0, 0, 0xff, 0, 0, 0}, 0x01010101, {0x01, 0x00}},
    };
    for (const carry_case& c : cases) {
        write_bytes(source, c.in);
        run(c.routine, 1, c.offset);
        EXPECT_EQ(read_guest_bytes(destination, static_cast<u32>(c.out.size())), c.out);
    }
}

TEST_F(player_frame_copy_test, a_plane_row_from_column_2_holds_every_fourth_pixel) {
    std::vector<u8> row(320);
    for (u32 x = 0; x < 320; ++x) row[x] = static_cast<u8>(x * 7 + 1);
    write_bytes(source, row);
    regs.eax = destination;
    regs.edx = source + 2;
    regs.ebx = 40;
    regs.ecx = 0;
    ASSERT_TRUE(call_guest(copy_plane_with_offset));
    const std::vector<u8> plane = read_guest_bytes(destination, 80);
    for (u32 j = 0; j < 80; ++j) ASSERT_EQ(plane[j], row[4 * j + 2]) << j;
}

TEST_F(player_frame_copy_test, copy_and_fill_dwords_move_exactly_the_count) {
    const std::vector<u8> data = noise(64, 9);
    for (u32 count : {0u, 1u, 5u, 16u}) {
        SCOPED_TRACE(count);
        write_bytes(source, data);
        fill_guest_memory(untouched, destination, 64);
        guest_memory_snapshot copied(0x200000, 0x400000);
        run(copy_dwords, count, 0x12345678);
        EXPECT_EQ(read_guest_bytes(destination, 4 * count), std::vector<u8>(data.begin(), data.begin() + 4 * count));
        EXPECT_EQ(copied.writes_outside({{destination, 4 * count}, stack_below()}), "");

        fill_guest_memory(untouched, destination, 64);
        guest_memory_snapshot filled(0x200000, 0x400000);
        regs.eax = destination;
        regs.edx = 0xa1b2c3d4;
        regs.ebx = count;
        regs.ecx = register_marker(reg_ecx);
        regs.df = 1;
        ASSERT_TRUE(call_guest(fill_dwords));
        EXPECT_EQ(regs.eax, destination);
        EXPECT_EQ(regs.edx, 0xa1b2c3d4u);
        EXPECT_EQ(regs.ebx, count);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.df, 0);
        for (u32 i = 0; i < count; ++i) ASSERT_EQ(mem_read32(destination + 4 * i), 0xa1b2c3d4u) << i;
        EXPECT_EQ(filled.writes_outside({{destination, 4 * count}, stack_below()}), "");
    }
}

}  // namespace
