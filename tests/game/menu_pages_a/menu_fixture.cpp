/*
 * Fills guest memory with test patterns whose pixel values can be worked out again from bank,
 * glyph and position, so the checks need no stored pictures. SetUp writes the font, background,
 * character table and texts; clear_menu_page_as_driver copies that background into menu_buffer, so
 * it has to run afterwards. The shows_ functions recompute the patterns and compare them with
 * menu_buffer byte by byte, so a change to font_pixel or background_pixel moves the written data
 * and the expected data together. The PNG writers dump the same memory for comparison as pictures.
 */
#include "tests/game/menu_pages_a/menu_fixture.h"

#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"
#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"

using namespace krnx;

// Seventeen characters and the terminating zero fill the array. A character's glyph is 46 plus its
// position, so '/' at position 11 is glyph 57.
const char further_characters[18] = "a.,!?a-:'()/+%*#&";

// The added 1 keeps a set pixel from being 0, which would count as see-through. The largest value,
// glyph 63 of bank 1, is 1 + 63 + 64 = 128 and fits the byte. The bank changes the values but not
// which pixels are set.
u8 font_pixel(u32 bank, u32 g, u32 x, u32 y) {
    return (x + 2 * y + g) % 3 == 0 ? static_cast<u8>(1 + g + 64 * bank) : 0;
}

// Values run from 128 to 223. The pattern repeats every 96 columns and, since 3 * 32 = 96, every
// 32 rows, so a shift by exactly that much would go unnoticed.
u8 background_pixel(u32 x, u32 y) { return static_cast<u8>(128 + (x + 3 * y) % 96); }

u32 glyph_of(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<u32>(c - 'A' + 1);
    // '0' needs its own line because its glyph comes after the one for '9', not before the one for
    // '1'.
    if (c == '0') return 43;
    if (c >= '1' && c <= '9') return static_cast<u32>(c - '1' + 34);
    return 0;
}

void write_menu_texts() {
    namespace tx = menu_texts;
    const struct {
        u32 address;
        const char* text;
    } texts[] = {
        {tx::placeholder, "--"},
        {tx::answer_yes, "YES"},
        {tx::answer_no, "NO"},
        {tx::back, "BACK"},
        {tx::other_half, "MORE"},
        {tx::page_1_title_0, "KRANX"},
        {tx::page_1_title_12, "MEDLEY"},
        {tx::page_1_title_24, "MENU"},
        {tx::page_1_play, "PLAY"},
        {tx::page_1_teams, "TEAMS"},
        {tx::page_1_quit, "QUIT"},
        {tx::page_1_options, "OPTIONS"},
        {tx::page_1_item_5, "INFO"},
        {tx::page_1_item_6, "RANKING"},
        {tx::page_1_scenario, "SCENARIO"},
        {tx::page_1_item_8, "RESULTS"},
        {tx::page_2_title, "QUIT?"},
        {tx::page_10_scenario_title, "SCENARIO"},
        {tx::page_10_title, "MATCH"},
        {tx::page_10_heading, "TEAM P W"},
        {tx::page_10_start, "GO"},
        {tx::page_10_record_on, "REC ON"},
        {tx::page_10_record_off, "REC OFF"},
        {tx::page_10_first_half, "BACK"},
        {tx::editor_hint, "NAME IN USE"},
        {tx::editor_previous, "PREV"},
        {tx::editor_next, "NEXT"},
        {tx::editor_clear, "CLEAR"},
        {tx::page_15_title, "CLEAR TEAM?"},
        {tx::page_40_title, "FILES"},
        {tx::page_40_back_one, "UP"},
        {tx::page_40_kind_1_label, "LEVELS"},
        {tx::page_40_kind_0_label, "BANKS"},
        {tx::page_12_title, "SETTINGS"},
        {tx::read_mode, "rb"},
    };
    for (const auto& t : texts) write_guest_string(t.address, t.text);
}

void clear_menu_page_as_driver() {
    // The registers are put back so that a test's later register checks don't see what this call
    // changed.
    const guest_registers kept = regs;
    ASSERT_TRUE(call_guest(krnx::clear_menu_page));
    regs = kept;
}

void write_menu_font_and_texts() {
    for (u32 bank = 0; bank < 2; ++bank)
        for (u32 g = 0; g < 64; ++g)
            for (u32 y = 0; y < 10; ++y)
                for (u32 x = 0; x < 10; ++x)
                    mem_write8(menu_font::glyph(bank, g) + 320 * y + x, font_pixel(bank, g, x, y));
    for (u32 y = 0; y < menu_background::height; ++y)
        for (u32 x = 0; x < menu_background::width; ++x) mem_write8(menu_background::at(x, y), background_pixel(x, y));
    write_guest_bytes(glyph_char_table::first, further_characters, glyph_char_table::size);
    write_menu_texts();
}

void menu_fixture::SetUp() {
    game_fixture::SetUp();
    write_menu_font_and_texts();
}

void menu_fixture::reset_markers() { reset_register_markers(); }

void menu_fixture::run_handler(recompiled_fn handler, u32 tick, u32 item, u32 left, u32 right) {
    mem_write32(turn_state_block::game_tick_count, tick);
    mem_write32(frame_globals_block::mouse_left_button, left);
    mem_write32(frame_globals_block::mouse_right, right);
    // Three pixels in clears the border, which the hit test leaves out: an item with left 145 gets
    // pointer_x 148. The item's record is read here, so the item must be registered before the
    // call.
    mem_write32(menu_state_block::pointer_x, item ? static_cast<u32>(item_left(item) + 3) : 1);
    mem_write32(menu_state_block::pointer_y, item ? static_cast<u32>(item_top(item) + 3) : 1);
    // The markers go in last, right before the call, as the check below compares the registers
    // with them. eax is left out of that check.
    reset_markers();
    ASSERT_TRUE(call_guest(handler));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

i32 menu_fixture::item_left(u32 n) {
    return static_cast<i32>(mem_read32(menu_item_entry::at(n) + menu_item_entry::left));
}
i32 menu_fixture::item_top(u32 n) {
    return static_cast<i32>(mem_read32(menu_item_entry::at(n) + menu_item_entry::top));
}
i32 menu_fixture::item_width(u32 n) {
    return static_cast<i32>(mem_read32(menu_item_entry::at(n) + menu_item_entry::width));
}
u32 menu_fixture::item_text(u32 n) { return mem_read32(menu_item_entry::at(n) + menu_item_entry::text); }
i32 menu_fixture::highlight_count(u32 n) {
    return static_cast<i32>(mem_read32(menu_items::item_highlight_counts + 4 * n));
}

bool shows_glyph(u32 x, u32 y, u32 bank, u32 g) {
    for (u32 j = 0; j < 10; ++j)
        for (u32 i = 0; i < 10; ++i) {
            const u8 f = font_pixel(bank, g, i, j);
            // A see-through pixel must show the background of its own position, so the check also
            // fails when remains of another text lie under the glyph.
            if (mem_read8(menu_buffer::at(x + i, y + j)) != (f != 0 ? f : background_pixel(x + i, y + j))) return false;
        }
    return true;
}

bool menu_fixture::shows_background(u32 x, u32 y, u32 width, u32 height) {
    for (u32 j = 0; j < height; ++j)
        for (u32 i = 0; i < width; ++i)
            if (mem_read8(menu_buffer::at(x + i, y + j)) != background_pixel(x + i, y + j)) return false;
    return true;
}

namespace {

std::string write_grey_png(const std::string& path, u32 first, u32 width, u32 height) {
    std::vector<u32> pixels(width * height);
    for (u32 i = 0; i < pixels.size(); ++i) {
        const u32 v = mem_read8(first + i);
        // The byte is repeated in the three colour channels: 0x41 becomes 0x414141.
        pixels[i] = v << 16 | v << 8 | v;
    }
    // An empty string reports a failed write, and callers have to test for it before using the
    // path.
    return write_png(path, pixels.data(), static_cast<i32>(width), static_cast<i32>(height)) ? path : "";
}

}  // namespace

std::string write_menu_buffer_png(const std::string& folder) {
    return write_grey_png(folder + "/menu_buffer.png", menu_buffer::first, menu_buffer::width, menu_buffer::height);
}
std::string write_font_png(const std::string& folder) {
    return write_grey_png(folder + "/font.png", menu_font::first, 320, 40);
}
std::string write_background_png(const std::string& folder) {
    return write_grey_png(folder + "/background.png", menu_background::first, menu_background::width,
                          menu_background::height);
}
