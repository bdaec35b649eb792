#pragma once
// The Sound Blaster driver's test base: the player on the emulated PC with
// the fake clock (real interrupt controllers, time slice, 8237 and DSP
// model, DPMI pools and DOS vectors) and the test image's data, with the
// DSP bytes and the DAC writes taken from the record of port writes.
#include <vector>

#include "host/core/types.h"
#include "player/sound_cards/sb_capability_set.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"

class player_sb_driver_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        write_player_image_data();
    }
    // The bytes written to the DSP of the card at 220h since the last clear.
    static std::vector<u32> dsp_bytes() {
        std::vector<u32> bytes;
        for (const port_write& w : writes_to(0x22C)) bytes.push_back(w.value);
        return bytes;
    }
    // The general registers back at their markers, for a next call.
    static void mark_registers() { reset_register_markers(); }
    // The case that major version 2 (the machine's card) takes.
    static void use_version_case(u32 code) { mem_write32(sb_capability_set::jump_table + 4 * 2, code); }
};

// The two cases the machine's card can be given.
inline constexpr u32 auto_initialised_case = sb_capability_set::cases[2].code;
inline constexpr u32 single_cycle_case = sb_capability_set::cases[1].code;
