/*
 * Puts the emulated devices in a known state around each play-screen test, and plants fonts, texts
 * and a jump table in guest memory or reads the screen and the message line back. The base fixture
 * is set up first and torn down last, with the fake clock in place only in between. Text has to be
 * drawn after write_font, or shown_text finds no glyph it knows.
 */
#include "tests/game/creatures_text/creatures_text_fixture.h"

#include "game/creatures_text/team_bars.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"

void play_screen_fixture::SetUp() {
    game_fixture::SetUp();
    reset_vga();
    reset_mouse_state();
    install_fake_clock(1000000);
    fake_clock_read_step = 7;
}

void play_screen_fixture::TearDown() {
    remove_fake_clock();
    reset_mouse_state();
    game_fixture::TearDown();
}

void play_screen_fixture::set_mode_13h() {
    vga_set_mode(0x13);
    load_default_dac();
}

std::unique_ptr<indexed_frame> shown_frame() {
    auto frame = std::make_unique<indexed_frame>();
    // ASSERT can't be used in a function that returns a value, so the frame is returned even when
    // a check fails.
    EXPECT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 200);
    return frame;
}

namespace {
// A font row holds the 60 glyphs side by side, 8 bytes each, which makes 480.
constexpr u32 font_stride = 480, message_stride = 640;
constexpr u32 first_code = 32, last_code = 91;
}  // namespace

u8 font_pixel(u32 code, u32 x, u32 y) {
    // The top left pixel is the code itself, which tells shown_text which glyph to compare the
    // cell with.
    return static_cast<u8>(x == 0 && y == 0 ? code : (code * 5 + x * 3 + y * 17) % 0x80);
}

void write_font() {
    for (u32 c = first_code; c <= last_code; ++c)
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 8; ++x)
                mem_write8(font_8x8::first + font_stride * y + 8 * (c - first_code) + x, font_pixel(c, x, y));
}

std::string shown_text() {
    std::string text;
    for (u32 column = 0; column < 40; ++column) {
        const u32 cell = message_line_buffer::first + 8 * column;
        const u32 code = mem_read8(cell);
        bool whole = code >= first_code && code <= last_code;
        for (u32 y = 0; y < 8 && whole; ++y)
            for (u32 x = 0; x < 8 && whole; ++x)
                whole = mem_read8(cell + message_stride * y + x) == font_pixel(code, x, y);
        text += whole ? static_cast<char>(code) : '?';
    }
    return text;
}

void write_text(u32 address, const std::string& text) {
    std::string line = text;
    line.resize(40, ' ');
    write_guest_bytes(address, line);
}

void plant_team_bar_jump_table() {
    const u32 bodies[6] = {team_bar_bodies::two_team_left, team_bar_bodies::two_team_right,
                           team_bar_bodies::upper_left,    team_bar_bodies::lower_left,
                           team_bar_bodies::upper_right,   team_bar_bodies::lower_right};
    for (u32 slot = 0; slot < 6; ++slot) mem_write32(team_bar_bodies::jump_table + 4 * slot, bodies[slot]);
}
