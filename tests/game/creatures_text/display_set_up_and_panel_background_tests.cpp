// The display set-up on the real VGA, BIOS and mouse driver (every page's
// built frame against the work buffer), the panel picture, the mirrored
// sprite sheet and the indirect tool entry.
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/screen_pages.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/process.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

// Runs the display set-up and the picture routines and compares what the emulated adapter shows,
// or what lies in guest memory, with the source bytes. Each seed gives another value at every
// pixel of the work buffer, so a second call can't pass on the frame of the first. display_test
// starts each test in mode 13h with the mouse moved away. A set-up test then picks the path by
// display_flag, 1 for mode X and 0 for mode 13h, and clears mode_set_flag so that the first call
// sets the mode.
u8 work_pixel(u32 seed, u32 i) { return static_cast<u8>(i * 13 + (i / 320) * 7 + seed * 41); }

void fill_work_buffer(u32 seed) {
    for (u32 i = 0; i < work_buffer::size; ++i) mem_write8(work_buffer::first + i, work_pixel(seed, i));
}

// The frame shown with the display start at a mode-X page.
std::vector<u8> page_frame(u32 page) {
    // The adapter takes the display start as an offset, split over two CRTC registers: the high
    // byte in 0x0c and the low byte in 0x0d.
    const u32 offset = page - screen_pages::linear_screen;
    vga.crtc[0x0c] = static_cast<u8>(offset >> 8);
    vga.crtc[0x0d] = static_cast<u8>(offset);
    const auto frame = shown_frame();
    // The pixels are copied out because the frame is freed on return.
    return {frame->pixels, frame->pixels + work_buffer::size};
}

class display_test : public play_screen_fixture {
protected:
    void SetUp() override {
        play_screen_fixture::SetUp();
        set_mode_13h();
        // The pointer moved away from the middle before the set-up.
        mouse_move_relative(40, -30);
        // A stale position, so the 512 expected later can only come from the set-up.
        mem_write32(frame_globals_block::mouse_x, 900);
    }
    static void set_up() {
        // A failing ASSERT leaves only this helper; the test that called it goes on with its own
        // checks.
        ASSERT_TRUE(call_guest(setup_display));
        ASSERT_TRUE(preserved({reg_ecx, reg_edx}));
    }
    static void expect_mouse_set_up() {
        EXPECT_EQ(mem_read32(frame_globals_block::mouse_x), 512u);
        EXPECT_EQ(mem_read32(frame_globals_block::mouse_y), 512u);
        EXPECT_EQ(mem_read32(frame_globals_block::mouse_prev_x), 512u);
    }
};

TEST_F(display_test, mode_x_is_set_once_and_every_page_shows_the_work_buffer) {
    pass_through mode_x(krnx::set_mode_x);
    pass_through planes(copy_screen_to_planes);
    mem_write32(frame_globals_block::display_flag, 1);
    // Zero means that no mode has been set yet. The first round sets the flag to 1, and the second
    // has to leave the mode alone.
    mem_write32(game_options_block::mode_set_flag, 0);
    for (u32 n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        fill_work_buffer(n);
        set_up();
        // The doubles live outside the loop and count over both rounds, so 1 in the second round
        // means no further mode set.
        EXPECT_EQ(mode_x.count(), 1u);
        EXPECT_EQ(mem_read32(game_options_block::mode_set_flag), 1u);
        EXPECT_EQ(vga.sequencer[4] & 0x08, 0) << "chain-4 off";
        const std::vector<u8> expected = read_guest_bytes(work_buffer::first, work_buffer::size);
        for (const u32 page : screen_pages::pages) EXPECT_TRUE(page_frame(page) == expected) << std::hex << page;
        // Every set-up copies the work buffer to four pages, so round n ends with 4 * (n + 1)
        // copies and the records of round 1 start at index 4.
        ASSERT_EQ(planes.count(), 4 * (n + 1));
        for (u32 k = 0; k < 4; ++k) {
            const recorded_call& call = planes.calls()[4 * n + k];
            EXPECT_EQ(call.registers.eax, work_buffer::first);
            EXPECT_EQ(call.registers.edx, screen_pages::pages[k]);
            EXPECT_EQ(call.return_address, setup_display_address);
        }
        expect_mouse_set_up();
        // Stale again for the next round: the mouse is set up on every call, not only together
        // with the mode.
        mem_write32(frame_globals_block::mouse_x, 900);
    }
}

TEST_F(display_test, mode_13h_is_set_once_with_every_colour_black_and_the_screen_gets_the_work_buffer) {
    pass_through mode(set_screen_mode);
    pass_through palette(set_palette);
    // The fixture has already set mode 13h, so another mode is needed to see the call change it.
    vga_set_mode(0x03);
    mem_write32(frame_globals_block::display_flag, 0);
    mem_write32(game_options_block::mode_set_flag, 0);
    fill_work_buffer(5);
    set_up();
    EXPECT_EQ(get_video_mode(), 0x13u);
    ASSERT_EQ(mode.count(), 1u);
    EXPECT_EQ(mode.calls()[0].registers.eax & 0xff, 0x13u);
    ASSERT_EQ(palette.count(), 1u);
    EXPECT_EQ(palette.calls()[0].registers.eax, 0u);
    for (u32 i = 0; i < 256; ++i) {
        const dac_colour c = get_dac_entry(i);
        // The three parts joined by OR are 0 only when each of them is 0.
        ASSERT_EQ(c.red | c.green | c.blue, 0) << i;
    }
    // The frame holds colour numbers and not colours, so the picture can be compared although
    // every colour is black. This pixel is 5 * 41 = 205.
    EXPECT_EQ(shown_frame()->pixels[0], work_pixel(5, 0));
    {
        const auto frame = shown_frame();
        EXPECT_TRUE(std::vector<u8>(frame->pixels, frame->pixels + work_buffer::size) ==
                    read_guest_bytes(work_buffer::first, work_buffer::size));
    }
    expect_mouse_set_up();

    // Again with the mode set: the colours stay and the screen is refreshed.
    set_dac_entry(7, 10, 20, 30);
    fill_work_buffer(6);
    set_up();
    EXPECT_EQ(mode.count(), 1u);
    EXPECT_EQ(palette.count(), 1u);
    EXPECT_EQ(get_dac_entry(7).green, 20);
    const auto frame = shown_frame();
    EXPECT_TRUE(std::vector<u8>(frame->pixels, frame->pixels + work_buffer::size) ==
                read_guest_bytes(work_buffer::first, work_buffer::size));
}

TEST_F(display_test, the_panel_picture_fills_the_bottom_32_rows_only) {
    // 32 rows of 320 bytes make 10240.
    for (u32 i = 0; i < 10240; ++i) mem_write8(sprite_files::panel_picture + i, static_cast<u8>(i * 3 + 1));
    fill_work_buffer(1);
    guest_memory_snapshot snapshot(watched_first, watched_end);
    ASSERT_TRUE(call_guest(draw_panel_background));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(work_buffer::panel_rows, 10240), read_guest_bytes(sprite_files::panel_picture, 10240));
    // Row 168 is the first of the last 32 rows on a screen of 200.
    EXPECT_EQ(work_buffer::panel_rows, work_buffer::at(0, 168));
    EXPECT_EQ(snapshot.writes_outside({{work_buffer::panel_rows, 10240}, {regs.esp - 64, 64}}), "");
}

TEST_F(display_test, every_sprite_cell_is_mirrored_within_its_own_16_columns) {
    constexpr u32 sheet_size = 320 * 784;
    // The 16 values within a cell all differ, so a column put in the wrong place is noticed.
    // Adding the row number makes neighbouring rows differ too.
    for (u32 i = 0; i < sheet_size; ++i) mem_write8(sprite_files::sprite_sheet + i, static_cast<u8>(i % 320 + i / 320));
    guest_memory_snapshot snapshot(watched_first, watched_end);
    ASSERT_TRUE(call_guest(mirror_sprite_sheet));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The source sheet is not among the permitted ranges, so mirroring must not change it.
    EXPECT_EQ(snapshot.writes_outside({{sprite_files::sprite_sheet_mirror, sheet_size}, {regs.esp - 64, 64}}), "");
    // Row 0: cell 0 reads 0..15 and becomes 15..0; cell 1 stays at 16-31.
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(mem_read8(sprite_files::sprite_sheet_mirror + i), 15 - i);
        EXPECT_EQ(mem_read8(sprite_files::sprite_sheet_mirror + 16 + i), 31 - i);
    }
    for (u32 row = 0; row < 784; ++row)
        for (u32 x = 0; x < 320; ++x) {
            // The cell's start is kept and the column within it reversed: x 18 is column 2 of cell
            // 1 and takes its byte from 16 + 15 - 2 = 29.
            const u32 mirrored = x / 16 * 16 + 15 - x % 16;
            ASSERT_EQ(mem_read8(sprite_files::sprite_sheet_mirror + 320 * row + x),
                      mem_read8(sprite_files::sprite_sheet + 320 * row + mirrored))
                << x << "," << row;
        }
}

// Reached only through an indirect call: the tool becomes current and
// write_tool_count returns straight to the caller.
TEST_F(display_test, the_tool_entry_sets_the_tool_and_goes_on_in_write_tool_count) {
    u32 tool_seen = 0;
    // The double notes the tool at the moment it is called, so 11 shows that the tool is stored
    // before control goes on.
    recording_double count(write_tool_count, 0,
                           [&](const recorded_call&) { tool_seen = mem_read32(turn_state_block::current_tool); });
    mem_write32(turn_state_block::current_tool, 3);
    // The test supplies the return address itself and notes ESP after the push, so esp + 4 at the
    // end means that just this address was taken off.
    push32(test_return_address);
    regs.eax = 0x454374;
    regs.edx = 11;
    const u32 esp = regs.esp;
    call_indirect(set_tool_and_write_count_address);
    EXPECT_EQ(regs.esp, esp + 4);
    ASSERT_EQ(count.count(), 1u);
    // The double finds the test's return address on the stack, so the entry goes on by a jump and
    // pushes none of its own. EAX reaches write_tool_count unchanged.
    EXPECT_EQ(count.calls()[0].return_address, test_return_address);
    EXPECT_EQ(count.calls()[0].registers.eax, 0x454374u);
    EXPECT_EQ(tool_seen, 11u);
}

}  // namespace
