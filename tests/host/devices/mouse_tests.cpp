/*
 * Checks the mouse driver from its two ends. The window's functions, mouse_move_absolute,
 * mouse_move_relative and mouse_set_buttons, change the position, the motion counters and the
 * event queue. The guest side reads them through int 33h or has run_mouse_handler pass queued
 * events to an installed handler. The test handler records the registers it was called with in
 * mouse_handler_calls, so the tests can compare them afterwards. State lives in the globals mouse
 * and regs, which the fixture sets up anew for each test. The last two tests put the ends on
 * separate threads to check the device lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/shell/platform.h"
#include "tests/host/devices/device_test_programs.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// A handler is called with a return address on the guest stack, so ESP has to point into guest
// memory before run_mouse_handler is used.
constexpr u32 stack_top = 0x80000;

class mouse_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        // Created here and deleted in TearDown so that its life lies inside guest_fixture's. A
        // plain member would be built before SetUp and destroyed after TearDown.
        process_ = new test_process;
        reset_mouse_state();
        mouse_handler_call_count = 0;
        regs.cs = flat_code_selector;
        regs.esp = stack_top;
    }
    void TearDown() override {
        // The trace test raises the log level, and a failed ASSERT leaves a test early, so it is
        // put back here.
        log_level = 0;
        reset_mouse_state();
        delete process_;
        guest_fixture::TearDown();
    }
    // Registers not passed are set to 0, so nothing from an earlier call slips in. ES is left
    // alone and must be set first for functions 0Ch and 14h. Results stay in regs.
    static void int33(u32 ax, u32 bx = 0, u32 cx = 0, u32 dx = 0) {
        regs.eax = ax;
        regs.ebx = bx;
        regs.ecx = cx;
        regs.edx = dx;
        mouse_int33();
    }
    struct position {
        i32 x, y;
        u32 buttons;
    };
    // The driver returns 16-bit coordinates, and a range may be negative, so they pass through
    // i16: FFFFh reads as -1, not 65535.
    static position read_position() {
        int33(0x0003);
        return {static_cast<i16>(lo16(regs.ecx)), static_cast<i16>(lo16(regs.edx)), lo16(regs.ebx)};
    }
    // Function 0Ch takes the event mask in CX and the handler's address in ES:EDX. The call
    // overwrites regs.es, and it empties the event queue.
    static void install_handler(u16 mask, u16 selector = flat_code_selector, u32 offset = test_mouse_handler_address) {
        regs.es = selector;
        int33(0x000C, 0, mask, offset);
    }
    // The fraction of the default range 0-639 x 0-199 that lands on (x, y).
    static void move_to(i32 x, i32 y) { mouse_move_absolute((x * 65536 + 639) / 640, (y * 65536 + 199) / 200); }

    test_process* process_ = nullptr;
};

// Uses EXPECT rather than ASSERT, so one run reports every compared register that differs. An
// equal ESP shows that the call frame was taken off the stack again.
void expect_same_registers(const guest_registers& a, const guest_registers& b) {
    EXPECT_EQ(a.eax, b.eax);
    EXPECT_EQ(a.ecx, b.ecx);
    EXPECT_EQ(a.edx, b.edx);
    EXPECT_EQ(a.ebx, b.ebx);
    EXPECT_EQ(a.esp, b.esp);
    EXPECT_EQ(a.ebp, b.ebp);
    EXPECT_EQ(a.esi, b.esi);
    EXPECT_EQ(a.edi, b.edi);
    EXPECT_EQ(a.cf, b.cf);
    EXPECT_EQ(a.zf, b.zf);
    EXPECT_EQ(a.if_, b.if_);
    EXPECT_EQ(a.es, b.es);
    EXPECT_EQ(a.cs, b.cs);
    EXPECT_EQ(a.es_base, b.es_base);
    EXPECT_EQ(a.fpu.top, b.fpu.top);
    EXPECT_EQ(a.fpu.slots[0], b.fpu.slots[0]);
}

// ---- event handler -----------------------------------------------------------

TEST_F(mouse_test, handler_with_mask_2_gets_only_the_press_with_the_driver_registers) {
    move_to(320, 100);
    install_handler(mouse_event_left_press);
    move_to(330, 110);
    mouse_set_buttons(1);
    mouse_set_buttons(0);
    // The move, the press and the release. The first move is gone because installing the handler
    // emptied the queue.
    ASSERT_EQ(mouse.event_count, 3);
    EXPECT_EQ(mouse.events[1].bits, mouse_event_left_press);
    EXPECT_EQ(mouse.events[2].bits, mouse_event_left_release);

    // Distinct values in the registers make a missed restore visible. IF is set so that the 0
    // recorded by the handler must come from the driver.
    regs.ebp = 0x1111;
    regs.eax = 0x2222;
    regs.if_ = 1;
    regs.es = flat_data_selector;
    regs.fpu.top = 2;
    regs.fpu.slots[0] = 1.5;
    const guest_registers before = regs;
    // One call passes over the move, which is not in the mask, and delivers the press behind it.
    // The release stays queued.
    ASSERT_EQ(run_mouse_handler(), 1);

    ASSERT_EQ(mouse_handler_call_count, 1u);
    const mouse_handler_call& call = mouse_handler_calls[0];
    EXPECT_EQ(call.eax, mouse_event_left_press);
    EXPECT_EQ(call.ebx, 1u);
    EXPECT_EQ(call.ecx, 330u);
    EXPECT_EQ(call.edx, 110u);
    EXPECT_EQ(call.esi, 10u);  // mickeys since the installation
    EXPECT_EQ(call.edi, 20u);  // twice the vertical change
    EXPECT_EQ(call.if_, 0);
    EXPECT_EQ(call.depth, 1);
    EXPECT_EQ(call.return_eip, mouse_handler_return_marker);
    EXPECT_EQ(call.return_cs, flat_code_selector);
    EXPECT_EQ(interrupt_depth, 0);
    expect_same_registers(regs, before);

    // The release does not match the mask: it is discarded, nothing is called.
    EXPECT_EQ(run_mouse_handler(), 0);
    EXPECT_EQ(mouse_handler_call_count, 1u);
    EXPECT_EQ(mouse.event_count, 0);
}

TEST_F(mouse_test, handler_gets_full_registers_at_its_selector_base_and_accumulated_motion) {
    const u16 selector = alloc_descriptor(0x1000, 0xFFFFF);
    ASSERT_NE(selector, 0);
    int33(0x0007, 0, 0xFF9C, 0xFFFF);  // x from -100 to -1
    mouse_move_absolute(0, 0);
    // The selector's base is 1000h, so the offset is lowered by as much and both together still
    // reach the test handler.
    install_handler(mouse_event_move | mouse_event_right_press, selector, test_mouse_handler_address - 0x1000);
    mouse_move_absolute(65535, 0);
    mouse_set_buttons(2);
    // Each call delivers one event, so the move and the press need two. The third finds nothing
    // and returns 0.
    ASSERT_EQ(run_mouse_handler(), 1);
    ASSERT_EQ(run_mouse_handler(), 1);
    EXPECT_EQ(run_mouse_handler(), 0);

    ASSERT_EQ(mouse_handler_call_count, 2u);
    EXPECT_EQ(mouse_handler_calls[0].eax, mouse_event_move);
    EXPECT_EQ(mouse_handler_calls[1].eax, mouse_event_right_press);
    EXPECT_EQ(mouse_handler_calls[1].ebx, 2u);
    EXPECT_EQ(mouse_handler_calls[1].ecx, static_cast<u32>(-1)) << "sign-extended to 32 bits";
    // From -100 to -1 is 99 mickeys. The second call still gets the whole sum, so the handler's
    // motion is not cleared between calls.
    EXPECT_EQ(mouse_handler_calls[1].esi, 99u);
    EXPECT_EQ(mouse_handler_calls[1].edi, 0u);
}

TEST_F(mouse_test, installing_a_handler_empties_the_queue_and_function_14_swaps_it) {
    install_handler(mouse_event_left_press);
    mouse_set_buttons(1);
    regs.es = flat_data_selector;
    // Function 14h installs the new handler and returns the old mask in CX and the old address in
    // ES:EDX. The press queued above belonged to the old handler and is dropped.
    int33(0x0014, 0, mouse_event_left_release, 0x5000);
    EXPECT_EQ(lo16(regs.ecx), mouse_event_left_press);
    EXPECT_EQ(regs.edx, test_mouse_handler_address);
    EXPECT_EQ(regs.es, flat_code_selector);
    EXPECT_EQ(regs.es_base, 0u);
    EXPECT_EQ(mouse.event_count, 0);
    EXPECT_EQ(mouse.handler_mask, mouse_event_left_release);
    EXPECT_EQ(mouse.handler_selector, flat_data_selector);
    EXPECT_EQ(mouse.handler_offset, 0x5000u);

    // After a reset no handler is called, whatever is queued.
    install_handler(mouse_event_left_release);
    // The left button is still down from the first part, so this queues a release that matches the
    // mask. Without the reset below, the handler would be called.
    mouse_set_buttons(0);
    int33(0x0000);
    EXPECT_EQ(run_mouse_handler(), 0);
    EXPECT_EQ(mouse_handler_call_count, 0u);
}

// ---- input from the window -----------------------------------------------------

TEST_F(mouse_test, button_changes_queue_one_event_per_button_in_order) {
    // Each event carries the buttons as they stand after that one change, taken left, right,
    // middle. Going from 3 to 4 releases left (2 remains), then right (0), then presses middle
    // (4).
    mouse_set_buttons(3);
    mouse_set_buttons(4);
    const mouse_event expected[] = {
        {mouse_event_left_press, 1},    {mouse_event_right_press, 3},  {mouse_event_left_release, 2},
        {mouse_event_right_release, 0}, {mouse_event_middle_press, 4},
    };
    ASSERT_EQ(mouse.event_count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mouse.events[i].bits, expected[i].bits) << i;
        EXPECT_EQ(mouse.events[i].buttons, expected[i].buttons) << i;
    }
    EXPECT_EQ(read_position().buttons, 4u);
}

TEST_F(mouse_test, a_33rd_event_drops_the_oldest_and_moves_coalesce) {
    // Even turns press and odd turns release. Of the 33 events the first press falls out, leaving
    // the release of turn 1 at the front and the press of turn 32 at the back.
    for (int i = 0; i < 33; ++i) mouse_set_buttons(i % 2 == 0 ? 1 : 0);
    ASSERT_EQ(mouse.event_count, 32);
    EXPECT_EQ(mouse.events[0].bits, mouse_event_left_release);
    EXPECT_EQ(mouse.events[31].bits, mouse_event_left_press);

    reset_mouse_state();
    // Two moves in a row share one event. The press then stands between, so the later move needs
    // its own, and that one carries the pressed button.
    move_to(10, 10);
    move_to(20, 20);
    mouse_set_buttons(1);
    move_to(30, 30);
    ASSERT_EQ(mouse.event_count, 3);
    EXPECT_EQ(mouse.events[0].bits, mouse_event_move);
    EXPECT_EQ(mouse.events[1].bits, mouse_event_left_press);
    EXPECT_EQ(mouse.events[2].bits, mouse_event_move);
    EXPECT_EQ(mouse.events[2].buttons, 1u);
}

TEST_F(mouse_test, absolute_positions_scale_to_the_range) {
    position p = read_position();
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 100);
    int33(0x0000);
    mouse_move_absolute(65535, 0);
    p = read_position();
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
    // The position is worked out from the stored fraction, so a new range moves the pointer
    // without any input: 65535 x 1025 / 65536, cut to a whole number, is 1024.
    int33(0x0007, 0, 0, 1024);
    EXPECT_EQ(read_position().x, 1024);
    mouse_move_absolute(70000, -5);  // clamped to the window
    p = read_position();
    EXPECT_EQ(p.x, 1024);
    EXPECT_EQ(p.y, 0);

    int33(0x0008, 0, 100, 10);  // exchanged
    EXPECT_EQ(mouse.min_y, 10);
    EXPECT_EQ(mouse.max_y, 100);
    EXPECT_EQ(read_position().y, 10);
}

TEST_F(mouse_test, a_placed_pointer_follows_relative_motion_within_the_range) {
    int33(0x0007, 0, 0, 1023);
    int33(0x0008, 0, 0, 1023);
    int33(0x0004, 0, 512, 512);
    EXPECT_EQ(mouse_relative_mode(), 1);
    mouse_move_absolute(0, 0);  // ignored now
    position p = read_position();
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 512);
    mouse_move_relative(10, -3);
    p = read_position();
    EXPECT_EQ(p.x, 522);
    EXPECT_EQ(p.y, 509);
    // The one event is the relative move. Neither placing the pointer nor the ignored absolute
    // move queued anything.
    EXPECT_EQ(mouse.event_count, 1);
    // 522 + 1000 and 509 - 1000 both leave the range and stop at its ends, 1023 and 0.
    mouse_move_relative(1000, -1000);
    p = read_position();
    EXPECT_EQ(p.x, 1023);
    EXPECT_EQ(p.y, 0);

    // A reset ends relative mode; the position comes from the fraction again,
    // which function 04h set to the middle.
    int33(0x0000);
    EXPECT_EQ(lo16(regs.eax), 0xFFFF);
    EXPECT_EQ(lo16(regs.ebx), 2u);
    EXPECT_EQ(mouse_relative_mode(), 0);
    p = read_position();
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 100);
}

TEST_F(mouse_test, placing_the_pointer_outside_the_range_keeps_the_fraction_in_bounds) {
    // Position 32767 in a range of 640 would give a fraction far above 65535, and -32768 one below
    // 0. Function 21h returns to positions taken from the fraction, so the clamped values show as
    // 639 and 0.
    int33(0x0004, 0, 0x7FFF, 0x8000);  // 32767, -32768
    EXPECT_EQ(mouse.fraction_x, 65535);
    EXPECT_EQ(mouse.fraction_y, 0);
    int33(0x0021);
    const position p = read_position();
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
}

TEST_F(mouse_test, motion_counters_count_mickeys_until_read) {
    int33(0x000B);
    mouse_move_absolute(mouse.fraction_x, (101 * 65536 + 199) / 200);  // one unit down
    EXPECT_EQ(read_position().y, 101);
    int33(0x000B);
    EXPECT_EQ(lo16(regs.ecx), 0u);
    EXPECT_EQ(lo16(regs.edx), 2u);
    int33(0x000B);
    EXPECT_EQ(lo16(regs.edx), 0u);

    // Relative motion is counted as it comes, without the doubling: -5 reads as FFFBh and 1 as 1.
    mouse_move_relative(-5, 1);  // outside relative mode only the counters move
    EXPECT_EQ(read_position().y, 101);
    EXPECT_EQ(mouse.event_count, 1) << "only the absolute move";
    int33(0x000B);
    EXPECT_EQ(lo16(regs.ecx), 0xFFFBu);
    EXPECT_EQ(lo16(regs.edx), 1u);
}

TEST_F(mouse_test, press_and_release_counts_report_per_button) {
    move_to(100, 50);
    mouse_set_buttons(2);
    move_to(200, 60);
    mouse_set_buttons(0);
    // Reports where the button was last pressed, 100,50, not where the pointer is now. The release
    // at 200,60 has its own count and place under function 06h.
    int33(0x0005, 4);  // 4 mod 3: the right button
    EXPECT_EQ(lo16(regs.eax), 0u);
    EXPECT_EQ(lo16(regs.ebx), 1u);
    EXPECT_EQ(lo16(regs.ecx), 100u);
    EXPECT_EQ(lo16(regs.edx), 50u);
    int33(0x0005, 1);
    EXPECT_EQ(lo16(regs.ebx), 0u) << "cleared by the read";
    int33(0x0006, 1);
    EXPECT_EQ(lo16(regs.ebx), 1u);
    EXPECT_EQ(lo16(regs.ecx), 200u);
    EXPECT_EQ(lo16(regs.edx), 60u);
    int33(0x0005, 0);
    EXPECT_EQ(lo16(regs.ebx), 0u) << "the left button was never pressed";
}

TEST_F(mouse_test, version_accepted_functions_and_traces) {
    log_level = 2;
    log_capture log;
    int33(0x0024);
    EXPECT_EQ(lo16(regs.ebx), 0x0626u);
    EXPECT_EQ(lo16(regs.ecx), 0x0400u);
    int33(0x0001, 7, 8, 9);
    EXPECT_EQ(lo16(regs.eax), 0x0001u);
    int33(0x0003, 0x11, 0x22, 0x33);
    // A second call of the same function must leave no trace. Its registers are all 0, so its line
    // would differ from the first one and can be searched for.
    int33(0x0003);
    int33(0x001C, 4);
    install_handler(mouse_event_left_press);
    EXPECT_TRUE(log.contains("int 33h: first call of AX=0003 (BX=0011 CX=0022 DX=0033)"));
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         std::string("int 33h: first call of AX=0003 (BX=0000 CX=0000 DX=0000)")),
              0);
    EXPECT_TRUE(log.contains("int 33h AX=001c"));
    EXPECT_TRUE(log.contains("int 33h: event handler 0170:00401000 mask 0002"));
    move_to(330, 110);
    mouse_set_buttons(1);
    run_mouse_handler();
    EXPECT_TRUE(log.contains("mouse handler: events 02 buttons 1 at 330,110"));
}

// ---- the device lock -----------------------------------------------------------

TEST_F(mouse_test, events_from_the_window_reach_the_handler_whole_and_in_order) {
    install_handler(mouse_event_left_press | mouse_event_left_release);
    constexpr u32 clicks = 200;
    std::atomic<u32> handled{0};
    std::thread window([&] {
        // The window stays at most nine turns ahead of the handled count. A turn queues at most a
        // move and a button event, so about 18 events wait, below the 32 at which the oldest is
        // dropped.
        for (u32 i = 0; i < 2 * clicks; ++i) {
            while (i > handled.load() + 8) std::this_thread::yield();
            mouse_move_absolute(static_cast<i32>(i * 97 % 65536), static_cast<i32>(i * 31 % 65536));
            mouse_set_buttons(i % 2 == 0 ? 1 : 0);
            mouse_move_relative(1, 1);
        }
    });
    u32 mismatches = 0;
    for (u32 n = 0; n < 2 * clicks;) {
        int33(0x0003);
        int33(0x000B);
        // Returns 0 when no event in the mask is waiting; n then stays where it is and the same
        // event is expected on the next try.
        if (!run_mouse_handler()) {
            std::this_thread::yield();
            continue;
        }
        const mouse_handler_call& call = mouse_handler_calls[0];
        const bool press = n % 2 == 0;
        if (call.eax != (press ? mouse_event_left_press : mouse_event_left_release)) ++mismatches;
        if (call.ebx != (press ? 1u : 0u)) ++mismatches;
        // Sets the record back to empty, so the next call is again found at index 0.
        mouse_handler_call_count = 0;
        handled.store(++n);
    }
    window.join();
    EXPECT_EQ(mismatches, 0u);
}

// Every game-thread operation that touches what the window's input functions
// read or write must take the device lock: held elsewhere, it has to wait.
TEST_F(mouse_test, game_side_operations_wait_for_the_device_lock) {
    struct operation {
        const char* name;
        // Puts in place the event or scancode that run will consume. It cannot wait until the lock
        // is held, as the window's functions need that lock too. An empty function means there is
        // nothing to prepare.
        std::function<void()> prepare;  // runs before the lock is taken
        std::function<void()> run;
    } const operations[] = {
        {"reset 00h", nullptr, [] { int33(0x0000); }},
        {"reset 21h", nullptr, [] { int33(0x0021); }},
        {"position 03h", nullptr, [] { int33(0x0003); }},
        {"place 04h", nullptr, [] { int33(0x0004, 0, 5, 5); }},
        {"presses 05h", nullptr, [] { int33(0x0005); }},
        {"releases 06h", nullptr, [] { int33(0x0006); }},
        {"x range 07h", nullptr, [] { int33(0x0007, 0, 0, 100); }},
        {"y range 08h", nullptr, [] { int33(0x0008, 0, 0, 100); }},
        {"motion 0Bh", nullptr, [] { int33(0x000B); }},
        {"handler 0Ch", nullptr, [] { install_handler(mouse_event_left_press); }},
        {"handler 14h", nullptr,
         [] {
             regs.es = flat_code_selector;
             int33(0x0014, 0, mouse_event_left_press, test_mouse_handler_address);
         }},
        {"handler call", [] { mouse_set_buttons(1); }, [] { run_mouse_handler(); }},
        {"mouse state reset", nullptr, [] { reset_mouse_state(); }},
        {"keyboard reset", [] { queue_key_event(0x1E, 1); }, [] { reset_keyboard(); }},
        {"scancode take", [] { queue_key_event(0x1E, 1); }, [] { take_scancode(); }},
    };
    for (const operation& op : operations) {
        SCOPED_TRACE(op.name);
        // Some rows reset the driver and remove the handler, so each row installs it again, which
        // also empties the queue.
        install_handler(mouse_event_left_press);
        if (op.prepare) op.prepare();
        std::atomic<bool> done{false};
        lock_devices();
        std::thread game([&] {
            op.run();
            done.store(true);
        });
        // An operation that takes the lock cannot finish within this time however slow the machine
        // is, so the check does not fail by chance. One that skips the lock has 10 ms to show it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        while (!done.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        EXPECT_FALSE(done.load()) << "finished while another thread held the device lock";
        // The lock must go before the join, or the game thread would wait for it forever.
        unlock_devices();
        game.join();
        EXPECT_TRUE(done.load());
        mouse_set_buttons(0);
    }
    reset_keyboard();
}

}  // namespace
