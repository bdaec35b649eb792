// The close-range tools: the stock test with tool 19 blocking tool 9, the
// health limits of each level, and the strike with the tool driven and Space
// pressed once it is held.
#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ks = key_state_snapshot;

constexpr u32 team = 2;

class close_tools_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        // Creature 9 (2 * 4 + 1) makes team 2 the one in control, since creature / 4 gives the
        // team.
        control(team * 4 + 1, 0);
        set_stock(team, 0);
        // Team 1 gets a different stock, so a lookup under the wrong team would give wrong
        // answers.
        set_stock(1, -1);
    }
};

TEST_F(close_tools_test, a_close_tool_in_stock_and_tool_19_keeping_tool_9_out) {
    struct stock_case {
        std::vector<std::pair<u32, i32>> stock;
        u32 answer;
    };
    // A count of -1 is in stock just like a positive one. Tool 19 silences only tool 9: with 9, 19
    // and 8 stocked the answer is still 1, because of 8. Tools 5 and 10 lie just outside the range
    // 6 to 9 and do not count.
    const stock_case cases[] = {{{}, 0},
                                {{{6, -1}}, 1},
                                {{{7, 2}}, 1},
                                {{{8, 1}}, 1},
                                {{{9, 1}}, 1},
                                {{{9, 1}, {19, 1}}, 0},
                                {{{9, 1}, {19, -1}, {8, 3}}, 1},
                                {{{5, 9}, {10, 9}}, 0}};
    for (const stock_case& c : cases) {
        set_stock(team, 0);
        for (const auto& [tool, value] : c.stock) set_stock(team, tool, value);
        reset_markers();
        ASSERT_TRUE(call_guest(ai_has_close_tool));
        EXPECT_EQ(regs.eax, c.answer);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(close_tools_test, the_first_tool_whose_health_limit_the_victim_is_below) {
    struct suit_case {
        i32 level, health;
        std::vector<u32> tools;
        u32 tool_state;  // 0: none suits
    };
    // The limits are exclusive and differ by level. At level 0 health 19 takes tool 6 (state 25),
    // while 20 is no longer below its limit and passes on to tool 7 (state 34). Tool 8 suits up to
    // 69 at level 0 and up to 149 at level 2.
    const suit_case cases[] = {
        {0, 19, {6, 7, 8}, 25}, {0, 20, {6, 7, 8}, 34}, {0, 29, {6, 8}, 11}, {0, 69, {6, 8}, 11}, {0, 70, {6, 8}, 0},
        {0, 49, {9}, 51},       {0, 49, {9, 19}, 0},    {1, 59, {6}, 25},    {1, 60, {6}, 0},     {2, 149, {8}, 11},
        {2, 150, {8}, 0},       {2, 129, {7, 9}, 51},   {0, -1, {}, 0}};
    for (const suit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " health " << c.health);
        set_stock(team, 0);
        for (u32 tool : c.tools) set_stock(team, tool, -1);
        write_i32(cp::level, c.level);
        write_i32(cp::victim_health, c.health);
        reset_markers();
        ASSERT_TRUE(call_guest(ai_close_tool_suits));
        EXPECT_EQ(regs.eax, c.tool_state != 0 ? 1u : 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi}));
        // Both answers of the tool drive are tried: the drive is called either way when a tool
        // suits, but Space is pressed and 1 returned only once the tool is held.
        for (u32 held : {0u, 1u}) {
            mem_write8(ks::at(ks::space), 0);
            recording_double drive(ai_drive_tool, 0, [held](const recorded_call&) { regs.eax = held; });
            ASSERT_TRUE(call_guest(ai_strike_close));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi}));
            ASSERT_EQ(drive.count(), c.tool_state != 0 ? 1u : 0u);
            const bool struck = c.tool_state != 0 && held != 0;
            EXPECT_EQ(regs.eax, struck ? 1u : 0u);
            EXPECT_EQ(mem_read8(ks::at(ks::space)), struck ? 1 : 0);
            if (c.tool_state != 0) {
                EXPECT_EQ(drive.calls()[0].registers.eax, c.tool_state);
                EXPECT_EQ(drive.calls()[0].registers.edx, 50u);
                EXPECT_EQ(drive.calls()[0].registers.ebx, 1u);
            }
        }
    }
}

}  // namespace
