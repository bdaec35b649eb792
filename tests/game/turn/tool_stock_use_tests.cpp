// One use taken from the current team's stock of the current tool, for a
// counted, an exhausted, an empty and an unlimited stock, with the tool's line
// rewritten by the real write_tool_count and shown by the real show_message
// (draw_text_line watched), also while the game is quiet.
#include <string>
#include <utility>

#include "game/creatures_text/entries.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;

constexpr u32 team = 3, tool = 6, other_value = 0x44;

// The current team and tool, every other entry of the table a value of its
// own, and the tool's line with its count at column 24.
void set_up_stock(i32 stock) {
    for (u32 t = 0; t < tool_stock_table::team_count; ++t)
        for (u32 k = 0; k < tool_stock_table::tool_count; ++k) mem_write32(tool_stock_table::at(t, k), other_value);
    mem_write32(tool_stock_table::at(team, tool), static_cast<u32>(stock));
    mem_write32(ts::current_team, team);
    mem_write32(ts::current_creature, 1);  // a creature of team 0: the team word decides
    mem_write32(ts::current_tool, tool);
    const u32 line = text_line_table::tool_line(tool);
    mem_write32(ts::current_tool_line, line);
    mem_write32(column_table::at(tool), 24);
    write_guest_string(line, std::string(40, '.'));
}

class use_tool_stock_test : public game_fixture {};

TEST_F(use_tool_stock_test, a_stock_above_0_goes_down_and_the_others_stay) {
    const std::pair<i32, i32> cases[] = {{3, 2},
                                         {1, 0},
                                         {0, 0},
                                         {-1, -1},
                                         {-5, -5},
                                         {0x7fffffff, 0x7ffffffe},
                                         {static_cast<i32>(0x80000000u), static_cast<i32>(0x80000000u)}};
    for (const auto& [stock, after] : cases) {
        SCOPED_TRACE(stock);
        set_up_stock(stock);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(use_tool_stock));
        EXPECT_EQ(read_i32(tool_stock_table::at(team, tool)), after);
        EXPECT_EQ(regs.eax, 4 * (team * 22 + tool));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{tool_stock_table::at(team, tool), 4}, {regs.esp - 16, 16}}), "");
    }
}

class consume_current_tool_test : public game_fixture {};

TEST_F(consume_current_tool_test, the_line_is_rewritten_and_shown_after_every_use_of_a_counted_tool) {
    struct consume_case {
        i32 stock, after;
        u32 quiet;
        const char* count;
        bool shown;
    };
    const consume_case cases[] = {
        {3, 2, 0, "(2)", true},    {1, 0, 0, "(0)", true},  {0, 0, 0, "(0)", true},
        {-1, -1, 0, "   ", false}, {3, 2, 1, "(2)", false}, {12, 11, 0, "(+)", true},
    };
    const u32 line = text_line_table::tool_line(tool);
    for (const consume_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stock " << c.stock << " quiet " << c.quiet);
        set_up_stock(c.stock);
        mem_write32(menu_driver_words::quiet_flag, c.quiet);
        recording_double draw(draw_text_line);
        ASSERT_TRUE(call_guest(consume_current_tool));
        EXPECT_EQ(read_i32(tool_stock_table::at(team, tool)), c.after);
        EXPECT_EQ(read_guest_text(line + 24, 3), c.count);
        EXPECT_EQ(read_guest_text(line, 24), std::string(24, '.'));
        EXPECT_EQ(read_guest_text(line + 27, 13), std::string(13, '.'));
        ASSERT_EQ(draw.count(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(draw.calls()[0].registers.eax, line);
        }
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        for (u32 t = 0; t < tool_stock_table::team_count; ++t)
            for (u32 k = 0; k < tool_stock_table::tool_count; ++k)
                if (t != team || k != tool) {
                    ASSERT_EQ(mem_read32(tool_stock_table::at(t, k)), other_value);
                }
    }
}

}  // namespace
