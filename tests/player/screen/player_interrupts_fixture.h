#pragma once
// The player's test base with the emulated PC running on the fake clock (the
// real timer, keyboard controller, interrupt controllers and time slice), the
// DPMI host's pools and vectors fresh and interrupts allowed, and a record of
// the port writes with the interrupt flag at each.
#include <vector>

#include "host/core/memory_pools.h"
#include "host/core/ports.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/timed_game_fixture.h"

struct port_write {
    u16 port;
    u32 value;
    u8 interrupt_flag;
    bool operator==(const port_write&) const = default;
};

inline std::vector<port_write> recorded_port_writes;

class player_interrupts_fixture : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        start_interrupts_on_fake_clock(1000000);
        reset_vga();
        reset_sound();
        dpmi_memory_init();
        regs.if_ = 1;
        recorded_port_writes.clear();
        set_port_observer([](u32, u16 port, u32 value) { recorded_port_writes.push_back({port, value, regs.if_}); });
    }
    void TearDown() override {
        set_port_observer(nullptr);
        remove_fake_clock();
        player_fixture::TearDown();
    }
    // The writes to one port since the last clear.
    static std::vector<port_write> writes_to(u16 port) {
        std::vector<port_write> found;
        for (const port_write& w : recorded_port_writes)
            if (w.port == port) found.push_back(w);
        return found;
    }
};
