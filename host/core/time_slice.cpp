#include "host/core/time_slice.h"

#include <atomic>

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/process.h"
#include "host/core/system_services.h"
#include "host/shell/platform.h"
#include "host/shell/presentation.h"

time_slice_clocks slice_clocks;

namespace {
constexpr u64 bios_tick_us = 54925;
constexpr u64 frame_period_us = 14286;
constexpr u32 max_pending_timer_interrupts = 8;

// Written by the UI thread, polled here: a relaxed atomic word.
std::atomic<u32> pause_flag{0};

// The frame built at each frame period.
indexed_frame latest_frame;

// Delivers a hardware interrupt to a hooked vector with the depth raised.
void deliver_hardware(u32 handler) {
    ++interrupt_depth;
    deliver_int(handler);
    --interrupt_depth;
}

void wait_while_paused(u64& now) {
    while (pause_flag.load(std::memory_order_relaxed) && !is_quit_requested()) {
        sleep_us(10000);
        now = clock_us();
        slice_clocks.next_video_frame = now;
        slice_clocks.next_bios_tick = now;
        slice_clocks.next_timer_interrupt = now;
    }
}

void advance_bios_clock(u64 now) {
    while (now >= slice_clocks.next_bios_tick) {
        advance_bios_tick();
        slice_clocks.next_bios_tick += bios_tick_us;
        if (slice_clocks.next_bios_tick + 1000000 < now) slice_clocks.next_bios_tick = now + bios_tick_us;
    }
}

void count_timer_interrupts(u64 now) {
    if (now < slice_clocks.next_timer_interrupt) return;
    const u64 period = pit_period_us();
    while (slice_clocks.next_timer_interrupt <= now &&
           slice_clocks.pending_timer_interrupts < max_pending_timer_interrupts) {
        ++slice_clocks.pending_timer_interrupts;
        slice_clocks.next_timer_interrupt += period;
    }
    if (slice_clocks.next_timer_interrupt + 200000 < now) slice_clocks.next_timer_interrupt = now + period;
}

// The Sound Blaster's request goes to its vector when its line is unmasked in
// its controller; a masked or unhooked one is lost.
bool deliver_sound_blaster_irq() {
    if (!take_sb_irq()) return false;
    const u32 line = sb_irq_line();
    const int controller = line >= 8 ? 1 : 0;
    const u8 bit = static_cast<u8>(1u << (line & 7));
    const bool masked = (pic.mask[controller] & bit) != 0;
    const u8 vector = static_cast<u8>(line < 8 ? 0x08 + line : 0x70 + (line - 8));
    const u32 handler = get_pm_vector(vector);
    if (log_level >= 3) log_line("sb irq: masked %d vector %08x if %d", masked ? 1 : 0, handler, regs.if_);
    if (masked || !handler) return false;
    pic.in_service[controller] |= bit;
    if (controller == 1) pic.in_service[0] |= 0x04;  // the cascade line
    deliver_hardware(handler);
    return true;
}

// Timer, Sound Blaster, mouse and keyboard, while the guest allows interrupts.
bool deliver_pending_events() {
    if (!regs.if_) return false;
    bool delivered = false;
    if (slice_clocks.pending_timer_interrupts > 0) {
        --slice_clocks.pending_timer_interrupts;
        if (const u32 handler = get_pm_vector(0x08)) {
            deliver_hardware(handler);
            delivered = true;
        }
    }
    if (deliver_sound_blaster_irq()) delivered = true;
    if (run_mouse_handler()) delivered = true;
    if (take_scancode()) {
        ++interrupt_depth;
        if (const u32 handler = get_pm_vector(0x09))
            deliver_int(handler);
        else
            default_int9();
        --interrupt_depth;
        delivered = true;
    }
    return delivered;
}

bool build_due_frame(u64 now) {
    if (now < slice_clocks.next_video_frame) return false;
    if (vga_frame(latest_frame))
        hand_off_frame(latest_frame.pixels, latest_frame.width, latest_frame.height, latest_frame.palette);
    slice_clocks.next_video_frame += frame_period_us;
    if (slice_clocks.next_video_frame + 100000 < now) slice_clocks.next_video_frame = now + frame_period_us;
    return true;
}

// A guest that only polls sleeps until shortly before the next timer interrupt or frame.
bool idle_and_keep_counting(u64 now) {
    if (now - slice_clocks.last_call >= 200) {
        slice_clocks.last_call = now;
        return true;
    }
    if (++slice_clocks.quick_calls <= 50) {
        slice_clocks.last_call = now;
        return true;
    }
    const u64 due = slice_clocks.next_timer_interrupt < slice_clocks.next_video_frame
                        ? slice_clocks.next_timer_interrupt
                        : slice_clocks.next_video_frame;
    if (due > now + 1500) {
        const u64 ahead = due - now;
        sleep_us(ahead > 4500 ? 4000 : static_cast<u32>(ahead - 500));
    }
    return false;
}

// The slice from the pause on, on one reading of the clock.
void run_slice(u64 now) {
    wait_while_paused(now);
    if (is_quit_requested()) {
        if (log_level >= 1) register_dump("at exit");
        exit_process(0);
    }
    advance_bios_clock(now);
    count_timer_interrupts(now);
    const bool delivered = deliver_pending_events();
    mix_audio();
    if (!build_due_frame(now) && !delivered && idle_and_keep_counting(now)) return;
    slice_clocks.quick_calls = 0;
    slice_clocks.last_call = now;
}
}  // namespace

void time_slice() {
    cycle_budget = cycles_per_slice;
    if (interrupt_depth > 0) return;
    run_slice(clock_us());
}

namespace {
// What a poll waits for: the next timer interrupt, video frame, BIOS tick or
// end of the Sound Blaster's block; now while a timer or Sound Blaster
// interrupt already waits for the guest to take it.
u64 next_poll_event(u64 now) {
    if (regs.if_ && (slice_clocks.pending_timer_interrupts > 0 || sb_irq_pending())) return now;
    u64 due = slice_clocks.next_timer_interrupt;
    if (slice_clocks.next_video_frame < due) due = slice_clocks.next_video_frame;
    if (slice_clocks.next_bios_tick < due) due = slice_clocks.next_bios_tick;
    const u64 sound = next_sound_event_us();
    return sound < due ? sound : due;
}
}  // namespace

// The host sleeps in whole milliseconds, so the sleep ends 500 us before the
// event, as the slice's own idle sleep does, and closer to it the poll only
// runs the slice: the event comes at the first slice after it falls due,
// never a sleep later. That slice runs on the poll's reading of the clock and
// does not count towards the slice's own idle sleep, which knows nothing of
// the sound.
void poll_idle_wait(u32 polls_without_news) {
    if (polls_without_news < 8 || interrupt_depth > 0) return;
    const u64 now = clock_us();
    const u64 due = next_poll_event(now);
    if (due > now + 1500) {
        const u64 ahead = due - now - 500;
        sleep_us(ahead > 2000 ? 2000 : static_cast<u32>(ahead));
        time_slice();
        return;
    }
    cycle_budget = cycles_per_slice;
    slice_clocks.quick_calls = 0;
    run_slice(now);
}

void set_paused(u32 paused) { pause_flag.store(paused, std::memory_order_relaxed); }

void restart_time_slice_clocks() {
    const u64 now = clock_us();
    slice_clocks.next_video_frame = now;
    slice_clocks.next_timer_interrupt = now + pit_period_us();
    slice_clocks.next_bios_tick = now + bios_tick_us;
    slice_clocks.last_call = now;
}
