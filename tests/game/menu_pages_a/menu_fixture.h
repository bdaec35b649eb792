#pragma once
// The menu tests' base: the game fixture with a synthetic 10x10 menu font (a
// pattern of its own per glyph and bank, with see-through zero bytes), a
// patterned menu background and the font's further characters; pages start
// through the menu driver's own clear_menu_page. Pictures of menu_buffer go
// to PNG files for ImageMagick.
#include <memory>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/game_fixture.h"

// Glyph g of bank b: pixel (x, y) is 1 + g + 64 b where (x + 2 y + g) % 3 is 0,
// else 0 (see-through). Background pixel (x, y): 128 + (x + 3 y) % 96.
u8 font_pixel(u32 bank, u32 g, u32 x, u32 y);
u8 background_pixel(u32 x, u32 y);

// The font's further characters, glyphs 46..62 ('a' twice, at 0 and 5).
extern const char further_characters[18];
// The glyph of a capital (1..26) or a digit (34..42 for 1..9, 43 for 0); 0,
// the space's, for any other character.
u32 glyph_of(char c);

// Short texts of the tests' own at the addresses of the menu's texts (the
// game's own come with its data).
void write_menu_texts();

// The synthetic font, the patterned background, the font's further
// characters and the tests' menu texts written into guest memory.
void write_menu_font_and_texts();

// The 10 x 10 pixels at (x, y) of menu_buffer equal glyph g of a bank over
// the background.
bool shows_glyph(u32 x, u32 y, u32 bank, u32 g);

// The menu driver's clear_menu_page run for a test's start: highlight
// counts, hovered item and the editor state to 0, the background copied in;
// the registers as they were.
void clear_menu_page_as_driver();

class menu_fixture : public game_fixture {
protected:
    void SetUp() override;

    // Every general register but ESP back to its marker, for the next call.
    static void reset_markers();
    // One tick of a page handler: the game tick count, the mouse buttons and
    // the pointer a few pixels into an item (0: off every item), then the
    // handler with the registers at their markers, checked to keep them all.
    void run_handler(recompiled_fn handler, u32 tick, u32 item, u32 left, u32 right);

    // The item's record fields.
    static i32 item_left(u32 n);
    static i32 item_top(u32 n);
    static i32 item_width(u32 n);
    static u32 item_text(u32 n);
    static i32 highlight_count(u32 n);
    static bool shows_background(u32 x, u32 y, u32 width, u32 height);
};

// menu_buffer as a PNG of greys (index i shows as grey i); the path.
std::string write_menu_buffer_png(const std::string& folder);
// The font sheet (two banks, 320 x 20 each) and the background as PNGs.
std::string write_font_png(const std::string& folder);
std::string write_background_png(const std::string& folder);
