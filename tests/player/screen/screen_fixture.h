#pragma once
// The test base of the player's screen routines: the codec's fixture (frame
// buffers, tables) with the real VGA as at a run's start, the fake clock
// moving on at every reading so that the status waits end, every port write
// recorded byte by byte, and doubles for the interrupt pair beneath the
// display start write (cli and sti, as the real pair does).
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/types.h"
#include "player/screen/entries.h"
#include "tests/player/codec/codec_fixture.h"
#include "tests/support/runtime_doubles.h"

// One byte written to a port, with the interrupt flag at that moment. A
// 16-bit write is recorded as its two bytes, to the port and the next one.
struct screen_port_write {
    u16 port;
    u8 value;
    u8 interrupt_flag;
    bool operator==(const screen_port_write&) const = default;
};

class screen_fixture : public codec_fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mode 13h through the real BIOS, as the player's start leaves it.
    void set_mode_13h();
    // The port writes so far, and those to one port only.
    std::vector<screen_port_write> writes_to(u16 port) const;
    std::vector<u8> values_to(u16 port) const;
    static std::vector<screen_port_write>& port_writes();
    // The bytes below the caller's stack that a routine's pushes may change.
    guest_range stack_below() const { return {program_.initial_esp - 128, 128}; }

    recording_double disable_interrupts_{zuzi::player_disable_interrupts, 0, [](const recorded_call&) { cli(); }};
    recording_double enable_interrupts_{zuzi::player_enable_interrupts, 0, [](const recorded_call&) { sti(); }};
    static constexpr u64 clock_step_us = 7;
};

// The register (low byte) and value (high byte) pairs sent to an indexed
// port pair such as 3D4h/3D5h, in order.
std::vector<u32> index_value_pairs(const std::vector<screen_port_write>& writes, u16 index_port);
