// The set-up of a scenario through the real backup, restore, tally and
// creature-count routines: the whole image against the one worked out from
// the record's fields, the backup and score kept after the first call, and
// the creatures of both sides that play.
#include <string>
#include <vector>

#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/scenario_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using namespace scenario_support;

class scenario_set_up_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_scenarios();
        player = player_image();
        write_guest_bytes(si::first, player.data(), si::size);
        mem_write32(menu_state_block::slot_team_table, player_team);
        // Each routine is reached through a function pointer, so the list holds the addresses of
        // those pointers. The calls are recorded by name while the real routines still run, and
        // for the creature counts the arguments are kept as well.
        for (auto [slot, name] : {std::pair{&backup_team_data, "backup"},
                                  {&restore_team_data, "restore"},
                                  {&clear_team_stats, "clear_tallies"},
                                  {&set_team_creature_count, "count"}})
            trace.pass(*slot, name, [this, name = std::string(name)](const recorded_call& c) {
                if (name == "count") counts.push_back({c.registers.eax, c.registers.edx});
            });
    }
    // The scenario's index goes in through EAX. Since EAX is not in the preserved list, every call
    // has to set it again.
    void set_up(u32 n) {
        regs.eax = n;
        ASSERT_TRUE(call_guest(setup_scenario));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static std::vector<u8> image() { return read_guest_bytes(si::first, si::size); }
    static std::vector<u8> backup() { return read_guest_bytes(settings_backup::first, si::size); }

    std::vector<u8> player;
    call_trace trace;
    std::vector<std::pair<u32, u32>> counts;  // EAX, EDX of set_team_creature_count's calls
};

TEST_F(scenario_set_up_test, the_first_call_keeps_the_players_settings_and_writes_the_scenario_over_them) {
    // Score, team count and image all start with values the set-up has to replace, so none of the
    // checks below can pass by chance.
    mem_write32(sr::scenario_score, 4321);
    mem_write32(game_options_block::team_count, 4);
    const u32 stack = regs.esp - 64;
    guest_memory_snapshot snapshot;
    set_up(7);
    // The restore follows the backup even on the first call, so later calls can take the same path
    // and leave out only the backup.
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"backup", "restore", "clear_tallies", "count", "count"}));
    const u32 r = sr::at(7);
    // The player's team gets its creature count first, then team 19, which holds the enemy in this
    // scenario. Both counts come from the scenario's record.
    EXPECT_EQ(counts, (std::vector<std::pair<u32, u32>>{{player_team, mem_read32(r + sr::own_creatures)},
                                                        {19, mem_read32(r + sr::enemy_creatures)}}));
    EXPECT_TRUE(backup() == player);
    EXPECT_TRUE(image() == image_for_scenario(player, 7));
    EXPECT_EQ(mem_read32(sr::scenario_score), 0u);
    EXPECT_EQ(mem_read32(menu_page_words::scenario_backup_done), 1u);
    EXPECT_EQ(mem_read32(game_options_block::team_count), 2u);
    EXPECT_EQ(snapshot.writes_outside({{si::first, si::size},
                                       {settings_backup::first, si::size},
                                       {sr::scenario_score, 4},
                                       {menu_page_words::scenario_backup_done, 4},
                                       {game_options_block::team_count, 4},
                                       {stack, 64}}),
              "");
}

TEST_F(scenario_set_up_test, later_calls_start_again_from_the_copy_and_keep_the_score) {
    set_up(3);
    mem_write32(sr::scenario_score, 1500);
    // A game of the series leaves the live image changed; the round time
    // stays the player's in every scenario.
    fill_guest_memory(0x5a, si::first, si::size);
    const u32 round_time = mem_read32(settings_backup::first + (si::round_time_option - si::first));
    // Scenario 4 is set up twice with 24 in between, and 0 comes last: the result may depend only
    // on the number given, not on what was set up before.
    for (u32 n : {4u, 24u, 4u, 0u}) {
        SCOPED_TRACE(n);
        // The trace keeps growing over the whole test, so the calls of this round are those after
        // the present length.
        const std::size_t before = trace.names().size();
        set_up(n);
        EXPECT_EQ(trace.names_from(before), (std::vector<std::string>{"restore", "clear_tallies", "count", "count"}));
        EXPECT_TRUE(image() == image_for_scenario(player, n));
        EXPECT_TRUE(backup() == player);
        EXPECT_EQ(mem_read32(si::round_time_option), round_time);
        EXPECT_EQ(mem_read32(sr::scenario_score), 1500u);
        for (u32 k : {5u, 6u, 7u, 17u}) EXPECT_EQ(mem_read32(si::tool_amounts + 4 * k), 0xffffffffu) << k;
    }
}

TEST_F(scenario_set_up_test, the_creature_counts_blank_the_names_of_those_that_do_not_play) {
    struct count_case {
        i32 own, enemy;
    };
    // The counts cover none, some and all four creatures on either side. A count of 9 lies above
    // the four there are and simply lets all of them play.
    for (const count_case c : {count_case{2, 2}, count_case{0, 4}, count_case{4, 0}, count_case{9, 1}}) {
        SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.enemy));
        // Clearing the flag makes each case a first call, which backs up the live image left by
        // the case before. Enemy names blanked there still come back, as they are written from the
        // scenario's record.
        mem_write32(menu_page_words::scenario_backup_done, 0);
        mem_write32(sr::at(12) + sr::own_creatures, static_cast<u32>(c.own));
        mem_write32(sr::at(12) + sr::enemy_creatures, static_cast<u32>(c.enemy));
        set_up(12);
        // Creatures are numbered 1-4, because index 0 of the flags and of the names belongs to the
        // team itself.
        for (u32 k = 1; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const u32 own = team_record::at(player_team), enemy = team_record::at(19);
            EXPECT_EQ(mem_read32(own + team_record::in_use + 4 * k), static_cast<i32>(k) <= c.own ? 1u : 0u);
            EXPECT_EQ(mem_read32(enemy + team_record::in_use + 4 * k), static_cast<i32>(k) <= c.enemy ? 1u : 0u);
            // A playing creature's name fills 16 characters, as "CRITTER1201....." does for k = 1,
            // and one that does not play gets 16 spaces. For a count of 2, creatures 1 and 2 keep
            // their names and 3 and 4 are blank.
            EXPECT_EQ(
                read_guest_text(enemy + team_record::entry(k), 16),
                static_cast<i32>(k) <= c.enemy ? "CRITTER" + std::to_string(1200 + k) + "....." : std::string(16, ' '));
        }
        // Both teams keep their names and play.
        EXPECT_EQ(read_guest_text(team_record::at(player_team), 8), "HEROES  ");
        EXPECT_EQ(read_guest_text(team_record::at(19), 16), "FOE1200.........");
        EXPECT_EQ(mem_read32(team_record::at(19) + team_record::in_use), 1u);
        // The two bytes after each name are the player's own.
        for (u32 k = 0; k < 5; ++k)
            EXPECT_EQ(mem_read8(team_record::at(19) + team_record::entry(k) + 16),
                      player[team_record::at(19) - si::first + 18 * k + 16]);
    }
}

}  // namespace
