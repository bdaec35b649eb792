/*
 * Gives a test a hand-filled process record and clears the globals that the test programs'
 * handlers use, so no observation carries over. The base fixture is set up first and torn down
 * last, after the fake clock is removed.
 */
#include "tests/host/core/process_fixture.h"

#include "host/core/descriptors.h"
#include "tests/host/core/test_programs.h"
#include "tests/support/fake_clock.h"

void process_fixture::SetUp() {
    guest_fixture::SetUp();
    process.program = &test_program;
    process.memory = guest_memory_base;
    current_process = &process;
    reset_descriptor_table();
    observed = run_observation{};
    handler_seen = handler_observation{};
    chain_target = 0;
    nesting_target = 0;
    quit_in_busy_handler = false;
    start_interrupts_on_fake_clock(1000000);
    regs.cs = 0x170;
    regs.ss = regs.ds = 0x178;
    regs.esp = 0x500000;
    regs.if_ = 1;
}

void process_fixture::TearDown() {
    remove_fake_clock();
    guest_fixture::TearDown();
}
