#pragma once
// A fresh guest machine for a test: zeroed guest memory made current, cleared
// registers, the cycle budget at its start value, no current process.
#include <gtest/gtest.h>

#include "host/core/guest.h"

class guest_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The time slice as before any program ran: its clocks restarted at the
// clock's reading, no timer interrupt pending, no quick calls counted, not
// paused. A run of the slice on clocks never started (a test's back-edge, say)
// leaves up to eight timer interrupts pending, which a program's start does
// not clear; every fixture that starts the guest or a program's run starts here.
void clear_time_slice_state();

// Allocates zeroed guest memory (64 MiB + 16) and makes it current.
void allocate_guest_memory();
void free_guest_memory();
