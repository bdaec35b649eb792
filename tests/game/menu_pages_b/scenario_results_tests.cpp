// The score of a won scenario (the time part never below half the base, the
// creatures still on the landscape), the exchange order of the results list
// with its ties, and the entry of an ended series into the list and the copy
// that is saved.
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "tests/game/menu_pages_b/scenario_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using namespace scenario_support;
namespace re = scenario_result_entry;
namespace cr = creature_record;

class scenario_score_test : public game_fixture {};

TEST_F(scenario_score_test, a_won_scenario_scores_its_base_less_its_time_and_its_creatures) {
    struct score_case {
        const char* name;
        i32 base, ticks;
        std::vector<std::pair<u32, i32>> creatures;  // x, health of creatures 0-3
        i32 score;
    };
    // The time part is the base less one point for each full 50 ticks, but at least half the base:
    // 1000 with 600 s would be 400 and is raised to 500. Each creature whose x is not 0 then adds
    // 100 plus its health, so healths 40 and 75 add 140 and 175, while the creature with x 0 and
    // health 500 adds nothing.
    const score_case cases[] = {
        {"600 s: half the base", 1000, 600 * 50, {}, 500},
        {"900 s: still half", 1000, 900 * 50, {}, 500},
        {"300 s", 1000, 300 * 50, {}, 700},
        {"149 ticks are 2 s", 1000, 149, {}, 998},
        {"odd base: half truncated", 999, 100000, {}, 499},
        {"a negative base: raised to its half", -1000, 150, {}, -500},
        {"two creatures on the landscape", 1000, 300 * 50, {{0x8000, 40}, {0, 500}, {1, 75}, {0, 0}}, 700 + 140 + 175},
        {"health below 0 counts too", 1000, 0, {{0x200, -30}, {0x200, 0}, {0x200, 1}, {0x200, 2}}, 1000 + 400 - 27},
    };
    for (const score_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base is read from the record that the scenario number selects, so it is written into
        // record 17 and the number is set to match.
        mem_write32(sr::scenario_number, 17);
        mem_write32(sr::at(17) + sr::base_score, static_cast<u32>(c.base));
        mem_write32(round_timer::round_ticks_played, static_cast<u32>(c.ticks));
        for (u32 n = 0; n < 4; ++n) {
            // Creatures a case does not list get x 0 and health 77, so counting one by mistake
            // would add 177 to the score.
            const auto [x, health] = n < c.creatures.size() ? c.creatures[n] : std::pair<u32, i32>{0, 77};
            mem_write32(cr::at(n) + cr::x, x);
            mem_write32(cr::at(n) + cr::health, static_cast<u32>(health));
        }
        // Only creatures 0-3 count. This one has a place on the landscape and would add 200 if the
        // loop ran one too far.
        mem_write32(cr::at(4) + cr::x, 0x1000);  // another team's creature
        mem_write32(cr::at(4) + cr::health, 100);
        // The score of a series accumulates, so the routine has to add to the 2000 already there
        // and not replace it.
        mem_write32(sr::scenario_score, 2000);
        const u32 stack = regs.esp - 64;
        // The snapshot must come after the test's own writes, or they would be reported as writes
        // of the routine.
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(add_scenario_score));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(sr::scenario_score)), 2000 + c.score);
        EXPECT_EQ(snapshot.writes_outside({{sr::scenario_score, 4}, {stack, 64}}), "");
    }
}

class scenario_list_test : public game_fixture {
protected:
    // Entry c: the score, a letter in the 8 name bytes, c in bytes 8-15.
    static void write_entry(u32 c, i32 score, char letter, u32 reached) {
        const u32 e = re::at(c);
        write_guest_bytes(e + re::name, std::string(8, letter));
        // These bytes name the entry's place, not its result: '0' to '9' for the first ten and ':'
        // for entry 10. They must stay where they are when results move.
        write_guest_bytes(e + 8, std::string(8, static_cast<char>('0' + c)));
        mem_write32(e + re::score, static_cast<u32>(score));
        mem_write32(e + re::reached, reached);
    }
    // Puts the whole list into one string, such as "90C12 " for score 90, letter C and 12 reached.
    // One comparison then checks the order and also that name, score and count moved together.
    static std::string list() {
        std::string s;
        for (u32 c = 0; c < re::count; ++c) {
            const u32 e = re::at(c);
            s += std::to_string(static_cast<i32>(mem_read32(e + re::score))) + read_guest_text(e, 1) +
                 std::to_string(mem_read32(e + re::reached)) + " ";
        }
        return s;
    }
    // Bytes 8-15 of every entry stay with its place.
    static bool places_kept() {
        for (u32 c = 0; c < re::count; ++c)
            if (read_guest_text(re::at(c) + 8, 8) != std::string(8, static_cast<char>('0' + c))) return false;
        return true;
    }
    // The count reached is 10 plus the entry's first place, so after a sort it tells where each
    // result came from. Both arguments need eleven elements.
    void write_scores(const std::vector<i32>& scores, const std::string& letters) {
        for (u32 c = 0; c < re::count; ++c) write_entry(c, scores[c], letters[c], 10 + c);
    }
};

TEST_F(scenario_list_test, the_sort_orders_by_score_with_the_ties_of_its_exchanges) {
    struct sort_case {
        const char* name;
        std::vector<i32> scores;
        std::string letters;
        std::string sorted;
    };
    // The order of equal scores is part of the expected result, and a stable sort would not give
    // it: C passes B, J passes D and H passes A, while B stays before E. The last case also needs
    // a signed comparison, since as unsigned values -5 and -7 would rank above 99.
    const sort_case cases[] = {
        {"a new 90 after two 90s",
         {100, 90, 90, 80, 70, 60, 50, 40, 30, 20, 90},
         "ABCDEFGHIJN",
         "100A10 90C12 90B11 90N20 80D13 70E14 60F15 50G16 40H17 30I18 20J19 "},
        {"a new result below all ten stays last; the two 90s trade places",
         {100, 90, 90, 80, 70, 60, 50, 40, 30, 20, 5},
         "ABCDEFGHIJN",
         "100A10 90C12 90B11 80D13 70E14 60F15 50G16 40H17 30I18 20J19 5N20 "},
        {"a new best and negative scores",
         {-5, 3, -7, 0, 3, 1, 2, -5, 8, 0, 99},
         "ABCDEFGHIJN",
         "99N20 8I18 3B11 3E14 2G16 1F15 0J19 0D13 -5H17 -5A10 -7C12 "},
    };
    for (const sort_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_scores(c.scores, c.letters);
        const u32 stack = regs.esp - 64;
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(sort_scenario_results));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(list(), c.sorted);
        // Only name, score and count are exchanged. Swapping whole entries would carry bytes 8-15
        // along and fail here.
        EXPECT_TRUE(places_kept());
        EXPECT_EQ(snapshot.writes_outside({{re::first, re::size * re::count}, {stack, 64}}), "");
    }
}

class record_result_test : public scenario_list_test {
protected:
    void SetUp() override {
        scenario_list_test::SetUp();
        // The eleventh entry, K with -1, is the place a new result is written to before the sort,
        // so it is the one that disappears.
        write_scores({100, 90, 90, 80, 70, 60, 50, 40, 30, 20, -1}, "ABCDEFGHIJK");
        // The copy is filled with a value of its own so that bytes the routine does not copy can
        // be told from those it does.
        fill_guest_memory(0x77, settings_backup::first, si::size);
        // The name runs on past 8 characters, so taking more than the first 8 would bring TAIL
        // into the entry.
        write_guest_bytes(team_record::at(player_team), std::string("HEROES!!TAIL"));
        mem_write32(menu_state_block::slot_team_table, player_team);
        mem_write32(sr::scenario_number, 9);
        mem_write32(sr::scenario_score, 90);
    }
    std::vector<u8> backup_seen;  // settings_backup when it was saved
    // The copy is read at the moment of the save, which proves that the list is in it before it is
    // saved and not only afterwards.
    recording_double save{save_settings_backup, 0, [this](const recorded_call&) {
                              backup_seen = read_guest_bytes(settings_backup::first, si::size);
                              regs.eax = 0;
                          }};
};

TEST_F(record_result_test, in_scenario_mode_the_series_enters_the_list_and_the_copy_is_saved) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    const u32 stack = regs.esp - 64;
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(record_scenario_result));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(save.count(), 1u);
    // The new result shows as 90H10: score 90, H from HEROES!! and ten scenarios reached from
    // number 9. It stands behind the older 90s, and K is gone.
    EXPECT_EQ(list(), "100A10 90C12 90B11 90H10 80D13 70E14 60F15 50G16 40H17 30I18 20J19 ");
    EXPECT_TRUE(places_kept());
    EXPECT_EQ(read_guest_text(re::at(3), 8), "HEROES!!");
    EXPECT_EQ(mem_read32(sr::scenario_score), 0u);
    // The copy got scores, counts and names, bytes 8-15 of each entry not.
    ASSERT_EQ(backup_seen.size(), si::size);
    for (u32 c = 0; c < re::count; ++c) {
        SCOPED_TRACE(c);
        // The list lies at the same offset in the copy as in the live settings, so an entry's
        // address less the start of the live block finds its counterpart.
        const u32 offset = re::at(c) - si::first;
        const std::vector<u8> entry = read_guest_bytes(re::at(c), 24);
        // The expected bytes come from the live list after the sort, so a copy made before sorting
        // would fail. Bytes 8-15 must still hold the 0x77 filled in above.
        for (u32 i = 0; i < 24; ++i) EXPECT_EQ(backup_seen[offset + i], i >= 8 && i < 16 ? 0x77 : entry[i]) << i;
    }
    EXPECT_EQ(snapshot.writes_outside({{re::first, re::size * re::count},
                                       {settings_backup::first + (re::first - si::first), re::size * re::count},
                                       {sr::scenario_score, 4},
                                       {stack, 64}}),
              "");
}

TEST_F(record_result_test, outside_scenario_mode_nothing_is_entered_or_saved) {
    mem_write32(round_globals_block::scenario_mode_flag, 0);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 64;
    ASSERT_TRUE(call_guest(record_scenario_result));
    // EAX is in this list too: outside scenario mode the routine returns before changing any of
    // these registers, whereas after a save it returns 0.
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(save.count(), 0u);
    EXPECT_EQ(snapshot.writes_outside({{stack, 64}}), "");
}

TEST_F(record_result_test, a_series_lost_at_its_first_scenario_enters_score_0_and_one_reached) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    // Number 0 with score 0 is the smallest result a series can leave here. The count reached is
    // the number plus one, hence 1.
    mem_write32(sr::scenario_number, 0);
    mem_write32(sr::scenario_score, 0);
    ASSERT_TRUE(call_guest(record_scenario_result));
    EXPECT_EQ(save.count(), 1u);
    // The 0 ranks below the 20 in entry 9, so the result stays in entry 10, where it replaced K.
    EXPECT_EQ(mem_read32(re::at(10) + re::score), 0u);
    EXPECT_EQ(mem_read32(re::at(10) + re::reached), 1u);
    EXPECT_EQ(read_guest_text(re::at(10), 8), "HEROES!!");
    EXPECT_EQ(static_cast<i32>(mem_read32(re::at(9) + re::score)), 20);
}

}  // namespace
