// The search for the next creature, as a table of playfields: which creatures
// are on it and in play, the current team and each team's last index. Both
// functions run on each; the peek must give the answer the selection then
// takes, write nothing but its stack, and both count the cycle budget per
// team and creature tried.
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 nobody = 99;

struct search_case {
    const char* what;
    std::string field;  // per creature 0..15: '.' absent (x 0), 'o' on the playfield but out of play,
                        // 'h' in play with no health left, 'c' in play
    u32 current_team, current_creature;
    u32 last_index[4];
    u32 found;                         // nobody: none qualifies
    i32 teams_tried, creatures_tried;  // the passes of the two loops
};

const search_case search_cases[] = {
    {"after a round's set-up the next team's creature 0 plays", "cccc cccc cccc cccc", 2, 9, {3, 3, 3, 3}, 12, 1, 1},
    {"the team after the current one, member after its last", "cccc cccc cccc cccc", 0, 1, {1, 1, 2, 3}, 6, 1, 1},
    {"the team index wraps from 3 to 0", "cccc cccc cccc cccc", 3, 15, {1, 2, 3, 3}, 2, 1, 1},
    {"the member index wraps from 3 to 0", "cccc cccc cccc cccc", 0, 2, {2, 3, 3, 3}, 4, 1, 1},
    {"an absent member and one out of play are passed over", ".... ..oc cccc cccc", 0, 0, {0, 0, 3, 3}, 7, 1, 3},
    {"a team with none left is skipped", "cccc .... cccc cccc", 0, 0, {0, 3, 3, 3}, 8, 2, 5},
    {"a team with all out of play is skipped", "cccc oooo o.cc cccc", 0, 0, {0, 3, 3, 3}, 10, 2, 7},
    {"two teams: teams 2 and 3 are tried, then team 0", "cccc cccc .... ....", 1, 5, {1, 1, 3, 3}, 2, 3, 9},
    {"a creature without health still qualifies", "cccc hccc cccc cccc", 0, 0, {0, 3, 3, 3}, 4, 1, 1},
    {"the current team's last member is the last one tried", "..c. .... .... ....", 0, 2, {2, 3, 3, 3}, 2, 4, 16},
    {"the current team's other members before the last", ".c.c .... .... ....", 0, 3, {3, 3, 3, 3}, 1, 4, 14},
    {"nobody qualifies", "oo.. .... ..oo ....", 2, 10, {1, 0, 2, 3}, nobody, 4, 16},
};

const u32 on_playfield_x = 200 * 512;

class next_creature_test : public game_fixture {
protected:
    void lay_out(const search_case& c) {
        u32 n = 0;
        for (char m : c.field) {
            if (m == ' ') continue;
            const u32 record = cr::at(n);
            mem_write32(record + cr::x, m == '.' ? 0 : on_playfield_x + 512 * n);
            mem_write32(record + cr::out_of_play, m == 'o' ? 1 : 0);
            mem_write32(record + cr::health, m == 'h' ? 0 : 80);
            mem_write32(record + cr::pending_damage, m == 'h' ? 30 : 0);
            ++n;
        }
        ASSERT_EQ(n, cr::count);
        mem_write32(ts::current_team, c.current_team);
        mem_write32(ts::current_creature, c.current_creature);
        for (u32 t = 0; t < 4; ++t) mem_write32(ts::team_last_index + 4 * t, c.last_index[t]);
    }
    // The stack below the return address: five saved registers and the two
    // locals.
    static guest_range stack() { return {regs.esp - 32, 32}; }
};

TEST_F(next_creature_test, peek_gives_the_next_creature_and_writes_nothing) {
    for (const search_case& c : search_cases) {
        SCOPED_TRACE(c.what);
        lay_out(c);
        guest_memory_snapshot snapshot;
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(peek_next_creature));
        EXPECT_EQ(regs.eax, c.found == nobody ? c.current_creature : c.found);
        EXPECT_EQ(1000 - cycle_budget, c.teams_tried + c.creatures_tried + 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({stack()}), "");
    }
}

TEST_F(next_creature_test, select_makes_the_peeked_creature_current_and_advances_only_its_team) {
    for (const search_case& c : search_cases) {
        SCOPED_TRACE(c.what);
        lay_out(c);
        ASSERT_TRUE(call_guest(peek_next_creature));
        const u32 peeked = regs.eax;
        guest_memory_snapshot snapshot;
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(select_next_creature));
        EXPECT_EQ(1000 - cycle_budget, c.teams_tried + c.creatures_tried + 2);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        if (c.found == nobody) {
            EXPECT_EQ(peeked, c.current_creature);
            // EAX: the record offset of the last creature tried, the current
            // team's last index.
            EXPECT_EQ(regs.eax, (4 * c.current_team + c.last_index[c.current_team]) * cr::size);
            EXPECT_EQ(snapshot.writes_outside({stack()}), "");
            continue;
        }
        const u32 team = c.found / 4;
        EXPECT_EQ(peeked, c.found);
        EXPECT_EQ(mem_read32(ts::current_creature), c.found);
        EXPECT_EQ(mem_read32(ts::current_team), team);
        EXPECT_EQ(regs.eax, team);
        for (u32 t = 0; t < 4; ++t)
            EXPECT_EQ(mem_read32(ts::team_last_index + 4 * t), t == team ? c.found % 4 : c.last_index[t]) << t;
        EXPECT_EQ(snapshot.writes_outside({{ts::current_creature, 8}, {ts::team_last_index + 4 * team, 4}, stack()}),
                  "");
    }
}

TEST_F(next_creature_test, turns_go_round_the_teams_and_their_members) {
    // Three teams after a round's set-up with team 1 drawn: each team's
    // members in turn, team 3 (empty) passed over, creature 5 leaving the
    // playfield during creature 4's turn.
    lay_out({"", "cccc cccc cccc ....", 1, 0, {3, 3, 3, 3}, 0, 0, 0});
    std::vector<u32> turns;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(call_guest(select_next_creature));
        turns.push_back(mem_read32(ts::current_creature));
        if (turns.back() == 4) mem_write32(cr::at(5) + cr::x, 0);
    }
    EXPECT_EQ(turns, (std::vector<u32>{8, 0, 4, 9, 1, 6, 10, 2, 7}));
}

}  // namespace
