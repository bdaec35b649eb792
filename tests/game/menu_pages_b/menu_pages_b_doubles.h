#pragma once
// Doubles the page tests of game/menu_pages_b share.
#include "game/menu_pages_a/entries.h"
#include "tests/support/game_fixture.h"

// menu_hit_test answering `item` for the pointer, however often it is asked.
struct fixed_hit_test {
    u32 item = 0;
    recording_double calls{krnx::menu_hit_test, 0, [this](const recorded_call&) { regs.eax = regs.edx = item; }};
};
