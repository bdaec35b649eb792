#pragma once
// The test base of the play-screen helpers: the game fixture with the real
// VGA, mouse driver and BIOS reached through rt_call_interrupt, on the fake
// clock (every reading moves it on, so retrace waits end); a double that
// counts the calls of a real function; and the 8x8 font and texts of the
// message bar.
#include <memory>
#include <string>
#include <vector>

#include "host/devices/vga_frame.h"
#include "tests/support/game_fixture.h"
#include "tests/support/runtime_doubles.h"

// The guest memory the snapshots of these tests watch: the game's code, data
// and stack (from 0x400000 to the stack top at 0x671200) and the test buffers
// below them.
constexpr u32 watched_first = 0x100000, watched_end = 0x700000;

class play_screen_fixture : public game_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The VGA in mode 13h with the default colours.
    static void set_mode_13h();

    call_interrupt_double interrupts;
};

// The team bars' jump table as the game's code holds it: the six bar bodies,
// slot by slot.
void plant_team_bar_jump_table();

// The frame the adapter shows now (fails the test when none is built).
std::unique_ptr<indexed_frame> shown_frame();

// A font sheet at font_8x8 in which the glyph of every code 32-91 is its own:
// pixel (x, y) of glyph c is font_pixel(c, x, y), below 0x80.
u8 font_pixel(u32 code, u32 x, u32 y);
void write_font();
// The 40 columns of the message line buffer read back as characters ('?'
// where a cell holds no glyph of the font).
std::string shown_text();
// A 40-column text: the string padded with spaces.
void write_text(u32 address, const std::string& text);
