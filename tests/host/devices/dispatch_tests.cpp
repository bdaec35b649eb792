// The devices as guest code reaches them: through the port dispatch, the
// software-interrupt dispatch and the time slice, on the fake clock, with the
// guest's handlers from the device test program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/core/time_slice.h"
#include "host/devices/bios.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/pit.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "host/shell/presentation.h"
#include "tests/host/devices/device_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_files.h"

namespace {

constexpr u64 start_us = 50000000;
constexpr u32 stack_top = 0x80000;
constexpr u64 bios_tick_us = 54925;
constexpr u64 frame_period_us = 14286;
constexpr local_time one_second_past_midnight{1995, 6, 9, 0, 0, 1, 5};
constexpr local_time one_second_to_midnight{1995, 6, 9, 23, 59, 59, 5};

// The frames the time slice handed to the window.
u32 handed_off_frames;
void count_hand_off() { ++handed_off_frames; }

class dispatch_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        install_fake_clock(start_us);
        install_fake_local_time(one_second_past_midnight);
        process_ = std::make_unique<test_process>();
        pic = pic_state{};
        slice_clocks = time_slice_clocks{};
        interrupt_depth = 0;
        bios_tick_poll = bios_tick_poll_state{};
        reset_vga();
        reset_pit();
        reset_keyboard();
        keyboard.extended_prefix = 0;
        reset_mouse_state();
        init_bios_data_area();
        restart_time_slice_clocks();
        timer_call_count = keyboard_handler_call_count = mouse_handler_call_count = 0;
        regs.cs = flat_code_selector;
        regs.ss = regs.ds = flat_data_selector;
        regs.esp = stack_top;
        regs.if_ = 1;
    }
    void TearDown() override {
        set_frame_ready_callback(nullptr);
        log_level = 0;
        reset_keyboard();
        reset_mouse_state();
        reset_pit();
        pic = pic_state{};
        process_.reset();
        remove_fake_local_time();
        remove_fake_clock();
        guest_fixture::TearDown();
    }

    // One time slice with the clock at t.
    static void slice_at(u64 t) {
        fake_clock_now = t;
        time_slice();
    }
    static void call_int(u8 number, u32 eax, u32 ebx = 0, u32 ecx = 0, u32 edx = 0) {
        regs.eax = eax;
        regs.ebx = ebx;
        regs.ecx = ecx;
        regs.edx = edx;
        soft_int(number);
    }
    // int 1Ah AH = 00h: CX:DX.
    static u32 read_ticks() {
        call_int(0x1A, 0x0000);
        return lo16(regs.ecx) << 16 | lo16(regs.edx);
    }
    static void program_timer(u16 divisor) {
        port_out8(0x43, 0x36);
        port_out8(0x40, static_cast<u8>(divisor));
        port_out8(0x40, static_cast<u8>(divisor >> 8));
    }
    static u16 read_timer_count() {
        const u8 low = port_in8(0x40);
        const u8 high = port_in8(0x40);
        return static_cast<u16>(high << 8 | low);
    }
    static u32 queued_scancodes() { return (keyboard.ring_write - keyboard.ring_read) & 0xFF; }
    static u32 buffered_key_words() { return (keyboard.buffer_tail - keyboard.buffer_head) & 0x1F; }

    std::unique_ptr<test_process> process_;
};

// ---- interval timer --------------------------------------------------------------

TEST_F(dispatch_test, ports_43h_and_40h_set_the_divisor_and_read_latched_and_running_counts) {
    log_level = 2;
    log_capture log;
    program_timer(16546);
    EXPECT_EQ(pit.divisor, 16546u);
    EXPECT_EQ(pit_period_us(), 13867u);
    EXPECT_TRUE(log.contains("PIT channel 0 divisor 16546 (72.11 Hz)"));

    fake_clock_now += 1000;  // 1193 input ticks
    port_out8(0x43, 0x00);   // latch channel 0
    fake_clock_now += 5000;
    EXPECT_EQ(read_timer_count(), 16546 - 1193);
    // Without a latch the count is the running one: 6000 us are 7159 ticks.
    EXPECT_EQ(read_timer_count(), 16546 - 7159);
    EXPECT_EQ(port_in8(0x41), 0);
    EXPECT_EQ(port_in8(0x43), 0);
}

TEST_F(dispatch_test, timer_interrupts_come_at_the_rate_programmed_through_the_ports) {
    set_pm_vector(0x08, test_timer_handler_address);
    program_timer(16546);
    const u32 ticks_before = mem_read32(bda_tick_count);
    for (u64 t = start_us + 1000; t <= start_us + 1000000; t += 1000) slice_at(t);

    // The first interrupt was already due one old period after the start;
    // from then on one every 13867 us: 54925 + 68 x 13867 = 997881.
    ASSERT_EQ(timer_call_count, 69u);
    EXPECT_EQ(timer_call_times[0], start_us + 55000);
    EXPECT_EQ(timer_call_times[68], start_us + 998000);
    for (u32 i = 1; i < timer_call_count; ++i) {
        const u64 interval = timer_call_times[i] - timer_call_times[i - 1];
        EXPECT_TRUE(interval == 13000 || interval == 14000) << "interval " << i << ": " << interval;
    }
    // The BIOS tick keeps its own 54925 us.
    EXPECT_EQ(mem_read32(bda_tick_count) - ticks_before, 18u);
    EXPECT_EQ(regs.esp, stack_top);
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(interrupt_depth, 0);
}

// ---- keyboard controller -----------------------------------------------------------

TEST_F(dispatch_test, request_register_read_moves_a_queued_scancode_to_port_60h) {
    queue_key_event(0x1E, 1);
    EXPECT_EQ(port_in8(0x20) & 0x02, 0x02);
    EXPECT_EQ(port_in8(0x60), 0x1E);
    EXPECT_EQ(port_in8(0x64), 0x1C);
    EXPECT_EQ(port_in8(0x20) & 0x02, 0);  // nothing more waits
    EXPECT_EQ(port_in8(0x60), 0x1E);      // the latch keeps the last one
}

TEST_F(dispatch_test, a_hooked_keyboard_handler_reads_each_scancode_at_port_60h) {
    set_pm_vector(0x09, test_keyboard_handler_address);
    queue_key_event(0xE04D, 1);
    for (u64 i = 1; i <= 3; ++i) slice_at(start_us + i * 1000);

    ASSERT_EQ(keyboard_handler_call_count, 2u);  // one byte per slice, nothing in the third
    EXPECT_EQ(keyboard_handler_calls[0].port60, 0xE0);
    EXPECT_EQ(keyboard_handler_calls[1].port60, 0x4D);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(keyboard_handler_calls[i].port64, 0x1C);
        EXPECT_EQ(keyboard_handler_calls[i].if_, 0);
        EXPECT_EQ(keyboard_handler_calls[i].depth, 1);
    }
    EXPECT_EQ(buffered_key_words(), 0u);  // the BIOS never saw them
    EXPECT_EQ(regs.esp, stack_top);
    EXPECT_EQ(regs.if_, 1);
}

TEST_F(dispatch_test, a_keyboard_handler_chaining_to_the_default_fills_the_bios_buffer) {
    set_pm_vector(0x09, test_chaining_keyboard_handler_address);
    queue_key_event(0x1E, 1);
    queue_key_event(0x1E, 0);
    slice_at(start_us + 1000);
    slice_at(start_us + 2000);

    ASSERT_EQ(keyboard_handler_call_count, 2u);
    EXPECT_EQ(keyboard_handler_calls[0].port60, 0x1E);
    EXPECT_EQ(keyboard_handler_calls[1].port60, 0x9E);
    EXPECT_EQ(regs.esp, stack_top);  // the chain popped the interrupt frame
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(interrupt_depth, 0);
    EXPECT_EQ(interrupt_jump_depth(), 0u);

    call_int(0x16, 0x0000);
    EXPECT_EQ(lo16(regs.eax), 0x1E61);
    call_int(0x16, 0x0100);
    EXPECT_EQ(regs.zf, 1);
}

// ---- BIOS keyboard ----------------------------------------------------------------

TEST_F(dispatch_test, int_16h_reads_the_words_irq_1_gave_the_bios_handler) {
    queue_key_event(0x1E, 1);
    queue_key_event(0x1E, 0);
    queue_key_event(0xE04D, 1);  // Right arrow: E0 4D E0 CD
    queue_key_event(0xE04D, 0);
    ASSERT_EQ(queued_scancodes(), 6u);

    regs.if_ = 0;  // interrupts off: the scancodes wait
    slice_at(start_us + 1000);
    EXPECT_EQ(queued_scancodes(), 6u);
    regs.if_ = 1;
    for (u32 i = 1; i <= 6; ++i) {
        slice_at(start_us + 1000 + i * 1000);
        EXPECT_EQ(queued_scancodes(), 6u - i) << "slice " << i;
    }
    EXPECT_EQ(buffered_key_words(), 2u);

    call_int(0x16, 0x0000);
    EXPECT_EQ(lo16(regs.eax), 0x1E61);
    call_int(0x16, 0x1000);
    EXPECT_EQ(lo16(regs.eax), 0x4D00);
    call_int(0x16, 0x0100);
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(regs.eax, 0x0100u);
}

// ---- VGA registers ------------------------------------------------------------------

TEST_F(dispatch_test, indexed_vga_registers_are_written_and_read_through_the_ports) {
    port_out16(0x3C4, 0x0F02);
    EXPECT_EQ(port_in8(0x3C4), 0x02);
    EXPECT_EQ(port_in8(0x3C5), 0x0F);
    port_out8(0x3C4, 0x0C);  // index & 7 = 4
    port_out8(0x3C5, 0x06);
    EXPECT_EQ(vga.sequencer[4], 0x06);

    port_out8(0x3CE, 0x08);
    port_out8(0x3CF, 0x55);
    EXPECT_EQ(port_in8(0x3CE), 0x08);
    EXPECT_EQ(port_in8(0x3CF), 0x55);
    EXPECT_EQ(vga.graphics[8], 0x55);

    port_out16(0x3D4, 0x400C);
    EXPECT_EQ(port_in8(0x3D4), 0x0C);
    EXPECT_EQ(port_in8(0x3D5), 0x40);
    port_out8(0x3B4, 0x0D);  // the monochrome ports reach the same CRTC
    port_out8(0x3B5, 0x80);
    EXPECT_EQ(port_in8(0x3D5), 0x80);
    EXPECT_EQ(vga.crtc[0x0D], 0x80);

    // The text set protects CRTC 00h-07h (11h = 8Eh): only bit 4 of 07h changes.
    port_out16(0x3D4, 0x0007);
    port_out16(0x3D4, 0x0001);
    EXPECT_EQ(vga.crtc[0x07], 0x0F);
    EXPECT_EQ(vga.crtc[0x01], 0x4F);
    port_out16(0x3D4, 0x0E11);
    port_out16(0x3D4, 0x2701);
    EXPECT_EQ(vga.crtc[0x01], 0x27);

    port_out8(0x3C2, 0xE3);
    EXPECT_EQ(port_in8(0x3CC), 0xE3);
    EXPECT_EQ(port_in8(0x3C2), 0x10);
    port_out8(0x3C6, 0x0F);
    EXPECT_EQ(port_in8(0x3C6), 0x0F);
}

TEST_F(dispatch_test, attribute_writes_alternate_index_and_data_until_3dah_resets_the_flip_flop) {
    port_in8(0x3DA);
    port_out8(0x3C0, 0x10);
    port_out8(0x3C0, 0x41);
    EXPECT_EQ(port_in8(0x3C0), 0x10);
    EXPECT_EQ(port_in8(0x3C1), 0x41);
    EXPECT_EQ(vga.attribute[0x10], 0x41);

    port_out8(0x3C0, 0x12);  // an index: the next write would be data
    port_in8(0x3DA);
    port_out8(0x3C0, 0x14);
    port_out8(0x3C0, 0x05);
    EXPECT_EQ(vga.attribute[0x14], 0x05);
    EXPECT_EQ(vga.attribute[0x12], 0x0F);  // as the text set left it

    port_out8(0x3C0, 0x11);
    port_in8(0x3BA);  // the monochrome status port resets it too
    port_out8(0x3C0, 0x13);
    port_out8(0x3C0, 0x02);
    EXPECT_EQ(vga.attribute[0x13], 0x02);
    EXPECT_EQ(vga.attribute[0x11], 0x00);
}

TEST_F(dispatch_test, dac_ports_step_through_components_and_entries) {
    port_out8(0x3C8, 5);
    port_out8(0x3C9, 0xFF);
    port_out8(0x3C9, 0x20);
    port_out8(0x3C9, 0x41);
    port_out8(0x3C9, 0x07);  // red of entry 6
    EXPECT_EQ(port_in8(0x3C8), 6);
    const dac_colour five = get_dac_entry(5);
    EXPECT_EQ(five.red, 0x3F);
    EXPECT_EQ(five.green, 0x20);
    EXPECT_EQ(five.blue, 0x01);
    EXPECT_EQ(get_dac_entry(6).red, 0x07);

    port_out8(0x3C7, 5);
    EXPECT_EQ(port_in8(0x3C9), 0x3F);
    EXPECT_EQ(port_in8(0x3C9), 0x20);
    EXPECT_EQ(port_in8(0x3C9), 0x01);
    EXPECT_EQ(port_in8(0x3C9), 0x07);
    EXPECT_EQ(port_in8(0x3C7), 0x03);
}

TEST_F(dispatch_test, a_guest_waiting_on_3dah_sees_the_retrace_at_the_end_of_each_period) {
    const u64 period_start = frame_period_us * 4000;  // 57144000, past the start
    fake_clock_now = period_start + 13000;
    EXPECT_EQ(port_in8(0x3DA), 0x09);
    fake_clock_now = period_start + 12999;
    EXPECT_EQ(port_in8(0x3DA), ((period_start + 12999) >> 4) & 1);  // display enable toggles every 16 us
    EXPECT_EQ(fake_clock_sleeps, 0u);

    // The game's wait: for the retrace to end, then for the next one to begin,
    // each poll taking a microsecond of the clock.
    fake_clock_now = period_start + 13500;
    fake_clock_read_step = 1;
    u32 polls = 0;
    while ((port_in8(0x3DA) & 0x08) && polls < 100000) ++polls;
    const u64 retrace_ended = fake_clock_now;
    while (!(port_in8(0x3DA) & 0x08) && polls < 100000) ++polls;
    ASSERT_LT(polls, 100000u);
    EXPECT_EQ((retrace_ended - period_start) / frame_period_us, 1u);
    EXPECT_LT((retrace_ended - period_start) % frame_period_us, 13000u);
    EXPECT_EQ((fake_clock_now - period_start) / frame_period_us, 1u);
    EXPECT_GE((fake_clock_now - period_start) % frame_period_us, 13000u);
    // The long poll paused now and then instead of spinning.
    EXPECT_GT(fake_clock_sleeps, 0u);
}

// ---- BIOS video and the frame of the time slice ------------------------------------

void fill_linear(int x0, int y0, int x1, int y1, u8 colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) mem_write8(0xA0000 + static_cast<u32>(y * 320 + x), colour);
}

TEST_F(dispatch_test, int_10h_mode_13h_and_guest_drawing_show_in_the_next_frame_of_the_time_slice) {
    handed_off_frames = 0;
    set_frame_ready_callback(count_hand_off);
    const std::string folder = make_test_folder("dispatch_frame");

    slice_at(start_us);  // due at once, but text mode builds nothing
    EXPECT_EQ(handed_off_frames, 0u);

    {
        log_capture log;
        call_int(0x10, 0x0013);
        EXPECT_TRUE(log.contains("video mode 13"));
    }
    EXPECT_EQ(mem_read8(bda_video_mode), 0x13);
    call_int(0x10, 0x0F00);
    EXPECT_EQ(lo16(regs.eax), 0x2813);

    constexpr rgb red = {63, 0, 0}, green = {0, 63, 0}, blue = {0, 0, 63}, yellow = {63, 63, 0}, brown = {32, 16, 8};
    // Entries 1-3 as a block from guest memory, 200 singly, 4 through the DAC ports.
    const u32 table = 0x10000;
    const rgb block[] = {red, green, blue};
    for (u32 i = 0; i < 3; ++i) {
        mem_write8(table + 3 * i, block[i].red);
        mem_write8(table + 3 * i + 1, block[i].green);
        mem_write8(table + 3 * i + 2, block[i].blue);
    }
    regs.es_base = 0;
    call_int(0x10, 0x1012, 0x0001, 3, table);
    call_int(0x10, 0x1010, 200, (brown.green << 8) | brown.blue, brown.red << 8);
    port_out8(0x3C8, 4);
    port_out8(0x3C9, yellow.red);
    port_out8(0x3C9, yellow.green);
    port_out8(0x3C9, yellow.blue);

    fill_linear(10, 10, 99, 49, 1);
    fill_linear(0, 100, 319, 109, 2);
    fill_linear(200, 120, 319, 199, 3);
    for (int y = 150; y <= 179; ++y)  // dword writes, as the game's copies make them
        for (int x = 40; x < 80; x += 4) mem_write32(0xA0000 + static_cast<u32>(y * 320 + x), 0x04040404);
    fill_linear(300, 0, 319, 3, 200);

    slice_at(start_us + frame_period_us - 1);
    EXPECT_EQ(handed_off_frames, 0u);
    slice_at(start_us + frame_period_us);
    ASSERT_EQ(handed_off_frames, 1u);
    ASSERT_EQ(presentation_frame.width, 320);
    ASSERT_EQ(presentation_frame.height, 200);

    // The window's picture, the DAC palette applied.
    const u32* pixels = presentation_frame.pixels;
    const std::string built = folder + "/built.png";
    const std::string expected = folder + "/expected.png";
    ASSERT_TRUE(write_png(built, pixels, 320, 200));
    ASSERT_EQ(0, run_command("convert -size 320x200 xc:black +antialias" + rectangle(red, 10, 10, 99, 49) +
                             rectangle(green, 0, 100, 319, 109) + rectangle(blue, 200, 120, 319, 199) +
                             rectangle(yellow, 40, 150, 79, 179) + rectangle(brown, 300, 0, 319, 3) + " PNG24:'" +
                             expected + "'"));
    EXPECT_EQ(count_differing_pixels(built, expected), 0);

    // A still picture is handed over once; a pixel, a DAC entry or the start
    // address changed, the next period hands the new picture over.
    u64 period = 2;
    const auto next_period_hands_off = [&] {
        const u32 before = handed_off_frames;
        slice_at(start_us + period++ * frame_period_us);
        return handed_off_frames - before;
    };
    EXPECT_EQ(next_period_hands_off(), 0u);
    EXPECT_EQ(next_period_hands_off(), 0u);
    mem_write8(0xA0000 + 199 * 320 + 319, 4);
    EXPECT_EQ(next_period_hands_off(), 1u);
    EXPECT_EQ(presentation_frame.pixels[199 * 320 + 319], presentation_frame.pixels[150 * 320 + 40]);
    EXPECT_EQ(next_period_hands_off(), 0u);
    port_out8(0x3C8, 250);  // an entry no pixel uses
    port_out8(0x3C9, 1);
    port_out8(0x3C9, 2);
    port_out8(0x3C9, 3);
    EXPECT_EQ(next_period_hands_off(), 1u);
    EXPECT_EQ(next_period_hands_off(), 0u);
    port_out8(0x3D4, 0x0D);  // the picture starts one address (four pixels) later
    port_out8(0x3D5, 1);
    EXPECT_EQ(next_period_hands_off(), 1u);
    EXPECT_EQ(next_period_hands_off(), 0u);

    // Back in text mode the next period hands nothing over.
    const u32 shown = handed_off_frames;
    call_int(0x10, 0x0003);
    slice_at(start_us + period * frame_period_us);
    EXPECT_EQ(handed_off_frames, shown);

    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// ---- BIOS wait and clock ------------------------------------------------------------

TEST_F(dispatch_test, int_15h_wait_runs_time_slices_that_deliver_the_timer) {
    set_pm_vector(0x08, test_timer_handler_address);
    call_int(0x15, 0x8600, 0, 0x0000, 0xEA60);  // 60000 us
    EXPECT_EQ(regs.cf, 0);
    EXPECT_GE(fake_clock_now, start_us + 60000);
    ASSERT_EQ(timer_call_count, 1u);  // due 54925 us after the start
    EXPECT_GE(timer_call_times[0], start_us + bios_tick_us);
    EXPECT_EQ(regs.esp, stack_top);

    call_int(0x15, 0x8800);
    EXPECT_EQ(lo16(regs.eax), 0);
    EXPECT_EQ(regs.cf, 0);
    call_int(0x15, 0xC000);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(hi8(regs.eax), 0x86);
}

TEST_F(dispatch_test, int_1ah_reads_the_tick_the_time_slice_advances) {
    // 00:00:01 is 1193180 >> 16 = 18 ticks after midnight.
    EXPECT_EQ(read_ticks(), 18u);
    EXPECT_EQ(lo8(regs.eax), 0);
    slice_at(start_us + bios_tick_us - 1);
    EXPECT_EQ(read_ticks(), 18u);
    slice_at(start_us + bios_tick_us);
    EXPECT_EQ(read_ticks(), 19u);
    slice_at(start_us + 3 * bios_tick_us);  // a short stall: both ticks are added
    EXPECT_EQ(read_ticks(), 21u);

    // 23:59:59 is 19 ticks before midnight.
    install_fake_local_time(one_second_to_midnight);
    init_bios_data_area();
    const u32 last_second = 86399ull * 1193180 >> 16;
    ASSERT_EQ(bios_ticks_per_day - last_second, 19u);
    const u64 restart = start_us + 10000000;
    fake_clock_now = restart;
    restart_time_slice_clocks();
    EXPECT_EQ(read_ticks(), last_second);
    slice_at(restart + 10 * bios_tick_us);
    EXPECT_EQ(read_ticks(), last_second + 10);
    slice_at(restart + 19 * bios_tick_us);
    EXPECT_EQ(read_ticks(), 0u);
    EXPECT_EQ(lo8(regs.eax), 1);  // midnight passed, reported once
    EXPECT_EQ(read_ticks(), 0u);
    EXPECT_EQ(lo8(regs.eax), 0);
    slice_at(restart + 20 * bios_tick_us);
    EXPECT_EQ(read_ticks(), 1u);
    EXPECT_EQ(lo8(regs.eax), 0);
}

// ---- mouse driver ---------------------------------------------------------------

TEST_F(dispatch_test, int_33h_handler_with_mask_2_is_called_from_the_time_slice_for_the_press_only) {
    call_int(0x33, 0x0000);
    EXPECT_EQ(lo16(regs.eax), 0xFFFF);
    EXPECT_EQ(lo16(regs.ebx), 2);

    auto move_to = [](i32 x, i32 y) { mouse_move_absolute((x * 65536 + 639) / 640, (y * 65536 + 199) / 200); };
    move_to(100, 50);
    regs.es = flat_code_selector;
    call_int(0x33, 0x000C, 0, mouse_event_left_press, test_mouse_handler_address);
    move_to(110, 60);
    mouse_set_buttons(1);
    mouse_set_buttons(0);

    regs.if_ = 0;  // interrupts off: nothing is called
    slice_at(start_us + 1000);
    EXPECT_EQ(mouse_handler_call_count, 0u);

    regs.if_ = 1;
    regs.eax = 0x1111;
    regs.ebp = 0x2222;
    const guest_registers before = regs;
    slice_at(start_us + 2000);
    ASSERT_EQ(mouse_handler_call_count, 1u);
    const mouse_handler_call& call = mouse_handler_calls[0];
    EXPECT_EQ(call.eax, mouse_event_left_press);
    EXPECT_EQ(call.ebx, 1u);
    EXPECT_EQ(call.ecx, 110u);
    EXPECT_EQ(call.edx, 60u);
    EXPECT_EQ(call.esi, 10u);
    EXPECT_EQ(call.edi, 20u);  // twice the vertical change
    EXPECT_EQ(call.if_, 0);
    EXPECT_EQ(call.depth, 1);
    EXPECT_EQ(call.return_eip, mouse_handler_return_marker);
    EXPECT_EQ(call.return_cs, flat_code_selector);
    EXPECT_EQ(regs.eax, before.eax);
    EXPECT_EQ(regs.ebp, before.ebp);
    EXPECT_EQ(regs.esp, stack_top);
    EXPECT_EQ(regs.if_, 1);

    // The release is not in the mask: it is dropped and nothing is called.
    slice_at(start_us + 3000);
    EXPECT_EQ(mouse_handler_call_count, 1u);
    EXPECT_EQ(mouse.event_count, 0);
}

// ---- the device resets of the game thread -------------------------------------------

TEST_F(dispatch_test, game_main_resets_the_devices_before_the_first_program) {
    // The state a previous run could have left.
    vga_set_mode(0x13);
    mem_write8(0xA0000, 7);
    program_timer(16546);
    queue_key_event(0x2A, 1);
    queue_key_event(0x1E, 1);
    bios_key_handler(0x2A);
    bios_key_handler(0x1E);
    ASSERT_EQ(buffered_key_words(), 1u);

    temp_folders folders;
    make_folders(folders.root + "/cd/FMV");
    write_file(folders.root + "/cd/FMV/README.TXT", "intro films\r\n");
    ASSERT_EQ(
        0, run_command("genisoimage -quiet -o '" + folders.game + "/KRANX.ISO' '" + folders.root + "/cd' 2>/dev/null"));
    launch_configuration configuration{};
    std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders.game.c_str());
    std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s/saves", folders.save.c_str());
    configuration.no_intro = 1;  // the game's own command, which this test's table does not list
    {
        log_capture log;
        EXPECT_EQ(game_main(configuration), 1u);
        EXPECT_TRUE(log.contains("no recompiled program C:\\BIN\\KRNX.EXE"));
    }
    unmap_drives();

    EXPECT_EQ(get_video_mode(), 3u);
    EXPECT_EQ(vga.sequencer[4], 0x02);  // the text set
    EXPECT_EQ(vga.graphics[6], 0x0E);
    EXPECT_EQ(vga.planes[0][0], 0);
    EXPECT_EQ(pit.divisor, 65536u);
    EXPECT_EQ(pit_period_us(), 54925u);
    EXPECT_EQ(queued_scancodes(), 0u);
    EXPECT_EQ(buffered_key_words(), 0u);
    EXPECT_EQ(keyboard.shift_state, 0);
}

}  // namespace
