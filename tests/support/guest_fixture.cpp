/*
 * Swaps in a zeroed block as guest memory and resets registers, budget and time slice before a
 * test, then releases the block after it.
 */
#include "tests/support/guest_fixture.h"

#include <cstdlib>

#include "host/core/process.h"
#include "host/core/time_slice.h"

void clear_time_slice_state() {
    restart_time_slice_clocks();
    slice_clocks.pending_timer_interrupts = 0;
    slice_clocks.quick_calls = 0;
    set_paused(0);
}

void allocate_guest_memory() {
    // Releases the block of an earlier call first, which would otherwise leak; free takes a null
    // pointer without effect.
    free_guest_memory();
    guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
    ASSERT_NE(guest_memory_base, nullptr);
}

void free_guest_memory() {
    std::free(guest_memory_base);
    guest_memory_base = nullptr;
}

void guest_fixture::SetUp() {
    allocate_guest_memory();
    regs = guest_registers{};
    cycle_budget = 1;
    current_process = nullptr;
    clear_time_slice_state();
}

void guest_fixture::TearDown() {
    current_process = nullptr;
    free_guest_memory();
}
