#pragma once
// A stand-in for the player's Sound Blaster driver on the real DSP and DMA
// models: what player_sb_init and the driver's interrupt do, for the tests
// that hear a mixer device through the card.
#include <string>
#include <vector>

#include "host/core/types.h"

struct test_sb_card {
    static constexpr u32 half_bytes = 1024;
    u32 dma_buffer = 0;  // two halves inside one 64 KB page
    u32 next_half = 0;
    u32 refills = 0;

    // player_sb_init: the DSP reset, the rate's time constant, both halves
    // of silence, channel 1 auto-initialised over them and the DSP's
    // auto-initialised output of half-buffer blocks. EAX = the rate in use.
    void start(u32 rate);
    // A block's end, when the DSP has one pending: acknowledged and the half
    // just played refilled.
    void serve_interrupt();
    // The DSP acknowledged and the half just played refilled through the
    // stream's routine (0x80 without one).
    void acknowledge_and_refill();
};

// The note sox hears in mono frames at the ring's rate, written as a WAV
// file into the folder: its rough frequency, which follows the signal's
// slope, taken below 1 kHz so that the steps of the held samples do not
// raise it. 0 when sox fails.
double low_note_frequency(const std::string& folder, const std::vector<i16>& frames);
