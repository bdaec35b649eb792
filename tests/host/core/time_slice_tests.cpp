// The time slice on the fake clock: timer interrupts held back while IF = 0,
// the pause, the frame and BIOS tick clocks, slices inside a delivered
// handler, and the sleeps of a guest that only waits.
#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <thread>

#include "host/core/interrupts.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/shell/platform.h"
#include "tests/host/core/process_fixture.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/fake_clock.h"

namespace {

constexpr u32 bios_tick_count = 0x46C;
constexpr u64 bios_tick_us = 54925;
constexpr u64 frame_period_us = 14286;

// The fake clock, with every sleep recorded: a sleep moves the clock on by
// exactly its length, and the window thread can see how many there were. With
// `hold_after` set, the sleep of that number waits until `released`, so that
// the window thread decides what happens after exactly that many sleeps.
std::vector<u32> sleep_lengths;
std::atomic<u32> sleeps_seen{0};
std::atomic<u32> hold_after{0};
std::atomic<bool> released{false};
u64 read_clock() { return fake_clock_now; }
void record_sleep(u32 n) {
    sleep_lengths.push_back(n);
    fake_clock_now += n;
    if (sleeps_seen.fetch_add(1) + 1 == hold_after.load())
        while (!released.load()) std::this_thread::yield();
}

class time_slice_test : public process_fixture {
protected:
    void SetUp() override {
        process_fixture::SetUp();
        sleep_lengths.clear();
        sleeps_seen.store(0);
        hold_after.store(0);
        released.store(false);
        set_test_clock(read_clock, record_sleep);
    }
    void TearDown() override {
        set_paused(0);
        process_fixture::TearDown();
    }
    u32 bios_ticks() { return mem_read32(bios_tick_count); }
};

TEST_F(time_slice_test, with_if_0_timer_interrupts_wait_up_to_eight_then_come_one_per_slice) {
    process.vectors[0x08] = test_timer_handler_address;
    const u64 period = pit_period_us();
    regs.if_ = 0;
    for (int slice = 1; slice <= 20; ++slice) {
        fake_clock_now += period;
        time_slice();
        if (slice == 3) {
            EXPECT_EQ(slice_clocks.pending_timer_interrupts, 3u);
        }
    }
    EXPECT_EQ(slice_clocks.pending_timer_interrupts, 8u);
    EXPECT_EQ(observed.timer_calls, 0u);
    // 300 ms more: nothing more is counted, and the timer starts again from now.
    fake_clock_now += 300000;
    time_slice();
    EXPECT_EQ(slice_clocks.pending_timer_interrupts, 8u);
    EXPECT_EQ(slice_clocks.next_timer_interrupt, fake_clock_now + period);

    regs.if_ = 1;
    std::vector<u32> per_slice;
    for (int slice = 0; slice < 10; ++slice) {
        const u32 before = observed.timer_calls;
        time_slice();
        per_slice.push_back(observed.timer_calls - before);
    }
    EXPECT_EQ(per_slice, (std::vector<u32>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(regs.esp, 0x500000u);
    EXPECT_EQ(regs.if_, 1);
}

TEST_F(time_slice_test, a_half_written_divisor_keeps_the_old_period) {
    regs.if_ = 0;
    const u64 period = pit_period_us();  // divisor 65536
    pit_write(0x43, 0x36);
    pit_write(0x40, 0x00);  // the high byte comes later
    fake_clock_now += period;
    time_slice();
    EXPECT_EQ(slice_clocks.pending_timer_interrupts, 1u);
    EXPECT_EQ(slice_clocks.next_timer_interrupt, fake_clock_now + period);
    pit_write(0x40, 0x40);
    EXPECT_EQ(pit_period_us(), 0x4000ull * 1000000 / pit_input_hz);
}

TEST_F(time_slice_test, a_pause_produces_nothing_and_afterwards_only_one_of_each) {
    process.vectors[0x08] = test_timer_handler_address;
    const u32 ticks_before = bios_ticks();
    std::atomic<bool> paused{false};
    // The window is minimised, stays so for 100 polls of the pause (a second
    // of the clock), and comes back.
    hold_after.store(100);
    std::thread window([&] {
        set_paused(1);
        paused.store(true);
        while (sleeps_seen.load() < 100) std::this_thread::yield();
        set_paused(0);
        released.store(true);
    });
    while (!paused.load()) std::this_thread::yield();
    const u64 start = fake_clock_now;
    time_slice();
    window.join();

    const u64 now = fake_clock_now;
    EXPECT_EQ(now - start, 1000000u);
    EXPECT_EQ(sleep_lengths.size(), 100u);
    for (u32 n : sleep_lengths) EXPECT_EQ(n, 10000u);
    EXPECT_EQ(bios_ticks() - ticks_before, 1u);
    EXPECT_EQ(observed.timer_calls, 1u);
    EXPECT_EQ(slice_clocks.pending_timer_interrupts, 0u);
    EXPECT_EQ(slice_clocks.next_bios_tick, now + bios_tick_us);
    EXPECT_EQ(slice_clocks.next_timer_interrupt, now + pit_period_us());
    EXPECT_EQ(slice_clocks.next_video_frame, now + frame_period_us);

    // Nothing of the pause is caught up later.
    time_slice();
    EXPECT_EQ(bios_ticks() - ticks_before, 1u);
    EXPECT_EQ(observed.timer_calls, 1u);
}

TEST_F(time_slice_test, a_quit_request_ends_the_program_even_while_paused) {
    EXPECT_EXIT(
        {
            set_paused(1);
            request_quit();
            if (setjmp(process.exit_point) == 0) {
                time_slice();
                std::_Exit(1);
            }
            std::_Exit(exit_code == 0 && sleep_lengths.empty() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(time_slice_test, frames_are_built_70_times_a_second_however_often_the_slice_runs) {
    for (u64 step : {1000u, 5000u, 12500u}) {
        restart_time_slice_clocks();
        u32 frames = 0;
        u64 last = slice_clocks.next_video_frame;
        const u64 end = fake_clock_now + 1000000;
        while (fake_clock_now < end) {
            fake_clock_now += step;
            time_slice();
            if (slice_clocks.next_video_frame != last) ++frames;
            last = slice_clocks.next_video_frame;
        }
        EXPECT_EQ(frames, 70u) << step;
    }
    // Behind by more than 100 ms: the frames start again from now.
    fake_clock_now += 150000;
    time_slice();
    EXPECT_EQ(slice_clocks.next_video_frame, fake_clock_now + frame_period_us);
    EXPECT_TRUE(sleep_lengths.empty());
}

TEST_F(time_slice_test, stalled_bios_ticks_are_added_up_to_about_a_second_behind) {
    struct {
        u64 stall;
        u32 ticks;
        bool from_now;  // the tick clock starts again from now
    } const cases[] = {
        {54924, 0, false}, {54925, 1, false}, {900000, 16, false}, {1100000, 20, false}, {1200000, 1, true},
    };
    for (const auto& c : cases) {
        restart_time_slice_clocks();
        const u32 before = bios_ticks();
        fake_clock_now += c.stall;
        time_slice();
        EXPECT_EQ(bios_ticks() - before, c.ticks) << c.stall;
        if (c.from_now) {
            EXPECT_EQ(slice_clocks.next_bios_tick, fake_clock_now + bios_tick_us);
            fake_clock_now += bios_tick_us;
            time_slice();
            EXPECT_EQ(bios_ticks() - before, 2u);
        }
    }
}

TEST_F(time_slice_test, inside_a_delivered_timer_handler_the_slice_delivers_and_builds_nothing) {
    process.vectors[0x08] = test_busy_timer_handler_address;
    queue_key_event(0x1E, 1);
    fake_clock_now += 60000;
    time_slice();
    EXPECT_TRUE(handler_seen.busy_completed);
    EXPECT_EQ(handler_seen.calls, 1u);
    EXPECT_EQ(handler_seen.nested_while_busy, 0u);
    EXPECT_EQ(handler_seen.depth_inside, 1);
    EXPECT_FALSE(handler_seen.frame_built_while_busy);
    EXPECT_FALSE(handler_seen.key_taken_while_busy);
    // After the handler the same slice went on to the keyboard.
    u16 word = 0;
    ASSERT_EQ(bios_peek_key(word), 1);
    EXPECT_EQ(word, 0x1E61);
    EXPECT_EQ(interrupt_depth, 0);
    EXPECT_EQ(regs.esp, 0x500000u);
}

TEST_F(time_slice_test, a_quit_request_inside_a_timer_handler_waits_until_it_has_returned) {
    EXPECT_EXIT(
        {
            quit_in_busy_handler = true;
            process.vectors[0x08] = test_busy_timer_handler_address;
            fake_clock_now += 60000;
            if (setjmp(process.exit_point) == 0) {
                time_slice();
                if (!handler_seen.busy_completed || handler_seen.nested_while_busy != 0) std::_Exit(1);
                time_slice();  // the next slice ends the program
                std::_Exit(2);
            }
            std::_Exit(exit_code == 0 && handler_seen.busy_completed ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(time_slice_test, a_guest_that_only_waits_sleeps_until_shortly_before_the_next_event) {
    struct {
        u32 quick_calls;  // before the slice
        u64 gap;          // since the last slice
        u64 timer_ahead;  // next timer interrupt - now
        u64 frame_ahead;  // next video frame - now
        u32 sleep;        // 0: none
        u32 quick_after;
    } const cases[] = {
        {50, 100, 1500, 900000, 0, 0},  // not more than 1500 ahead
        {50, 100, 1501, 900000, 1001, 0},
        {50, 100, 900000, 3000, 2500, 0},  // the frame is the earlier
        {50, 100, 4500, 900000, 4000, 0},
        {50, 100, 4501, 900000, 4000, 0},  // capped
        {50, 100, 900000, 900000, 4000, 0},
        {49, 100, 900000, 900000, 0, 50},  // 50 quick slices are not yet idle
        {50, 199, 900000, 900000, 4000, 0},
        {50, 200, 900000, 900000, 0, 50},  // 200 apart is not quick: the count stays
    };
    for (const auto& c : cases) {
        sleep_lengths.clear();
        const u64 now = fake_clock_now += 1000000;
        slice_clocks.quick_calls = c.quick_calls;
        slice_clocks.last_call = now - c.gap;
        slice_clocks.next_timer_interrupt = now + c.timer_ahead;
        slice_clocks.next_video_frame = now + c.frame_ahead;
        slice_clocks.next_bios_tick = now + 10000000;
        time_slice();
        const std::vector<u32> expected = c.sleep ? std::vector<u32>{c.sleep} : std::vector<u32>{};
        EXPECT_EQ(sleep_lengths, expected) << c.quick_calls << " " << c.gap << " " << c.timer_ahead;
        EXPECT_EQ(slice_clocks.quick_calls, c.quick_after) << c.quick_calls << " " << c.gap;
        EXPECT_EQ(slice_clocks.last_call, now);
    }
}

// The sleep ends 500 us before the event: the host sleeps whole milliseconds,
// and a sleep that ran past the event would make it late.
TEST_F(time_slice_test, polling_a_clock_without_news_sleeps_until_shortly_before_the_next_event_then_runs_a_slice) {
    struct {
        u32 polls;
        i32 depth;
        u64 timer_ahead, frame_ahead, tick_ahead;
        u32 sleep;  // 0: none
        bool slice;
    } const cases[] = {
        {7, 0, 5000, 5000, 5000, 0, false},    // not enough polls yet
        {8, 1, 5000, 5000, 5000, 0, false},    // inside a handler
        {8, 0, 5000, 2200, 3000, 1700, true},  // the earliest of the three clocks
        {8, 0, 5000, 5000, 2100, 1600, true},  {8, 0, 1900, 5000, 5000, 1400, true},
        {9, 0, 1500, 5000, 5000, 0, true},  // not more than 1500 ahead: the slice at once
        {9, 0, 1501, 5000, 5000, 1001, true},  {9, 0, 300, 5000, 5000, 0, true},
        {30, 0, 9000, 9000, 9000, 2000, true},  // at most 2 ms
    };
    reset_sound();  // no Sound Blaster block playing
    for (const auto& c : cases) {
        sleep_lengths.clear();
        const u64 now = fake_clock_now += 1000000;
        slice_clocks.quick_calls = 0;
        slice_clocks.last_call = now - 1000;
        slice_clocks.next_timer_interrupt = now + c.timer_ahead;
        slice_clocks.next_video_frame = now + c.frame_ahead;
        slice_clocks.next_bios_tick = now + c.tick_ahead;
        interrupt_depth = c.depth;
        cycle_budget = 5;
        poll_idle_wait(c.polls);
        interrupt_depth = 0;
        const std::vector<u32> expected = c.sleep ? std::vector<u32>{c.sleep} : std::vector<u32>{};
        EXPECT_EQ(sleep_lengths, expected) << c.polls << " " << c.depth << " " << c.timer_ahead;
        EXPECT_EQ(cycle_budget, c.slice ? cycles_per_slice : 5) << c.polls << " " << c.depth;
    }
}

// The end of a Sound Blaster block is an event too, and so is an interrupt
// that already waits for the guest: a poll does not sleep past it, nor does
// the slice it runs go on to its own idle sleep, which counts only the timer
// and the frame.
TEST_F(time_slice_test, a_poll_sleeps_neither_past_the_sound_blasters_interrupt_nor_into_the_slices_idle_sleep) {
    struct {
        const char* what;
        u32 block_samples;  // 0: no block
        u64 mixed_since;    // the mixer's frames due since this many us
        bool irq_waiting, timer_waiting;
        u8 if_;
        u32 quick_calls;  // of the slice before the poll
        u32 sleep;        // 0: none
    } const cases[] = {
        // 11111 Hz: 0.252 DSP samples an output frame; a block of 40 ends in
        // the 159th frame, and the frame before it is due 3583 us on.
        {"a block of 40 samples", 40, 0, false, false, 1, 0, 2000},
        {"a block of 20 samples", 20, 0, false, false, 1, 0, 1292},  // 1792 us on
        {"a block of 5 samples", 5, 0, false, false, 1, 0, 0},       // 431 us on
        {"a block of 5 samples, the slice idle", 5, 0, false, false, 1, 50, 0},
        {"a block the mixer ends now", 5, 1000, false, false, 1, 0, 0},
        {"no block", 0, 0, false, false, 1, 0, 2000},
        {"its interrupt waiting", 0, 0, true, false, 1, 0, 0},
        {"a timer interrupt waiting", 0, 0, false, true, 1, 0, 0},
        {"both waiting with IF = 0", 0, 0, true, true, 0, 0, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_clock_now += 1000000;
        const u64 now = fake_clock_now;
        reset_sound();
        mixing_clock.start_us = now - c.mixed_since;
        if (c.block_samples) {
            dma.channels[1] = dma_channel{0, 0xffff, 0, 0xffff, 0, 0x48, 0, 0};
            sb_dsp.dma_active = 1;
            sb_dsp.sample_rate = 1000000.0 / (256 - 0xa6);
            sb_dsp.remaining = c.block_samples;
        }
        sb_dsp.irq_pending = c.irq_waiting ? 1 : 0;
        regs.if_ = c.if_;
        slice_clocks.pending_timer_interrupts = c.timer_waiting ? 1 : 0;
        slice_clocks.next_timer_interrupt = now + 900000;
        slice_clocks.next_video_frame = now + 900000;
        slice_clocks.next_bios_tick = now + 900000;
        slice_clocks.quick_calls = c.quick_calls;
        slice_clocks.last_call = now - 100;
        sleep_lengths.clear();
        cycle_budget = 5;
        poll_idle_wait(8);
        EXPECT_EQ(sleep_lengths, c.sleep ? std::vector<u32>{c.sleep} : std::vector<u32>{});
        EXPECT_EQ(cycle_budget, cycles_per_slice) << "the slice ran";
    }
    regs.if_ = 1;
    slice_clocks.pending_timer_interrupts = 0;
    reset_sound();
}

}  // namespace
