#pragma once
// A sound file's bytes behind rt_fread for the GUS sample tests: each read
// of one item takes the next bytes of the file, a read past its end gives
// 0; the 4-bit delta expansion of the sound system, from a delta table of
// the tests; and the card's memory of 1 MB.
#include <vector>

#include "tests/player/sound_cards/gus_fixture.h"

constexpr u32 sound_stream = 0x00500000;  // the stream's address as rt_fread sees it

class gus_samples_fixture : public gus_fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The delta of each 4-bit code.
    static constexpr i8 deltas[16] = {0, 1, 2, 4, 8, 16, 32, 64, -128, -64, -32, -16, -8, -4, -2, -1};
    // The samples the expansion gives for packed bytes, from a running 0.
    static std::vector<u8> expand(const std::vector<u8>& packed, u32 samples);

    std::vector<u8> file;
    u32 position = 0;
    std::vector<u32> read_sizes;
    std::unique_ptr<recording_double> fread;
    std::unique_ptr<recording_double> decode;
};
