/*
 * Builds the machine a GUS driver test runs on and passes register arguments into guest calls.
 * SetUp works from the base fixture up to the port words, and TearDown goes the other way; no card
 * is present until plug_card. The call overloads chain, each setting one register and handing on
 * to the shorter one, down to the one that expects the guest call to succeed.
 */
#include "tests/player/sound_cards/gus_fixture.h"

#include "host/core/guest.h"
#include "host/core/memory_pools.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/player_image.h"

void gus_fixture::SetUp() {
    player_fixture::SetUp();
    start_interrupts_on_fake_clock(1000000);
    reset_vga();
    reset_sound();
    dpmi_memory_init();
    write_player_image_data();
    set_gus_ports(gus_base);
}

void gus_fixture::TearDown() {
    card.reset();
    remove_fake_clock();
    player_fixture::TearDown();
}

gus_card& gus_fixture::plug_card(u32 dram_kb) {
    // The old card goes before the new one is built, so two cards never exist at the same base.
    card.reset();
    card = std::make_unique<gus_card>(gus_base, dram_kb);
    card->dram_mirrors = false;
    return *card;
}

void gus_fixture::call(recompiled_fn fn) { EXPECT_TRUE(call_guest(fn)); }
void gus_fixture::call(recompiled_fn fn, u32 eax) {
    regs.eax = eax;
    call(fn);
}
void gus_fixture::call(recompiled_fn fn, u32 eax, u32 edx) {
    regs.edx = edx;
    call(fn, eax);
}
void gus_fixture::call(recompiled_fn fn, u32 eax, u32 edx, u32 ebx) {
    regs.ebx = ebx;
    call(fn, eax, edx);
}
void gus_fixture::call(recompiled_fn fn, u32 eax, u32 edx, u32 ebx, u32 ecx) {
    regs.ecx = ecx;
    call(fn, eax, edx, ebx);
}

void gus_fixture::restore_markers() { reset_register_markers(); }
