/*
 * Replaces the platform's clock and sleep with globals the tests control. Recorded sleeps add up
 * but do not advance test_now, and TearDown removes both hooks after each test.
 */
#include "tests/host/devices/vga_test_support.h"

#include "host/shell/platform.h"

u64 test_now;
u32 test_sleep_count;
u64 test_slept_us;

namespace {
u64 read_test_clock() { return test_now; }
void record_sleep(u32 n) {
    ++test_sleep_count;
    test_slept_us += n;
}
}  // namespace

void install_test_clock() {
    test_now = 0;
    test_sleep_count = 0;
    test_slept_us = 0;
    set_test_clock(read_test_clock, record_sleep);
}

void vga_fixture::SetUp() {
    guest_fixture::SetUp();
    reset_vga();
}

void vga_fixture::TearDown() {
    set_test_clock(nullptr, nullptr);
    guest_fixture::TearDown();
}
