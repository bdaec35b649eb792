#pragma once
// A process of TEST.EXE made current on fresh guest memory without loading a
// file, for tests that call the interrupt and time-slice services directly
// and reach TEST.EXE's handlers through its entry table: fixed descriptors,
// the timer at its default rate, empty keyboard, interrupt controller and
// delivery state, the registers of a running program (ESP 500000h, IF = 1),
// the fake clock at 1 s and the time-slice clocks restarted there.
#include "host/core/process.h"
#include "tests/support/guest_fixture.h"

class process_fixture : public guest_fixture {
protected:
    process_record process{};

    void SetUp() override;
    void TearDown() override;
};
