// The planar page copies on the real VGA in mode X: which plane bytes each
// copy changes and with which source bytes, the map mask left behind, the
// frames of the two routines with locals and the mirrored cell copy.
#include <vector>

#include "game/video_primitives/entries.h"
#include "host/devices/vga.h"
#include "tests/game/video_primitives/video_primitives_fixture.h"

namespace {

using namespace krnx;

class planar_page_copies_test : public video_primitives_fixture {
protected:
    void SetUp() override {
        video_primitives_fixture::SetUp();
        set_mode_x();
        // The fill follows the mode set, so whatever that leaves in the planes is gone and an
        // unwritten byte reads 0x55.
        for (auto& plane : vga.planes) std::fill(std::begin(plane), std::end(plane), 0x55);
    }
    // Plane bytes [offset, offset + size) of every plane, planes one after
    // another.
    static std::vector<u8> planes_at(u32 offset, u32 size) {
        std::vector<u8> bytes;
        for (const auto& plane : vga.planes) bytes.insert(bytes.end(), plane + offset, plane + offset + size);
        return bytes;
    }
    // Planes as a copy of `rows` rows of `groups` groups from the source at
    // plane offset `offset` leaves them (rows 80 bytes apart; one row runs on
    // unbroken), 0x55 elsewhere.
    static void expect_groups(u32 offset, u32 groups, u32 rows, const std::vector<u8>& source) {
        // A group is 8 source bytes, 2 for each plane: in an unbroken row, source byte k goes to
        // plane k mod 4 at offset k / 4. For plane 3 and relative offset 79 the formula takes
        // group 39, so 8 x 39 + 3 + 4 = 319.
        for (u32 p = 0; p < 4; ++p)
            for (u32 a = 0; a < 0x10000; ++a) {
                const u32 relative = a - offset;
                const u32 r = rows == 1 ? 0 : relative / 80, byte = rows == 1 ? relative : relative % 80;
                u8 expected = 0x55;
                if (a >= offset && r < rows && byte < 2 * groups)
                    expected = source[8 * (r * groups + byte / 2) + p + (byte & 1) * 4];
                if (vga.planes[p][a] != expected) {
                    ADD_FAILURE() << "plane " << p << " offset " << a;
                    return;
                }
            }
    }
};

TEST_F(planar_page_copies_test, copy_screen_to_planes_fills_one_page_and_stops_at_16000) {
    fill_pattern(source_buffer, 64000, 1);
    regs.eax = source_buffer;
    regs.edx = 0xa4000;
    // Each plane pass counts one less than its 8000 groups, and 3 more count the steps between the
    // four planes: 31999.
    EXPECT_EQ(run_counting(copy_screen_to_planes), 4 * 7999u + 3);
    const std::vector<u8> source = read_guest_bytes(source_buffer, 64000);
    expect_groups(0x4000, 8000, 1, source);
    EXPECT_EQ(vga.planes[0][0x4000], source[0]);
    EXPECT_EQ(vga.planes[0][0x4001], source[4]);
    EXPECT_EQ(vga.planes[3][0x4000], source[3]);
    EXPECT_EQ(vga.planes[3][0x4000 + 79], source[319]);
    EXPECT_EQ(vga.planes[0][0x4000 + 80], source[320]);
    EXPECT_EQ(vga.sequencer_index, 2);
    // Sequencer register 2 is the map mask; 8 enables plane 3 alone, so a later write to video
    // memory must choose its own planes.
    EXPECT_EQ(vga.sequencer[2], 8);
}

TEST_F(planar_page_copies_test, copy_rows_to_planes_refreshes_a_band_of_six_rows) {
    fill_pattern(source_buffer, 1920, 2);
    regs.eax = source_buffer;
    regs.edx = 0xa3700;
    // 240 groups of 8 bytes are 1920 bytes, six rows of 320.
    regs.ebx = 240;
    const u32 frame = regs.esp - 8;  // EBP inside: below the return address
    EXPECT_EQ(run_counting(copy_rows_to_planes), 4 * 239u + 3);
    expect_groups(0x3700, 240, 1, read_guest_bytes(source_buffer, 1920));
    // The values still lie below the stack pointer after the return: the group count at EBP-4, and
    // the caller's EBP where EBP pointed.
    EXPECT_EQ(mem_read32(frame - 4), 240u);
    EXPECT_EQ(mem_read32(frame), register_marker(reg_ebp));
    EXPECT_EQ(vga.sequencer[2], 8);
}

TEST_F(planar_page_copies_test, copy_block_to_planes_writes_a_rectangle_of_plane_rows) {
    struct block_case {
        u32 groups, rows;
    };
    for (const block_case c : {block_case{5, 7}, block_case{40, 3}, block_case{1, 1}}) {
        for (auto& plane : vga.planes) std::fill(std::begin(plane), std::end(plane), 0x55);
        fill_pattern(source_buffer, 8 * c.groups * c.rows, c.groups);
        regs.eax = source_buffer;
        regs.edx = 0xa8000 + 80 * 12 + 6;
        regs.ebx = c.rows;
        regs.ecx = c.groups;
        const u32 frame = regs.esp - 8;
        // For 5 groups and 7 rows a plane pass counts 7 x 4 + 6 = 34, and four passes with 3 steps
        // between them make 139.
        EXPECT_EQ(run_counting(copy_block_to_planes), 4 * (c.rows * (c.groups - 1) + c.rows - 1) + 3) << c.groups;
        expect_groups(0x8000 + 80 * 12 + 6, c.groups, c.rows, read_guest_bytes(source_buffer, 8 * c.groups * c.rows));
        // For 5 groups and 7 rows: 70 is the gap from the end of one 10-byte plane row to the
        // next; 279 leads from the end of the 280 source bytes back to byte 1, where the next
        // plane starts; 560 leads back over seven plane rows.
        const u32 locals[] = {c.rows, c.groups, 2 * (40 - c.groups), 8 * c.groups * c.rows - 1, 80 * c.rows};
        const u32 slots[] = {4, 8, 16, 20, 24};
        for (u32 i = 0; i < 5; ++i) EXPECT_EQ(mem_read32(frame - slots[i]), locals[i]) << c.groups << " " << slots[i];
    }
}

TEST_F(planar_page_copies_test, a_count_of_zero_copies_nothing) {
    fill_pattern(source_buffer, 64, 4);
    const std::vector<u8> before = planes_at(0, 0x10000);
    regs.eax = source_buffer;
    regs.edx = 0xa0000;
    regs.ebx = 0;
    // The plane steps still run with nothing to copy, hence 3 counts and a map mask that ends at
    // 8.
    EXPECT_EQ(run_counting(copy_rows_to_planes), 3u);
    regs.ecx = 0;
    run_counting(copy_block_to_planes);
    EXPECT_EQ(planes_at(0, 0x10000), before);
    EXPECT_EQ(vga.sequencer[2], 8);
}

TEST_F(planar_page_copies_test, copy_cell_mirrored_reverses_each_row_of_sixteen) {
    fill_pattern(source_buffer, 320 * 3, 6);
    fill_guest_memory(0xee, target_buffer, 320 * 3);
    guest_memory_snapshot snapshot;
    regs.eax = source_buffer;
    regs.edx = target_buffer;
    regs.ebx = 3;
    // Two counts for three rows: the bytes within a row add none.
    EXPECT_EQ(run_counting(copy_cell_mirrored), 2u);
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < 16; ++j)
            EXPECT_EQ(mem_read8(target_buffer + 320 * r + j), mem_read8(source_buffer + 320 * r + 15 - j));
    // The 36 bytes below the stack pointer leave room for the return address and what the routine
    // pushes; the gaps between the target rows must stay untouched.
    EXPECT_EQ(snapshot.writes_outside(
                  {{target_buffer, 16}, {target_buffer + 320, 16}, {target_buffer + 640, 16}, {regs.esp - 36, 36}}),
              "");
}

}  // namespace
