// The landscape preview over scripted game ticks: the name entry opened with
// Space and fed through the key queue, the countdown and the round start, the
// retrying set-up and the quips.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Each byte is XORed into the hash after a rotation left by 3 bits. "ABC" gives 0x41, then 0x208 ^
// 0x42 = 0x24A, then 0x1250 ^ 0x43 = 0x1213. The unsigned loop variable keeps bytes from 0x80 up
// from being sign-extended into the upper bits.
u32 name_hash(const std::string& name) {
    u32 h = 0;
    for (unsigned char c : name) h = ((h << 3) | (h >> 29)) ^ c;
    return h;
}

// The callees of the preview and the name entry from other Parts, as doubles;
// the random stream, the hash, the key queue, strcmp and the clock freeze are
// the real ones.
class preview_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The order of this list matters: the quip test reaches post_message as quiet[8], so a new
        // slot belongs at the end.
        for (recompiled_fn* slot :
             {&draw_text_line, &show_message_at_once, &reset_round_tables, &cd_get_volume, &fade_cd_volume, &cd_halt,
              &draw_frame, &start_crossfade, &post_message, &data_file_exists})
            quiet.push_back(std::make_unique<recording_double>(*slot));
        // The flag is read at each call through the captured fixture, so a test can switch between
        // success and failure without replacing the double.
        setup = std::make_unique<recording_double>(setup_round, 0, [this](const recorded_call&) {
            mem_write32(round_globals_block::placement_failed, placement_fails ? 1 : 0);
        });
        music = std::make_unique<recording_double>(play_music);
        // Every special name gets a distinct text, so a typed name such as "ABC" matches none of
        // them and takes the path of an ordinary name.
        for (u32 n = 0; n < special_names::count; ++n)
            write_guest_string(special_names::address[n], "SPECIAL" + std::to_string(n + 1));
        mem_write32(game_options_block::picture_number, static_cast<u32>(-1));
        // The turn length comes back as turn_countdown when the round starts, which is where the
        // countdown test looks for 1500.
        mem_write32(turn_state_block::turn_length, 1500);
        mem_write32(frame_globals_block::scenery_set, 5);
    }
    void TearDown() override {
        setup.reset();
        music.reset();
        quiet.clear();
        game_fixture::TearDown();
    }
    // One game tick as game_tick runs the two: the preview, then the entry.
    void tick() {
        // A failed ASSERT leaves only this helper, not the calling test. Because the preview runs
        // before the entry, what the entry changes in one tick reaches the preview in the next.
        ASSERT_TRUE(call_guest(run_landscape_preview));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_TRUE(call_guest(name_entry));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The keys only queue up here. The entry takes one per tick, with the newline as Enter, so
    // "ABC\n" needs four ticks after the call.
    void type(const std::string& keys) {
        for (char c : keys) {
            regs.eax = static_cast<u8>(c);
            ASSERT_TRUE(call_guest(put_key));
        }
    }
    // The game start as game_tick passes it on.
    void start_game() {
        mem_write32(game_options_block::round_start_request, 1);
        mem_write32(game_options_block::preview_countdown, 1);
        mem_write32(frame_globals_block::mouse_right, 1);
    }
    i32 countdown() { return static_cast<i32>(mem_read32(game_options_block::preview_countdown)); }

    std::vector<std::unique_ptr<recording_double>> quiet;
    std::unique_ptr<recording_double> setup, music;
    bool placement_fails = false;
};

TEST_F(preview_test, space_abc_enter_seeds_the_landscape_with_the_hash_of_abc) {
    start_game();
    tick();  // the first landscape from the forced right button
    ASSERT_EQ(setup->count(), 1u);
    // The request with a countdown of 1 starts a run of 549 ticks, and this first tick has already
    // used one of them.
    EXPECT_EQ(countdown(), 548);
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
    tick();
    // The snapshot holds the state of the key, not a press, so Space has to be released by hand
    // before the letters are typed.
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
    EXPECT_EQ(mem_read32(turn_state_block::name_entry_active), 1u);
    // The opened entry shows its cursor in the first column and blanks the rest of the
    // 14-character field.
    EXPECT_EQ(read_guest_string(landscape_name::first, 14), "?             ");
    type("ABC\n");
    for (int n = 0; n < 3; ++n) tick();
    EXPECT_EQ(read_guest_string(landscape_name::first, 3), "ABC");
    EXPECT_EQ(countdown(), 549) << "held while the name is typed";
    tick();  // Enter
    EXPECT_EQ(mem_read32(turn_state_block::name_entry_active), 0u);
    ASSERT_EQ(setup->count(), 2u) << "one set-up from the name";
    EXPECT_EQ(setup->calls()[1].registers.eax, name_hash("ABC"));
    // The return address shows that the name entry itself made this set-up, not the preview on a
    // right click.
    EXPECT_EQ(setup->calls()[1].return_address, name_entry_address);
    EXPECT_EQ(mem_read32(game_options_block::landscape_seed), name_hash("ABC"));
    EXPECT_EQ(read_guest_string(landscape_name::copy), "ABC");
    EXPECT_EQ(mem_read32(game_options_block::setup_word), 0u);
    EXPECT_EQ(mem_read32(turn_state_block::turn_countdown), 549u);
    EXPECT_EQ(mem_read32(frame_globals_block::message_time), 100u);
}

// Each set-up of the round's creatures from a name makes the turn
// statistics' first check again: the creature records the tracker last
// counted (creature 5 followed) are no longer the round's.
TEST_F(preview_test, every_set_up_from_a_name_makes_the_first_check_of_the_turn_statistics_again) {
    namespace ttb = turn_tracking_block;
    const auto followed = [] { return read_i32(ttb::tracked_creature); };
    // Each call sets the state of Space and runs one tick, so a down and up pair costs two ticks.
    const auto space = [this](bool down) {
        mem_write8(key_state_snapshot::at(key_state_snapshot::space), down ? 1 : 0);
        tick();
    };
    // Space down on the round's first tick: the entry opens, nothing is set up.
    start_game();
    // The 5 is a marker: it survives as long as no set-up happens, and a set-up replaces it with
    // first_check. It is written again before each later step.
    write_i32(ttb::tracked_creature, 5);
    space(true);
    space(false);
    EXPECT_EQ(setup->count(), 0u);
    EXPECT_EQ(followed(), 5);
    // The typed name sets the round up.
    type("ABC\n");
    for (int n = 0; n < 4; ++n) tick();
    ASSERT_EQ(setup->count(), 1u);
    EXPECT_EQ(followed(), ttb::first_check);
    // Another landscape from a right click.
    write_i32(ttb::tracked_creature, 5);
    mem_write32(frame_globals_block::mouse_right, 2);
    tick();
    ASSERT_EQ(setup->count(), 2u);
    EXPECT_EQ(followed(), ttb::first_check);
    // Special name 3, of a scenery set (a text short enough to end before
    // special name 4's): the landscape built on the next tick.
    write_i32(ttb::tracked_creature, 5);
    space(true);
    space(false);
    write_guest_string(special_names::address[2], "S3");
    type("S3\n");
    // These three ticks take S, 3 and Enter. The set-up count and the marker stay as they were,
    // unlike after an ordinary name, where the tick that takes Enter also sets the round up.
    for (int n = 0; n < 3; ++n) tick();
    EXPECT_EQ(setup->count(), 2u);
    EXPECT_EQ(followed(), 5);
    tick();
    EXPECT_EQ(setup->count(), 3u);
    EXPECT_EQ(followed(), ttb::first_check);
}

TEST_F(preview_test, the_countdown_runs_549_ticks_then_starts_the_round_with_its_music) {
    // The first three fields are the inputs of a case. The last two are the expected length of the
    // preview in ticks and the expected EAX of play_music.
    struct {
        u32 demo, long_round, picture;
        u32 ticks, entry;
    } cases[] = {{0, 0, static_cast<u32>(-1), 549, 5},
                 {0, 0, 7, 549, 18},
                 {1, 0, static_cast<u32>(-1), 99, 16},
                 {1, 1, static_cast<u32>(-1), 99, 17}};
    for (const auto& c : cases) {
        mem_write32(menu_driver_words::quiet_flag, c.demo);
        mem_write32(game_options_block::long_round_flag, c.long_round);
        mem_write32(game_options_block::picture_number, c.picture);
        // The double keeps its calls across the cases, so each case compares against the count it
        // started with.
        const u32 before = music->count();
        start_game();
        u32 ticks = 0;
        // The limit of 1000 ends the loop if the music never starts. In the first case the
        // countdown is 548 after tick 1 and 0 after tick 549, the tick that calls play_music.
        while (music->count() == before && ticks < 1000) {
            tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.entry;
        ASSERT_EQ(music->count(), before + 1);
        EXPECT_EQ(music->calls().back().registers.eax, c.entry);
        EXPECT_EQ(music->calls().back().registers.edx, 255u);
        EXPECT_EQ(countdown(), 0);
        // The round start uses up the long-round flag, and the picture number below goes back to
        // -1, so neither carries over into a later round. That is why each case writes both anew.
        EXPECT_EQ(mem_read32(game_options_block::long_round_flag), 0u);
        EXPECT_EQ(mem_read32(turn_state_block::zoom_transition), 2u);
        EXPECT_EQ(mem_read32(turn_state_block::turn_countdown), 1500u);
        EXPECT_EQ(mem_read32(turn_state_block::turn_start_delay), 100u);
        EXPECT_EQ(mem_read32(game_options_block::tool_name_delay), 350u);
        EXPECT_EQ(mem_read32(play_screen_words::panel_lock_ticks), 25u);
        EXPECT_EQ(mem_read32(game_options_block::picture_number), static_cast<u32>(-1));
        EXPECT_EQ(read_guest_bytes(play_screen_words::saved_landscape_name, 12),
                  read_guest_bytes(landscape_name::first, 12));
        tick();
        EXPECT_EQ(music->count(), before + 1) << "the preview is over";
    }
}

TEST_F(preview_test, a_right_click_builds_one_landscape_and_locks_the_button_for_10_ticks) {
    start_game();
    tick();
    ASSERT_EQ(setup->count(), 1u);
    // During the preview this word holds the seed of the landscape just built. The round start
    // later overwrites it with 100.
    EXPECT_EQ(mem_read32(turn_state_block::turn_start_delay), mem_read32(game_options_block::landscape_seed));
    for (int n = 0; n < 10; ++n) {
        // The click is written again before each tick so that all ten ticks have one to ignore.
        // The eleventh, after the loop, is the first to build again.
        mem_write32(frame_globals_block::mouse_right, 2);
        tick();
    }
    EXPECT_EQ(setup->count(), 1u);
    mem_write32(frame_globals_block::mouse_right, 2);
    tick();
    EXPECT_EQ(setup->count(), 2u);
}

TEST_F(preview_test, retries_make_128_attempts_the_last_64_with_rotated_digits) {
    placement_fails = true;
    std::vector<std::string> names;
    // The old double must go before the new one is made. In a plain assignment the new double
    // would take the slot first, and the old one's destructor would then put the real function
    // back over it.
    setup.reset();
    setup = std::make_unique<recording_double>(setup_round, 0, [&](const recorded_call&) {
        // The name is copied at the moment of each call, because the next attempt overwrites it in
        // guest memory.
        names.push_back(read_guest_string(landscape_name::first, 3));
        mem_write32(round_globals_block::placement_failed, 1);
    });
    mem_write32(round_globals_block::special_landscape, 4);
    ASSERT_TRUE(call_guest(setup_round_with_retries));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(mem_read32(round_globals_block::setup_attempts), 128u);
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 1u);
    // Attempt 64 is compared with attempt 63, the last one before the rotation. Each digit moves
    // on its own and wraps at 10 without a carry: "095" would become "368", from 0 + 3, (9 + 7) %
    // 10 and 5 + 3.
    for (std::size_t n = 64; n < 128; ++n) {
        const std::string& before = names[n - 1];
        const std::string& now = names[n];
        EXPECT_EQ(now[0], '0' + (before[0] - '0' + 3) % 10);
        EXPECT_EQ(now[1], '0' + (before[1] - '0' + 7) % 10);
        EXPECT_EQ(now[2], '0' + (before[2] - '0' + 3) % 10);
    }
}

TEST_F(preview_test, a_ruled_out_scenery_set_is_dropped_instead_of_failing_128_set_ups) {
    // The generator as it behaves with the scenery rule on: sets 10-13 never.
    setup.reset();
    setup = std::make_unique<recording_double>(setup_round, 0, [](const recorded_call&) {
        // The signed read matters: a dropped set is stored as -1, which must count as below 10 and
        // succeed.
        const i32 wanted = static_cast<i32>(mem_read32(round_globals_block::special_landscape));
        mem_write32(round_globals_block::placement_failed, wanted > 9 ? 1 : 0);
    });
    mem_write32(settings_image::scenery_rule, 1);
    mem_write32(round_globals_block::special_landscape, 12);
    ASSERT_TRUE(call_guest(setup_round_with_retries));
    // A single call means that set 12 was dropped before the first attempt, not after a failed
    // one.
    EXPECT_EQ(setup->count(), 1u);
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 0u);
    EXPECT_EQ(static_cast<i32>(mem_read32(round_globals_block::special_landscape)), -1);

    // With the rule off the set stays wanted.
    mem_write32(settings_image::scenery_rule, 0);
    mem_write32(round_globals_block::special_landscape, 12);
    ASSERT_TRUE(call_guest(setup_round_with_retries));
    // The count includes the one call from the first half: 1 + 128 failed attempts = 129.
    EXPECT_EQ(setup->count(), 129u);
    EXPECT_EQ(mem_read32(round_globals_block::special_landscape), 12u);
}

TEST_F(preview_test, quips_are_centred_and_a_long_one_is_cut_to_the_line) {
    // The starting column is (40 - length) / 2 rounded down: 7 characters give 16 and 3 give 18. A
    // text of 40 or more starts at column 0, and only its first 40 characters are copied.
    struct {
        std::string text;
        u32 column;
        u32 copied;
    } cases[] = {{"SEVEN!!", 16, 7}, {std::string(40, 'Q'), 0, 40}, {"ODD", 18, 3}, {std::string(45, 'L'), 0, 40}};
    for (const auto& c : cases) {
        // All 46 table entries point at the same text, so the outcome does not depend on which
        // quip the random stream picks.
        for (u32 n = 0; n < 46; ++n) mem_write32(quip_table::first + 4 * n, 0x470000);
        write_guest_string(0x470000, c.text);
        // The line is filled with a visible character so that any column the quip code leaves
        // unwritten shows up in the comparison. The blanks on both sides must be written too.
        write_guest_string(text_line_table::quip_line, std::string(40, '#'));
        guest_memory_snapshot snapshot(0x400000,
                                       0x700000);  // the game's image and data
        ASSERT_TRUE(call_guest(post_random_quip));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        const std::string line = read_guest_string(text_line_table::quip_line, 41);
        EXPECT_EQ(line,
                  std::string(c.column, ' ') + c.text.substr(0, c.copied) + std::string(40 - c.column - c.copied, ' '));
        // Only the 40 columns, one further word and the 64 bytes below the stack pointer may
        // change. A terminator written after column 40 would be reported here.
        EXPECT_EQ(snapshot.writes_outside({{text_line_table::quip_line, 40}, {0x6288d0, 4}, {regs.esp - 64, 64}}), "");
        const auto& posted = quiet[8]->calls().back();
        EXPECT_EQ(posted.registers.eax, text_line_table::quip_line);
        EXPECT_EQ(posted.registers.edx, 0u);
        EXPECT_EQ(posted.registers.ebx, 200u);
    }
}

}  // namespace
