// The round's teams on the placed creatures: the start health of all four
// positions with every label redrawn, the creatures of positions beyond the
// playing teams and those a team record switches off taken off the landscape,
// the statistics' state and last health, and a playing position without a
// team record kept out without reading outside the settings image.
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ms = menu_state_block;

// Positions are written as multiples of 512, so creature 1, at 40 + 50 = 90, is stored as 46080.
constexpr i32 px = 512;

// Sixteen creatures belong to four positions of four, so creature c is in position c / 4. Two
// positions play, using team records 3 and 7, and the other two have no record.
class team_set_up_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(game_options_block::team_count, 2);
        const u32 slots[] = {3, 7, static_cast<u32>(-1), static_cast<u32>(-1)};
        // All four values differ, so a creature given the health of the wrong position is noticed.
        const u32 health[] = {100, 150, 75, 200};
        for (u32 t = 0; t < 4; ++t) {
            mem_write32(ms::slot_team_table + 4 * t, slots[t]);
            mem_write32(ms::slot_health_table + 4 * t, health[t]);
        }
        // The switches of a record's creatures are the words 1 to 4 from in_use, not 0 to 3. The
        // word at in_use itself is not set here.
        for (u32 slot : {3u, 7u})
            for (u32 k = 1; k <= 4; ++k) mem_write32(team_record::at(slot) + team_record::in_use + 4 * k, 1);
        // These starting values differ from the results expected later, so a field that was
        // written can be told from one left alone. No x is 0, which is what a creature taken off
        // the landscape gets.
        for (u32 c = 0; c < 16; ++c) {
            write_i32(cr::at(c) + cr::x, (40 + 50 * static_cast<i32>(c)) * px);
            write_i32(cr::at(c) + cr::speed_x, 300 + static_cast<i32>(c));
            write_i32(cr::at(c) + cr::speed_y, -200);
            write_i32(cr::at(c) + cr::health, 9);
            write_i32(cs::at(c) + cs::state, 7);
            write_i32(cs::at(c) + cs::last_health, -5);
        }
    }
    void run() {
        ASSERT_TRUE(call_guest(setup_teams));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    std::vector<u32> labels;  // creature and health at each label redraw
    // The health is read while the label is being redrawn, which proves that it was set before the
    // redraw and not after it.
    recording_double label{draw_label_health, 0, [this](const recorded_call& c) {
                               labels.push_back(c.registers.eax);
                               labels.push_back(mem_read32(cr::at(c.registers.eax) + cr::health));
                           }};
    recording_double option{mark_creatures_from_option};
};

// A position that does not play still gets its health and its labels. What sets its creatures
// apart is x, the state, and a last_health that keeps its old -5.
TEST_F(team_set_up_test, two_teams_leave_creatures_8_to_15_out_with_their_health_set) {
    run();
    EXPECT_EQ(option.count(), 1u);
    std::vector<u32> expected;
    const u32 health[] = {100, 150, 75, 200};
    for (u32 c = 0; c < 16; ++c) {
        expected.push_back(c);
        expected.push_back(health[c / 4]);
    }
    EXPECT_EQ(labels, expected) << "every creature's label, in order, after its health";
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(mem_read32(game_options_block::start_health + 4 * t), health[t]);
    for (u32 c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(mem_read32(cr::at(c) + cr::health), health[c / 4]);
        // Two playing positions of four creatures each make creatures 0 to 7 the ones that stay.
        if (c < 8) {
            EXPECT_EQ(read_i32(cr::at(c) + cr::x), (40 + 50 * static_cast<i32>(c)) * px);
            EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::playing);
            EXPECT_EQ(mem_read32(cs::at(c) + cs::last_health), health[c / 4]);
        } else {
            EXPECT_EQ(read_i32(cr::at(c) + cr::x), 0);
            EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::not_playing);
            EXPECT_EQ(read_i32(cs::at(c) + cs::last_health), -5);
            EXPECT_EQ(read_i32(cr::at(c) + cr::speed_x), 300 + static_cast<i32>(c)) << "speeds left as they were";
        }
    }
}

// Unlike the creatures of positions that do not play, whose speeds are left as they were, a
// creature switched off by its record also has both speeds set to 0.
TEST_F(team_set_up_test, a_creature_its_team_record_switches_off_stops_and_leaves) {
    // Word 3 is the third creature of its team, number 2 from 0, and position 1 begins at creature
    // 4, so this switches off creature 6.
    mem_write32(team_record::at(7) + team_record::in_use + 4 * 3, 0);  // creature 2 of playing team 1
    mem_write32(ms::slot_health_table, 0);                             // team 0 starts with no health
    run();
    EXPECT_EQ(read_i32(cr::at(6) + cr::x), 0);
    EXPECT_EQ(read_i32(cr::at(6) + cr::speed_x), 0);
    EXPECT_EQ(read_i32(cr::at(6) + cr::speed_y), 0);
    EXPECT_EQ(read_i32(cs::at(6) + cs::state), cs::not_playing);
    for (u32 c : {4u, 5u, 7u}) {
        EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::playing);
        EXPECT_EQ(read_i32(cs::at(c) + cs::last_health), 150);
        EXPECT_EQ(read_i32(cr::at(c) + cr::speed_x), 300 + static_cast<i32>(c));
    }
    // A start health of 0 does not keep a team out: its creatures are still playing, with 0 as
    // their last health.
    for (u32 c = 0; c < 4; ++c) {
        EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::playing);
        EXPECT_EQ(read_i32(cs::at(c) + cs::last_health), 0);
        EXPECT_EQ(read_i32(cr::at(c) + cr::health), 0);
    }
}

TEST_F(team_set_up_test, a_playing_position_without_a_team_record_is_kept_out_as_a_position_that_does_not_play) {
    // With three teams positions 1 and 2 count as playing, so it is their missing record that
    // keeps them out, not the team count.
    mem_write32(game_options_block::team_count, 3);
    // Position 1 without a slot (what new_game leaves for a mask with too
    // few bits), position 2 with one past the records.
    mem_write32(ms::slot_team_table + 4 * 1, static_cast<u32>(-1));
    mem_write32(ms::slot_team_table + 4 * 2, 20);
    // The words such slots would address, outside the team records.
    const u32 beyond = team_record::at(20) + team_record::in_use + 4;
    // Set to 1, these words would switch the creatures on if the slot were used unchecked. Finding
    // creatures 8 to 11 not playing shows that they had no effect.
    for (u32 k = 0; k < 4; ++k) mem_write32(beyond + 4 * k, 1);
    run();
    for (u32 c = 4; c < 12; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(read_i32(cr::at(c) + cr::x), 0);
        EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::not_playing);
        EXPECT_EQ(read_i32(cs::at(c) + cs::last_health), -5);
    }
    for (u32 c = 0; c < 4; ++c) EXPECT_EQ(read_i32(cs::at(c) + cs::state), cs::playing);
}

TEST_F(team_set_up_test, set_start_health_sets_all_four_positions_whatever_the_team_count) {
    mem_write32(game_options_block::team_count, 0);
    // Taken after the setup, so only the writes of set_start_health itself are compared.
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(set_start_health));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Two entries for each of the 16 creatures, its number and its health.
    EXPECT_EQ(labels.size(), 32u);
    // Besides the stack, just the four start health words and each creature's health may change,
    // so positions, speeds and statistics must stay untouched.
    std::vector<guest_range> written = {{game_options_block::start_health, 16}, stack_below()};
    for (u32 c = 0; c < 16; ++c) written.push_back({cr::at(c) + cr::health, 4});
    EXPECT_EQ(snapshot.writes_outside(written), "");
    EXPECT_EQ(mem_read32(cr::at(13) + cr::health), 200u);
}

}  // namespace
