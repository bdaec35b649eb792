#include "tests/host/core/process_fixture.h"

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/fake_clock.h"

void process_fixture::SetUp() {
    guest_fixture::SetUp();
    process.program = &test_program;
    process.memory = guest_memory_base;
    current_process = &process;
    reset_descriptor_table();
    reset_pit();
    reset_keyboard();
    pic = pic_state{};
    interrupt_depth = 0;
    set_interrupt_jump_depth(0);
    observed = run_observation{};
    handler_seen = handler_observation{};
    chain_target = 0;
    nesting_target = 0;
    quit_in_busy_handler = false;
    install_fake_clock(1000000);
    restart_time_slice_clocks();
    slice_clocks.pending_timer_interrupts = 0;
    slice_clocks.quick_calls = 0;
    regs.cs = 0x170;
    regs.ss = regs.ds = 0x178;
    regs.esp = 0x500000;
    regs.if_ = 1;
}

void process_fixture::TearDown() {
    remove_fake_clock();
    guest_fixture::TearDown();
}
