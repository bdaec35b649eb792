// The order of the VGA-window accesses and map-mask writes of the video
// primitives, watched with the recording window in place of the adapter's.
#include <gtest/gtest.h>

#include <vector>

#include "game/video_primitives/entries.h"
#include "host/core/ports.h"
#include "tests/support/game_fixture.h"
#include "tests/support/vga_recorder.h"

namespace {

using namespace krnx;

constexpr u32 source_buffer = 0x200000;

// One event of a trace: a window access, or a 16-bit out (write true,
// address = port | 0x10000, value = the word written).
struct trace_event {
    bool write;
    u32 address;
    u32 value;
    bool operator==(const trace_event&) const = default;
};
// Ports have 16 bits, so marked ports stay within 0x10000 to 0x1ffff, below the window at 0xa0000.
constexpr u32 port_event = 0x10000;

// Runs parallel to out_positions: both are filled together and must be cleared together, along
// with the recorder.
std::vector<trace_event> outs;
std::vector<size_t> out_positions;  // the window accesses before each out

// Byte-wide and dword outs are dropped, so a trace says nothing about them.
void record_out(u32 width, u16 port, u32 value) {
    if (width != 2) return;  // the width in bytes
    outs.push_back({true, port_event | port, value});
    // The number of accesses so far is also the index of the next one, which is where trace()
    // inserts the out.
    out_positions.push_back(vga_accesses.size());
}

// The window accesses and the outs merged in the order they happened.
std::vector<trace_event> trace() {
    std::vector<trace_event> events;
    size_t next_out = 0;
    // The loop runs one step past the last access to pick up outs that came after it. With
    // positions {0, 2} and three accesses the order is out, access 0, access 1, out, access 2.
    for (size_t i = 0; i <= vga_accesses.size(); ++i) {
        while (next_out < outs.size() && out_positions[next_out] == i) events.push_back(outs[next_out++]);
        if (i < vga_accesses.size())
            events.push_back({vga_accesses[i].write, vga_accesses[i].address, vga_accesses[i].value});
    }
    return events;
}

class video_primitives_trace_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset_vga_recorder();
        outs.clear();
        out_positions.clear();
        // Set last, so that outs made by the base set-up are not recorded.
        set_port_observer(record_out);
    }
    void TearDown() override {
        // Removed before the base tear-down, whose outs therefore stay out of the lists.
        set_port_observer(nullptr);
        game_fixture::TearDown();
    }
};

// Neighbours differ by 11, and the shifted term tells blocks of 256 apart: offsets 0, 1 and 256
// give 3, 14 and 4.
u8 source_byte(u32 i) { return static_cast<u8>(i * 11 + (i >> 8) + 3); }

void fill_source(u32 size) {
    for (u32 i = 0; i < size; ++i) mem_write8(source_buffer + i, source_byte(i));
}

trace_event write_at(u32 address, u8 value) { return {true, address, value}; }
trace_event read_at(u32 address, u8 value) { return {false, address, value}; }
// One word out to the sequencer sets index and data together: the low byte 2 selects the map mask,
// the high byte holds the plane's bit. Plane 3 gives 0x0802.
trace_event plane_out(u32 plane) { return {true, port_event | 0x3c4, ((1u << plane) << 8) | 2}; }

// Comparing the whole trace also proves that the copy reads nothing from the window and makes no
// word outs.
TEST_F(video_primitives_trace_test, copy_view_writes_the_screen_row_after_row_ascending) {
    fill_source(168 * 320);
    regs.eax = source_buffer;
    regs.edx = 0xa0000;
    ASSERT_TRUE(call_guest(copy_view));
    std::vector<trace_event> expected;
    for (u32 i = 0; i < 168 * 320; ++i) expected.push_back(write_at(0xa0000 + i, source_byte(i)));
    EXPECT_EQ(trace(), expected);
}

// Plane p of a row takes every fourth pixel starting at p, 80 bytes in all. In row 1, plane 2,
// byte 3 comes from source offset 320 + 12 + 2 = 334 and goes to window offset 0x4000 + 83.
TEST_F(video_primitives_trace_test, copy_view_to_planes_writes_plane_by_plane_within_each_row) {
    fill_source(168 * 320);
    regs.eax = source_buffer;
    regs.edx = 0xa4000;
    ASSERT_TRUE(call_guest(copy_view_to_planes));
    std::vector<trace_event> expected;
    for (u32 row = 0; row < 168; ++row)
        for (u32 p = 0; p < 4; ++p) {
            expected.push_back(plane_out(p));
            for (u32 i = 0; i < 80; ++i)
                expected.push_back(write_at(0xa4000 + 80 * row + i, source_byte(320 * row + 4 * i + p)));
        }
    const std::vector<trace_event> events = trace();
    // 168 rows of 4 planes make 672 outs, and 168 * 320 pixels make 53760 writes.
    EXPECT_EQ(events.size(), 672u + 53760u);
    EXPECT_EQ(events, expected);
}

// Unlike copy_view_to_planes, these set the map mask just four times, once per plane for the whole
// area.
TEST_F(video_primitives_trace_test, planar_copies_finish_each_plane_before_the_next) {
    struct planar_case {
        recompiled_fn copy;
        // A group is 8 source pixels, two bytes in each plane: 8000 groups are a full screen of
        // 64000 pixels, 240 are six rows. The block copy takes its rows in ebx and its groups per
        // row in ecx.
        u32 groups, rows, ebx, ecx;
    };
    const planar_case cases[] = {{copy_screen_to_planes, 8000, 1, 0, 0},
                                 {copy_rows_to_planes, 240, 1, 240, 0},
                                 {copy_block_to_planes, 5, 7, 7, 5}};
    fill_source(64000);
    for (const planar_case& c : cases) {
        // The recorder and both lists add up over calls, so each case starts them afresh.
        reset_vga_recorder();
        outs.clear();
        out_positions.clear();
        regs.eax = source_buffer;
        regs.edx = 0xa8000 + 80 * 3;
        regs.ebx = c.ebx;
        regs.ecx = c.ecx;
        ASSERT_TRUE(call_guest(c.copy));
        std::vector<trace_event> expected;
        for (u32 p = 0; p < 4; ++p) {
            expected.push_back(plane_out(p));
            for (u32 r = 0; r < c.rows; ++r)
                for (u32 k = 0; k < c.groups; ++k) {
                    const u32 target = 0xa8000 + 80 * 3 + (c.rows == 1 ? 0 : 80 * r) + 2 * k;
                    // The source is packed without gaps while target rows are 80 bytes apart. For
                    // the block, row 2, group 1, plane 3 reads source bytes 88 + 3 and 88 + 7 and
                    // writes target offsets 162 and 163.
                    const u32 group = 8 * (r * c.groups + k);
                    expected.push_back(write_at(target, source_byte(group + p)));
                    expected.push_back(write_at(target + 1, source_byte(group + p + 4)));
                }
        }
        EXPECT_EQ(trace(), expected) << c.groups;
    }
}

// The choice is made per four bytes. One see-through byte among them makes all four target bytes
// be read before all four are written; four opaque bytes are written without a read.
TEST_F(video_primitives_trace_test, overlay_strip_reads_the_target_only_under_see_through_bytes) {
    for (u32 r = 0; r < 9; ++r)
        for (u32 i = 0; i < 320; ++i) mem_write8(source_buffer + 640 * r + i, 0x80);
    const u8 mixed[] = {0x7f, 0x80, 0xff, 0x00};
    const u8 opaque[] = {1, 2, 3, 4};
    write_guest_bytes(source_buffer, mixed, 4);
    write_guest_bytes(source_buffer + 4, opaque, 4);
    // Known target bytes, so the trace shows which of them were read and written back.
    for (u32 i = 0; i < 9 * 320; ++i) vga_recorder_bytes[i] = static_cast<u8>(0x40 + i % 64);
    regs.eax = source_buffer;
    regs.edx = 0xa0000;
    ASSERT_TRUE(call_guest(overlay_strip));
    const std::vector<trace_event> events = trace();
    const std::vector<trace_event> first = {
        read_at(0xa0000, 0x40),  read_at(0xa0001, 0x41),  read_at(0xa0002, 0x42),  read_at(0xa0003, 0x43),
        write_at(0xa0000, 0x7f), write_at(0xa0001, 0x41), write_at(0xa0002, 0x42), write_at(0xa0003, 0x00),
        write_at(0xa0004, 1),    write_at(0xa0005, 2),    write_at(0xa0006, 3),    write_at(0xa0007, 4),
        read_at(0xa0008, 0x48),
    };
    ASSERT_GE(events.size(), first.size());
    EXPECT_EQ(std::vector<trace_event>(events.begin(), events.begin() + first.size()), first);
    u32 writes = 0;
    for (const trace_event& e : events) writes += e.write;
    // All 9 * 320 bytes are written, since see-through positions get their own target value back.
    EXPECT_EQ(writes, 2880u);
}

// The source is handled in pairs. Two zeros cause no access at all; a pair with one zero reads the
// target byte under the zero, then writes both bytes, left first.
TEST_F(video_primitives_trace_test, zero_key_pairs_touch_only_what_they_need) {
    const u8 source[] = {0, 9, 0, 0, 7, 0, 0, 8, 0, 0, 0, 0};
    write_guest_bytes(source_buffer, source, sizeof source);
    for (u32 i = 0; i < 16; ++i) vga_recorder_bytes[i] = static_cast<u8>(0x60 + i);
    // Pair (7, 0) at offset 4 reads offset 5, writes 7 to offset 4 and puts 0x65 back at offset 5.
    // Offsets 2 and 3 hold two zeros and do not appear.
    const std::vector<trace_event> expected = {
        read_at(0xa0000, 0x60), write_at(0xa0000, 0x60), write_at(0xa0001, 9),
        read_at(0xa0005, 0x65), write_at(0xa0004, 7),    write_at(0xa0005, 0x65),
        read_at(0xa0006, 0x66), write_at(0xa0006, 0x66), write_at(0xa0007, 8),
    };
    for (recompiled_fn overlay : {overlay_rows_zero_key, copy_rect_zero_key}) {
        // Reset and refilled so that both routines start from the same target and must give the
        // same trace.
        reset_vga_recorder();
        for (u32 i = 0; i < 16; ++i) vga_recorder_bytes[i] = static_cast<u8>(0x60 + i);
        regs.eax = source_buffer;
        regs.edx = 0xa0000;
        regs.ebx = 1;
        regs.ecx = 0;
        ASSERT_TRUE(call_guest(overlay));
        EXPECT_EQ(trace(), expected);
    }
}

// The 0x80 at offset 1 is skipped outright: the target is neither read nor written there, unlike
// in overlay_strip.
TEST_F(video_primitives_trace_test, see_through_rectangles_write_right_to_left) {
    const u8 source[] = {1, 0x80, 3, 4};
    write_guest_bytes(source_buffer, source, 4);
    regs.eax = source_buffer;
    regs.edx = 0xa0000;
    regs.ebx = 4;
    regs.ecx = 1;
    ASSERT_TRUE(call_guest(copy_rect_see_through));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(trace(), (std::vector<trace_event>{write_at(0xa0003, 4), write_at(0xa0002, 3), write_at(0xa0000, 1)}));
}

}  // namespace
