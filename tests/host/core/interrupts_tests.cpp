// Software interrupts, delivery to the program's handlers, chaining to the
// host's default handlers and the vectors, with TEST.EXE's handlers.
#include <gtest/gtest.h>

#include "host/core/interrupts.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "tests/host/core/process_fixture.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

class interrupts_test : public process_fixture {
protected:
    // The flag bytes of the interrupted code, as the tests set them.
    void set_interrupted_flags() {
        regs.cf = 1;
        regs.zf = 0;
        regs.sf = 1;
        regs.of = 1;
        regs.pf = 0;
        regs.af = 1;
        regs.df = 1;
        regs.if_ = 1;
    }
    void expect_interrupted_flags() {
        EXPECT_EQ(regs.cf, 1);
        EXPECT_EQ(regs.zf, 0);
        EXPECT_EQ(regs.sf, 1);
        EXPECT_EQ(regs.of, 1);
        EXPECT_EQ(regs.pf, 0);
        EXPECT_EQ(regs.af, 1);
        EXPECT_EQ(regs.df, 1);
        EXPECT_EQ(regs.if_, 1);
    }
};

TEST_F(interrupts_test, the_host_serves_its_interrupts_even_when_hooked_others_go_to_the_vector) {
    process.vectors[0x21] = test_timer_handler_address;
    exit_code = 7;
    regs.eax = 0x4D00;
    soft_int(0x21);
    EXPECT_EQ(regs.eax, 7u) << "DOS answered 4Dh";
    EXPECT_EQ(observed.timer_calls, 0u);

    // A hooked vector the host does not serve gets a delivery; the handler's iret balances the stack.
    process.vectors[0x60] = test_timer_handler_address;
    regs.cf = 1;
    soft_int(0x60);
    EXPECT_EQ(observed.timer_calls, 1u);
    EXPECT_EQ(regs.esp, 0x500000u);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(interrupts_test, an_unhooked_software_interrupt_is_logged_and_sets_cf) {
    log_capture log;
    regs.eax = 0x12345678;
    regs.cf = 0;
    soft_int(0x60);
    EXPECT_EQ(regs.cf, 1);
    EXPECT_EQ(regs.esp, 0x500000u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"unhandled software interrupt 60 (eax=12345678)"}));
}

TEST_F(interrupts_test, vectors_hand_out_markers_for_unhooked_entries_and_take_them_back) {
    struct {
        u8 vector;
        u32 stored;  // what set_pm_vector is given
        u32 kept;    // what the process keeps
        u32 handed;  // what get_vector_or_marker returns afterwards
    } const cases[] = {
        {0x08, 0xFFFFFE08, 0, 0xFFFFFE08},  // the default put back
        {0x09, 0x401200, 0x401200, 0x401200},
        {0x09, 0xFFFFFEFF, 0, 0xFFFFFE09},  // any marker stores 0
        {0x31, 0xFFFFFE00, 0, 0xFFFFFE31},
        {0xFF, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00},  // just above the markers: a handler address
        {0x00, 0xFFFFFDFF, 0xFFFFFDFF, 0xFFFFFDFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_vector_or_marker(c.vector), 0xFFFFFE00u + c.vector);
        EXPECT_EQ(set_pm_vector(c.vector, c.stored), c.vector);
        EXPECT_EQ(get_pm_vector(c.vector), c.kept) << std::hex << c.stored;
        EXPECT_EQ(get_vector_or_marker(c.vector), c.handed) << std::hex << c.stored;
        set_pm_vector(c.vector, 0);
    }

    // Without a process: markers only, and stores are dropped.
    process.vectors[0x08] = 0x401200;
    current_process = nullptr;
    EXPECT_EQ(get_pm_vector(0x08), 0u);
    EXPECT_EQ(get_vector_or_marker(0x08), 0xFFFFFE08u);
    EXPECT_EQ(set_pm_vector(0x08, 0x401210), 0x08);
    EXPECT_EQ(process.vectors[0x08], 0x401200u);
}

TEST_F(interrupts_test, handlers_chaining_to_the_default_end_and_return_to_the_time_slice) {
    // The timer chains to the saved default of 08h (which does nothing) and the
    // time slice goes on to the keyboard; the keyboard handler chains to the
    // default of 09h, which puts the scancode into the BIOS key buffer.
    struct {
        u8 vector;
        u64 clock_step;
    } const cases[] = {{0x08, 60000}, {0x09, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vector);
        handler_seen = handler_observation{};
        reset_keyboard();
        process.vectors[0x08] = process.vectors[0x09] = 0;
        chain_target = get_vector_or_marker(c.vector);
        set_pm_vector(c.vector, test_chaining_handler_address);
        restart_time_slice_clocks();
        fake_clock_now += c.clock_step;
        queue_key_event(0x1E, 1);
        set_interrupted_flags();
        regs.esp = 0x500000;

        time_slice();
        EXPECT_EQ(handler_seen.calls, 1u);
        EXPECT_EQ(handler_seen.ran_past_chain, 0u) << "the chain ended the handler";
        EXPECT_EQ(regs.esp, 0x500000u);
        expect_interrupted_flags();
        EXPECT_EQ(interrupt_depth, 0);
        EXPECT_EQ(interrupt_jump_depth(), 0u);
        u16 word = 0;
        ASSERT_EQ(bios_peek_key(word), 1);
        EXPECT_EQ(word, 0x1E61);
        if (c.vector == 0x09) {
            EXPECT_EQ(handler_seen.port60, 0x1E);
        }
    }
}

TEST_F(interrupts_test, far_calls_of_saved_vectors_run_the_default_and_come_back) {
    struct {
        const char* what;
        u32 target;
        u32 eax;  // before the call
        u32 eax_after;
        u32 timer_calls;  // of TEST.EXE's timer handler
        u16 bios_word;    // 0: the key buffer stays empty
    } const cases[] = {
        {"default int 9", 0xFFFFFE09, 0, 0, 0, 0x1E61},
        {"default timer", 0xFFFFFE08, 0, 0, 0, 0},
        {"default int 21h", 0xFFFFFE21, 0x4D00, 9, 0, 0},
        {"a handler of the program", test_timer_handler_address, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler_seen = handler_observation{};
        observed.timer_calls = 0;
        reset_keyboard();
        queue_key_event(0x1E, 1);
        ASSERT_EQ(take_scancode(), 1);  // in the latch, as for a keyboard interrupt
        exit_code = 9;
        chain_target = c.target;
        regs.eax = c.eax;
        regs.esp = 0x500000;
        set_interrupted_flags();

        deliver_int(test_calling_handler_address);
        EXPECT_EQ(handler_seen.returned_from_call, 1u);
        EXPECT_EQ(handler_seen.port60, 0x1E);
        EXPECT_EQ(regs.eax, c.eax_after);
        EXPECT_EQ(observed.timer_calls, c.timer_calls);
        EXPECT_EQ(regs.esp, 0x500000u);
        expect_interrupted_flags();
        u16 word = 0;
        EXPECT_EQ(bios_peek_key(word), c.bios_word ? 1 : 0);
        if (c.bios_word) {
            EXPECT_EQ(word, c.bios_word);
        }
    }
}

TEST_F(interrupts_test, thirty_two_nested_deliveries_are_allowed) {
    nesting_target = 32;
    deliver_int(test_nesting_handler_address);
    EXPECT_EQ(handler_seen.calls, 32u);
    EXPECT_EQ(handler_seen.deepest_jump_points, 32u);
    EXPECT_EQ(interrupt_jump_depth(), 0u);
    EXPECT_EQ(regs.esp, 0x500000u);
    EXPECT_EQ(regs.if_, 1);
}

TEST_F(interrupts_test, the_thirty_third_nested_delivery_is_fatal) {
    nesting_target = 33;
    EXPECT_EXIT(deliver_int(test_nesting_handler_address), ::testing::ExitedWithCode(3),
                "interrupts nested too deeply");
}

TEST_F(interrupts_test, a_delivery_pushes_flags_cs_and_the_return_marker_and_clears_if) {
    regs.esp = 0x500000;
    set_interrupted_flags();
    const u32 image = pushf_value();
    // A handler that looks at its frame and returns without iret, so the frame stays.
    static u32 frame[3];
    static u8 if_inside;
    static recompiled_fn look = [] {
        for (u32 i = 0; i < 3; ++i) frame[i] = mem_read32(regs.esp + 4 * i);
        if_inside = regs.if_;
    };
    function_double seen(test_timer_handler, look);
    deliver_int(test_timer_handler_address);
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(frame[1], 0x170u);
    EXPECT_EQ(frame[2], image);
    EXPECT_EQ(if_inside, 0);
    EXPECT_EQ(regs.esp, 0x500000u - 12);
}

TEST_F(interrupts_test, a_chain_to_a_default_outside_any_delivery_is_fatal) {
    push32(pushf_value());
    push32(0x170);
    push32(0);
    push32(0x170);
    push32(0xFFFFFE08);
    EXPECT_EXIT(far_return(0), ::testing::ExitedWithCode(3),
                "chain to the default handler of int 08 outside an interrupt");
}

}  // namespace
