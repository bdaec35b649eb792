// The name entry over scripted keys: typing, erase, confirmation and the
// special names.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Runs the real put_key and name_entry on guest memory, with doubles on the drawing and on the
// round set-up calls that a confirmed name leads to. The doubles are held by pointer so that they
// go in after the base fixture is up and come off before it is taken down.
class name_entry_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        draw = std::make_unique<recording_double>(draw_text_line);
        reset = std::make_unique<recording_double>(reset_round_tables);
        setup = std::make_unique<recording_double>(setup_round);
        retries = std::make_unique<recording_double>(setup_round_with_retries);
        level = std::make_unique<recording_double>(check_level_file);
        // Slot n holds the text S followed by n + 1, so S1 is in slot 0 and the tests can pick a
        // special name by its number.
        for (u32 n = 0; n < special_names::count; ++n)
            write_guest_string(special_names::address[n], std::string("S").append(std::to_string(n + 1)));
        // Opened as the preview opens it.
        write_guest_bytes(landscape_name::first, "?             ", 14);
        mem_write32(turn_state_block::name_entry_active, 1);
    }
    void TearDown() override {
        draw.reset();
        reset.reset();
        setup.reset();
        retries.reset();
        level.reset();
        game_fixture::TearDown();
    }
    // Queues one character, passed in EAX, and runs name_entry once to take it. Code 0 stands for
    // a pass with nothing to read.
    void key(u8 c) {
        regs.eax = c;
        ASSERT_TRUE(call_guest(put_key));
        ASSERT_TRUE(call_guest(name_entry));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void type(const std::string& text) {
        for (char c : text) key(static_cast<u8>(c));
    }
    u32 cursor() { return mem_read32(turn_state_block::name_cursor); }
    // Read as signed because -1 is the value for a name that is not special.
    i32 special() { return static_cast<i32>(mem_read32(round_globals_block::special_landscape)); }

    std::unique_ptr<recording_double> draw, reset, setup, retries, level;
};

TEST_F(name_entry_test, ten_characters_at_most_and_erase_around_position_9) {
    type("ABCDEFGHIJ");
    EXPECT_EQ(cursor(), 10u);
    // The cursor stops at 10, so an eleventh character lands on position 9 again: K replaces J and
    // the length stays the same.
    type("K");
    EXPECT_EQ(cursor(), 10u);
    EXPECT_EQ(read_guest_string(landscape_name::first, 10), "ABCDEFGHIK");
    key(8);  // cursor 10: back to 9, position 9 blanked
    EXPECT_EQ(cursor(), 9u);
    EXPECT_EQ(read_guest_string(landscape_name::first, 10), "ABCDEFGHI ");
    type("Z");
    EXPECT_EQ(cursor(), 10u);
    // Typing leaves the cursor past the last character, and erasing from 10 blanks position 9 on
    // the way. The cursor is therefore set by hand to get position 9 with the Z still under it.
    mem_write32(turn_state_block::name_cursor, 9);
    key(8);  // cursor 9 over a character: blanked, cursor stays
    EXPECT_EQ(cursor(), 9u);
    EXPECT_EQ(read_guest_string(landscape_name::first, 10), "ABCDEFGHI ");
    key(8);  // cursor 9 over a space: back to 8
    EXPECT_EQ(cursor(), 8u);
    EXPECT_EQ(read_guest_string(landscape_name::first, 10), "ABCDEFGH  ");
    const u32 draws = draw->count();
    key('a');  // ignored: lower case
    key(0);    // no character waiting
    EXPECT_EQ(draw->count(), draws);
    key(1);
    EXPECT_EQ(draw->count(), draws + 1);
    EXPECT_EQ(draw->calls().back().registers.eax, 0x4542f9u);
    EXPECT_EQ(draw->calls().back().registers.edx, 0x4b6a50u);
    EXPECT_EQ(mem_read32(frame_globals_block::message_bar_position), 5120u);
    EXPECT_EQ(mem_read32(frame_globals_block::message_time), 100u);
    EXPECT_EQ(mem_read32(frame_globals_block::message_bar_state), 1u);
}

TEST_F(name_entry_test, confirming_the_opened_entry_gives_the_empty_name_and_seed_0) {
    // A seed other than 0 beforehand, so the 0 read afterwards must have been written by the
    // confirmation. The lone question mark of the opened entry does not count as a name.
    mem_write32(game_options_block::landscape_seed, 77);
    key(10);
    EXPECT_EQ(read_guest_string(landscape_name::first), "");
    EXPECT_EQ(mem_read32(game_options_block::landscape_seed), 0u);
    ASSERT_EQ(setup->count(), 1u);
    EXPECT_EQ(setup->calls()[0].registers.eax, 0u);
    EXPECT_EQ(reset->count(), 1u);
    EXPECT_EQ(retries->count(), 0u);
    EXPECT_EQ(mem_read32(turn_state_block::name_entry_active), 0u);
    EXPECT_EQ(mem_read32(turn_state_block::turn_countdown), 549u);
    EXPECT_EQ(mem_read32(turn_state_block::input_blocked), 1u);
}

TEST_F(name_entry_test, special_names_choose_scenery_sets_and_rule_out_12_to_15) {
    // S3, S5 and S13 give the number less 2. S11 gives 3 as S5 does, and special_name_word set to
    // 1 tells the two apart. A special name leaves a new landscape request and one level file
    // check; with the rule on, S13 gives -1 and goes through setup_round like a typed name.
    struct {
        u32 number, rule;
        i32 special;
        u32 special_word, setups, level_checks;
    } cases[] = {
        {3, 0, 1, 0, 0, 1},   {5, 0, 3, 0, 0, 1},   {11, 0, 3, 1, 0, 1},
        {13, 0, 11, 0, 0, 1}, {13, 1, -1, 0, 1, 0},  // an ordinary name under the
                                                     // rule
    };
    for (const auto& c : cases) {
        // The doubles count over the whole test, so each case compares the difference from here.
        const u32 setups = setup->count(), checks = level->count();
        mem_write32(game_options_block::special_name_word, 0);
        mem_write32(game_options_block::new_landscape_request, 0);
        mem_write32(settings_image::scenery_rule, c.rule);
        // A confirmation closes the entry, so it has to be opened again for each case, with the
        // cursor back at the start.
        mem_write32(turn_state_block::name_entry_active, 1);
        mem_write32(turn_state_block::name_cursor, 0);
        type(std::string("S").append(std::to_string(c.number)).append("\n"));
        EXPECT_EQ(special(), c.special) << c.number;
        EXPECT_EQ(mem_read32(game_options_block::special_name_word), c.special_word) << c.number;
        EXPECT_EQ(setup->count() - setups, c.setups) << c.number;
        EXPECT_EQ(level->count() - checks, c.level_checks) << c.number;
        EXPECT_EQ(mem_read32(game_options_block::new_landscape_request), c.setups == 0 ? 1u : 0u) << c.number;
    }
}

TEST_F(name_entry_test, special_name_17_brings_back_14_bytes_of_the_kept_name) {
    write_guest_bytes(play_screen_words::saved_landscape_name, "12345\0      ", 12);
    // Stored low byte first, so the copy ends in 0x41, 0x42. These bytes show that 14 are copied
    // although the kept name fills just 12.
    mem_write16(frame_globals_block::first,
                0x4241);  // the two bytes after the kept name
    type("S17\n");
    EXPECT_EQ(read_guest_string(landscape_name::first), "12345");
    EXPECT_EQ(read_guest_bytes(landscape_name::first + 12, 2), (std::vector<u8>{0x41, 0x42}));
    u32 h = 0;
    // The seed is the old value rotated left by 3, then XORed with the character: 1 gives 0x31, 2
    // gives 0x188 ^ 0x32 = 0x1BA, 3 gives 0xDD0 ^ 0x33 = 0xDE3. It stops at the zero byte after
    // 12345.
    for (char c : std::string("12345")) h = ((h << 3) | (h >> 29)) ^ static_cast<u8>(c);
    EXPECT_EQ(mem_read32(game_options_block::landscape_seed), h);
    ASSERT_EQ(setup->count(), 1u);
    EXPECT_EQ(setup->calls()[0].registers.eax, h);
}

TEST_F(name_entry_test, clearing_the_copy_writes_14_spaces) {
    write_guest_string(landscape_name::copy, "ABCDEFGHIJKLMN");
    guest_memory_snapshot snapshot(0x400000,
                                   0x700000);  // the game's image and data
    ASSERT_TRUE(call_guest(clear_landscape_name_copy));
    EXPECT_TRUE(preserved({reg_edx}));
    // Reading back exactly 14 spaces also shows that the zero byte ending the text is still in
    // place.
    EXPECT_EQ(read_guest_string(landscape_name::copy), std::string(14, ' '));
    EXPECT_EQ(snapshot.writes_outside({{landscape_name::copy, 14}, {regs.esp - 16, 16}}), "");
}

}  // namespace
