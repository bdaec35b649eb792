// The strip overlay over ordinary buffers and over the message bar's rows of
// the work buffer.
#include <vector>

#include "game/video_primitives/entries.h"
#include "tests/game/video_primitives/video_primitives_fixture.h"

namespace {

using namespace krnx;

// Target rows are packed 320 bytes apart, while the source rows lie 640 bytes apart.
constexpr u32 strip_bytes = 9 * 320;
constexpr u32 bar_buffer = 0x4b5150;    // 20 rows of 640, text from row 10
constexpr u32 strip_target = 0x557870;  // work buffer row 158

class strip_overlay_test : public video_primitives_fixture {
protected:
    // Returns the countdowns of the call; run_counting also checks that eax and edx come back
    // unchanged.
    u32 overlay(u32 source, u32 target) {
        regs.eax = source;
        regs.edx = target;
        return run_counting(overlay_strip);
    }
};

// A source byte of 0x80 or more keeps the target, and one below it, zero included, is drawn. Case
// i sits in row i at column 4 * i, so a wrong row step on either side would move it out of place.
TEST_F(strip_overlay_test, see_through_bytes_keep_the_target_per_byte) {
    struct dword_case {
        u8 source[4], target[4], result[4];
    };
    const dword_case cases[] = {
        {{0x7f, 0x80, 0xff, 0x00}, {0x11, 0x22, 0x33, 0x44}, {0x7f, 0x22, 0x33, 0x00}},
        {{0x80, 0x80, 0x80, 0x80}, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44}},
        {{0xff, 0xff, 0xff, 0xff}, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44}},
        {{0x01, 0x7f, 0x00, 0x40}, {0x11, 0x22, 0x33, 0x44}, {0x01, 0x7f, 0x00, 0x40}},
        {{0x90, 0x05, 0x80, 0x06}, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x05, 0x33, 0x06}},
    };
    fill_guest_memory(0x80, source_buffer, 9 * 640);
    fill_guest_memory(0x5a, target_buffer, strip_bytes);
    for (u32 i = 0; i < 5; ++i) {
        write_guest_bytes(source_buffer + 640 * i + 4 * i, cases[i].source, 4);
        write_guest_bytes(target_buffer + 320 * i + 4 * i, cases[i].target, 4);
    }
    // If the source were stepped by 320, row 1 would draw these bytes and the check of the rest
    // would fail.
    fill_pattern(source_buffer + 320, 320,
                 9);  // bytes 320-639 of row 0: never read
    guest_memory_snapshot snapshot;
    // Nine rows count 8 times: once after each row but the last.
    EXPECT_EQ(overlay(source_buffer, target_buffer), 8u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(read_guest_bytes(target_buffer + 320 * i + 4 * i, 4),
                  std::vector<u8>(cases[i].result, cases[i].result + 4))
            << i;
    std::vector<u8> rest = read_guest_bytes(target_buffer, strip_bytes);
    for (u32 i = 0; i < 5; ++i) std::fill_n(rest.begin() + 320 * i + 4 * i, 4, 0x5a);
    EXPECT_EQ(rest, std::vector<u8>(strip_bytes, 0x5a));
    // The 36 bytes below esp hold a return address and eight pushed registers, 4 + 8 * 4.
    EXPECT_EQ(snapshot.writes_outside({{target_buffer, strip_bytes}, {regs.esp - 36, 36}}), "");
}

// Each 512 of position moves the source one row down. 2560 gives source row 5, so the text in row
// 10 lands five rows into the strip, at 158 + 5 = 163. At 0 the strip takes rows 0 to 8, all
// see-through, and 168 stands for no text.
TEST_F(strip_overlay_test, the_message_bar_rises_into_rows_158_to_166) {
    fill_guest_memory(0x80, bar_buffer, 20 * 640);
    for (u32 r = 0; r < 9; ++r) fill_guest_memory(static_cast<u8>(0x10 + r), bar_buffer + 640 * (10 + r), 320);
    struct bar_case {
        u32 position;
        u32 first_text_row;  // the view row the bar's text row 0 lands on
    };
    for (const bar_case c : {bar_case{5120, 158}, bar_case{2560, 163}, bar_case{0, 168}}) {
        // Refilled for each position, so that no text from the pass before remains.
        fill_pattern(0x54b2f0, 320 * 168, 2);
        const std::vector<u8> before = read_guest_bytes(0x54b2f0, 320 * 168);
        overlay(bar_buffer + (c.position / 512) * 640, strip_target);
        const std::vector<u8> after = read_guest_bytes(0x54b2f0, 320 * 168);
        for (u32 y = 0; y < 168; ++y) {
            const bool text = y >= c.first_text_row && y <= 166;
            const std::vector<u8> row(after.begin() + 320 * y, after.begin() + 320 * (y + 1));
            const std::vector<u8> expected =
                text ? std::vector<u8>(320, static_cast<u8>(0x10 + y - c.first_text_row))
                     : std::vector<u8>(before.begin() + 320 * y, before.begin() + 320 * (y + 1));
            EXPECT_EQ(row, expected) << c.position << " row " << y;
        }
    }
}

TEST_F(strip_overlay_test, a_budget_of_one_runs_the_time_slice_after_the_first_row) {
    fill_guest_memory(0x80, source_buffer, 9 * 640);
    cycle_budget = 1;
    overlay(source_buffer, target_buffer);
    // Of the 8 countdowns the first takes the budget from 1 to 0; it starts again at 4000 and the
    // other seven leave 3993. The refill makes the count that overlay returns meaningless here.
    EXPECT_EQ(cycle_budget, 4000 - 7);
}

}  // namespace
