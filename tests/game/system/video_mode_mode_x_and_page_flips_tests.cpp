// Video mode, mode X and page flips on the real VGA: the BIOS mode set through
// the real int 10h, the unchained registers, and the pages the frame build
// shows after each flip.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/palettes.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "game/system/timer_state.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "runtime/entries.h"
#include "tests/game/system/system_doubles.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace krnx;
namespace frame_globals = frame_globals_block;

// Runs the guest's mode set, mode X set-up, page flip and retrace wait, and judges them by the
// registers, planes and frames they leave in the host's VGA. The two mode X tests first go through
// set_mode_13h, because the mode X set-up works on the registers that mode leaves. The toggle
// tests build on the same fixture and put doubles in place of the drawing and clock routines;
// these log their order and sample shared state at the moment of the call.
class video_mode_test : public system_fixture {
protected:
    void set_mode_13h() {
        regs.eax = 0x13;
        ASSERT_TRUE(call_guest(set_screen_mode));
        ASSERT_EQ(get_video_mode(), 0x13u);
    }
    // Hands each interrupt on to the real handler, so that int 10h takes effect while the call is
    // recorded.
    recording_double interrupts{rt_call_interrupt, 0, call_interrupt_for_real};
};

// Page p's pixel at address a of plane n.
u8 page_pixel(u32 page, u32 plane, u32 address) { return static_cast<u8>(page * 64 + plane * 16 + address % 13); }

TEST_F(video_mode_test, set_screen_mode_sets_the_bios_mode_from_al) {
    std::vector<u32> block_ax;
    // Reads the register block before passing the call on, while it still holds what the routine
    // asked for. Register edx points at the block, and the mask keeps its first 16 bits, AX.
    recording_double watched(rt_call_interrupt, 0, [&](const recorded_call& call) {
        block_ax.push_back(mem_read32(call.registers.edx) & 0xffff);
        call_interrupt_for_real(call);
    });
    // The junk above AL must not get through: AX has to arrive as 0x0013, since AH selects the
    // BIOS function and 0 is the mode set.
    regs.eax = 0x5a5a5a13;
    ASSERT_TRUE(call_guest(set_screen_mode));
    EXPECT_EQ(get_video_mode(), 0x13u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    regs.eax = 3;
    ASSERT_TRUE(call_guest(set_screen_mode));
    EXPECT_EQ(get_video_mode(), 3u);
    EXPECT_EQ(block_ax, (std::vector<u32>{0x0013, 0x0003}));
    ASSERT_EQ(watched.count(), 2u);
    EXPECT_EQ(watched.calls()[0].registers.eax, 0x10u);
    EXPECT_EQ(watched.calls()[0].registers.ebx, watched.calls()[0].registers.edx);
}

TEST_F(video_mode_test, set_mode_x_unchains_the_planes_and_clears_64000_addresses) {
    set_mode_13h();
    for (auto& plane : vga.planes) std::fill(std::begin(plane), std::end(plane), 0x55);
    vga.crtc[0x0c] = 0x12;
    vga.crtc[0x0d] = 0x34;
    const u8 offset = vga.crtc[0x13];
    ASSERT_TRUE(call_guest(set_mode_x));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Odd/even addressing goes off in both graphics registers and chain-4 in the sequencer.
    // Otherwise the CPU address would still take part in picking the plane, instead of the map
    // mask alone.
    EXPECT_EQ(vga.graphics[5] & 0x10, 0);
    EXPECT_EQ(vga.graphics[6] & 0x02, 0);
    EXPECT_EQ(vga.sequencer[4] & 0x08, 0);
    EXPECT_EQ(vga.sequencer[4] & 0x04, 0x04);
    EXPECT_EQ(vga.crtc[0x14] & 0x40, 0);
    EXPECT_EQ(vga.crtc[0x17] & 0x40, 0x40);
    // Untouched: the map mask, the offset and the start address.
    EXPECT_EQ(vga.sequencer[2], 0x0f);
    EXPECT_EQ(vga.crtc[0x13], offset);
    EXPECT_EQ(vga.crtc[0x0c], 0x12);
    EXPECT_EQ(vga.crtc[0x0d], 0x34);
    for (u32 p = 0; p < 4; ++p) {
        // 0xfa00 is 64000, so each plane is cleared from 0 to 0xf9ff. The 0x55 left above that
        // shows where the clear ends.
        for (u32 a = 0; a < 0xfa00; ++a) ASSERT_EQ(vga.planes[p][a], 0) << p << " " << a;
        for (u32 a = 0xfa00; a < 0x10000; ++a) ASSERT_EQ(vga.planes[p][a], 0x55) << p << " " << a;
    }
    // A byte at 0xA0000 with map mask 0Fh lands in all four planes at address 0.
    mem_write8(0xa0000, 0x77);
    for (u32 p = 0; p < 4; ++p) EXPECT_EQ(vga.planes[p][0], 0x77) << p;
    EXPECT_EQ(vga.planes[0][1], 0);
}

TEST_F(video_mode_test, four_page_flips_show_the_four_pages_in_turn) {
    set_mode_13h();
    ASSERT_TRUE(call_guest(set_mode_x));
    // Pages lie 0x4000 apart and use 320 * 200 / 4 = 16000 addresses a plane. The largest pixel
    // value is 3 * 64 + 3 * 16 + 12 = 252, so nothing wraps in a byte and page and plane stay
    // distinct at every address.
    for (u32 page = 0; page < 4; ++page)
        for (u32 plane = 0; plane < 4; ++plane)
            for (u32 a = 0; a < 16000; ++a) vga.planes[plane][page * 0x4000 + a] = page_pixel(page, plane, a);
    auto frame = std::make_unique<indexed_frame>();
    for (u32 k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(call_guest(flip_page));
        // The flip shows the stored offset and then advances it: after flip k page k is on screen
        // while the word already names the next one. At k = 3 the sum 0x10000 wraps to 0.
        EXPECT_EQ(regs.eax, ((k + 1) * 0x4000) & 0xffff);
        EXPECT_EQ(mem_read32(frame_globals::display_page_offset), regs.eax);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(vga_frame(*frame), 1);
        ASSERT_EQ(frame->width, 320);
        ASSERT_EQ(frame->height, 200);
        // Neighbouring pixels sit in successive planes: x = 5, y = 1 is plane 1, address 81, and
        // on page 2 it must read 128 + 16 + 81 % 13 = 147.
        for (u32 y = 0; y < 200; ++y)
            for (u32 x = 0; x < 320; ++x)
                ASSERT_EQ(frame->pixels[y * 320 + x], page_pixel(k, x & 3, y * 80 + x / 4)) << x << "," << y;
    }
    EXPECT_EQ(mem_read32(frame_globals::display_page_offset), 0u);
}

TEST_F(video_mode_test, flip_page_writes_only_the_start_address_high_byte) {
    mem_write32(frame_globals::display_page_offset, 0xc000);
    vga.crtc[0x0d] = 0x5a;
    // Leaves another CRTC register selected; the flip has to select 0x0c itself, or its byte would
    // land in 0x11.
    vga.crtc_index = 0x11;
    ASSERT_TRUE(call_guest(flip_page));
    EXPECT_EQ(vga.crtc[0x0c], 0xc0);
    EXPECT_EQ(vga.crtc[0x0d], 0x5a);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(frame_globals::display_page_offset), 0u);
}

TEST_F(video_mode_test, wait_in_retrace_returns_at_once_inside_a_retrace) {
    const u64 in_retrace = 30 * vga_frame_period_us + vga_retrace_start_us + 200;
    fake_clock_now = in_retrace;
    ASSERT_TRUE(call_guest(wait_in_retrace));
    EXPECT_EQ(regs.eax & 0x08, 0x08u);
    EXPECT_LT(fake_clock_now - in_retrace, 50u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // While the picture is drawn it waits for the next retrace.
    fake_clock_now = 31 * vga_frame_period_us + 100;
    ASSERT_TRUE(call_guest(wait_in_retrace));
    EXPECT_EQ(regs.eax & 0x08, 0x08u);
    // Both bounds use frame 31: the wait ends in the retrace of the frame it began in, less than
    // 100 microseconds after that retrace starts.
    EXPECT_GE(fake_clock_now, 31 * vga_frame_period_us + vga_retrace_start_us);
    EXPECT_LT(fake_clock_now, 31 * vga_frame_period_us + vga_retrace_start_us + 100);
}

// toggle_display_mode with doubles for the frame, the panel, the meters, the
// display set-up and the clock freeze; the fades, the palette and the mouse real.
class toggle_display_mode_test : public video_mode_test {
protected:
    std::vector<std::string> events;
    // Works as a stack: the freeze pushes and the resume pops, so a resume needs an earlier freeze
    // or it would read an empty vector.
    std::vector<u32> frozen_clocks;
    bool black_at_panel = false;
    std::vector<u32> display_flags_seen;
    std::vector<u32> mode_set_flags_seen;

    void note(const char* event) { events.push_back(event); }
    recording_double freeze{freeze_game_clock, 0, [this](const recorded_call&) {
                                note("freeze");
                                frozen_clocks.push_back(mem_read32(timer_state::game_clock));
                            }};
    // Puts the frozen time back, which cancels the 3 that each drawn frame adds: 777 runs to 783
    // over two frames and returns to 777.
    recording_double resume{resume_game_clock, 0, [this](const recorded_call&) {
                                note("resume");
                                mem_write32(timer_state::game_clock, frozen_clocks.back());
                                frozen_clocks.pop_back();
                            }};
    // Samples all 256 DAC entries while the panel is being drawn; one lit colour clears the flag.
    // After the toggle it would be too late, as the colours have faded back in.
    recording_double panel{draw_panel_background, 0, [this](const recorded_call&) {
                               note("panel");
                               black_at_panel = true;
                               for (u32 i = 0; i < 256; ++i) {
                                   const dac_colour d = get_dac_entry(i);
                                   if (d.red | d.green | d.blue) black_at_panel = false;
                               }
                           }};
    recording_double meters{reset_power_and_wind, 0, [this](const recorded_call&) { note("meters"); }};
    recording_double frames{draw_frame, 0, [this](const recorded_call&) {
                                note("frame");
                                // Timer interrupts go on meanwhile.
                                mem_write32(timer_state::game_clock, mem_read32(timer_state::game_clock) + 3);
                            }};
    // Records both flags before raising mode_set_flag, so the second toggle has to lower it again
    // for its own sample to be 0.
    recording_double display{setup_display, 0, [this](const recorded_call&) {
                                 note("display");
                                 display_flags_seen.push_back(mem_read32(frame_globals::display_flag));
                                 mode_set_flags_seen.push_back(mem_read32(game_options_block::mode_set_flag));
                                 mem_write32(game_options_block::mode_set_flag, 1);
                             }};
};

TEST_F(toggle_display_mode_test, twice_in_a_row_puts_everything_back_behind_a_fade_to_black) {
    for (u32 i = 0; i < game_palette::size; ++i) mem_write8(work_palette + i, (i * 11) & 0xff);
    mem_write32(palette_fader_state::level, 255);
    mem_write32(palette_fader_state::target, 255);
    // Fewer than the 256 entries compared at the end: the fade must reach past 200 and the count
    // still come back as 200.
    mem_write32(palette_fader_state::entries, 200);
    mem_write32(timer_state::game_clock, 777);
    mem_write32(frame_globals::display_flag, 0x100);  // only the low byte flips
    mem_write32(game_options_block::mode_set_flag, 1);
    mouse_move_relative(40, -30);

    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(call_guest(toggle_display_mode));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_TRUE(black_at_panel) << n;
        EXPECT_EQ(mem_read32(palette_fader_state::level), 255u);
        EXPECT_EQ(mem_read32(palette_fader_state::entries), 200u);
        EXPECT_EQ(mem_read32(timer_state::game_clock), 777u);
        EXPECT_EQ(mem_read32(frame_globals::mouse_x), 512u);
        EXPECT_EQ(mem_read32(frame_globals::mouse_prev_x), 512u);
        EXPECT_EQ(mem_read32(frame_globals::mouse_y), 512u);
        EXPECT_EQ(mem_read32(frame_globals::mouse_prev_y), 512u);
    }
    EXPECT_EQ(mem_read32(frame_globals::display_flag), 0x100u);
    EXPECT_EQ(display_flags_seen, (std::vector<u32>{0x101, 0x100}));
    EXPECT_EQ(mode_set_flags_seen, (std::vector<u32>{0, 0}));
    const std::vector<std::string> once = {"freeze", "panel", "meters", "frame", "display", "frame", "resume"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(events, twice);
    // The fade back in ends on the whole work palette.
    for (u32 i = 0; i < 256; ++i) {
        const dac_colour d = get_dac_entry(i);
        // The DAC holds 6 bits a colour, hence the shift. For i = 1 the red byte is 5 * 11 = 55,
        // giving 13, and the blue byte is 7 * 11 = 77, giving 19.
        ASSERT_EQ(d.red, mem_read8(work_palette + 4 * i + 1) >> 2) << i;
        ASSERT_EQ(d.blue, mem_read8(work_palette + 4 * i + 3) >> 2) << i;
    }
    EXPECT_EQ(freeze.calls()[0].return_address, toggle_display_mode_address);
}

}  // namespace
