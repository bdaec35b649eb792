#pragma once
// The test base of the player's GUS driver: the player fixture with the
// emulated PC on the fake clock (interrupt controllers, DPMI host and its
// vectors fresh, the 8237 and sound reset), the test image's data (the driver's tables, texts and DMA channel records)
// and, for the tests that want one, the test GUS of the game's tests plugged
// in at base 240h, its DRAM not mirrored, its DMA on the 8237's channel 1
// and its interrupt on line 5; the ports in gus_driver_state as
// player_gus_init derives them.
#include <memory>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/game/sound/gus_card.h"
#include "tests/player/sound_cards/gus_port_words.h"
#include "tests/support/game_fixture.h"

constexpr u32 gus_base = 0x240;

class gus_fixture : public player_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The card, plugged in with the given memory (KB).
    gus_card& plug_card(u32 dram_kb = 1024);
    // A driver call with the registers given (EAX, EDX, EBX, ECX in that
    // order; the others keep their markers) and no stack arguments.
    void call(recompiled_fn fn);
    void call(recompiled_fn fn, u32 eax);
    void call(recompiled_fn fn, u32 eax, u32 edx);
    void call(recompiled_fn fn, u32 eax, u32 edx, u32 ebx);
    void call(recompiled_fn fn, u32 eax, u32 edx, u32 ebx, u32 ecx);
    // Every general register but ESP back to its marker.
    static void restore_markers();
    std::unique_ptr<gus_card> card;
};
